import QtQuick 2.12

// Shown in a section whose view this build does not carry.
Item {
    MainGrid { id: grid }
    Column {
        x: grid.column3_left
        y: 60
        spacing: 12
        BasicText { text: qsTr("COMING SOON..."); bold: true; inverted: true }
        BasicText { text: qsTr("THIS SECTION IS NOT AVAILABLE IN THIS VERSION."); opacity: 0.6 }
    }
}
