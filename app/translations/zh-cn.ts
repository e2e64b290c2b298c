<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ActivationStatusDialog</name>
    <message>
        <source>PLEASE WAIT</source>
        <translation>请稍候</translation>
    </message>
</context>
<context>
    <name>BatteryIndicator</name>
    <message>
        <source>BATTERY LOW</source>
        <translation>电量低</translation>
    </message>
    <message>
        <source>BATTERY %1%</source>
        <translation>电量 %1%</translation>
    </message>
</context>
<context>
    <name>CalibrationView</name>
    <message>
        <source>UNPLUG THE BOOM MIC AND
PLUG IN THE CALIBRATION MIC</source>
        <translation>拔下麦克风杆，
插入校准麦克风</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR LEFT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>将校准麦克风放入左耳内*，
等待检测到合适的噪声水平</translation>
    </message>
    <message>
        <source>ANALYZING</source>
        <translation>正在分析</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR RIGHT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>将校准麦克风放入右耳内*，
等待检测到合适的噪声水平</translation>
    </message>
    <message>
        <source>REMOVE THE CALIBRATION MIC AND
PLUG BACK THE BOOM MIC</source>
        <translation>取下校准麦克风，
重新插回麦克风杆</translation>
    </message>
    <message>
        <source>VERIFY THE QUALITY OF THE NEW CALIBRATION</source>
        <translation>检验新校准的效果</translation>
    </message>
    <message>
        <source>PRESS NEXT WHEN READY</source>
        <translation>准备好后按“下一步”</translation>
    </message>
    <message>
        <source>*PLACE IT AS AN EAR PLUG IN A COMFORTABLE MANNER</source>
        <translation>*像耳塞一样以舒适的方式放入</translation>
    </message>
    <message>
        <source>PRESS ACCEPT TO SAVE THE NEW CALIBRATION SETTINGS</source>
        <translation>按“接受”保存新的校准设置</translation>
    </message>
    <message>
        <source>SPATIAL SOUND CALIBRATION PROCESS</source>
        <translation>空间音效校准</translation>
    </message>
    <message>
        <source>REQUIRED ACTION:</source>
        <translation>需要执行的操作：</translation>
    </message>
    <message>
        <source>THE MEASUREMENT FAILED. CHECK THE CALIBRATION MIC
AND PRESS NEXT TO MEASURE AGAIN</source>
        <translation>测量失败。请检查校准麦克风，
然后按“下一步”重新测量</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>麦克风电平</translation>
    </message>
    <message>
        <source>NEXT &gt;</source>
        <translation>下一步</translation>
    </message>
    <message>
        <source>TEST</source>
        <translation>测试</translation>
    </message>
    <message>
        <source>REJECT</source>
        <translation>拒绝</translation>
    </message>
    <message>
        <source>ACCEPT &gt;</source>
        <translation>接受 &gt;</translation>
    </message>
    <message>
        <source>STOP CALIBRATION PROCESS?</source>
        <translation>要停止校准吗？</translation>
    </message>
    <message>
        <source>ALL PROGRESS WILL BE LOST AND NO OPTION WILL BE SAVED</source>
        <translation>所有进度都将丢失，任何选项都不会被保存</translation>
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
        <translation>右侧 
环绕</translation>
    </message>
    <message>
        <source>RIGHT REAR 
SURROUND</source>
        <translation>右后 
环绕</translation>
    </message>
    <message>
        <source>LEFT REAR 
 SURROUND</source>
        <translation>左后 
 环绕</translation>
    </message>
    <message>
        <source>LEFT SIDE 
 SURROUND</source>
        <translation>左侧 
 环绕</translation>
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
        <translation>即将推出...</translation>
    </message>
    <message>
        <source>CHECK OUT %1</source>
        <translation>了解详情：%1</translation>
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
        <translation>已通过 USB 连接</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>灯光</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>麦克风电平</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>麦克风音量</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF</source>
        <translation>麦克风已关闭</translation>
    </message>
    <message>
        <source>INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>请插入麦克风杆
或
按下耳机上的
静音按钮</translation>
    </message>
    <message>
        <source>LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>请放下麦克风杆
或
按下耳机上的
静音按钮</translation>
    </message>
</context>
<context>
    <name>DefaultDeviceWarning</name>
    <message>
        <source>YOUR VELMORA DEVICE IS NOT CONFIGURED CORRECTLY.</source>
        <translation>您的 VELMORA 设备配置不正确。</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE TO ASSIGN THE GAME DEVICE AS THE DEFAULT DEVICE, AND
 THE CHAT DEVICE AS THE DEFAULT COMMUNICATION DEVICE IN THE SYSTEM SOUND SETTINGS.</source>
        <translation>请在 系统音频设置中将 GAME 设备设为默认设备，
 并将 CHAT 设备设为默认通信设备。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>DisconnectedErrorView</name>
    <message>
        <source>NO CONNECTION BETWEEN HEADPHONES AND DONGLE</source>
        <translation>耳机与接收器之间没有连接</translation>
    </message>
    <message>
        <source>HEADPHONES NOT FOUND!</source>
        <translation>未找到耳机！</translation>
    </message>
    <message>
        <source>THE DONGLE IS CONNECTED TO THE COMPUTER BUT
THE HEADPHONES ARE TURNED OFF OR NOT PAIRED</source>
        <translation>接收器已连接到电脑，但
耳机已关闭或未配对</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE YOUR DEVICE IS CONNECTED
TO THE PC VIA USB CABLE OR DONGLE.</source>
        <translation>请确保您的设备已通过 USB 线
或接收器连接到电脑。</translation>
    </message>
    <message>
        <source>NEED HELP?</source>
        <translation>需要帮助？</translation>
    </message>
    <message>
        <source>TO PAIR THE HEADPHONES WITH THE DONGLE AGAIN, HOLD THE DONGLE&apos;S BUTTON UNTIL ITS LIGHT BLINKS FASTER, THEN PUSH THE HEADPHONES&apos; POWER SWITCH BEYOND THE ON POSITION UNTIL A TONE SOUNDS. PAIRING TAKES A FEW SECONDS.</source>
        <translation>要将耳机与接收器重新配对，请按住接收器按钮直到其指示灯闪烁加快，然后将耳机电源开关推过“开”的位置并保持，直到听到提示音。配对需要几秒钟。</translation>
    </message>
    <message>
        <source>IF THE HEADPHONES STOPPED WORKING AFTER AN UPDATE, CONNECT THEM WITH THE USB CABLE INSTEAD OF THE DONGLE: THIS STARTS THE RECOVERY PROCEDURE.</source>
        <translation>如果耳机在更新后停止工作，请使用 USB 线而不是接收器连接耳机：这将启动恢复程序。</translation>
    </message>
    <message>
        <source>SERVICE NOT RUNNING!</source>
        <translation>服务未运行！</translation>
    </message>
    <message>
        <source>THE KAV VELMORINE SERVICE IS NOT RUNNING.
YOUR HEADPHONES SHOW AGAIN AS SOON AS IT IS BACK.</source>
        <translation>KAV VELMORINE 服务未运行。
服务恢复后，您的耳机将立即重新显示。</translation>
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
        <translation>要恢复出厂设置吗？</translation>
    </message>
    <message>
        <source>ALL STORED PROFILES AND PRESETS WILL BE ERASED

</source>
        <translation>所有已保存的配置文件和预设都将被清除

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
        <translation>无法获取电源状态</translation>
    </message>
    <message>
        <source>DOWNLOAD ERROR</source>
        <translation>下载错误</translation>
    </message>
    <message>
        <source>UPDATE NOT STARTED</source>
        <translation>更新未启动</translation>
    </message>
    <message>
        <source>CAN&apos;T START UPDATE ENGINE</source>
        <translation>无法启动更新引擎</translation>
    </message>
    <message>
        <source>DEVICE WAS DISCONNECTED</source>
        <translation>设备已断开连接</translation>
    </message>
    <message>
        <source>HEADPHONES ARE NOT FOUND</source>
        <translation>未找到耳机</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateWizard</name>
    <message>
        <source>DO NOT DISCONNECT THE HEADPHONES</source>
        <translation>请勿断开耳机</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE THAT THE HEADPHONES STAY CONNECTED TO
YOUR COMPUTER UNTIL THE END OF THE INSTALLATION PROCESS.
INTERNET CONNECTION IS REQUIRED.</source>
        <translation>请确保耳机在安装过程结束前
始终连接到您的电脑。
需要互联网连接。</translation>
    </message>
    <message>
        <source>START</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>HEADPHONES FIRMWARE UPDATE PROCESS</source>
        <translation>耳机固件更新</translation>
    </message>
    <message>
        <source>THIS PROCESS REQUIRES AT LEAST 25% OF COMPUTER BATTERY
OR CONSTANT CONNECTION TO A POWER SOURCE</source>
        <translation>此过程要求电脑电量至少为 25%
或持续连接电源</translation>
    </message>
    <message>
        <source>DOWNLOADING FIRMWARE UPDATE </source>
        <translation>正在下载固件更新 </translation>
    </message>
    <message>
        <source>DO NOT DISCONNECT WIRELESS DONGLE</source>
        <translation>请勿拔下无线接收器</translation>
    </message>
    <message>
        <source>INSTALLING WIRELESS DONGLE FIRMWARE UPDATE </source>
        <translation>正在安装无线接收器固件更新 </translation>
    </message>
    <message>
        <source>CONNECT USB CABLE BETWEEN THE HEADPHONES AND THIS COMPUTER</source>
        <translation>请用 USB 线连接耳机和这台电脑</translation>
    </message>
    <message>
        <source>NEXT</source>
        <translation>下一步</translation>
    </message>
    <message>
        <source>INSTALLING FIRMWARE UPDATE </source>
        <translation>正在安装固件更新 </translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE DISCONNECTED...</source>
        <translation>正在等待断开耳机...</translation>
    </message>
    <message>
        <source>DISCONNECT THE HEADPHONES</source>
        <translation>请断开耳机</translation>
    </message>
    <message>
        <source>WAITING FOR THE DONGLE TO BE CONNECTED...</source>
        <translation>正在等待连接接收器...</translation>
    </message>
    <message>
        <source>PLUG IN WIRELESS DONGLE</source>
        <translation>请插入无线接收器</translation>
    </message>
    <message>
        <source>WAITING FOR WIRELESS CONNECTION...</source>
        <translation>正在等待无线连接...</translation>
    </message>
    <message>
        <source>TURN THE HEADPHONES OFF AND ON, THEN PAIR THEM WITH THE DONGLE:
PRESS THE BUTTON ON THE DONGLE AND HOLD IT UNTIL THE LED STARTS BLINKING FASTER, THEN SHIFT
THE POWER SWITCH ON THE HEADSET BEYOND THE ON POSITION AND HOLD IT UNTIL YOU HEAR A TONE.
THE HEADSET WILL PAIR WITH THE DONGLE IN A FEW SECONDS.</source>
        <translation>请关闭耳机再重新打开，然后将其与接收器配对：
按住接收器上的按钮，直到 LED 开始更快地闪烁，然后将
耳机上的电源开关推过“开”的位置并保持，直到听到提示音。
耳机将在几秒钟内与接收器配对。</translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE CONNECTED...</source>
        <translation>正在等待连接耳机...</translation>
    </message>
    <message>
        <source>HEADPHONES WILL NOW BE RECONNECTED</source>
        <translation>耳机即将重新连接</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE SUCCESSFUL!</source>
        <translation>固件更新成功！</translation>
    </message>
    <message>
        <source>DONE</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>A NEW SOFTWARE FOR YOUR DEVICE IS AVAILABLE</source>
        <translation>您的设备有新软件可用</translation>
    </message>
    <message>
        <source>THE LATEST UPDATE OF YOUR DEVICE WAS UNSUCCESSFUL</source>
        <translation>您的设备上次更新未成功</translation>
    </message>
    <message>
        <source>PLEASE UPDATE YOUR DEVICE TO IMPROVE ITS STABILITY AND GET THE LATEST FEATURES
</source>
        <translation>请更新您的设备，以提高其稳定性并获得最新功能
</translation>
    </message>
    <message>
        <source>PLEASE REPEAT THE UPDATE TO ENSURE THAT YOUR DEVICE IS FULLY FUNCTIONAL.
</source>
        <translation>请重新进行更新，以确保您的设备完全正常工作。
</translation>
    </message>
    <message>
        <source>UPDATE</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>THE FIRMWARE OF YOUR DEVICE SEEMS TO BE DAMAGED</source>
        <translation>您设备的固件似乎已损坏</translation>
    </message>
    <message>
        <source>IT IS STRONGLY RECOMMENDED TO UPDATE ITS FIRMWARE.
</source>
        <translation>强烈建议更新其固件。
</translation>
    </message>
    <message>
        <source>PLEASE SELECT YOUR HEADPHONES&apos; MODEL</source>
        <translation>请选择您的耳机型号</translation>
    </message>
    <message>
        <source>PLEASE DISCONNECT THE USB CABLE FROM THE PC,
THEN CONNECT ONE END OF THE AUX AUDIO CABLE TO THE 3.5MM SOCKET OF THE HEADSET,
LEAVING THE OTHER END NOT CONNECTED, AND THEN CONNECT THE USB CABLE BACK TO THE PC.</source>
        <translation>请从电脑上拔下 USB 线，
然后将 AUX 音频线的一端插入耳机的 3.5MM 插孔，
另一端保持不连接，然后将 USB 线重新连接到电脑。</translation>
    </message>
    <message>
        <source>UPDATE ERROR</source>
        <translation>更新错误</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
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
        <translation>均衡器</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>灯光</translation>
    </message>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Layout</comment>
        <translation>空间音效</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>麦克风</translation>
    </message>
    <message>
        <source>SYSTEM SOFTWARE</source>
        <translation>系统软件</translation>
    </message>
    <message>
        <source>HELP</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>RESTORING FACTORY SETTINGS...</source>
        <translation>正在恢复出厂设置...</translation>
    </message>
    <message>
        <source>PREPARING THE SOFTWARE...</source>
        <translation>正在准备软件...</translation>
    </message>
    <message>
        <source>CONNECTED TO 2.4 GHZ</source>
        <translation>已通过 2.4 GHZ 连接</translation>
    </message>
    <message>
        <source>CONNECTED VIA USB</source>
        <translation>已通过 USB 连接</translation>
    </message>
    <message>
        <source>DOWNLOAD FAILED!</source>
        <translation>下载失败！</translation>
    </message>
    <message>
        <source>PLEASE CHECK YOUR INTERNET CONNECTION AND TRY AGAIN.</source>
        <translation>请检查您的互联网连接，然后重试。</translation>
    </message>
    <message>
        <source>THE DOWNLOADED PACKAGE FAILED ITS CHECK AND WAS NOT INSTALLED.</source>
        <translation>下载的软件包未通过校验，未安装。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>GameChatBalanceItem</name>
    <message>
        <source>GAME</source>
        <translation>游戏</translation>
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
        <translation>头部追踪</translation>
    </message>
</context>
<context>
    <name>HelpView</name>
    <message>
        <source>Getting Started</source>
        <translation>入门</translation>
    </message>
    <message>
        <source>Equalizer</source>
        <translation>均衡器</translation>
    </message>
    <message>
        <source>Lighting</source>
        <translation>灯光</translation>
    </message>
    <message>
        <source>Spatial sound</source>
        <translation>空间音效</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>麦克风</translation>
    </message>
    <message>
        <source>System</source>
        <translation>系统</translation>
    </message>
    <message>
        <source>Open Source</source>
        <translation>开源</translation>
    </message>
    <message>
        <source>Tip: hold the headset&apos;s microphone-mute button for 5 seconds to turn the lighting on or off.</source>
        <translation>提示：按住耳机的麦克风静音按钮 5 秒钟，即可打开或关闭灯光。</translation>
    </message>
    <message>
        <source>In basic mode, choose a lighting preset from the drop-down list. In advanced mode, choose the zone, the tempo and the effect, and set the colours on the effects bar with the colour wheel.</source>
        <translation>在基本模式下，从下拉列表中选择灯光预设。在高级模式下，选择区域、节奏和效果，并用色轮在效果条上设置颜色。</translation>
    </message>
    <message>
        <source>This application lets you choose the surround settings, test your microphone and keep separate user profiles, each with its own equalizer and lighting presets.

The headset&apos;s information is shown at the top of the window; the sections are listed on the left.

The FAQ and User Manual buttons lead to more information.</source>
        <translation>使用本应用程序，您可以选择环绕声设置、测试麦克风，并保留多个独立的用户配置文件，每个配置文件都有自己的均衡器和灯光预设。

耳机信息显示在窗口顶部；各个部分列在左侧。

点击“常见问题”和“用户手册”按钮可了解更多信息。</translation>
    </message>
    <message>
        <source>Set the equalizer bands by hand, or take one of the predefined gaming presets and adjust it to your taste.</source>
        <translation>手动设置均衡器频段，或选择一个预定义的游戏预设并按您的喜好进行调整。</translation>
    </message>
    <message>
        <source>The headset has one lighting zone: the logo.</source>
        <translation>该耳机有一个灯光区域：徽标。</translation>
    </message>
    <message>
        <source>The headset has two lighting zones: the logo and the ring.</source>
        <translation>该耳机有两个灯光区域：徽标和光环。</translation>
    </message>
    <message>
        <source>The headset has three lighting zones: the logo, the ring and the notch.</source>
        <translation>该耳机有三个灯光区域：徽标、光环和凹槽。</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.</source>
        <translation>虚拟环绕声将声音置于您的四周。在基本模式下选择小、中或大的头部尺寸；在高级模式下设置您准确的头部直径和身高。可以通过声道识别演示来体验。</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.

You can choose between Ambivel, the suite&apos;s own surround mode, and DTS Headphone X: V2.0. RESET SETTINGS brings back the default sizes.</source>
        <translation>虚拟环绕声将声音置于您的四周。在基本模式下选择小、中或大的头部尺寸；在高级模式下设置您准确的头部直径和身高。可以通过声道识别演示来体验。

您可以在本套件自有的环绕声模式 Ambivel 和 DTS Headphone X: V2.0 之间进行选择。“重置设置”可恢复默认尺寸。</translation>
    </message>
    <message>
        <source>Orbivel is a 360-degree spatial sound that follows your head with the headset&apos;s head tracker. Set your head size, and calibrate it to your ears with the ear calibration.

To re-center the head tracker, press the RE-CENTER button in the window and click anywhere while looking at the bullseye; or press the re-center button on the ear cup while facing your primary monitor.</source>
        <translation>Orbivel 是一种 360 度空间音效，可通过耳机的头部追踪器跟随您头部的转动。请设置您的头部尺寸，并通过耳部校准使其适合您的耳朵。

要使头部追踪器重新居中，请按窗口中的“重新居中”按钮，并在注视靶心时单击任意位置；或在面向主显示器时按耳罩上的重新居中按钮。</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume with the MIC VOLUME slider.</source>
        <translation>使用“麦克风音量”滑块设置麦克风的音量。</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>设置麦克风的音量和侧音，侧音可让您听到自己的声音。

麦克风抬起时会静音（红灯表示已静音），也可以使用左耳罩上的静音按钮静音。</translation>
    </message>
    <message>
        <source>Test your microphone and set its volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>测试您的麦克风，并设置其音量和侧音，侧音可让您听到自己的声音。

麦克风抬起时会静音（红灯表示已静音），也可以使用左耳罩上的静音按钮静音。</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.</source>
        <translation>设置麦克风的音量和侧音，侧音可让您听到自己的声音。</translation>
    </message>
    <message>
        <source>Keep the software up to date: the SYSTEM SOFTWARE section checks for a new version and installs it.</source>
        <translation>请保持软件为最新版本：“系统软件”部分会检查新版本并进行安装。</translation>
    </message>
    <message>
        <source>Keep the software and the headset&apos;s firmware up to date: the SYSTEM SOFTWARE section checks for new versions and installs them.</source>
        <translation>请保持软件和耳机固件为最新版本：“系统软件”部分会检查新版本并进行安装。</translation>
    </message>
    <message>
        <source>This application uses the following open source components:</source>
        <translation>本应用程序使用了以下开源组件：</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>常见问题</translation>
    </message>
    <message>
        <source>User Manual</source>
        <translation>用户手册</translation>
    </message>
</context>
<context>
    <name>LightEffectColorPicker</name>
    <message>
        <source>Edit?</source>
        <translation>编辑？</translation>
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
        <translation>节奏</translation>
    </message>
</context>
<context>
    <name>LightingSettingsItem</name>
    <message>
        <source>COLOR</source>
        <translation>颜色</translation>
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
        <translation>徽标</translation>
    </message>
    <message>
        <source>RING</source>
        <translation>光环</translation>
    </message>
    <message>
        <source>NOTCH</source>
        <translation>凹槽</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>开</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>关</translation>
    </message>
    <message>
        <source>THE HEADPHONES LIGHTING IS OFF</source>
        <translation>耳机灯光已关闭</translation>
    </message>
    <message>
        <source>ADVANCED MODE</source>
        <translation>高级模式</translation>
    </message>
    <message>
        <source>SYNC ALL LIGHTS</source>
        <translation>同步所有灯光</translation>
    </message>
</context>
<context>
    <name>MicrophoneIndicator</name>
    <message>
        <source>MICROPHONE MUTED</source>
        <translation>麦克风已静音</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>麦克风</translation>
    </message>
</context>
<context>
    <name>MicrophoneView</name>
    <message>
        <source>MIC OFF</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>MIC ON</source>
        <translation>开启</translation>
    </message>
    <message>
        <source>YOUR MICROPHONE IS MUTED


UNMUTE YOUR MICROPHONE IN THE SYSTEM SOUND SETTINGS</source>
        <translation>您的麦克风已静音


请在 系统声音设置中取消麦克风静音</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>麦克风已关闭


请插入麦克风杆
或
按下耳机上的
静音按钮</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>麦克风已关闭


请放下麦克风杆
或
按下耳机上的
静音按钮</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>麦克风电平</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>麦克风音量</translation>
    </message>
    <message>
        <source>SIDETONE</source>
        <translation>侧音</translation>
    </message>
    <message>
        <source>ACTIVE NOISE CANCELLATION (ANC) / CLARIVO (CV) WILL BE SWITCHED OFF WHEN SIDETONE IS ACTIVE</source>
        <translation>侧音开启时，主动降噪 (ANC) / CLARIVO (CV) 将被关闭</translation>
    </message>
    <message>
        <source>RESET MIC SETTINGS</source>
        <translation>重置麦克风设置</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>NOT FOUND</source>
        <translation>未找到</translation>
    </message>
</context>
<context>
    <name>RecenterControlButton</name>
    <message>
        <source>RE-CENTER</source>
        <translation>重新居中</translation>
    </message>
</context>
<context>
    <name>RecenterModeWindow</name>
    <message>
        <source>RE-CENTER MODE</source>
        <translation>重新居中模式</translation>
    </message>
    <message>
        <source>LOOK AT THE BULLSEYE ON THE SELECTED SCREEN AND CLICK THE LEFT MOUSE BUTTON</source>
        <translation>注视所选屏幕上的靶心，然后单击鼠标左键</translation>
    </message>
    <message>
        <source>TO ACHIEVE THE BEST RESULTS, PLEASE HOLD YOUR HEAD STRAIGHT.</source>
        <translation>为获得最佳效果，请保持头部端正。</translation>
    </message>
</context>
<context>
    <name>SectionPlaceholder</name>
    <message>
        <source>COMING SOON...</source>
        <translation>即将推出...</translation>
    </message>
    <message>
        <source>THIS SECTION IS NOT AVAILABLE IN THIS VERSION.</source>
        <translation>此版本中无法使用此部分。</translation>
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
        <translation>正在下载 %1%</translation>
    </message>
</context>
<context>
    <name>SpatialSoundSwitch</name>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Toggle Button</comment>
        <translation>空间音效</translation>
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
        <translation>正在配对</translation>
    </message>
</context>
<context>
    <name>SurroundKAV3dView</name>
    <message>
        <source>ADVANCED MODE</source>
        <translation>高级模式</translation>
    </message>
    <message>
        <source>HEAD DIAMETER</source>
        <translation>头部直径</translation>
    </message>
    <message>
        <source>BODY HEIGHT</source>
        <translation>身高</translation>
    </message>
    <message>
        <source>CHANNEL ID (7.1)</source>
        <translation>声道识别 (7.1)</translation>
    </message>
    <message>
        <source>START CALIBRATION</source>
        <translation>开始校准</translation>
    </message>
    <message>
        <source>SPEECH CUES</source>
        <translation>语音提示</translation>
    </message>
    <message>
        <source>RESET SETTINGS</source>
        <translation>重置设置</translation>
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
        <translation>耳机当前处于
立体声模式。

选择 %1 
借助我们全新的
3D 音频虚拟化技术
体验完全
沉浸式音频</translation>
    </message>
</context>
<context>
    <name>SurroundView</name>
    <message>
        <source>OFF</source>
        <translation>关</translation>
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
        <translation>检查更新</translation>
    </message>
    <message>
        <source>CHECKING FOR UPDATE</source>
        <translation>正在检查更新</translation>
    </message>
    <message>
        <source>NETWORK ERROR</source>
        <translation>网络错误</translation>
    </message>
    <message>
        <source>INSTALL UPDATE</source>
        <translation>安装更新</translation>
    </message>
    <message>
        <source>DOWNLOADING... </source>
        <translation>正在下载... </translation>
    </message>
    <message>
        <source>DOWNLOAD CANCELLED</source>
        <translation>下载已取消</translation>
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
        <translation>应用程序有新版本可用。请打开应用程序并转到“系统软件”选项卡进行更新。</translation>
    </message>
    <message>
        <source>A new software for your device is available.  Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>您的设备有新软件可用。请打开应用程序并转到“系统软件”选项卡进行更新。</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
</context>
<context>
    <name>SystemView</name>
    <message>
        <source>SOFTWARE</source>
        <translation>软件</translation>
    </message>
    <message>
        <source>test configuration</source>
        <translation>测试配置</translation>
    </message>
    <message>
        <source>FIRMWARE</source>
        <translation>固件</translation>
    </message>
    <message>
        <source>VERSION: %1</source>
        <translation>版本：%1</translation>
    </message>
    <message>
        <source>LANGUAGE</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>FACTORY SETTINGS</source>
        <translation>出厂设置</translation>
    </message>
    <message>
        <source>RESTORE</source>
        <translation>恢复</translation>
    </message>
</context>
<context>
    <name>TrayWindow</name>
    <message>
        <source>OPEN</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>NO
CONNECTION</source>
        <translation>无
连接</translation>
    </message>
    <message>
        <source>BETWEEN HEADPHONES
AND DONGLE</source>
        <translation>耳机与
接收器之间</translation>
    </message>
</context>
<context>
    <name>UserPresetPreviewCompact</name>
    <message>
        <source>EQUALIZER</source>
        <translation>均衡器</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>灯光</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
</context>
<context>
    <name>UserPresetSelector</name>
    <message>
        <source>Sorry, but this name already exists</source>
        <translation>抱歉，此名称已存在</translation>
    </message>
</context>
<context>
    <name>UserProfileDelegate</name>
    <message>
        <source>YES, DELETE</source>
        <translation>是，删除</translation>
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
        <translation>演示模式</translation>
    </message>
</context>
</TS>
