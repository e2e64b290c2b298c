<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko">
<context>
    <name>ActivationStatusDialog</name>
    <message>
        <source>PLEASE WAIT</source>
        <translation>잠시 기다려 주세요</translation>
    </message>
</context>
<context>
    <name>BatteryIndicator</name>
    <message>
        <source>BATTERY LOW</source>
        <translation>배터리 부족</translation>
    </message>
    <message>
        <source>BATTERY %1%</source>
        <translation>배터리 %1%</translation>
    </message>
</context>
<context>
    <name>CalibrationView</name>
    <message>
        <source>UNPLUG THE BOOM MIC AND
PLUG IN THE CALIBRATION MIC</source>
        <translation>붐 마이크를 분리하고
보정용 마이크를 연결하세요</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR LEFT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>보정용 마이크를 왼쪽 귀 안에 넣고*
적절한 소음 레벨이 감지될 때까지 기다리세요</translation>
    </message>
    <message>
        <source>ANALYZING</source>
        <translation>분석 중</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR RIGHT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>보정용 마이크를 오른쪽 귀 안에 넣고*
적절한 소음 레벨이 감지될 때까지 기다리세요</translation>
    </message>
    <message>
        <source>REMOVE THE CALIBRATION MIC AND
PLUG BACK THE BOOM MIC</source>
        <translation>보정용 마이크를 분리하고
붐 마이크를 다시 연결하세요</translation>
    </message>
    <message>
        <source>VERIFY THE QUALITY OF THE NEW CALIBRATION</source>
        <translation>새 보정의 품질을 확인하세요</translation>
    </message>
    <message>
        <source>PRESS NEXT WHEN READY</source>
        <translation>준비가 되면 다음을 누르세요</translation>
    </message>
    <message>
        <source>*PLACE IT AS AN EAR PLUG IN A COMFORTABLE MANNER</source>
        <translation>*귀마개처럼 편안하게 넣으세요</translation>
    </message>
    <message>
        <source>PRESS ACCEPT TO SAVE THE NEW CALIBRATION SETTINGS</source>
        <translation>새 보정 설정을 저장하려면 수락을 누르세요</translation>
    </message>
    <message>
        <source>SPATIAL SOUND CALIBRATION PROCESS</source>
        <translation>공간 음향 보정</translation>
    </message>
    <message>
        <source>REQUIRED ACTION:</source>
        <translation>필요한 작업:</translation>
    </message>
    <message>
        <source>THE MEASUREMENT FAILED. CHECK THE CALIBRATION MIC
AND PRESS NEXT TO MEASURE AGAIN</source>
        <translation>측정에 실패했습니다. 보정용 마이크를 확인하고
다음을 눌러 다시 측정하세요</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>마이크 레벨</translation>
    </message>
    <message>
        <source>NEXT &gt;</source>
        <translation>다음 &gt;</translation>
    </message>
    <message>
        <source>TEST</source>
        <translation>테스트</translation>
    </message>
    <message>
        <source>REJECT</source>
        <translation>거부</translation>
    </message>
    <message>
        <source>ACCEPT &gt;</source>
        <translation>수락 &gt;</translation>
    </message>
    <message>
        <source>STOP CALIBRATION PROCESS?</source>
        <translation>보정을 중지하시겠습니까?</translation>
    </message>
    <message>
        <source>ALL PROGRESS WILL BE LOST AND NO OPTION WILL BE SAVED</source>
        <translation>모든 진행 상황이 사라지며 어떤 설정도 저장되지 않습니다</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>예</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>아니요</translation>
    </message>
</context>
<context>
    <name>ChanIDAnimPrev</name>
    <message>
        <source>CENTER</source>
        <translation>센터</translation>
    </message>
    <message>
        <source>RIGHT</source>
        <translation>오른쪽</translation>
    </message>
    <message>
        <source>RIGHT SIDE 
SURROUND</source>
        <translation>오른쪽 사이드 
서라운드</translation>
    </message>
    <message>
        <source>RIGHT REAR 
SURROUND</source>
        <translation>오른쪽 후방 
서라운드</translation>
    </message>
    <message>
        <source>LEFT REAR 
 SURROUND</source>
        <translation>왼쪽 후방 
 서라운드</translation>
    </message>
    <message>
        <source>LEFT SIDE 
 SURROUND</source>
        <translation>왼쪽 사이드 
 서라운드</translation>
    </message>
    <message>
        <source>LEFT</source>
        <translation>왼쪽</translation>
    </message>
</context>
<context>
    <name>ComingSoonDialog</name>
    <message>
        <source>COMING SOON...</source>
        <translation>곧 제공 예정...</translation>
    </message>
    <message>
        <source>CHECK OUT %1</source>
        <translation>%1에서 확인하세요</translation>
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
        <translation>USB로 연결됨</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>조명</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>마이크 레벨</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>마이크 볼륨</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF</source>
        <translation>마이크가 꺼져 있습니다</translation>
    </message>
    <message>
        <source>INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>붐 마이크를 연결하세요
또는
헤드폰의 음소거 버튼을
누르세요</translation>
    </message>
    <message>
        <source>LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>붐 마이크를 내리세요
또는
헤드폰의 음소거 버튼을
누르세요</translation>
    </message>
</context>
<context>
    <name>DefaultDeviceWarning</name>
    <message>
        <source>YOUR VELMORA DEVICE IS NOT CONFIGURED CORRECTLY.</source>
        <translation>VELMORA 장치가 올바르게 구성되지 않았습니다.</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE TO ASSIGN THE GAME DEVICE AS THE DEFAULT DEVICE, AND
 THE CHAT DEVICE AS THE DEFAULT COMMUNICATION DEVICE IN THE SYSTEM SOUND SETTINGS.</source>
        <translation>시스템 오디오 설정에서 GAME 장치를 기본 장치로,
 CHAT 장치를 기본 통신 장치로 지정하세요.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
</context>
<context>
    <name>DisconnectedErrorView</name>
    <message>
        <source>NO CONNECTION BETWEEN HEADPHONES AND DONGLE</source>
        <translation>헤드폰과 동글이 연결되어 있지 않습니다</translation>
    </message>
    <message>
        <source>HEADPHONES NOT FOUND!</source>
        <translation>헤드폰을 찾을 수 없습니다!</translation>
    </message>
    <message>
        <source>THE DONGLE IS CONNECTED TO THE COMPUTER BUT
THE HEADPHONES ARE TURNED OFF OR NOT PAIRED</source>
        <translation>동글은 컴퓨터에 연결되어 있지만
헤드폰이 꺼져 있거나 페어링되지 않았습니다</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE YOUR DEVICE IS CONNECTED
TO THE PC VIA USB CABLE OR DONGLE.</source>
        <translation>장치가 USB 케이블 또는 동글로
PC에 연결되어 있는지 확인하세요.</translation>
    </message>
    <message>
        <source>NEED HELP?</source>
        <translation>도움이 필요하세요?</translation>
    </message>
    <message>
        <source>TO PAIR THE HEADPHONES WITH THE DONGLE AGAIN, HOLD THE DONGLE&apos;S BUTTON UNTIL ITS LIGHT BLINKS FASTER, THEN PUSH THE HEADPHONES&apos; POWER SWITCH BEYOND THE ON POSITION UNTIL A TONE SOUNDS. PAIRING TAKES A FEW SECONDS.</source>
        <translation>헤드폰을 동글과 다시 페어링하려면 동글의 버튼을 표시등이 더 빠르게 깜박일 때까지 누르고 있다가, 헤드폰의 전원 스위치를 켜짐 위치 너머로 밀어 신호음이 들릴 때까지 유지하세요. 페어링은 몇 초 정도 걸립니다.</translation>
    </message>
    <message>
        <source>IF THE HEADPHONES STOPPED WORKING AFTER AN UPDATE, CONNECT THEM WITH THE USB CABLE INSTEAD OF THE DONGLE: THIS STARTS THE RECOVERY PROCEDURE.</source>
        <translation>업데이트 후 헤드폰이 작동하지 않으면 동글 대신 USB 케이블로 연결하세요. 복구 절차가 시작됩니다.</translation>
    </message>
    <message>
        <source>SERVICE NOT RUNNING!</source>
        <translation>서비스가 실행되고 있지 않습니다!</translation>
    </message>
    <message>
        <source>THE KAV VELMORINE SERVICE IS NOT RUNNING.
YOUR HEADPHONES SHOW AGAIN AS SOON AS IT IS BACK.</source>
        <translation>KAV VELMORINE 서비스가 실행되고 있지 않습니다.
서비스가 돌아오면 헤드폰이 바로 다시 표시됩니다.</translation>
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
        <translation>공장 설정으로 복원하시겠습니까?</translation>
    </message>
    <message>
        <source>ALL STORED PROFILES AND PRESETS WILL BE ERASED

</source>
        <translation>저장된 모든 프로필과 프리셋이 삭제됩니다

</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>예</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>아니요</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateController</name>
    <message>
        <source>CAN&apos;T GET POWER STATUS</source>
        <translation>전원 상태를 가져올 수 없습니다</translation>
    </message>
    <message>
        <source>DOWNLOAD ERROR</source>
        <translation>다운로드 오류</translation>
    </message>
    <message>
        <source>UPDATE NOT STARTED</source>
        <translation>업데이트가 시작되지 않았습니다</translation>
    </message>
    <message>
        <source>CAN&apos;T START UPDATE ENGINE</source>
        <translation>업데이트 엔진을 시작할 수 없습니다</translation>
    </message>
    <message>
        <source>DEVICE WAS DISCONNECTED</source>
        <translation>장치 연결이 끊어졌습니다</translation>
    </message>
    <message>
        <source>HEADPHONES ARE NOT FOUND</source>
        <translation>헤드폰을 찾을 수 없습니다</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateWizard</name>
    <message>
        <source>DO NOT DISCONNECT THE HEADPHONES</source>
        <translation>헤드폰을 분리하지 마세요</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE THAT THE HEADPHONES STAY CONNECTED TO
YOUR COMPUTER UNTIL THE END OF THE INSTALLATION PROCESS.
INTERNET CONNECTION IS REQUIRED.</source>
        <translation>설치가 끝날 때까지 헤드폰이 컴퓨터에
연결된 상태를 유지해 주세요.
인터넷 연결이 필요합니다.</translation>
    </message>
    <message>
        <source>START</source>
        <translation>시작</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>HEADPHONES FIRMWARE UPDATE PROCESS</source>
        <translation>헤드폰 펌웨어 업데이트</translation>
    </message>
    <message>
        <source>THIS PROCESS REQUIRES AT LEAST 25% OF COMPUTER BATTERY
OR CONSTANT CONNECTION TO A POWER SOURCE</source>
        <translation>이 작업에는 컴퓨터 배터리가 25% 이상 남아 있거나
전원에 계속 연결되어 있어야 합니다</translation>
    </message>
    <message>
        <source>DOWNLOADING FIRMWARE UPDATE </source>
        <translation>펌웨어 업데이트 다운로드 중 </translation>
    </message>
    <message>
        <source>DO NOT DISCONNECT WIRELESS DONGLE</source>
        <translation>무선 동글을 분리하지 마세요</translation>
    </message>
    <message>
        <source>INSTALLING WIRELESS DONGLE FIRMWARE UPDATE </source>
        <translation>무선 동글 펌웨어 업데이트 설치 중 </translation>
    </message>
    <message>
        <source>CONNECT USB CABLE BETWEEN THE HEADPHONES AND THIS COMPUTER</source>
        <translation>USB 케이블로 헤드폰과 이 컴퓨터를 연결하세요</translation>
    </message>
    <message>
        <source>NEXT</source>
        <translation>다음</translation>
    </message>
    <message>
        <source>INSTALLING FIRMWARE UPDATE </source>
        <translation>펌웨어 업데이트 설치 중 </translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE DISCONNECTED...</source>
        <translation>헤드폰 분리를 기다리는 중...</translation>
    </message>
    <message>
        <source>DISCONNECT THE HEADPHONES</source>
        <translation>헤드폰을 분리하세요</translation>
    </message>
    <message>
        <source>WAITING FOR THE DONGLE TO BE CONNECTED...</source>
        <translation>동글 연결을 기다리는 중...</translation>
    </message>
    <message>
        <source>PLUG IN WIRELESS DONGLE</source>
        <translation>무선 동글을 연결하세요</translation>
    </message>
    <message>
        <source>WAITING FOR WIRELESS CONNECTION...</source>
        <translation>무선 연결을 기다리는 중...</translation>
    </message>
    <message>
        <source>TURN THE HEADPHONES OFF AND ON, THEN PAIR THEM WITH THE DONGLE:
PRESS THE BUTTON ON THE DONGLE AND HOLD IT UNTIL THE LED STARTS BLINKING FASTER, THEN SHIFT
THE POWER SWITCH ON THE HEADSET BEYOND THE ON POSITION AND HOLD IT UNTIL YOU HEAR A TONE.
THE HEADSET WILL PAIR WITH THE DONGLE IN A FEW SECONDS.</source>
        <translation>헤드폰을 껐다가 다시 켠 다음 동글과 페어링하세요:
동글의 버튼을 LED가 더 빠르게 깜박일 때까지 누르고 있다가
헤드셋의 전원 스위치를 켜짐 위치 너머로 밀어 신호음이 들릴 때까지 유지하세요.
몇 초 안에 헤드셋이 동글과 페어링됩니다.</translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE CONNECTED...</source>
        <translation>헤드폰 연결을 기다리는 중...</translation>
    </message>
    <message>
        <source>HEADPHONES WILL NOW BE RECONNECTED</source>
        <translation>이제 헤드폰이 다시 연결됩니다</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE SUCCESSFUL!</source>
        <translation>펌웨어 업데이트 완료!</translation>
    </message>
    <message>
        <source>DONE</source>
        <translation>완료</translation>
    </message>
    <message>
        <source>A NEW SOFTWARE FOR YOUR DEVICE IS AVAILABLE</source>
        <translation>장치용 새 소프트웨어를 사용할 수 있습니다</translation>
    </message>
    <message>
        <source>THE LATEST UPDATE OF YOUR DEVICE WAS UNSUCCESSFUL</source>
        <translation>장치의 최근 업데이트에 실패했습니다</translation>
    </message>
    <message>
        <source>PLEASE UPDATE YOUR DEVICE TO IMPROVE ITS STABILITY AND GET THE LATEST FEATURES
</source>
        <translation>안정성을 높이고 최신 기능을 사용하려면 장치를 업데이트하세요
</translation>
    </message>
    <message>
        <source>PLEASE REPEAT THE UPDATE TO ENSURE THAT YOUR DEVICE IS FULLY FUNCTIONAL.
</source>
        <translation>장치가 완전히 작동하도록 업데이트를 다시 실행하세요.
</translation>
    </message>
    <message>
        <source>UPDATE</source>
        <translation>업데이트</translation>
    </message>
    <message>
        <source>THE FIRMWARE OF YOUR DEVICE SEEMS TO BE DAMAGED</source>
        <translation>장치의 펌웨어가 손상된 것 같습니다</translation>
    </message>
    <message>
        <source>IT IS STRONGLY RECOMMENDED TO UPDATE ITS FIRMWARE.
</source>
        <translation>펌웨어를 업데이트할 것을 강력히 권장합니다.
</translation>
    </message>
    <message>
        <source>PLEASE SELECT YOUR HEADPHONES&apos; MODEL</source>
        <translation>헤드폰 모델을 선택하세요</translation>
    </message>
    <message>
        <source>PLEASE DISCONNECT THE USB CABLE FROM THE PC,
THEN CONNECT ONE END OF THE AUX AUDIO CABLE TO THE 3.5MM SOCKET OF THE HEADSET,
LEAVING THE OTHER END NOT CONNECTED, AND THEN CONNECT THE USB CABLE BACK TO THE PC.</source>
        <translation>PC에서 USB 케이블을 분리한 다음
AUX 오디오 케이블의 한쪽 끝을 헤드셋의 3.5MM 단자에 연결하고
다른 쪽 끝은 연결하지 않은 채로 USB 케이블을 PC에 다시 연결하세요.</translation>
    </message>
    <message>
        <source>UPDATE ERROR</source>
        <translation>업데이트 오류</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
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
        <translation>이퀄라이저</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>조명</translation>
    </message>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Layout</comment>
        <translation>공간 음향</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>마이크</translation>
    </message>
    <message>
        <source>SYSTEM SOFTWARE</source>
        <translation>시스템 소프트웨어</translation>
    </message>
    <message>
        <source>HELP</source>
        <translation>도움말</translation>
    </message>
    <message>
        <source>RESTORING FACTORY SETTINGS...</source>
        <translation>공장 설정으로 복원하는 중...</translation>
    </message>
    <message>
        <source>PREPARING THE SOFTWARE...</source>
        <translation>소프트웨어 준비 중...</translation>
    </message>
    <message>
        <source>CONNECTED TO 2.4 GHZ</source>
        <translation>2.4 GHZ로 연결됨</translation>
    </message>
    <message>
        <source>CONNECTED VIA USB</source>
        <translation>USB로 연결됨</translation>
    </message>
    <message>
        <source>DOWNLOAD FAILED!</source>
        <translation>다운로드 실패!</translation>
    </message>
    <message>
        <source>PLEASE CHECK YOUR INTERNET CONNECTION AND TRY AGAIN.</source>
        <translation>인터넷 연결을 확인하고 다시 시도하세요.</translation>
    </message>
    <message>
        <source>THE DOWNLOADED PACKAGE FAILED ITS CHECK AND WAS NOT INSTALLED.</source>
        <translation>다운로드한 패키지가 검사를 통과하지 못해 설치되지 않았습니다.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
</context>
<context>
    <name>GameChatBalanceItem</name>
    <message>
        <source>GAME</source>
        <translation>게임</translation>
    </message>
    <message>
        <source>CHAT</source>
        <translation>채팅</translation>
    </message>
</context>
<context>
    <name>HeadTrackerSwitch</name>
    <message>
        <source>HEAD TRACKER</source>
        <translation>헤드 트래커</translation>
    </message>
</context>
<context>
    <name>HelpView</name>
    <message>
        <source>Getting Started</source>
        <translation>시작하기</translation>
    </message>
    <message>
        <source>Equalizer</source>
        <translation>이퀄라이저</translation>
    </message>
    <message>
        <source>Lighting</source>
        <translation>조명</translation>
    </message>
    <message>
        <source>Spatial sound</source>
        <translation>공간 음향</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>마이크</translation>
    </message>
    <message>
        <source>System</source>
        <translation>시스템</translation>
    </message>
    <message>
        <source>Open Source</source>
        <translation>오픈 소스</translation>
    </message>
    <message>
        <source>Tip: hold the headset&apos;s microphone-mute button for 5 seconds to turn the lighting on or off.</source>
        <translation>팁: 헤드셋의 마이크 음소거 버튼을 5초 동안 누르고 있으면 조명이 켜지거나 꺼집니다.</translation>
    </message>
    <message>
        <source>In basic mode, choose a lighting preset from the drop-down list. In advanced mode, choose the zone, the tempo and the effect, and set the colours on the effects bar with the colour wheel.</source>
        <translation>기본 모드에서는 드롭다운 목록에서 조명 프리셋을 선택하세요. 고급 모드에서는 영역, 템포, 효과를 선택하고 색상환으로 효과 막대의 색상을 설정하세요.</translation>
    </message>
    <message>
        <source>This application lets you choose the surround settings, test your microphone and keep separate user profiles, each with its own equalizer and lighting presets.

The headset&apos;s information is shown at the top of the window; the sections are listed on the left.

The FAQ and User Manual buttons lead to more information.</source>
        <translation>이 애플리케이션에서는 서라운드 설정을 선택하고, 마이크를 테스트하고, 각각 고유한 이퀄라이저 및 조명 프리셋을 가진 별도의 사용자 프로필을 관리할 수 있습니다.

헤드셋 정보는 창 위쪽에 표시되고, 섹션은 왼쪽에 나열됩니다.

FAQ 및 사용 설명서 버튼을 누르면 자세한 정보를 볼 수 있습니다.</translation>
    </message>
    <message>
        <source>Set the equalizer bands by hand, or take one of the predefined gaming presets and adjust it to your taste.</source>
        <translation>이퀄라이저 대역을 직접 설정하거나, 미리 정의된 게임 프리셋 중 하나를 골라 취향에 맞게 조정하세요.</translation>
    </message>
    <message>
        <source>The headset has one lighting zone: the logo.</source>
        <translation>헤드셋에는 조명 영역이 하나 있습니다: 로고.</translation>
    </message>
    <message>
        <source>The headset has two lighting zones: the logo and the ring.</source>
        <translation>헤드셋에는 조명 영역이 두 개 있습니다: 로고와 링.</translation>
    </message>
    <message>
        <source>The headset has three lighting zones: the logo, the ring and the notch.</source>
        <translation>헤드셋에는 조명 영역이 세 개 있습니다: 로고, 링, 노치.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.</source>
        <translation>가상 서라운드는 소리를 사용자 주위에 배치합니다. 기본 모드에서는 머리 크기를 소, 중, 대 중에서 선택하고, 고급 모드에서는 정확한 머리 지름과 키를 설정하세요. 채널 식별 데모로 확인해 보세요.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.

You can choose between Ambivel, the suite&apos;s own surround mode, and DTS Headphone X: V2.0. RESET SETTINGS brings back the default sizes.</source>
        <translation>가상 서라운드는 소리를 사용자 주위에 배치합니다. 기본 모드에서는 머리 크기를 소, 중, 대 중에서 선택하고, 고급 모드에서는 정확한 머리 지름과 키를 설정하세요. 채널 식별 데모로 확인해 보세요.

이 제품군 고유의 서라운드 모드인 Ambivel과 DTS Headphone X: V2.0 중에서 선택할 수 있습니다. 설정 초기화를 누르면 기본 크기로 돌아갑니다.</translation>
    </message>
    <message>
        <source>Orbivel is a 360-degree spatial sound that follows your head with the headset&apos;s head tracker. Set your head size, and calibrate it to your ears with the ear calibration.

To re-center the head tracker, press the RE-CENTER button in the window and click anywhere while looking at the bullseye; or press the re-center button on the ear cup while facing your primary monitor.</source>
        <translation>Orbivel은 헤드셋의 헤드 트래커로 머리 움직임을 따라가는 360도 공간 음향입니다. 머리 크기를 설정하고 귀 보정으로 귀에 맞게 보정하세요.

헤드 트래커를 다시 중앙에 맞추려면 창에서 중앙 재설정 버튼을 누르고 과녁을 보면서 아무 곳이나 클릭하세요. 또는 주 모니터를 바라본 상태에서 이어컵의 중앙 재설정 버튼을 누르세요.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume with the MIC VOLUME slider.</source>
        <translation>마이크 볼륨 슬라이더로 마이크 볼륨을 설정하세요.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>마이크 볼륨과 자신의 목소리를 들을 수 있게 해 주는 사이드톤을 설정하세요.

마이크는 들어 올리면 음소거되며(음소거 중에는 빨간 표시등이 켜짐), 왼쪽 이어컵의 음소거 버튼으로도 음소거됩니다.</translation>
    </message>
    <message>
        <source>Test your microphone and set its volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>마이크를 테스트하고 볼륨과 자신의 목소리를 들을 수 있게 해 주는 사이드톤을 설정하세요.

마이크는 들어 올리면 음소거되며(음소거 중에는 빨간 표시등이 켜짐), 왼쪽 이어컵의 음소거 버튼으로도 음소거됩니다.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.</source>
        <translation>마이크 볼륨과 자신의 목소리를 들을 수 있게 해 주는 사이드톤을 설정하세요.</translation>
    </message>
    <message>
        <source>Keep the software up to date: the SYSTEM SOFTWARE section checks for a new version and installs it.</source>
        <translation>소프트웨어를 최신 상태로 유지하세요. 시스템 소프트웨어 섹션에서 새 버전을 확인하고 설치합니다.</translation>
    </message>
    <message>
        <source>Keep the software and the headset&apos;s firmware up to date: the SYSTEM SOFTWARE section checks for new versions and installs them.</source>
        <translation>소프트웨어와 헤드셋 펌웨어를 최신 상태로 유지하세요. 시스템 소프트웨어 섹션에서 새 버전을 확인하고 설치합니다.</translation>
    </message>
    <message>
        <source>This application uses the following open source components:</source>
        <translation>이 애플리케이션은 다음 오픈 소스 구성 요소를 사용합니다:</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>User Manual</source>
        <translation>사용 설명서</translation>
    </message>
</context>
<context>
    <name>LightEffectColorPicker</name>
    <message>
        <source>Edit?</source>
        <translation>편집하시겠습니까?</translation>
    </message>
</context>
<context>
    <name>LightEffectRuler</name>
    <message>
        <source>SECONDS</source>
        <translation>초</translation>
    </message>
    <message>
        <source>TEMPO</source>
        <translation>템포</translation>
    </message>
</context>
<context>
    <name>LightingSettingsItem</name>
    <message>
        <source>COLOR</source>
        <translation>색상</translation>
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
        <translation>효과</translation>
    </message>
</context>
<context>
    <name>LightingView</name>
    <message>
        <source>LOGO</source>
        <translation>로고</translation>
    </message>
    <message>
        <source>RING</source>
        <translation>링</translation>
    </message>
    <message>
        <source>NOTCH</source>
        <translation>노치</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>켜짐</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>꺼짐</translation>
    </message>
    <message>
        <source>THE HEADPHONES LIGHTING IS OFF</source>
        <translation>헤드폰 조명이 꺼져 있습니다</translation>
    </message>
    <message>
        <source>ADVANCED MODE</source>
        <translation>고급 모드</translation>
    </message>
    <message>
        <source>SYNC ALL LIGHTS</source>
        <translation>모든 조명 동기화</translation>
    </message>
</context>
<context>
    <name>MicrophoneIndicator</name>
    <message>
        <source>MICROPHONE MUTED</source>
        <translation>마이크 음소거됨</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>마이크</translation>
    </message>
</context>
<context>
    <name>MicrophoneView</name>
    <message>
        <source>MIC OFF</source>
        <translation>꺼짐</translation>
    </message>
    <message>
        <source>MIC ON</source>
        <translation>켜짐</translation>
    </message>
    <message>
        <source>YOUR MICROPHONE IS MUTED


UNMUTE YOUR MICROPHONE IN THE SYSTEM SOUND SETTINGS</source>
        <translation>마이크가 음소거되어 있습니다


시스템 사운드 설정에서 마이크 음소거를 해제하세요</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>마이크가 꺼져 있습니다


붐 마이크를 연결하세요
또는
헤드폰의 음소거 버튼을
누르세요</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>마이크가 꺼져 있습니다


붐 마이크를 내리세요
또는
헤드폰의 음소거 버튼을
누르세요</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>마이크 레벨</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>마이크 볼륨</translation>
    </message>
    <message>
        <source>SIDETONE</source>
        <translation>사이드톤</translation>
    </message>
    <message>
        <source>ACTIVE NOISE CANCELLATION (ANC) / CLARIVO (CV) WILL BE SWITCHED OFF WHEN SIDETONE IS ACTIVE</source>
        <translation>사이드톤이 켜져 있으면 액티브 노이즈 캔슬링(ANC) / CLARIVO(CV)가 꺼집니다</translation>
    </message>
    <message>
        <source>RESET MIC SETTINGS</source>
        <translation>마이크 설정 초기화</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>NOT FOUND</source>
        <translation>찾을 수 없음</translation>
    </message>
</context>
<context>
    <name>RecenterControlButton</name>
    <message>
        <source>RE-CENTER</source>
        <translation>중앙 재설정</translation>
    </message>
</context>
<context>
    <name>RecenterModeWindow</name>
    <message>
        <source>RE-CENTER MODE</source>
        <translation>중앙 재설정 모드</translation>
    </message>
    <message>
        <source>LOOK AT THE BULLSEYE ON THE SELECTED SCREEN AND CLICK THE LEFT MOUSE BUTTON</source>
        <translation>선택한 화면의 과녁을 보면서 마우스 왼쪽 버튼을 클릭하세요</translation>
    </message>
    <message>
        <source>TO ACHIEVE THE BEST RESULTS, PLEASE HOLD YOUR HEAD STRAIGHT.</source>
        <translation>최상의 결과를 얻으려면 머리를 똑바로 유지하세요.</translation>
    </message>
</context>
<context>
    <name>SectionPlaceholder</name>
    <message>
        <source>COMING SOON...</source>
        <translation>곧 제공 예정...</translation>
    </message>
    <message>
        <source>THIS SECTION IS NOT AVAILABLE IN THIS VERSION.</source>
        <translation>이 버전에서는 이 섹션을 사용할 수 없습니다.</translation>
    </message>
</context>
<context>
    <name>SoftwareUpdateButton</name>
    <message>
        <source>VERSION: %1</source>
        <translation>버전: %1</translation>
    </message>
    <message>
        <source>DOWNLOADING %1%</source>
        <translation>다운로드 중 %1%</translation>
    </message>
</context>
<context>
    <name>SpatialSoundSwitch</name>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Toggle Button</comment>
        <translation>공간 음향</translation>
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
        <translation>페어링 중</translation>
    </message>
</context>
<context>
    <name>SurroundKAV3dView</name>
    <message>
        <source>ADVANCED MODE</source>
        <translation>고급 모드</translation>
    </message>
    <message>
        <source>HEAD DIAMETER</source>
        <translation>머리 지름</translation>
    </message>
    <message>
        <source>BODY HEIGHT</source>
        <translation>키</translation>
    </message>
    <message>
        <source>CHANNEL ID (7.1)</source>
        <translation>채널 식별(7.1)</translation>
    </message>
    <message>
        <source>START CALIBRATION</source>
        <translation>보정 시작</translation>
    </message>
    <message>
        <source>SPEECH CUES</source>
        <translation>음성 안내</translation>
    </message>
    <message>
        <source>RESET SETTINGS</source>
        <translation>설정 초기화</translation>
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
        <translation>헤드폰이
스테레오 모드입니다.

%1을(를) 선택하여 
새로운 3D 오디오
가상화 기술로
완전한 몰입형 오디오를
경험하세요</translation>
    </message>
</context>
<context>
    <name>SurroundView</name>
    <message>
        <source>OFF</source>
        <translation>꺼짐</translation>
    </message>
</context>
<context>
    <name>SystemButton</name>
    <message>
        <source>LATEST VERSION</source>
        <translation>최신 버전</translation>
    </message>
    <message>
        <source>CHECK FOR UPDATE</source>
        <translation>업데이트 확인</translation>
    </message>
    <message>
        <source>CHECKING FOR UPDATE</source>
        <translation>업데이트 확인 중</translation>
    </message>
    <message>
        <source>NETWORK ERROR</source>
        <translation>네트워크 오류</translation>
    </message>
    <message>
        <source>INSTALL UPDATE</source>
        <translation>업데이트 설치</translation>
    </message>
    <message>
        <source>DOWNLOADING... </source>
        <translation>다운로드 중... </translation>
    </message>
    <message>
        <source>DOWNLOAD CANCELLED</source>
        <translation>다운로드 취소됨</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>취소</translation>
    </message>
</context>
<context>
    <name>SystemTrayIconProperty</name>
    <message>
        <source>A new version of the app is available. Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>앱의 새 버전을 사용할 수 있습니다. 앱을 열고 시스템 소프트웨어 탭으로 이동하여 업데이트하세요.</translation>
    </message>
    <message>
        <source>A new software for your device is available.  Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>장치용 새 소프트웨어를 사용할 수 있습니다. 앱을 열고 시스템 소프트웨어 탭으로 이동하여 업데이트하세요.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>종료</translation>
    </message>
</context>
<context>
    <name>SystemView</name>
    <message>
        <source>SOFTWARE</source>
        <translation>소프트웨어</translation>
    </message>
    <message>
        <source>test configuration</source>
        <translation>테스트 구성</translation>
    </message>
    <message>
        <source>FIRMWARE</source>
        <translation>펌웨어</translation>
    </message>
    <message>
        <source>VERSION: %1</source>
        <translation>버전: %1</translation>
    </message>
    <message>
        <source>LANGUAGE</source>
        <translation>언어</translation>
    </message>
    <message>
        <source>FACTORY SETTINGS</source>
        <translation>공장 설정</translation>
    </message>
    <message>
        <source>RESTORE</source>
        <translation>복원</translation>
    </message>
</context>
<context>
    <name>TrayWindow</name>
    <message>
        <source>OPEN</source>
        <translation>열기</translation>
    </message>
    <message>
        <source>NO
CONNECTION</source>
        <translation>연결
없음</translation>
    </message>
    <message>
        <source>BETWEEN HEADPHONES
AND DONGLE</source>
        <translation>헤드폰과
동글 사이</translation>
    </message>
</context>
<context>
    <name>UserPresetPreviewCompact</name>
    <message>
        <source>EQUALIZER</source>
        <translation>이퀄라이저</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>조명</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>편집</translation>
    </message>
</context>
<context>
    <name>UserPresetSelector</name>
    <message>
        <source>Sorry, but this name already exists</source>
        <translation>죄송합니다. 이 이름은 이미 있습니다</translation>
    </message>
</context>
<context>
    <name>UserProfileDelegate</name>
    <message>
        <source>YES, DELETE</source>
        <translation>예, 삭제</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>취소</translation>
    </message>
</context>
<context>
    <name>VolumeIndicator</name>
    <message>
        <source>VOLUME %1%</source>
        <translation>볼륨 %1%</translation>
    </message>
</context>
<context>
    <name>WizardPage</name>
    <message>
        <source>DEMO MODE</source>
        <translation>데모 모드</translation>
    </message>
</context>
</TS>
