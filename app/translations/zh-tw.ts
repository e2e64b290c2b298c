<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>ActivationStatusDialog</name>
    <message>
        <source>PLEASE WAIT</source>
        <translation>請稍候</translation>
    </message>
</context>
<context>
    <name>BatteryIndicator</name>
    <message>
        <source>BATTERY LOW</source>
        <translation>電量不足</translation>
    </message>
    <message>
        <source>BATTERY %1%</source>
        <translation>電量 %1%</translation>
    </message>
</context>
<context>
    <name>CalibrationView</name>
    <message>
        <source>UNPLUG THE BOOM MIC AND
PLUG IN THE CALIBRATION MIC</source>
        <translation>拔下麥克風桿，
插入校正麥克風</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR LEFT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>將校正麥克風放入左耳內*，
等待偵測到適當的噪音等級</translation>
    </message>
    <message>
        <source>ANALYZING</source>
        <translation>正在分析</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR RIGHT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>將校正麥克風放入右耳內*，
等待偵測到適當的噪音等級</translation>
    </message>
    <message>
        <source>REMOVE THE CALIBRATION MIC AND
PLUG BACK THE BOOM MIC</source>
        <translation>取下校正麥克風，
重新插回麥克風桿</translation>
    </message>
    <message>
        <source>VERIFY THE QUALITY OF THE NEW CALIBRATION</source>
        <translation>檢驗新校正的品質</translation>
    </message>
    <message>
        <source>PRESS NEXT WHEN READY</source>
        <translation>準備好後請按「下一步」</translation>
    </message>
    <message>
        <source>*PLACE IT AS AN EAR PLUG IN A COMFORTABLE MANNER</source>
        <translation>*像耳塞一樣以舒適的方式放入</translation>
    </message>
    <message>
        <source>PRESS ACCEPT TO SAVE THE NEW CALIBRATION SETTINGS</source>
        <translation>按「接受」以儲存新的校正設定</translation>
    </message>
    <message>
        <source>SPATIAL SOUND CALIBRATION PROCESS</source>
        <translation>空間音效校正</translation>
    </message>
    <message>
        <source>REQUIRED ACTION:</source>
        <translation>需要執行的動作：</translation>
    </message>
    <message>
        <source>THE MEASUREMENT FAILED. CHECK THE CALIBRATION MIC
AND PRESS NEXT TO MEASURE AGAIN</source>
        <translation>測量失敗。請檢查校正麥克風，
然後按「下一步」重新測量</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>麥克風音量等級</translation>
    </message>
    <message>
        <source>NEXT &gt;</source>
        <translation>下一步</translation>
    </message>
    <message>
        <source>TEST</source>
        <translation>測試</translation>
    </message>
    <message>
        <source>REJECT</source>
        <translation>拒絕</translation>
    </message>
    <message>
        <source>ACCEPT &gt;</source>
        <translation>接受 &gt;</translation>
    </message>
    <message>
        <source>STOP CALIBRATION PROCESS?</source>
        <translation>要停止校正嗎？</translation>
    </message>
    <message>
        <source>ALL PROGRESS WILL BE LOST AND NO OPTION WILL BE SAVED</source>
        <translation>所有進度都將遺失，任何選項都不會儲存</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>是</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>否</translation>
    </message>
</context>
<context>
    <name>ChanIDAnimPrev</name>
    <message>
        <source>CENTER</source>
        <translation>中置</translation>
    </message>
    <message>
        <source>RIGHT</source>
        <translation>右</translation>
    </message>
    <message>
        <source>RIGHT SIDE 
SURROUND</source>
        <translation>右側 
環繞</translation>
    </message>
    <message>
        <source>RIGHT REAR 
SURROUND</source>
        <translation>右後 
環繞</translation>
    </message>
    <message>
        <source>LEFT REAR 
 SURROUND</source>
        <translation>左後 
 環繞</translation>
    </message>
    <message>
        <source>LEFT SIDE 
 SURROUND</source>
        <translation>左側 
 環繞</translation>
    </message>
    <message>
        <source>LEFT</source>
        <translation>左</translation>
    </message>
</context>
<context>
    <name>ComingSoonDialog</name>
    <message>
        <source>COMING SOON...</source>
        <translation>即將推出...</translation>
    </message>
    <message>
        <source>CHECK OUT %1</source>
        <translation>了解詳情：%1</translation>
    </message>
</context>
<context>
    <name>CompactWindow</name>
    <message>
        <source>KAV Velmorine</source>
        <translation>KAV Velmorine</translation>
    </message>
    <message>
        <source>CONNECTED VIA USB</source>
        <translation>已透過 USB 連線</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>燈光</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>麥克風音量等級</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>麥克風音量</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF</source>
        <translation>麥克風已關閉</translation>
    </message>
    <message>
        <source>INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>請插入麥克風桿
或
按下耳機上的
靜音按鈕</translation>
    </message>
    <message>
        <source>LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>請放下麥克風桿
或
按下耳機上的
靜音按鈕</translation>
    </message>
</context>
<context>
    <name>DefaultDeviceWarning</name>
    <message>
        <source>YOUR VELMORA DEVICE IS NOT CONFIGURED CORRECTLY.</source>
        <translation>您的 VELMORA 裝置設定不正確。</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE TO ASSIGN THE GAME DEVICE AS THE DEFAULT DEVICE, AND
 THE CHAT DEVICE AS THE DEFAULT COMMUNICATION DEVICE IN THE SYSTEM SOUND SETTINGS.</source>
        <translation>請在 系統音訊設定中將 GAME 裝置設為預設裝置，
 並將 CHAT 裝置設為預設通訊裝置。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>DisconnectedErrorView</name>
    <message>
        <source>NO CONNECTION BETWEEN HEADPHONES AND DONGLE</source>
        <translation>耳機與接收器之間沒有連線</translation>
    </message>
    <message>
        <source>HEADPHONES NOT FOUND!</source>
        <translation>找不到耳機！</translation>
    </message>
    <message>
        <source>THE DONGLE IS CONNECTED TO THE COMPUTER BUT
THE HEADPHONES ARE TURNED OFF OR NOT PAIRED</source>
        <translation>接收器已連接到電腦，但
耳機已關閉或尚未配對</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE YOUR DEVICE IS CONNECTED
TO THE PC VIA USB CABLE OR DONGLE.</source>
        <translation>請確認您的裝置已透過 USB 線
或接收器連接到電腦。</translation>
    </message>
    <message>
        <source>NEED HELP?</source>
        <translation>需要協助嗎？</translation>
    </message>
    <message>
        <source>TO PAIR THE HEADPHONES WITH THE DONGLE AGAIN, HOLD THE DONGLE&apos;S BUTTON UNTIL ITS LIGHT BLINKS FASTER, THEN PUSH THE HEADPHONES&apos; POWER SWITCH BEYOND THE ON POSITION UNTIL A TONE SOUNDS. PAIRING TAKES A FEW SECONDS.</source>
        <translation>若要將耳機與接收器重新配對，請按住接收器的按鈕，直到指示燈閃爍變快，然後將耳機的電源開關推過「開」的位置並按住，直到聽見提示音。配對需要幾秒鐘。</translation>
    </message>
    <message>
        <source>IF THE HEADPHONES STOPPED WORKING AFTER AN UPDATE, CONNECT THEM WITH THE USB CABLE INSTEAD OF THE DONGLE: THIS STARTS THE RECOVERY PROCEDURE.</source>
        <translation>如果耳機在更新後停止運作，請改用 USB 線而非接收器連接耳機：這會啟動復原程序。</translation>
    </message>
    <message>
        <source>SERVICE NOT RUNNING!</source>
        <translation>服務未執行！</translation>
    </message>
    <message>
        <source>THE KAV VELMORINE SERVICE IS NOT RUNNING.
YOUR HEADPHONES SHOW AGAIN AS SOON AS IT IS BACK.</source>
        <translation>KAV VELMORINE 服務未執行。
服務恢復後，您的耳機將立即重新顯示。</translation>
    </message>
</context>
<context>
    <name>EqualizerSlider</name>
    <message>
        <source>Hz</source>
        <translation>Hz</translation>
    </message>
</context>
<context>
    <name>EqualizerView</name>
    <message>
        <source>dB</source>
        <translation>dB</translation>
    </message>
</context>
<context>
    <name>FactoryResetWarning</name>
    <message>
        <source>RESTORE FACTORY SETTINGS?</source>
        <translation>要還原原廠設定嗎？</translation>
    </message>
    <message>
        <source>ALL STORED PROFILES AND PRESETS WILL BE ERASED

</source>
        <translation>所有已儲存的設定檔與預設都將被清除

</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>是</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>否</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateController</name>
    <message>
        <source>CAN&apos;T GET POWER STATUS</source>
        <translation>無法取得電源狀態</translation>
    </message>
    <message>
        <source>DOWNLOAD ERROR</source>
        <translation>下載錯誤</translation>
    </message>
    <message>
        <source>UPDATE NOT STARTED</source>
        <translation>更新未啟動</translation>
    </message>
    <message>
        <source>CAN&apos;T START UPDATE ENGINE</source>
        <translation>無法啟動更新引擎</translation>
    </message>
    <message>
        <source>DEVICE WAS DISCONNECTED</source>
        <translation>裝置已中斷連線</translation>
    </message>
    <message>
        <source>HEADPHONES ARE NOT FOUND</source>
        <translation>找不到耳機</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateWizard</name>
    <message>
        <source>DO NOT DISCONNECT THE HEADPHONES</source>
        <translation>請勿中斷耳機連線</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE THAT THE HEADPHONES STAY CONNECTED TO
YOUR COMPUTER UNTIL THE END OF THE INSTALLATION PROCESS.
INTERNET CONNECTION IS REQUIRED.</source>
        <translation>請確認耳機在安裝程序結束前
持續連接到您的電腦。
需要網際網路連線。</translation>
    </message>
    <message>
        <source>START</source>
        <translation>開始</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>HEADPHONES FIRMWARE UPDATE PROCESS</source>
        <translation>耳機韌體更新</translation>
    </message>
    <message>
        <source>THIS PROCESS REQUIRES AT LEAST 25% OF COMPUTER BATTERY
OR CONSTANT CONNECTION TO A POWER SOURCE</source>
        <translation>此程序需要電腦電量至少 25%
或持續連接電源</translation>
    </message>
    <message>
        <source>DOWNLOADING FIRMWARE UPDATE </source>
        <translation>正在下載韌體更新 </translation>
    </message>
    <message>
        <source>DO NOT DISCONNECT WIRELESS DONGLE</source>
        <translation>請勿拔除無線接收器</translation>
    </message>
    <message>
        <source>INSTALLING WIRELESS DONGLE FIRMWARE UPDATE </source>
        <translation>正在安裝無線接收器韌體更新 </translation>
    </message>
    <message>
        <source>CONNECT USB CABLE BETWEEN THE HEADPHONES AND THIS COMPUTER</source>
        <translation>請用 USB 線連接耳機與這台電腦</translation>
    </message>
    <message>
        <source>NEXT</source>
        <translation>下一步</translation>
    </message>
    <message>
        <source>INSTALLING FIRMWARE UPDATE </source>
        <translation>正在安裝韌體更新 </translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE DISCONNECTED...</source>
        <translation>正在等待耳機中斷連線...</translation>
    </message>
    <message>
        <source>DISCONNECT THE HEADPHONES</source>
        <translation>請中斷耳機連線</translation>
    </message>
    <message>
        <source>WAITING FOR THE DONGLE TO BE CONNECTED...</source>
        <translation>正在等待接收器連接...</translation>
    </message>
    <message>
        <source>PLUG IN WIRELESS DONGLE</source>
        <translation>請插入無線接收器</translation>
    </message>
    <message>
        <source>WAITING FOR WIRELESS CONNECTION...</source>
        <translation>正在等待無線連線...</translation>
    </message>
    <message>
        <source>TURN THE HEADPHONES OFF AND ON, THEN PAIR THEM WITH THE DONGLE:
PRESS THE BUTTON ON THE DONGLE AND HOLD IT UNTIL THE LED STARTS BLINKING FASTER, THEN SHIFT
THE POWER SWITCH ON THE HEADSET BEYOND THE ON POSITION AND HOLD IT UNTIL YOU HEAR A TONE.
THE HEADSET WILL PAIR WITH THE DONGLE IN A FEW SECONDS.</source>
        <translation>請將耳機關閉再重新開啟，然後與接收器配對：
按住接收器上的按鈕，直到 LED 開始更快閃爍，然後將
耳機上的電源開關推過「開」的位置並按住，直到聽見提示音。
耳機將在幾秒鐘內與接收器完成配對。</translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE CONNECTED...</source>
        <translation>正在等待耳機連接...</translation>
    </message>
    <message>
        <source>HEADPHONES WILL NOW BE RECONNECTED</source>
        <translation>耳機即將重新連線</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE SUCCESSFUL!</source>
        <translation>韌體更新成功！</translation>
    </message>
    <message>
        <source>DONE</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>A NEW SOFTWARE FOR YOUR DEVICE IS AVAILABLE</source>
        <translation>您的裝置有新軟體可用</translation>
    </message>
    <message>
        <source>THE LATEST UPDATE OF YOUR DEVICE WAS UNSUCCESSFUL</source>
        <translation>您的裝置上次更新未成功</translation>
    </message>
    <message>
        <source>PLEASE UPDATE YOUR DEVICE TO IMPROVE ITS STABILITY AND GET THE LATEST FEATURES
</source>
        <translation>請更新您的裝置，以提升穩定性並取得最新功能
</translation>
    </message>
    <message>
        <source>PLEASE REPEAT THE UPDATE TO ENSURE THAT YOUR DEVICE IS FULLY FUNCTIONAL.
</source>
        <translation>請重新執行更新，以確保您的裝置完全正常運作。
</translation>
    </message>
    <message>
        <source>UPDATE</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>THE FIRMWARE OF YOUR DEVICE SEEMS TO BE DAMAGED</source>
        <translation>您裝置的韌體似乎已損壞</translation>
    </message>
    <message>
        <source>IT IS STRONGLY RECOMMENDED TO UPDATE ITS FIRMWARE.
</source>
        <translation>強烈建議更新其韌體。
</translation>
    </message>
    <message>
        <source>PLEASE SELECT YOUR HEADPHONES&apos; MODEL</source>
        <translation>請選擇您的耳機型號</translation>
    </message>
    <message>
        <source>PLEASE DISCONNECT THE USB CABLE FROM THE PC,
THEN CONNECT ONE END OF THE AUX AUDIO CABLE TO THE 3.5MM SOCKET OF THE HEADSET,
LEAVING THE OTHER END NOT CONNECTED, AND THEN CONNECT THE USB CABLE BACK TO THE PC.</source>
        <translation>請從電腦拔除 USB 線，
然後將 AUX 音訊線的一端插入耳機的 3.5MM 插孔，
另一端保持不連接，再將 USB 線重新連接到電腦。</translation>
    </message>
    <message>
        <source>UPDATE ERROR</source>
        <translation>更新錯誤</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>FullWindow</name>
    <message>
        <source>KAV Velmorine</source>
        <translation>KAV Velmorine</translation>
    </message>
    <message>
        <source>EQUALIZER</source>
        <translation>等化器</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>燈光</translation>
    </message>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Layout</comment>
        <translation>空間音效</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>麥克風</translation>
    </message>
    <message>
        <source>SYSTEM SOFTWARE</source>
        <translation>系統軟體</translation>
    </message>
    <message>
        <source>HELP</source>
        <translation>說明</translation>
    </message>
    <message>
        <source>RESTORING FACTORY SETTINGS...</source>
        <translation>正在還原原廠設定...</translation>
    </message>
    <message>
        <source>PREPARING THE SOFTWARE...</source>
        <translation>正在準備軟體...</translation>
    </message>
    <message>
        <source>CONNECTED TO 2.4 GHZ</source>
        <translation>已透過 2.4 GHZ 連線</translation>
    </message>
    <message>
        <source>CONNECTED VIA USB</source>
        <translation>已透過 USB 連線</translation>
    </message>
    <message>
        <source>DOWNLOAD FAILED!</source>
        <translation>下載失敗！</translation>
    </message>
    <message>
        <source>PLEASE CHECK YOUR INTERNET CONNECTION AND TRY AGAIN.</source>
        <translation>請檢查您的網際網路連線，然後再試一次。</translation>
    </message>
    <message>
        <source>THE DOWNLOADED PACKAGE FAILED ITS CHECK AND WAS NOT INSTALLED.</source>
        <translation>下載的套件未通過驗證，未安裝。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>GameChatBalanceItem</name>
    <message>
        <source>GAME</source>
        <translation>遊戲</translation>
    </message>
    <message>
        <source>CHAT</source>
        <translation>聊天</translation>
    </message>
</context>
<context>
    <name>HeadTrackerSwitch</name>
    <message>
        <source>HEAD TRACKER</source>
        <translation>頭部追蹤</translation>
    </message>
</context>
<context>
    <name>HelpView</name>
    <message>
        <source>Getting Started</source>
        <translation>入門指南</translation>
    </message>
    <message>
        <source>Equalizer</source>
        <translation>等化器</translation>
    </message>
    <message>
        <source>Lighting</source>
        <translation>燈光</translation>
    </message>
    <message>
        <source>Spatial sound</source>
        <translation>空間音效</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>麥克風</translation>
    </message>
    <message>
        <source>System</source>
        <translation>系統</translation>
    </message>
    <message>
        <source>Open Source</source>
        <translation>開放原始碼</translation>
    </message>
    <message>
        <source>Tip: hold the headset&apos;s microphone-mute button for 5 seconds to turn the lighting on or off.</source>
        <translation>提示：按住耳機的麥克風靜音按鈕 5 秒，即可開啟或關閉燈光。</translation>
    </message>
    <message>
        <source>In basic mode, choose a lighting preset from the drop-down list. In advanced mode, choose the zone, the tempo and the effect, and set the colours on the effects bar with the colour wheel.</source>
        <translation>在基本模式中，從下拉式清單選擇燈光預設。在進階模式中，選擇區域、節奏和效果，並使用色輪在效果列上設定顏色。</translation>
    </message>
    <message>
        <source>This application lets you choose the surround settings, test your microphone and keep separate user profiles, each with its own equalizer and lighting presets.

The headset&apos;s information is shown at the top of the window; the sections are listed on the left.

The FAQ and User Manual buttons lead to more information.</source>
        <translation>您可以使用此應用程式選擇環繞音效設定、測試麥克風，並保留多個獨立的使用者設定檔，每個設定檔都有自己的等化器與燈光預設。

耳機資訊顯示於視窗上方；各個區段列於左側。

「常見問題」與「使用者手冊」按鈕可提供更多資訊。</translation>
    </message>
    <message>
        <source>Set the equalizer bands by hand, or take one of the predefined gaming presets and adjust it to your taste.</source>
        <translation>手動設定等化器頻段，或選擇一個預先定義的遊戲預設，再依您的喜好調整。</translation>
    </message>
    <message>
        <source>The headset has one lighting zone: the logo.</source>
        <translation>此耳機有一個燈光區域：標誌。</translation>
    </message>
    <message>
        <source>The headset has two lighting zones: the logo and the ring.</source>
        <translation>此耳機有兩個燈光區域：標誌與光環。</translation>
    </message>
    <message>
        <source>The headset has three lighting zones: the logo, the ring and the notch.</source>
        <translation>此耳機有三個燈光區域：標誌、光環與凹槽。</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.</source>
        <translation>虛擬環繞音效會將聲音置於您的四周。在基本模式中選擇小、中或大的頭部尺寸；在進階模式中設定您精確的頭部直徑與身高。可透過聲道識別示範來體驗。</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.

You can choose between Ambivel, the suite&apos;s own surround mode, and DTS Headphone X: V2.0. RESET SETTINGS brings back the default sizes.</source>
        <translation>虛擬環繞音效會將聲音置於您的四周。在基本模式中選擇小、中或大的頭部尺寸；在進階模式中設定您精確的頭部直徑與身高。可透過聲道識別示範來體驗。

您可以在本套件專屬的環繞模式 Ambivel 與 DTS Headphone X: V2.0 之間選擇。「重設設定」可恢復預設尺寸。</translation>
    </message>
    <message>
        <source>Orbivel is a 360-degree spatial sound that follows your head with the headset&apos;s head tracker. Set your head size, and calibrate it to your ears with the ear calibration.

To re-center the head tracker, press the RE-CENTER button in the window and click anywhere while looking at the bullseye; or press the re-center button on the ear cup while facing your primary monitor.</source>
        <translation>Orbivel 是 360 度的空間音效，可透過耳機的頭部追蹤器跟隨您頭部的轉動。請設定您的頭部尺寸，並透過耳部校正使其符合您的耳朵。

若要讓頭部追蹤器重新置中，請按視窗中的「重新置中」按鈕，並在注視靶心時按一下任意位置；或在面向主要螢幕時按耳罩上的重新置中按鈕。</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume with the MIC VOLUME slider.</source>
        <translation>使用「麥克風音量」滑桿設定麥克風的音量。</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>設定麥克風的音量與側音，側音可讓您聽見自己的聲音。

麥克風抬起時會靜音（紅燈表示已靜音），也可以使用左耳罩上的靜音按鈕靜音。</translation>
    </message>
    <message>
        <source>Test your microphone and set its volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>測試您的麥克風，並設定其音量與側音，側音可讓您聽見自己的聲音。

麥克風抬起時會靜音（紅燈表示已靜音），也可以使用左耳罩上的靜音按鈕靜音。</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.</source>
        <translation>設定麥克風的音量與側音，側音可讓您聽見自己的聲音。</translation>
    </message>
    <message>
        <source>Keep the software up to date: the SYSTEM SOFTWARE section checks for a new version and installs it.</source>
        <translation>請讓軟體保持最新：「系統軟體」區段會檢查新版本並進行安裝。</translation>
    </message>
    <message>
        <source>Keep the software and the headset&apos;s firmware up to date: the SYSTEM SOFTWARE section checks for new versions and installs them.</source>
        <translation>請讓軟體與耳機韌體保持最新：「系統軟體」區段會檢查新版本並進行安裝。</translation>
    </message>
    <message>
        <source>This application uses the following open source components:</source>
        <translation>此應用程式使用下列開放原始碼元件：</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>常見問題</translation>
    </message>
    <message>
        <source>User Manual</source>
        <translation>使用者手冊</translation>
    </message>
</context>
<context>
    <name>LightEffectColorPicker</name>
    <message>
        <source>Edit?</source>
        <translation>要編輯嗎？</translation>
    </message>
</context>
<context>
    <name>LightEffectRuler</name>
    <message>
        <source>SECONDS</source>
        <translation>秒</translation>
    </message>
    <message>
        <source>TEMPO</source>
        <translation>節奏</translation>
    </message>
</context>
<context>
    <name>LightingSettingsItem</name>
    <message>
        <source>COLOR</source>
        <translation>顏色</translation>
    </message>
    <message>
        <source>R</source>
        <translation>R</translation>
    </message>
    <message>
        <source>G</source>
        <translation>G</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>EFFECT</source>
        <translation>效果</translation>
    </message>
</context>
<context>
    <name>LightingView</name>
    <message>
        <source>LOGO</source>
        <translation>標誌</translation>
    </message>
    <message>
        <source>RING</source>
        <translation>光環</translation>
    </message>
    <message>
        <source>NOTCH</source>
        <translation>凹槽</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>開</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>關</translation>
    </message>
    <message>
        <source>THE HEADPHONES LIGHTING IS OFF</source>
        <translation>耳機燈光已關閉</translation>
    </message>
    <message>
        <source>ADVANCED MODE</source>
        <translation>進階模式</translation>
    </message>
    <message>
        <source>SYNC ALL LIGHTS</source>
        <translation>同步所有燈光</translation>
    </message>
</context>
<context>
    <name>MicrophoneIndicator</name>
    <message>
        <source>MICROPHONE MUTED</source>
        <translation>麥克風已靜音</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>麥克風</translation>
    </message>
</context>
<context>
    <name>MicrophoneView</name>
    <message>
        <source>MIC OFF</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>MIC ON</source>
        <translation>開啟</translation>
    </message>
    <message>
        <source>YOUR MICROPHONE IS MUTED


UNMUTE YOUR MICROPHONE IN THE SYSTEM SOUND SETTINGS</source>
        <translation>您的麥克風已靜音


請在 系統音效設定中取消麥克風靜音</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>麥克風已關閉


請插入麥克風桿
或
按下耳機上的
靜音按鈕</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>麥克風已關閉


請放下麥克風桿
或
按下耳機上的
靜音按鈕</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>麥克風音量等級</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>麥克風音量</translation>
    </message>
    <message>
        <source>SIDETONE</source>
        <translation>側音</translation>
    </message>
    <message>
        <source>ACTIVE NOISE CANCELLATION (ANC) / CLARIVO (CV) WILL BE SWITCHED OFF WHEN SIDETONE IS ACTIVE</source>
        <translation>側音開啟時，主動降噪 (ANC) / CLARIVO (CV) 將會關閉</translation>
    </message>
    <message>
        <source>RESET MIC SETTINGS</source>
        <translation>重設麥克風設定</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>NOT FOUND</source>
        <translation>找不到</translation>
    </message>
</context>
<context>
    <name>RecenterControlButton</name>
    <message>
        <source>RE-CENTER</source>
        <translation>重新置中</translation>
    </message>
</context>
<context>
    <name>RecenterModeWindow</name>
    <message>
        <source>RE-CENTER MODE</source>
        <translation>重新置中模式</translation>
    </message>
    <message>
        <source>LOOK AT THE BULLSEYE ON THE SELECTED SCREEN AND CLICK THE LEFT MOUSE BUTTON</source>
        <translation>注視所選螢幕上的靶心，然後按一下滑鼠左鍵</translation>
    </message>
    <message>
        <source>TO ACHIEVE THE BEST RESULTS, PLEASE HOLD YOUR HEAD STRAIGHT.</source>
        <translation>為獲得最佳效果，請保持頭部挺直。</translation>
    </message>
</context>
<context>
    <name>SectionPlaceholder</name>
    <message>
        <source>COMING SOON...</source>
        <translation>即將推出...</translation>
    </message>
    <message>
        <source>THIS SECTION IS NOT AVAILABLE IN THIS VERSION.</source>
        <translation>此版本無法使用此區段。</translation>
    </message>
</context>
<context>
    <name>SoftwareUpdateButton</name>
    <message>
        <source>VERSION: %1</source>
        <translation>版本：%1</translation>
    </message>
    <message>
        <source>DOWNLOADING %1%</source>
        <translation>正在下載 %1%</translation>
    </message>
</context>
<context>
    <name>SpatialSoundSwitch</name>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Toggle Button</comment>
        <translation>空間音效</translation>
    </message>
</context>
<context>
    <name>SplashWindow</name>
    <message>
        <source>KAV Velmorine</source>
        <translation>KAV Velmorine</translation>
    </message>
</context>
<context>
    <name>StateIcons</name>
    <message>
        <source>PAIRING</source>
        <translation>正在配對</translation>
    </message>
</context>
<context>
    <name>SurroundKAV3dView</name>
    <message>
        <source>ADVANCED MODE</source>
        <translation>進階模式</translation>
    </message>
    <message>
        <source>HEAD DIAMETER</source>
        <translation>頭部直徑</translation>
    </message>
    <message>
        <source>BODY HEIGHT</source>
        <translation>身高</translation>
    </message>
    <message>
        <source>CHANNEL ID (7.1)</source>
        <translation>聲道識別 (7.1)</translation>
    </message>
    <message>
        <source>START CALIBRATION</source>
        <translation>開始校正</translation>
    </message>
    <message>
        <source>SPEECH CUES</source>
        <translation>語音提示</translation>
    </message>
    <message>
        <source>RESET SETTINGS</source>
        <translation>重設設定</translation>
    </message>
</context>
<context>
    <name>SurroundOffView</name>
    <message>
        <source>THE HEADPHONES ARE IN
STEREO MODE.

SELECT %1 
TO EXPERIENCE FULL
IMMERSIVE AUDIO WITH OUR
NEW 3D AUDIO
VIRTUALIZATION TECHNOLOGY</source>
        <translation>耳機目前處於
立體聲模式。

選擇 %1 
透過我們全新的
3D 音訊虛擬化技術
體驗完全
沉浸式音訊</translation>
    </message>
</context>
<context>
    <name>SurroundView</name>
    <message>
        <source>OFF</source>
        <translation>關</translation>
    </message>
</context>
<context>
    <name>SystemButton</name>
    <message>
        <source>LATEST VERSION</source>
        <translation>最新版本</translation>
    </message>
    <message>
        <source>CHECK FOR UPDATE</source>
        <translation>檢查更新</translation>
    </message>
    <message>
        <source>CHECKING FOR UPDATE</source>
        <translation>正在檢查更新</translation>
    </message>
    <message>
        <source>NETWORK ERROR</source>
        <translation>網路錯誤</translation>
    </message>
    <message>
        <source>INSTALL UPDATE</source>
        <translation>安裝更新</translation>
    </message>
    <message>
        <source>DOWNLOADING... </source>
        <translation>正在下載... </translation>
    </message>
    <message>
        <source>DOWNLOAD CANCELLED</source>
        <translation>下載已取消</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>SystemTrayIconProperty</name>
    <message>
        <source>A new version of the app is available. Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>應用程式有新版本可用。請開啟應用程式並前往「系統軟體」分頁進行更新。</translation>
    </message>
    <message>
        <source>A new software for your device is available.  Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>您的裝置有新軟體可用。請開啟應用程式並前往「系統軟體」分頁進行更新。</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>結束</translation>
    </message>
</context>
<context>
    <name>SystemView</name>
    <message>
        <source>SOFTWARE</source>
        <translation>軟體</translation>
    </message>
    <message>
        <source>test configuration</source>
        <translation>測試設定</translation>
    </message>
    <message>
        <source>FIRMWARE</source>
        <translation>韌體</translation>
    </message>
    <message>
        <source>VERSION: %1</source>
        <translation>版本：%1</translation>
    </message>
    <message>
        <source>LANGUAGE</source>
        <translation>語言</translation>
    </message>
    <message>
        <source>FACTORY SETTINGS</source>
        <translation>原廠設定</translation>
    </message>
    <message>
        <source>RESTORE</source>
        <translation>還原</translation>
    </message>
</context>
<context>
    <name>TrayWindow</name>
    <message>
        <source>OPEN</source>
        <translation>開啟</translation>
    </message>
    <message>
        <source>NO
CONNECTION</source>
        <translation>無
連線</translation>
    </message>
    <message>
        <source>BETWEEN HEADPHONES
AND DONGLE</source>
        <translation>耳機與
接收器之間</translation>
    </message>
</context>
<context>
    <name>UserPresetPreviewCompact</name>
    <message>
        <source>EQUALIZER</source>
        <translation>等化器</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>燈光</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>編輯</translation>
    </message>
</context>
<context>
    <name>UserPresetSelector</name>
    <message>
        <source>Sorry, but this name already exists</source>
        <translation>抱歉，此名稱已存在</translation>
    </message>
</context>
<context>
    <name>UserProfileDelegate</name>
    <message>
        <source>YES, DELETE</source>
        <translation>是，刪除</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>VolumeIndicator</name>
    <message>
        <source>VOLUME %1%</source>
        <translation>音量 %1%</translation>
    </message>
</context>
<context>
    <name>WizardPage</name>
    <message>
        <source>DEMO MODE</source>
        <translation>示範模式</translation>
    </message>
</context>
</TS>
