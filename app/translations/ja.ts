<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>ActivationStatusDialog</name>
    <message>
        <source>PLEASE WAIT</source>
        <translation>お待ちください</translation>
    </message>
</context>
<context>
    <name>BatteryIndicator</name>
    <message>
        <source>BATTERY LOW</source>
        <translation>バッテリー残量低下</translation>
    </message>
    <message>
        <source>BATTERY %1%</source>
        <translation>バッテリー %1%</translation>
    </message>
</context>
<context>
    <name>CalibrationView</name>
    <message>
        <source>UNPLUG THE BOOM MIC AND
PLUG IN THE CALIBRATION MIC</source>
        <translation>ブームマイクを外し、
キャリブレーション用マイクを接続してください</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR LEFT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>キャリブレーション用マイクを左耳の中に入れ*、
適切なノイズレベルが検出されるまでお待ちください</translation>
    </message>
    <message>
        <source>ANALYZING</source>
        <translation>分析中</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR RIGHT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>キャリブレーション用マイクを右耳の中に入れ*、
適切なノイズレベルが検出されるまでお待ちください</translation>
    </message>
    <message>
        <source>REMOVE THE CALIBRATION MIC AND
PLUG BACK THE BOOM MIC</source>
        <translation>キャリブレーション用マイクを外し、
ブームマイクを接続し直してください</translation>
    </message>
    <message>
        <source>VERIFY THE QUALITY OF THE NEW CALIBRATION</source>
        <translation>新しいキャリブレーションの品質を確認してください</translation>
    </message>
    <message>
        <source>PRESS NEXT WHEN READY</source>
        <translation>準備ができたら「次へ」を押してください</translation>
    </message>
    <message>
        <source>*PLACE IT AS AN EAR PLUG IN A COMFORTABLE MANNER</source>
        <translation>*耳栓のように、心地よい位置に入れてください</translation>
    </message>
    <message>
        <source>PRESS ACCEPT TO SAVE THE NEW CALIBRATION SETTINGS</source>
        <translation>「承認」を押すと新しいキャリブレーション設定が保存されます</translation>
    </message>
    <message>
        <source>SPATIAL SOUND CALIBRATION PROCESS</source>
        <translation>空間オーディオのキャリブレーション</translation>
    </message>
    <message>
        <source>REQUIRED ACTION:</source>
        <translation>必要な操作:</translation>
    </message>
    <message>
        <source>THE MEASUREMENT FAILED. CHECK THE CALIBRATION MIC
AND PRESS NEXT TO MEASURE AGAIN</source>
        <translation>測定に失敗しました。キャリブレーション用マイクを確認し、
「次へ」を押してもう一度測定してください</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>マイクレベル</translation>
    </message>
    <message>
        <source>NEXT &gt;</source>
        <translation>次へ &gt;</translation>
    </message>
    <message>
        <source>TEST</source>
        <translation>テスト</translation>
    </message>
    <message>
        <source>REJECT</source>
        <translation>拒否</translation>
    </message>
    <message>
        <source>ACCEPT &gt;</source>
        <translation>承認 &gt;</translation>
    </message>
    <message>
        <source>STOP CALIBRATION PROCESS?</source>
        <translation>キャリブレーションを中止しますか？</translation>
    </message>
    <message>
        <source>ALL PROGRESS WILL BE LOST AND NO OPTION WILL BE SAVED</source>
        <translation>すべての進行状況が失われ、設定は保存されません</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>はい</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>いいえ</translation>
    </message>
</context>
<context>
    <name>ChanIDAnimPrev</name>
    <message>
        <source>CENTER</source>
        <translation>センター</translation>
    </message>
    <message>
        <source>RIGHT</source>
        <translation>右</translation>
    </message>
    <message>
        <source>RIGHT SIDE 
SURROUND</source>
        <translation>右サイド 
サラウンド</translation>
    </message>
    <message>
        <source>RIGHT REAR 
SURROUND</source>
        <translation>右リア 
サラウンド</translation>
    </message>
    <message>
        <source>LEFT REAR 
 SURROUND</source>
        <translation>左リア 
 サラウンド</translation>
    </message>
    <message>
        <source>LEFT SIDE 
 SURROUND</source>
        <translation>左サイド 
 サラウンド</translation>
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
        <translation>近日公開...</translation>
    </message>
    <message>
        <source>CHECK OUT %1</source>
        <translation>詳しくは %1</translation>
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
        <translation>USB で接続中</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>ライティング</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>マイクレベル</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>マイク音量</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF</source>
        <translation>マイクはオフです</translation>
    </message>
    <message>
        <source>INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>ブームマイクを接続してください
または
ヘッドホンのミュートボタンを
押してください</translation>
    </message>
    <message>
        <source>LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>ブームマイクを下ろしてください
または
ヘッドホンのミュートボタンを
押してください</translation>
    </message>
</context>
<context>
    <name>DefaultDeviceWarning</name>
    <message>
        <source>YOUR VELMORA DEVICE IS NOT CONFIGURED CORRECTLY.</source>
        <translation>VELMORA デバイスが正しく設定されていません。</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE TO ASSIGN THE GAME DEVICE AS THE DEFAULT DEVICE, AND
 THE CHAT DEVICE AS THE DEFAULT COMMUNICATION DEVICE IN THE SYSTEM SOUND SETTINGS.</source>
        <translation>システムのサウンド設定で、GAME デバイスを既定のデバイスに、
 CHAT デバイスを既定の通信デバイスに設定してください。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>DisconnectedErrorView</name>
    <message>
        <source>NO CONNECTION BETWEEN HEADPHONES AND DONGLE</source>
        <translation>ヘッドホンとドングルが接続されていません</translation>
    </message>
    <message>
        <source>HEADPHONES NOT FOUND!</source>
        <translation>ヘッドホンが見つかりません！</translation>
    </message>
    <message>
        <source>THE DONGLE IS CONNECTED TO THE COMPUTER BUT
THE HEADPHONES ARE TURNED OFF OR NOT PAIRED</source>
        <translation>ドングルはコンピューターに接続されていますが、
ヘッドホンの電源がオフか、ペアリングされていません</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE YOUR DEVICE IS CONNECTED
TO THE PC VIA USB CABLE OR DONGLE.</source>
        <translation>デバイスが USB ケーブルまたはドングルで
PC に接続されていることを確認してください。</translation>
    </message>
    <message>
        <source>NEED HELP?</source>
        <translation>お困りですか？</translation>
    </message>
    <message>
        <source>TO PAIR THE HEADPHONES WITH THE DONGLE AGAIN, HOLD THE DONGLE&apos;S BUTTON UNTIL ITS LIGHT BLINKS FASTER, THEN PUSH THE HEADPHONES&apos; POWER SWITCH BEYOND THE ON POSITION UNTIL A TONE SOUNDS. PAIRING TAKES A FEW SECONDS.</source>
        <translation>ヘッドホンをドングルと再ペアリングするには、ドングルのボタンをランプの点滅が速くなるまで押し続け、次にヘッドホンの電源スイッチをオンの位置より先までスライドし、音が鳴るまで保持します。ペアリングは数秒で完了します。</translation>
    </message>
    <message>
        <source>IF THE HEADPHONES STOPPED WORKING AFTER AN UPDATE, CONNECT THEM WITH THE USB CABLE INSTEAD OF THE DONGLE: THIS STARTS THE RECOVERY PROCEDURE.</source>
        <translation>アップデート後にヘッドホンが動作しなくなった場合は、ドングルではなく USB ケーブルで接続してください。復旧手順が開始されます。</translation>
    </message>
    <message>
        <source>SERVICE NOT RUNNING!</source>
        <translation>サービスが実行されていません！</translation>
    </message>
    <message>
        <source>THE KAV VELMORINE SERVICE IS NOT RUNNING.
YOUR HEADPHONES SHOW AGAIN AS SOON AS IT IS BACK.</source>
        <translation>KAV VELMORINE サービスが実行されていません。
サービスが戻るとすぐにヘッドホンが再び表示されます。</translation>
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
        <translation>工場出荷時の設定に戻しますか？</translation>
    </message>
    <message>
        <source>ALL STORED PROFILES AND PRESETS WILL BE ERASED

</source>
        <translation>保存されているプロファイルとプリセットはすべて消去されます

</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>はい</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>いいえ</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateController</name>
    <message>
        <source>CAN&apos;T GET POWER STATUS</source>
        <translation>電源の状態を取得できません</translation>
    </message>
    <message>
        <source>DOWNLOAD ERROR</source>
        <translation>ダウンロードエラー</translation>
    </message>
    <message>
        <source>UPDATE NOT STARTED</source>
        <translation>アップデートが開始されませんでした</translation>
    </message>
    <message>
        <source>CAN&apos;T START UPDATE ENGINE</source>
        <translation>アップデートエンジンを起動できません</translation>
    </message>
    <message>
        <source>DEVICE WAS DISCONNECTED</source>
        <translation>デバイスが切断されました</translation>
    </message>
    <message>
        <source>HEADPHONES ARE NOT FOUND</source>
        <translation>ヘッドホンが見つかりません</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateWizard</name>
    <message>
        <source>DO NOT DISCONNECT THE HEADPHONES</source>
        <translation>ヘッドホンを取り外さないでください</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE THAT THE HEADPHONES STAY CONNECTED TO
YOUR COMPUTER UNTIL THE END OF THE INSTALLATION PROCESS.
INTERNET CONNECTION IS REQUIRED.</source>
        <translation>インストールが終わるまで、ヘッドホンをコンピューターに
接続したままにしてください。
インターネット接続が必要です。</translation>
    </message>
    <message>
        <source>START</source>
        <translation>開始</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>中止</translation>
    </message>
    <message>
        <source>HEADPHONES FIRMWARE UPDATE PROCESS</source>
        <translation>ヘッドホンのファームウェアアップデート</translation>
    </message>
    <message>
        <source>THIS PROCESS REQUIRES AT LEAST 25% OF COMPUTER BATTERY
OR CONSTANT CONNECTION TO A POWER SOURCE</source>
        <translation>この処理には、コンピューターのバッテリー残量 25% 以上
または電源への常時接続が必要です</translation>
    </message>
    <message>
        <source>DOWNLOADING FIRMWARE UPDATE </source>
        <translation>ファームウェアアップデートをダウンロード中 </translation>
    </message>
    <message>
        <source>DO NOT DISCONNECT WIRELESS DONGLE</source>
        <translation>ワイヤレスドングルを取り外さないでください</translation>
    </message>
    <message>
        <source>INSTALLING WIRELESS DONGLE FIRMWARE UPDATE </source>
        <translation>ワイヤレスドングルのファームウェアアップデートをインストール中 </translation>
    </message>
    <message>
        <source>CONNECT USB CABLE BETWEEN THE HEADPHONES AND THIS COMPUTER</source>
        <translation>ヘッドホンとこのコンピューターを USB ケーブルで接続してください</translation>
    </message>
    <message>
        <source>NEXT</source>
        <translation>次へ</translation>
    </message>
    <message>
        <source>INSTALLING FIRMWARE UPDATE </source>
        <translation>ファームウェアアップデートをインストール中 </translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE DISCONNECTED...</source>
        <translation>ヘッドホンの取り外しを待っています...</translation>
    </message>
    <message>
        <source>DISCONNECT THE HEADPHONES</source>
        <translation>ヘッドホンを取り外してください</translation>
    </message>
    <message>
        <source>WAITING FOR THE DONGLE TO BE CONNECTED...</source>
        <translation>ドングルの接続を待っています...</translation>
    </message>
    <message>
        <source>PLUG IN WIRELESS DONGLE</source>
        <translation>ワイヤレスドングルを接続してください</translation>
    </message>
    <message>
        <source>WAITING FOR WIRELESS CONNECTION...</source>
        <translation>ワイヤレス接続を待っています...</translation>
    </message>
    <message>
        <source>TURN THE HEADPHONES OFF AND ON, THEN PAIR THEM WITH THE DONGLE:
PRESS THE BUTTON ON THE DONGLE AND HOLD IT UNTIL THE LED STARTS BLINKING FASTER, THEN SHIFT
THE POWER SWITCH ON THE HEADSET BEYOND THE ON POSITION AND HOLD IT UNTIL YOU HEAR A TONE.
THE HEADSET WILL PAIR WITH THE DONGLE IN A FEW SECONDS.</source>
        <translation>ヘッドホンの電源をオフにしてからオンにし、ドングルとペアリングしてください:
ドングルのボタンを LED の点滅が速くなるまで押し続け、次に
ヘッドセットの電源スイッチをオンの位置より先までスライドし、音が鳴るまで保持します。
数秒でヘッドセットとドングルのペアリングが完了します。</translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE CONNECTED...</source>
        <translation>ヘッドホンの接続を待っています...</translation>
    </message>
    <message>
        <source>HEADPHONES WILL NOW BE RECONNECTED</source>
        <translation>ヘッドホンを再接続します</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE SUCCESSFUL!</source>
        <translation>ファームウェアのアップデートが完了しました！</translation>
    </message>
    <message>
        <source>DONE</source>
        <translation>完了</translation>
    </message>
    <message>
        <source>A NEW SOFTWARE FOR YOUR DEVICE IS AVAILABLE</source>
        <translation>お使いのデバイス用の新しいソフトウェアがあります</translation>
    </message>
    <message>
        <source>THE LATEST UPDATE OF YOUR DEVICE WAS UNSUCCESSFUL</source>
        <translation>デバイスの前回のアップデートは失敗しました</translation>
    </message>
    <message>
        <source>PLEASE UPDATE YOUR DEVICE TO IMPROVE ITS STABILITY AND GET THE LATEST FEATURES
</source>
        <translation>安定性の向上と最新機能のために、デバイスをアップデートしてください
</translation>
    </message>
    <message>
        <source>PLEASE REPEAT THE UPDATE TO ENSURE THAT YOUR DEVICE IS FULLY FUNCTIONAL.
</source>
        <translation>デバイスが正常に動作するよう、アップデートをもう一度実行してください。
</translation>
    </message>
    <message>
        <source>UPDATE</source>
        <translation>アップデート</translation>
    </message>
    <message>
        <source>THE FIRMWARE OF YOUR DEVICE SEEMS TO BE DAMAGED</source>
        <translation>デバイスのファームウェアが破損している可能性があります</translation>
    </message>
    <message>
        <source>IT IS STRONGLY RECOMMENDED TO UPDATE ITS FIRMWARE.
</source>
        <translation>ファームウェアのアップデートを強くお勧めします。
</translation>
    </message>
    <message>
        <source>PLEASE SELECT YOUR HEADPHONES&apos; MODEL</source>
        <translation>ヘッドホンのモデルを選択してください</translation>
    </message>
    <message>
        <source>PLEASE DISCONNECT THE USB CABLE FROM THE PC,
THEN CONNECT ONE END OF THE AUX AUDIO CABLE TO THE 3.5MM SOCKET OF THE HEADSET,
LEAVING THE OTHER END NOT CONNECTED, AND THEN CONNECT THE USB CABLE BACK TO THE PC.</source>
        <translation>PC から USB ケーブルを外し、
AUX オーディオケーブルの一端をヘッドセットの 3.5mm 端子に接続して、
もう一端は何も接続しないまま、USB ケーブルを PC に接続し直してください。</translation>
    </message>
    <message>
        <source>UPDATE ERROR</source>
        <translation>アップデートエラー</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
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
        <translation>イコライザー</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>ライティング</translation>
    </message>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Layout</comment>
        <translation>空間オーディオ</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>マイク</translation>
    </message>
    <message>
        <source>SYSTEM SOFTWARE</source>
        <translation>システムソフトウェア</translation>
    </message>
    <message>
        <source>HELP</source>
        <translation>ヘルプ</translation>
    </message>
    <message>
        <source>RESTORING FACTORY SETTINGS...</source>
        <translation>工場出荷時の設定に戻しています...</translation>
    </message>
    <message>
        <source>PREPARING THE SOFTWARE...</source>
        <translation>ソフトウェアを準備しています...</translation>
    </message>
    <message>
        <source>CONNECTED TO 2.4 GHZ</source>
        <translation>2.4 GHZ で接続中</translation>
    </message>
    <message>
        <source>CONNECTED VIA USB</source>
        <translation>USB で接続中</translation>
    </message>
    <message>
        <source>DOWNLOAD FAILED!</source>
        <translation>ダウンロードに失敗しました！</translation>
    </message>
    <message>
        <source>PLEASE CHECK YOUR INTERNET CONNECTION AND TRY AGAIN.</source>
        <translation>インターネット接続を確認して、もう一度お試しください。</translation>
    </message>
    <message>
        <source>THE DOWNLOADED PACKAGE FAILED ITS CHECK AND WAS NOT INSTALLED.</source>
        <translation>ダウンロードしたパッケージは検証に失敗したため、インストールされませんでした。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>GameChatBalanceItem</name>
    <message>
        <source>GAME</source>
        <translation>ゲーム</translation>
    </message>
    <message>
        <source>CHAT</source>
        <translation>チャット</translation>
    </message>
</context>
<context>
    <name>HeadTrackerSwitch</name>
    <message>
        <source>HEAD TRACKER</source>
        <translation>ヘッドトラッカー</translation>
    </message>
</context>
<context>
    <name>HelpView</name>
    <message>
        <source>Getting Started</source>
        <translation>はじめに</translation>
    </message>
    <message>
        <source>Equalizer</source>
        <translation>イコライザー</translation>
    </message>
    <message>
        <source>Lighting</source>
        <translation>ライティング</translation>
    </message>
    <message>
        <source>Spatial sound</source>
        <translation>空間オーディオ</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>マイク</translation>
    </message>
    <message>
        <source>System</source>
        <translation>システム</translation>
    </message>
    <message>
        <source>Open Source</source>
        <translation>オープンソース</translation>
    </message>
    <message>
        <source>Tip: hold the headset&apos;s microphone-mute button for 5 seconds to turn the lighting on or off.</source>
        <translation>ヒント: ヘッドセットのマイクミュートボタンを 5 秒間押し続けると、ライティングのオン/オフを切り替えられます。</translation>
    </message>
    <message>
        <source>In basic mode, choose a lighting preset from the drop-down list. In advanced mode, choose the zone, the tempo and the effect, and set the colours on the effects bar with the colour wheel.</source>
        <translation>ベーシックモードでは、ドロップダウンリストからライティングのプリセットを選択します。アドバンスモードでは、ゾーン、テンポ、エフェクトを選び、エフェクトバー上でカラーホイールを使って色を設定します。</translation>
    </message>
    <message>
        <source>This application lets you choose the surround settings, test your microphone and keep separate user profiles, each with its own equalizer and lighting presets.

The headset&apos;s information is shown at the top of the window; the sections are listed on the left.

The FAQ and User Manual buttons lead to more information.</source>
        <translation>このアプリケーションでは、サラウンド設定の選択、マイクのテスト、ユーザープロファイルの管理ができます。各プロファイルには専用のイコライザーとライティングのプリセットがあります。

ヘッドセットの情報はウィンドウの上部に、各セクションは左側に表示されます。

「FAQ」と「取扱説明書」ボタンから詳しい情報を確認できます。</translation>
    </message>
    <message>
        <source>Set the equalizer bands by hand, or take one of the predefined gaming presets and adjust it to your taste.</source>
        <translation>イコライザーの各バンドを手動で設定するか、あらかじめ用意されたゲーム向けプリセットを選んでお好みに調整してください。</translation>
    </message>
    <message>
        <source>The headset has one lighting zone: the logo.</source>
        <translation>このヘッドセットのライティングゾーンは 1 つです: ロゴ。</translation>
    </message>
    <message>
        <source>The headset has two lighting zones: the logo and the ring.</source>
        <translation>このヘッドセットのライティングゾーンは 2 つです: ロゴとリング。</translation>
    </message>
    <message>
        <source>The headset has three lighting zones: the logo, the ring and the notch.</source>
        <translation>このヘッドセットのライティングゾーンは 3 つです: ロゴ、リング、ノッチ。</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.</source>
        <translation>バーチャルサラウンドは、音をあなたの周囲に配置します。ベーシックモードでは頭のサイズを小・中・大から選び、アドバンスモードでは頭の直径と身長を正確に設定します。チャンネル識別デモで試してみてください。</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.

You can choose between Ambivel, the suite&apos;s own surround mode, and DTS Headphone X: V2.0. RESET SETTINGS brings back the default sizes.</source>
        <translation>バーチャルサラウンドは、音をあなたの周囲に配置します。ベーシックモードでは頭のサイズを小・中・大から選び、アドバンスモードでは頭の直径と身長を正確に設定します。チャンネル識別デモで試してみてください。

このスイート独自のサラウンドモード Ambivel と、DTS Headphone X: V2.0 から選択できます。「設定をリセット」でサイズが既定値に戻ります。</translation>
    </message>
    <message>
        <source>Orbivel is a 360-degree spatial sound that follows your head with the headset&apos;s head tracker. Set your head size, and calibrate it to your ears with the ear calibration.

To re-center the head tracker, press the RE-CENTER button in the window and click anywhere while looking at the bullseye; or press the re-center button on the ear cup while facing your primary monitor.</source>
        <translation>Orbivel は、ヘッドセットのヘッドトラッカーで頭の動きに追従する 360 度の空間オーディオです。頭のサイズを設定し、イヤーキャリブレーションで耳に合わせて調整してください。

ヘッドトラッカーを中央に戻すには、ウィンドウの「リセンター」ボタンを押し、的を見ながら任意の場所をクリックします。または、メインモニターの方を向いてイヤーカップのリセンターボタンを押します。</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume with the MIC VOLUME slider.</source>
        <translation>マイクの音量は「マイク音量」スライダーで設定します。</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>マイクの音量と、自分の声を聞くことができるサイドトーンを設定します。

マイクは上げるとミュートされ (ミュート中は赤いランプが点灯します)、左のイヤーカップのミュートボタンでもミュートできます。</translation>
    </message>
    <message>
        <source>Test your microphone and set its volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>マイクをテストし、音量と、自分の声を聞くことができるサイドトーンを設定します。

マイクは上げるとミュートされ (ミュート中は赤いランプが点灯します)、左のイヤーカップのミュートボタンでもミュートできます。</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.</source>
        <translation>マイクの音量と、自分の声を聞くことができるサイドトーンを設定します。</translation>
    </message>
    <message>
        <source>Keep the software up to date: the SYSTEM SOFTWARE section checks for a new version and installs it.</source>
        <translation>ソフトウェアを最新の状態に保ちましょう: 「システムソフトウェア」セクションで新しいバージョンを確認してインストールできます。</translation>
    </message>
    <message>
        <source>Keep the software and the headset&apos;s firmware up to date: the SYSTEM SOFTWARE section checks for new versions and installs them.</source>
        <translation>ソフトウェアとヘッドセットのファームウェアを最新の状態に保ちましょう: 「システムソフトウェア」セクションで新しいバージョンを確認してインストールできます。</translation>
    </message>
    <message>
        <source>This application uses the following open source components:</source>
        <translation>このアプリケーションは次のオープンソースコンポーネントを使用しています:</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>User Manual</source>
        <translation>取扱説明書</translation>
    </message>
</context>
<context>
    <name>LightEffectColorPicker</name>
    <message>
        <source>Edit?</source>
        <translation>編集しますか？</translation>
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
        <translation>テンポ</translation>
    </message>
</context>
<context>
    <name>LightingSettingsItem</name>
    <message>
        <source>COLOR</source>
        <translation>カラー</translation>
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
        <translation>エフェクト</translation>
    </message>
</context>
<context>
    <name>LightingView</name>
    <message>
        <source>LOGO</source>
        <translation>ロゴ</translation>
    </message>
    <message>
        <source>RING</source>
        <translation>リング</translation>
    </message>
    <message>
        <source>NOTCH</source>
        <translation>ノッチ</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>オン</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>オフ</translation>
    </message>
    <message>
        <source>THE HEADPHONES LIGHTING IS OFF</source>
        <translation>ヘッドホンのライティングはオフです</translation>
    </message>
    <message>
        <source>ADVANCED MODE</source>
        <translation>アドバンスモード</translation>
    </message>
    <message>
        <source>SYNC ALL LIGHTS</source>
        <translation>すべてのライトを同期</translation>
    </message>
</context>
<context>
    <name>MicrophoneIndicator</name>
    <message>
        <source>MICROPHONE MUTED</source>
        <translation>マイクミュート中</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>マイク</translation>
    </message>
</context>
<context>
    <name>MicrophoneView</name>
    <message>
        <source>MIC OFF</source>
        <translation>オフ</translation>
    </message>
    <message>
        <source>MIC ON</source>
        <translation>オン</translation>
    </message>
    <message>
        <source>YOUR MICROPHONE IS MUTED


UNMUTE YOUR MICROPHONE IN THE SYSTEM SOUND SETTINGS</source>
        <translation>マイクがミュートされています


システムのサウンド設定でマイクのミュートを解除してください</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>マイクはオフです


ブームマイクを接続してください
または
ヘッドホンのミュートボタンを
押してください</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>マイクはオフです


ブームマイクを下ろしてください
または
ヘッドホンのミュートボタンを
押してください</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>マイクレベル</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>マイク音量</translation>
    </message>
    <message>
        <source>SIDETONE</source>
        <translation>サイドトーン</translation>
    </message>
    <message>
        <source>ACTIVE NOISE CANCELLATION (ANC) / CLARIVO (CV) WILL BE SWITCHED OFF WHEN SIDETONE IS ACTIVE</source>
        <translation>サイドトーンが有効な間は、アクティブノイズキャンセリング (ANC) / CLARIVO (CV) はオフになります</translation>
    </message>
    <message>
        <source>RESET MIC SETTINGS</source>
        <translation>マイク設定をリセット</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>NOT FOUND</source>
        <translation>見つかりません</translation>
    </message>
</context>
<context>
    <name>RecenterControlButton</name>
    <message>
        <source>RE-CENTER</source>
        <translation>リセンター</translation>
    </message>
</context>
<context>
    <name>RecenterModeWindow</name>
    <message>
        <source>RE-CENTER MODE</source>
        <translation>リセンターモード</translation>
    </message>
    <message>
        <source>LOOK AT THE BULLSEYE ON THE SELECTED SCREEN AND CLICK THE LEFT MOUSE BUTTON</source>
        <translation>選択した画面の的を見て、マウスの左ボタンをクリックしてください</translation>
    </message>
    <message>
        <source>TO ACHIEVE THE BEST RESULTS, PLEASE HOLD YOUR HEAD STRAIGHT.</source>
        <translation>最良の結果を得るため、頭をまっすぐに保ってください。</translation>
    </message>
</context>
<context>
    <name>SectionPlaceholder</name>
    <message>
        <source>COMING SOON...</source>
        <translation>近日公開...</translation>
    </message>
    <message>
        <source>THIS SECTION IS NOT AVAILABLE IN THIS VERSION.</source>
        <translation>このセクションはこのバージョンではご利用いただけません。</translation>
    </message>
</context>
<context>
    <name>SoftwareUpdateButton</name>
    <message>
        <source>VERSION: %1</source>
        <translation>バージョン: %1</translation>
    </message>
    <message>
        <source>DOWNLOADING %1%</source>
        <translation>ダウンロード %1%</translation>
    </message>
</context>
<context>
    <name>SpatialSoundSwitch</name>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Toggle Button</comment>
        <translation>空間オーディオ</translation>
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
        <translation>ペアリング中</translation>
    </message>
</context>
<context>
    <name>SurroundKAV3dView</name>
    <message>
        <source>ADVANCED MODE</source>
        <translation>アドバンスモード</translation>
    </message>
    <message>
        <source>HEAD DIAMETER</source>
        <translation>頭の直径</translation>
    </message>
    <message>
        <source>BODY HEIGHT</source>
        <translation>身長</translation>
    </message>
    <message>
        <source>CHANNEL ID (7.1)</source>
        <translation>チャンネル識別 (7.1)</translation>
    </message>
    <message>
        <source>START CALIBRATION</source>
        <translation>キャリブレーション</translation>
    </message>
    <message>
        <source>SPEECH CUES</source>
        <translation>音声ガイド</translation>
    </message>
    <message>
        <source>RESET SETTINGS</source>
        <translation>設定をリセット</translation>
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
        <translation>ヘッドホンは
ステレオモードです。

%1 を選択して、
新しい 3D オーディオ
バーチャライゼーション
技術による完全な
没入型オーディオを体験しよう</translation>
    </message>
</context>
<context>
    <name>SurroundView</name>
    <message>
        <source>OFF</source>
        <translation>オフ</translation>
    </message>
</context>
<context>
    <name>SystemButton</name>
    <message>
        <source>LATEST VERSION</source>
        <translation>最新バージョン</translation>
    </message>
    <message>
        <source>CHECK FOR UPDATE</source>
        <translation>アップデートを確認</translation>
    </message>
    <message>
        <source>CHECKING FOR UPDATE</source>
        <translation>アップデートを確認中</translation>
    </message>
    <message>
        <source>NETWORK ERROR</source>
        <translation>ネットワークエラー</translation>
    </message>
    <message>
        <source>INSTALL UPDATE</source>
        <translation>インストール</translation>
    </message>
    <message>
        <source>DOWNLOADING... </source>
        <translation>ダウンロード… </translation>
    </message>
    <message>
        <source>DOWNLOAD CANCELLED</source>
        <translation>ダウンロード中止</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>中止</translation>
    </message>
</context>
<context>
    <name>SystemTrayIconProperty</name>
    <message>
        <source>A new version of the app is available. Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>アプリの新しいバージョンがあります。アプリを開き、「システムソフトウェア」タブでアップデートしてください。</translation>
    </message>
    <message>
        <source>A new software for your device is available.  Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>お使いのデバイス用の新しいソフトウェアがあります。アプリを開き、「システムソフトウェア」タブでアップデートしてください。</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>終了</translation>
    </message>
</context>
<context>
    <name>SystemView</name>
    <message>
        <source>SOFTWARE</source>
        <translation>ソフトウェア</translation>
    </message>
    <message>
        <source>test configuration</source>
        <translation>テスト構成</translation>
    </message>
    <message>
        <source>FIRMWARE</source>
        <translation>ファームウェア</translation>
    </message>
    <message>
        <source>VERSION: %1</source>
        <translation>バージョン: %1</translation>
    </message>
    <message>
        <source>LANGUAGE</source>
        <translation>言語</translation>
    </message>
    <message>
        <source>FACTORY SETTINGS</source>
        <translation>工場出荷時の設定</translation>
    </message>
    <message>
        <source>RESTORE</source>
        <translation>リセット</translation>
    </message>
</context>
<context>
    <name>TrayWindow</name>
    <message>
        <source>OPEN</source>
        <translation>開く</translation>
    </message>
    <message>
        <source>NO
CONNECTION</source>
        <translation>接続
なし</translation>
    </message>
    <message>
        <source>BETWEEN HEADPHONES
AND DONGLE</source>
        <translation>ヘッドホンと
ドングルの間</translation>
    </message>
</context>
<context>
    <name>UserPresetPreviewCompact</name>
    <message>
        <source>EQUALIZER</source>
        <translation>イコライザー</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>ライティング</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>編集</translation>
    </message>
</context>
<context>
    <name>UserPresetSelector</name>
    <message>
        <source>Sorry, but this name already exists</source>
        <translation>この名前はすでに使われています</translation>
    </message>
</context>
<context>
    <name>UserProfileDelegate</name>
    <message>
        <source>YES, DELETE</source>
        <translation>はい、削除します</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>中止</translation>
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
        <translation>デモモード</translation>
    </message>
</context>
</TS>
