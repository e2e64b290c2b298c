import QtQuick 2.12
import BluetoothState 1.0
import AncState 1.0

// Bluetooth (with the paired device) and noise-cancelling state icons.
Row {
    id: icons
    property bool bluetoothVisible: false
    property bool ancVisible: false
    property bool showPairedName: true
    spacing: 10
    Image {
        objectName: "ancIcon"
        visible: icons.ancVisible
        source: ["qrc:/res/anc-off.png", "qrc:/res/anc-anc.png", "qrc:/res/anc-cv.png"][Math.min(2, ancStateProperty.ancState)]
    }
    Image {
        objectName: "bluetoothIcon"
        visible: icons.bluetoothVisible
        source: ["qrc:/res/bt-disconnected.png", "qrc:/res/bt-pairing.png",
                 "qrc:/res/bt-on.png"][Math.min(2, bluetoothStateProperty.bluetoothState)]
    }
    BasicText {
        objectName: "pairedName"
        visible: icons.bluetoothVisible && icons.showPairedName
                 && bluetoothStateProperty.bluetoothState !== BtProperty.BtDisconnected
        anchors.verticalCenter: parent.verticalCenter
        allCaps: true
        text: bluetoothStateProperty.bluetoothState !== BtProperty.BtPairing ? bluetoothStateProperty.pairedDevName
              : bluetoothStateProperty.pairedDevName === "" ? qsTr("PAIRING")
              : bluetoothStateProperty.pairedDevName + " / " + qsTr("PAIRING")
    }
}
