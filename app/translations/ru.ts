<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name>ActivationStatusDialog</name>
    <message>
        <source>PLEASE WAIT</source>
        <translation>ПОДОЖДИТЕ</translation>
    </message>
</context>
<context>
    <name>BatteryIndicator</name>
    <message>
        <source>BATTERY LOW</source>
        <translation>НИЗКИЙ ЗАРЯД</translation>
    </message>
    <message>
        <source>BATTERY %1%</source>
        <translation>ЗАРЯД %1%</translation>
    </message>
</context>
<context>
    <name>CalibrationView</name>
    <message>
        <source>UNPLUG THE BOOM MIC AND
PLUG IN THE CALIBRATION MIC</source>
        <translation>ОТКЛЮЧИТЕ МИКРОФОН НА ШТАНГЕ И
ПОДКЛЮЧИТЕ КАЛИБРОВОЧНЫЙ МИКРОФОН</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR LEFT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>ПОМЕСТИТЕ КАЛИБРОВОЧНЫЙ МИКРОФОН В ЛЕВОЕ УХО*
И ДОЖДИТЕСЬ ОПРЕДЕЛЕНИЯ НУЖНОГО УРОВНЯ ШУМА</translation>
    </message>
    <message>
        <source>ANALYZING</source>
        <translation>АНАЛИЗ</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR RIGHT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>ПОМЕСТИТЕ КАЛИБРОВОЧНЫЙ МИКРОФОН В ПРАВОЕ УХО*
И ДОЖДИТЕСЬ ОПРЕДЕЛЕНИЯ НУЖНОГО УРОВНЯ ШУМА</translation>
    </message>
    <message>
        <source>REMOVE THE CALIBRATION MIC AND
PLUG BACK THE BOOM MIC</source>
        <translation>ИЗВЛЕКИТЕ КАЛИБРОВОЧНЫЙ МИКРОФОН И
СНОВА ПОДКЛЮЧИТЕ МИКРОФОН НА ШТАНГЕ</translation>
    </message>
    <message>
        <source>VERIFY THE QUALITY OF THE NEW CALIBRATION</source>
        <translation>ПРОВЕРЬТЕ КАЧЕСТВО НОВОЙ КАЛИБРОВКИ</translation>
    </message>
    <message>
        <source>PRESS NEXT WHEN READY</source>
        <translation>КОГДА БУДЕТЕ ГОТОВЫ, НАЖМИТЕ «ДАЛЕЕ»</translation>
    </message>
    <message>
        <source>*PLACE IT AS AN EAR PLUG IN A COMFORTABLE MANNER</source>
        <translation>*ВСТАВЬТЕ ЕГО КАК БЕРУШУ, ЧТОБЫ БЫЛО УДОБНО</translation>
    </message>
    <message>
        <source>PRESS ACCEPT TO SAVE THE NEW CALIBRATION SETTINGS</source>
        <translation>НАЖМИТЕ «ОК», ЧТОБЫ СОХРАНИТЬ НОВЫЕ ПАРАМЕТРЫ КАЛИБРОВКИ</translation>
    </message>
    <message>
        <source>SPATIAL SOUND CALIBRATION PROCESS</source>
        <translation>КАЛИБРОВКА ПРОСТРАНСТВЕННОГО ЗВУКА</translation>
    </message>
    <message>
        <source>REQUIRED ACTION:</source>
        <translation>ТРЕБУЕМОЕ ДЕЙСТВИЕ:</translation>
    </message>
    <message>
        <source>THE MEASUREMENT FAILED. CHECK THE CALIBRATION MIC
AND PRESS NEXT TO MEASURE AGAIN</source>
        <translation>ИЗМЕРЕНИЕ НЕ УДАЛОСЬ. ПРОВЕРЬТЕ КАЛИБРОВОЧНЫЙ МИКРОФОН
И НАЖМИТЕ «ДАЛЕЕ», ЧТОБЫ ИЗМЕРИТЬ СНОВА</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>УРОВЕНЬ МИКР.</translation>
    </message>
    <message>
        <source>NEXT &gt;</source>
        <translation>ДАЛЕЕ</translation>
    </message>
    <message>
        <source>TEST</source>
        <translation>ТЕСТ</translation>
    </message>
    <message>
        <source>REJECT</source>
        <translation>ОТКАЗ</translation>
    </message>
    <message>
        <source>ACCEPT &gt;</source>
        <translation>ОК &gt;</translation>
    </message>
    <message>
        <source>STOP CALIBRATION PROCESS?</source>
        <translation>ОСТАНОВИТЬ КАЛИБРОВКУ?</translation>
    </message>
    <message>
        <source>ALL PROGRESS WILL BE LOST AND NO OPTION WILL BE SAVED</source>
        <translation>ВЕСЬ ПРОГРЕСС БУДЕТ ПОТЕРЯН, И НИКАКИЕ ПАРАМЕТРЫ НЕ БУДУТ СОХРАНЕНЫ</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>ДА</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>НЕТ</translation>
    </message>
</context>
<context>
    <name>ChanIDAnimPrev</name>
    <message>
        <source>CENTER</source>
        <translation>ЦЕНТР</translation>
    </message>
    <message>
        <source>RIGHT</source>
        <translation>ПРАВЫЙ</translation>
    </message>
    <message>
        <source>RIGHT SIDE 
SURROUND</source>
        <translation>ПРАВЫЙ БОКОВОЙ 
ОБЪЁМНЫЙ</translation>
    </message>
    <message>
        <source>RIGHT REAR 
SURROUND</source>
        <translation>ПРАВЫЙ ТЫЛОВОЙ 
ОБЪЁМНЫЙ</translation>
    </message>
    <message>
        <source>LEFT REAR 
 SURROUND</source>
        <translation>ЛЕВЫЙ ТЫЛОВОЙ 
 ОБЪЁМНЫЙ</translation>
    </message>
    <message>
        <source>LEFT SIDE 
 SURROUND</source>
        <translation>ЛЕВЫЙ БОКОВОЙ 
 ОБЪЁМНЫЙ</translation>
    </message>
    <message>
        <source>LEFT</source>
        <translation>ЛЕВЫЙ</translation>
    </message>
</context>
<context>
    <name>ComingSoonDialog</name>
    <message>
        <source>COMING SOON...</source>
        <translation>СКОРО...</translation>
    </message>
    <message>
        <source>CHECK OUT %1</source>
        <translation>ПОДРОБНЕЕ: %1</translation>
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
        <translation>ПОДКЛЮЧЕНО ПО USB</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>ПОДСВЕТКА</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>УРОВЕНЬ МИКР.</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>ГРОМКОСТЬ МИКР.</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF</source>
        <translation>МИКРОФОН ВЫКЛЮЧЕН</translation>
    </message>
    <message>
        <source>INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>ПОДКЛЮЧИТЕ МИКРОФОН НА ШТАНГЕ
ИЛИ
НАЖМИТЕ КНОПКУ ОТКЛЮЧЕНИЯ
МИКРОФОНА НА НАУШНИКАХ</translation>
    </message>
    <message>
        <source>LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>ОПУСТИТЕ МИКРОФОН НА ШТАНГЕ
ИЛИ
НАЖМИТЕ КНОПКУ ОТКЛЮЧЕНИЯ
МИКРОФОНА НА НАУШНИКАХ</translation>
    </message>
</context>
<context>
    <name>DefaultDeviceWarning</name>
    <message>
        <source>YOUR VELMORA DEVICE IS NOT CONFIGURED CORRECTLY.</source>
        <translation>УСТРОЙСТВО VELMORA НАСТРОЕНО НЕПРАВИЛЬНО.</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE TO ASSIGN THE GAME DEVICE AS THE DEFAULT DEVICE, AND
 THE CHAT DEVICE AS THE DEFAULT COMMUNICATION DEVICE IN THE SYSTEM SOUND SETTINGS.</source>
        <translation>В ПАРАМЕТРАХ ЗВУКА СИСТЕМЫ НАЗНАЧЬТЕ УСТРОЙСТВО GAME УСТРОЙСТВОМ ПО УМОЛЧАНИЮ, А
 УСТРОЙСТВО CHAT — УСТРОЙСТВОМ СВЯЗИ ПО УМОЛЧАНИЮ.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
</context>
<context>
    <name>DisconnectedErrorView</name>
    <message>
        <source>NO CONNECTION BETWEEN HEADPHONES AND DONGLE</source>
        <translation>НЕТ СВЯЗИ МЕЖДУ НАУШНИКАМИ И ПРИЁМНИКОМ</translation>
    </message>
    <message>
        <source>HEADPHONES NOT FOUND!</source>
        <translation>НАУШНИКИ НЕ НАЙДЕНЫ!</translation>
    </message>
    <message>
        <source>THE DONGLE IS CONNECTED TO THE COMPUTER BUT
THE HEADPHONES ARE TURNED OFF OR NOT PAIRED</source>
        <translation>ПРИЁМНИК ПОДКЛЮЧЁН К КОМПЬЮТЕРУ, НО
НАУШНИКИ ВЫКЛЮЧЕНЫ ИЛИ НЕ СОПРЯЖЕНЫ</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE YOUR DEVICE IS CONNECTED
TO THE PC VIA USB CABLE OR DONGLE.</source>
        <translation>УБЕДИТЕСЬ, ЧТО УСТРОЙСТВО ПОДКЛЮЧЕНО
К КОМПЬЮТЕРУ USB-КАБЕЛЕМ ИЛИ ЧЕРЕЗ ПРИЁМНИК.</translation>
    </message>
    <message>
        <source>NEED HELP?</source>
        <translation>НУЖНА ПОМОЩЬ?</translation>
    </message>
    <message>
        <source>TO PAIR THE HEADPHONES WITH THE DONGLE AGAIN, HOLD THE DONGLE&apos;S BUTTON UNTIL ITS LIGHT BLINKS FASTER, THEN PUSH THE HEADPHONES&apos; POWER SWITCH BEYOND THE ON POSITION UNTIL A TONE SOUNDS. PAIRING TAKES A FEW SECONDS.</source>
        <translation>ЧТОБЫ СНОВА СОПРЯЧЬ НАУШНИКИ С ПРИЁМНИКОМ, УДЕРЖИВАЙТЕ КНОПКУ ПРИЁМНИКА, ПОКА ЕГО ИНДИКАТОР НЕ ЗАМИГАЕТ ЧАЩЕ, ЗАТЕМ СДВИНЬТЕ ВЫКЛЮЧАТЕЛЬ НАУШНИКОВ ДАЛЬШЕ ПОЛОЖЕНИЯ «ВКЛ.» И УДЕРЖИВАЙТЕ, ПОКА НЕ ПРОЗВУЧИТ СИГНАЛ. СОПРЯЖЕНИЕ ЗАНИМАЕТ НЕСКОЛЬКО СЕКУНД.</translation>
    </message>
    <message>
        <source>IF THE HEADPHONES STOPPED WORKING AFTER AN UPDATE, CONNECT THEM WITH THE USB CABLE INSTEAD OF THE DONGLE: THIS STARTS THE RECOVERY PROCEDURE.</source>
        <translation>ЕСЛИ НАУШНИКИ ПЕРЕСТАЛИ РАБОТАТЬ ПОСЛЕ ОБНОВЛЕНИЯ, ПОДКЛЮЧИТЕ ИХ USB-КАБЕЛЕМ ВМЕСТО ПРИЁМНИКА: ЭТО ЗАПУСТИТ ВОССТАНОВЛЕНИЕ.</translation>
    </message>
    <message>
        <source>SERVICE NOT RUNNING!</source>
        <translation>СЛУЖБА НЕ ЗАПУЩЕНА!</translation>
    </message>
    <message>
        <source>THE KAV VELMORINE SERVICE IS NOT RUNNING.
YOUR HEADPHONES SHOW AGAIN AS SOON AS IT IS BACK.</source>
        <translation>СЛУЖБА KAV VELMORINE НЕ ЗАПУЩЕНА.
НАУШНИКИ ПОЯВЯТСЯ СНОВА, КАК ТОЛЬКО ОНА ВЕРНЁТСЯ.</translation>
    </message>
</context>
<context>
    <name>EqualizerSlider</name>
    <message>
        <source>Hz</source>
        <translation>Гц</translation>
    </message>
</context>
<context>
    <name>EqualizerView</name>
    <message>
        <source>dB</source>
        <translation>дБ</translation>
    </message>
</context>
<context>
    <name>FactoryResetWarning</name>
    <message>
        <source>RESTORE FACTORY SETTINGS?</source>
        <translation>ВОССТАНОВИТЬ ЗАВОДСКИЕ НАСТРОЙКИ?</translation>
    </message>
    <message>
        <source>ALL STORED PROFILES AND PRESETS WILL BE ERASED

</source>
        <translation>ВСЕ СОХРАНЁННЫЕ ПРОФИЛИ И ПРЕДУСТАНОВКИ БУДУТ УДАЛЕНЫ

</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>ДА</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>НЕТ</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateController</name>
    <message>
        <source>CAN&apos;T GET POWER STATUS</source>
        <translation>НЕ УДАЁТСЯ ПОЛУЧИТЬ СОСТОЯНИЕ ПИТАНИЯ</translation>
    </message>
    <message>
        <source>DOWNLOAD ERROR</source>
        <translation>ОШИБКА ЗАГРУЗКИ</translation>
    </message>
    <message>
        <source>UPDATE NOT STARTED</source>
        <translation>ОБНОВЛЕНИЕ НЕ ЗАПУЩЕНО</translation>
    </message>
    <message>
        <source>CAN&apos;T START UPDATE ENGINE</source>
        <translation>НЕ УДАЁТСЯ ЗАПУСТИТЬ МОДУЛЬ ОБНОВЛЕНИЯ</translation>
    </message>
    <message>
        <source>DEVICE WAS DISCONNECTED</source>
        <translation>УСТРОЙСТВО ОТКЛЮЧЕНО</translation>
    </message>
    <message>
        <source>HEADPHONES ARE NOT FOUND</source>
        <translation>НАУШНИКИ НЕ НАЙДЕНЫ</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateWizard</name>
    <message>
        <source>DO NOT DISCONNECT THE HEADPHONES</source>
        <translation>НЕ ОТКЛЮЧАЙТЕ НАУШНИКИ</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE THAT THE HEADPHONES STAY CONNECTED TO
YOUR COMPUTER UNTIL THE END OF THE INSTALLATION PROCESS.
INTERNET CONNECTION IS REQUIRED.</source>
        <translation>УБЕДИТЕСЬ, ЧТО НАУШНИКИ ОСТАНУТСЯ ПОДКЛЮЧЁННЫМИ
К КОМПЬЮТЕРУ ДО ЗАВЕРШЕНИЯ УСТАНОВКИ.
ТРЕБУЕТСЯ ПОДКЛЮЧЕНИЕ К ИНТЕРНЕТУ.</translation>
    </message>
    <message>
        <source>START</source>
        <translation>НАЧАТЬ</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>ОТМЕНА</translation>
    </message>
    <message>
        <source>HEADPHONES FIRMWARE UPDATE PROCESS</source>
        <translation>ОБНОВЛЕНИЕ ПРОШИВКИ НАУШНИКОВ</translation>
    </message>
    <message>
        <source>THIS PROCESS REQUIRES AT LEAST 25% OF COMPUTER BATTERY
OR CONSTANT CONNECTION TO A POWER SOURCE</source>
        <translation>ДЛЯ ЭТОГО ТРЕБУЕТСЯ НЕ МЕНЕЕ 25% ЗАРЯДА БАТАРЕИ КОМПЬЮТЕРА
ИЛИ ПОСТОЯННОЕ ПОДКЛЮЧЕНИЕ К СЕТИ ПИТАНИЯ</translation>
    </message>
    <message>
        <source>DOWNLOADING FIRMWARE UPDATE </source>
        <translation>ЗАГРУЗКА ОБНОВЛЕНИЯ ПРОШИВКИ </translation>
    </message>
    <message>
        <source>DO NOT DISCONNECT WIRELESS DONGLE</source>
        <translation>НЕ ОТКЛЮЧАЙТЕ БЕСПРОВОДНОЙ ПРИЁМНИК</translation>
    </message>
    <message>
        <source>INSTALLING WIRELESS DONGLE FIRMWARE UPDATE </source>
        <translation>УСТАНОВКА ОБНОВЛЕНИЯ ПРОШИВКИ ПРИЁМНИКА </translation>
    </message>
    <message>
        <source>CONNECT USB CABLE BETWEEN THE HEADPHONES AND THIS COMPUTER</source>
        <translation>ПОДКЛЮЧИТЕ НАУШНИКИ К ЭТОМУ КОМПЬЮТЕРУ USB-КАБЕЛЕМ</translation>
    </message>
    <message>
        <source>NEXT</source>
        <translation>ДАЛЕЕ</translation>
    </message>
    <message>
        <source>INSTALLING FIRMWARE UPDATE </source>
        <translation>УСТАНОВКА ОБНОВЛЕНИЯ ПРОШИВКИ </translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE DISCONNECTED...</source>
        <translation>ОЖИДАНИЕ ОТКЛЮЧЕНИЯ НАУШНИКОВ...</translation>
    </message>
    <message>
        <source>DISCONNECT THE HEADPHONES</source>
        <translation>ОТКЛЮЧИТЕ НАУШНИКИ</translation>
    </message>
    <message>
        <source>WAITING FOR THE DONGLE TO BE CONNECTED...</source>
        <translation>ОЖИДАНИЕ ПОДКЛЮЧЕНИЯ ПРИЁМНИКА...</translation>
    </message>
    <message>
        <source>PLUG IN WIRELESS DONGLE</source>
        <translation>ПОДКЛЮЧИТЕ БЕСПРОВОДНОЙ ПРИЁМНИК</translation>
    </message>
    <message>
        <source>WAITING FOR WIRELESS CONNECTION...</source>
        <translation>ОЖИДАНИЕ БЕСПРОВОДНОГО ПОДКЛЮЧЕНИЯ...</translation>
    </message>
    <message>
        <source>TURN THE HEADPHONES OFF AND ON, THEN PAIR THEM WITH THE DONGLE:
PRESS THE BUTTON ON THE DONGLE AND HOLD IT UNTIL THE LED STARTS BLINKING FASTER, THEN SHIFT
THE POWER SWITCH ON THE HEADSET BEYOND THE ON POSITION AND HOLD IT UNTIL YOU HEAR A TONE.
THE HEADSET WILL PAIR WITH THE DONGLE IN A FEW SECONDS.</source>
        <translation>ВЫКЛЮЧИТЕ И СНОВА ВКЛЮЧИТЕ НАУШНИКИ, ЗАТЕМ СОПРЯГИТЕ ИХ С ПРИЁМНИКОМ:
НАЖМИТЕ КНОПКУ НА ПРИЁМНИКЕ И УДЕРЖИВАЙТЕ, ПОКА ИНДИКАТОР НЕ НАЧНЁТ МИГАТЬ ЧАЩЕ, ЗАТЕМ СДВИНЬТЕ
ВЫКЛЮЧАТЕЛЬ НАУШНИКОВ ДАЛЬШЕ ПОЛОЖЕНИЯ «ВКЛ.» И УДЕРЖИВАЙТЕ, ПОКА НЕ УСЛЫШИТЕ СИГНАЛ.
НАУШНИКИ СОПРЯГУТСЯ С ПРИЁМНИКОМ ЗА НЕСКОЛЬКО СЕКУНД.</translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE CONNECTED...</source>
        <translation>ОЖИДАНИЕ ПОДКЛЮЧЕНИЯ НАУШНИКОВ...</translation>
    </message>
    <message>
        <source>HEADPHONES WILL NOW BE RECONNECTED</source>
        <translation>НАУШНИКИ СЕЙЧАС БУДУТ ПЕРЕПОДКЛЮЧЕНЫ</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE SUCCESSFUL!</source>
        <translation>ПРОШИВКА УСПЕШНО ОБНОВЛЕНА!</translation>
    </message>
    <message>
        <source>DONE</source>
        <translation>ГОТОВО</translation>
    </message>
    <message>
        <source>A NEW SOFTWARE FOR YOUR DEVICE IS AVAILABLE</source>
        <translation>ДОСТУПНО НОВОЕ ПО ДЛЯ ВАШЕГО УСТРОЙСТВА</translation>
    </message>
    <message>
        <source>THE LATEST UPDATE OF YOUR DEVICE WAS UNSUCCESSFUL</source>
        <translation>ПОСЛЕДНЕЕ ОБНОВЛЕНИЕ УСТРОЙСТВА НЕ УДАЛОСЬ</translation>
    </message>
    <message>
        <source>PLEASE UPDATE YOUR DEVICE TO IMPROVE ITS STABILITY AND GET THE LATEST FEATURES
</source>
        <translation>ОБНОВИТЕ УСТРОЙСТВО, ЧТОБЫ ПОВЫСИТЬ ЕГО СТАБИЛЬНОСТЬ И ПОЛУЧИТЬ НОВЫЕ ФУНКЦИИ
</translation>
    </message>
    <message>
        <source>PLEASE REPEAT THE UPDATE TO ENSURE THAT YOUR DEVICE IS FULLY FUNCTIONAL.
</source>
        <translation>ПОВТОРИТЕ ОБНОВЛЕНИЕ, ЧТОБЫ УСТРОЙСТВО РАБОТАЛО ПОЛНОСТЬЮ.
</translation>
    </message>
    <message>
        <source>UPDATE</source>
        <translation>ОБНОВИТЬ</translation>
    </message>
    <message>
        <source>THE FIRMWARE OF YOUR DEVICE SEEMS TO BE DAMAGED</source>
        <translation>ПРОШИВКА УСТРОЙСТВА, ПОХОЖЕ, ПОВРЕЖДЕНА</translation>
    </message>
    <message>
        <source>IT IS STRONGLY RECOMMENDED TO UPDATE ITS FIRMWARE.
</source>
        <translation>НАСТОЯТЕЛЬНО РЕКОМЕНДУЕТСЯ ОБНОВИТЬ ПРОШИВКУ.
</translation>
    </message>
    <message>
        <source>PLEASE SELECT YOUR HEADPHONES&apos; MODEL</source>
        <translation>ВЫБЕРИТЕ МОДЕЛЬ НАУШНИКОВ</translation>
    </message>
    <message>
        <source>PLEASE DISCONNECT THE USB CABLE FROM THE PC,
THEN CONNECT ONE END OF THE AUX AUDIO CABLE TO THE 3.5MM SOCKET OF THE HEADSET,
LEAVING THE OTHER END NOT CONNECTED, AND THEN CONNECT THE USB CABLE BACK TO THE PC.</source>
        <translation>ОТСОЕДИНИТЕ USB-КАБЕЛЬ ОТ КОМПЬЮТЕРА,
ЗАТЕМ ПОДКЛЮЧИТЕ ОДИН КОНЕЦ АУДИОКАБЕЛЯ AUX К РАЗЪЁМУ 3,5 ММ ГАРНИТУРЫ,
ОСТАВИВ ДРУГОЙ КОНЕЦ СВОБОДНЫМ, И СНОВА ПОДКЛЮЧИТЕ USB-КАБЕЛЬ К КОМПЬЮТЕРУ.</translation>
    </message>
    <message>
        <source>UPDATE ERROR</source>
        <translation>ОШИБКА ОБНОВЛЕНИЯ</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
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
        <translation>ЭКВАЛАЙЗЕР</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>ПОДСВЕТКА</translation>
    </message>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Layout</comment>
        <translation>ОБЪЁМНЫЙ ЗВУК</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>МИКРОФОН</translation>
    </message>
    <message>
        <source>SYSTEM SOFTWARE</source>
        <translation>СИСТЕМНОЕ ПО</translation>
    </message>
    <message>
        <source>HELP</source>
        <translation>СПРАВКА</translation>
    </message>
    <message>
        <source>RESTORING FACTORY SETTINGS...</source>
        <translation>ВОССТАНОВЛЕНИЕ ЗАВОДСКИХ НАСТРОЕК...</translation>
    </message>
    <message>
        <source>PREPARING THE SOFTWARE...</source>
        <translation>ПОДГОТОВКА ПО...</translation>
    </message>
    <message>
        <source>CONNECTED TO 2.4 GHZ</source>
        <translation>ПОДКЛЮЧЕНО ПО 2,4 ГГЦ</translation>
    </message>
    <message>
        <source>CONNECTED VIA USB</source>
        <translation>ПОДКЛЮЧЕНО ПО USB</translation>
    </message>
    <message>
        <source>DOWNLOAD FAILED!</source>
        <translation>ОШИБКА ЗАГРУЗКИ!</translation>
    </message>
    <message>
        <source>PLEASE CHECK YOUR INTERNET CONNECTION AND TRY AGAIN.</source>
        <translation>ПРОВЕРЬТЕ ПОДКЛЮЧЕНИЕ К ИНТЕРНЕТУ И ПОВТОРИТЕ ПОПЫТКУ.</translation>
    </message>
    <message>
        <source>THE DOWNLOADED PACKAGE FAILED ITS CHECK AND WAS NOT INSTALLED.</source>
        <translation>ЗАГРУЖЕННЫЙ ПАКЕТ НЕ ПРОШЁЛ ПРОВЕРКУ И НЕ БЫЛ УСТАНОВЛЕН.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
</context>
<context>
    <name>GameChatBalanceItem</name>
    <message>
        <source>GAME</source>
        <translation>ИГРА</translation>
    </message>
    <message>
        <source>CHAT</source>
        <translation>ЧАТ</translation>
    </message>
</context>
<context>
    <name>HeadTrackerSwitch</name>
    <message>
        <source>HEAD TRACKER</source>
        <translation>ТРЕКЕР ГОЛОВЫ</translation>
    </message>
</context>
<context>
    <name>HelpView</name>
    <message>
        <source>Getting Started</source>
        <translation>Начало работы</translation>
    </message>
    <message>
        <source>Equalizer</source>
        <translation>Эквалайзер</translation>
    </message>
    <message>
        <source>Lighting</source>
        <translation>Подсветка</translation>
    </message>
    <message>
        <source>Spatial sound</source>
        <translation>Объёмный звук</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Микрофон</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Система</translation>
    </message>
    <message>
        <source>Open Source</source>
        <translation>Открытое ПО</translation>
    </message>
    <message>
        <source>Tip: hold the headset&apos;s microphone-mute button for 5 seconds to turn the lighting on or off.</source>
        <translation>Совет: чтобы включить или выключить подсветку, удерживайте кнопку отключения микрофона на гарнитуре 5 секунд.</translation>
    </message>
    <message>
        <source>In basic mode, choose a lighting preset from the drop-down list. In advanced mode, choose the zone, the tempo and the effect, and set the colours on the effects bar with the colour wheel.</source>
        <translation>В основном режиме выберите предустановку подсветки в раскрывающемся списке. В расширенном режиме выберите зону, темп и эффект, а цвета задайте на панели эффектов с помощью цветового круга.</translation>
    </message>
    <message>
        <source>This application lets you choose the surround settings, test your microphone and keep separate user profiles, each with its own equalizer and lighting presets.

The headset&apos;s information is shown at the top of the window; the sections are listed on the left.

The FAQ and User Manual buttons lead to more information.</source>
        <translation>Это приложение позволяет выбрать параметры объёмного звука, проверить микрофон и вести отдельные профили пользователей, у каждого из которых свои предустановки эквалайзера и подсветки.

Сведения о гарнитуре показаны в верхней части окна, разделы перечислены слева.

Кнопки «Вопросы и ответы» и «Руководство» ведут к дополнительной информации.</translation>
    </message>
    <message>
        <source>Set the equalizer bands by hand, or take one of the predefined gaming presets and adjust it to your taste.</source>
        <translation>Настройте полосы эквалайзера вручную или выберите одну из готовых игровых предустановок и подстройте её на свой вкус.</translation>
    </message>
    <message>
        <source>The headset has one lighting zone: the logo.</source>
        <translation>У гарнитуры одна зона подсветки: логотип.</translation>
    </message>
    <message>
        <source>The headset has two lighting zones: the logo and the ring.</source>
        <translation>У гарнитуры две зоны подсветки: логотип и кольцо.</translation>
    </message>
    <message>
        <source>The headset has three lighting zones: the logo, the ring and the notch.</source>
        <translation>У гарнитуры три зоны подсветки: логотип, кольцо и выемка.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.</source>
        <translation>Виртуальный объёмный звук размещает звук вокруг вас. В основном режиме выберите малый, средний или большой размер головы, в расширенном задайте точный диаметр головы и рост. Попробуйте его в демонстрации каналов.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.

You can choose between Ambivel, the suite&apos;s own surround mode, and DTS Headphone X: V2.0. RESET SETTINGS brings back the default sizes.</source>
        <translation>Виртуальный объёмный звук размещает звук вокруг вас. В основном режиме выберите малый, средний или большой размер головы, в расширенном задайте точный диаметр головы и рост. Попробуйте его в демонстрации каналов.

Можно выбрать Ambivel — собственный режим объёмного звука приложения — или DTS Headphone X: V2.0. Кнопка СБРОСИТЬ НАСТРОЙКИ возвращает размеры по умолчанию.</translation>
    </message>
    <message>
        <source>Orbivel is a 360-degree spatial sound that follows your head with the headset&apos;s head tracker. Set your head size, and calibrate it to your ears with the ear calibration.

To re-center the head tracker, press the RE-CENTER button in the window and click anywhere while looking at the bullseye; or press the re-center button on the ear cup while facing your primary monitor.</source>
        <translation>Orbivel — это пространственный звук на 360 градусов, который следует за поворотами головы с помощью трекера головы гарнитуры. Задайте размер головы и откалибруйте звук под свои уши с помощью калибровки.

Чтобы отцентрировать трекер головы, нажмите в окне кнопку ЦЕНТРИРОВАТЬ и щёлкните в любом месте, глядя на мишень; или нажмите кнопку центрирования на чашке наушника, повернувшись к основному монитору.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume with the MIC VOLUME slider.</source>
        <translation>Громкость микрофона задаётся ползунком ГРОМКОСТЬ МИКР.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Настройте громкость микрофона и самоконтроль, который позволяет слышать собственный голос.

Микрофон отключается, когда он поднят (об этом сообщает красный индикатор), и кнопкой отключения на левой чашке.</translation>
    </message>
    <message>
        <source>Test your microphone and set its volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Проверьте микрофон, настройте его громкость и самоконтроль, который позволяет слышать собственный голос.

Микрофон отключается, когда он поднят (об этом сообщает красный индикатор), и кнопкой отключения на левой чашке.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.</source>
        <translation>Настройте громкость микрофона и самоконтроль, который позволяет слышать собственный голос.</translation>
    </message>
    <message>
        <source>Keep the software up to date: the SYSTEM SOFTWARE section checks for a new version and installs it.</source>
        <translation>Своевременно обновляйте ПО: раздел СИСТЕМНОЕ ПО проверяет наличие новой версии и устанавливает её.</translation>
    </message>
    <message>
        <source>Keep the software and the headset&apos;s firmware up to date: the SYSTEM SOFTWARE section checks for new versions and installs them.</source>
        <translation>Своевременно обновляйте ПО и прошивку гарнитуры: раздел СИСТЕМНОЕ ПО проверяет наличие новых версий и устанавливает их.</translation>
    </message>
    <message>
        <source>This application uses the following open source components:</source>
        <translation>Это приложение использует следующие компоненты с открытым исходным кодом:</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>Вопросы и ответы</translation>
    </message>
    <message>
        <source>User Manual</source>
        <translation>Руководство</translation>
    </message>
</context>
<context>
    <name>LightEffectColorPicker</name>
    <message>
        <source>Edit?</source>
        <translation>Изменить?</translation>
    </message>
</context>
<context>
    <name>LightEffectRuler</name>
    <message>
        <source>SECONDS</source>
        <translation>СЕКУНДЫ</translation>
    </message>
    <message>
        <source>TEMPO</source>
        <translation>ТЕМП</translation>
    </message>
</context>
<context>
    <name>LightingSettingsItem</name>
    <message>
        <source>COLOR</source>
        <translation>ЦВЕТ</translation>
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
        <translation>ЭФФЕКТ</translation>
    </message>
</context>
<context>
    <name>LightingView</name>
    <message>
        <source>LOGO</source>
        <translation>ЛОГОТИП</translation>
    </message>
    <message>
        <source>RING</source>
        <translation>КОЛЬЦО</translation>
    </message>
    <message>
        <source>NOTCH</source>
        <translation>ВЫЕМКА</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>ВКЛ.</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>ВЫКЛ.</translation>
    </message>
    <message>
        <source>THE HEADPHONES LIGHTING IS OFF</source>
        <translation>ПОДСВЕТКА НАУШНИКОВ ВЫКЛЮЧЕНА</translation>
    </message>
    <message>
        <source>ADVANCED MODE</source>
        <translation>РАСШИРЕННЫЙ РЕЖИМ</translation>
    </message>
    <message>
        <source>SYNC ALL LIGHTS</source>
        <translation>СИНХРОНИЗИРОВАТЬ ВСЮ ПОДСВЕТКУ</translation>
    </message>
</context>
<context>
    <name>MicrophoneIndicator</name>
    <message>
        <source>MICROPHONE MUTED</source>
        <translation>МИКРОФОН ОТКЛЮЧЁН</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>МИКРОФОН</translation>
    </message>
</context>
<context>
    <name>MicrophoneView</name>
    <message>
        <source>MIC OFF</source>
        <translation>ВЫКЛ.</translation>
    </message>
    <message>
        <source>MIC ON</source>
        <translation>ВКЛ.</translation>
    </message>
    <message>
        <source>YOUR MICROPHONE IS MUTED


UNMUTE YOUR MICROPHONE IN THE SYSTEM SOUND SETTINGS</source>
        <translation>МИКРОФОН ОТКЛЮЧЁН


ВКЛЮЧИТЕ МИКРОФОН В ПАРАМЕТРАХ ЗВУКА СИСТЕМЫ</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>МИКРОФОН ВЫКЛЮЧЕН


ПОДКЛЮЧИТЕ МИКРОФОН НА ШТАНГЕ
ИЛИ
НАЖМИТЕ КНОПКУ ОТКЛЮЧЕНИЯ
МИКРОФОНА НА НАУШНИКАХ</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>МИКРОФОН ВЫКЛЮЧЕН


ОПУСТИТЕ МИКРОФОН НА ШТАНГЕ
ИЛИ
НАЖМИТЕ КНОПКУ ОТКЛЮЧЕНИЯ
МИКРОФОНА НА НАУШНИКАХ</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>УРОВЕНЬ МИКР.</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>ГРОМКОСТЬ МИКР.</translation>
    </message>
    <message>
        <source>SIDETONE</source>
        <translation>САМОКОНТРОЛЬ</translation>
    </message>
    <message>
        <source>ACTIVE NOISE CANCELLATION (ANC) / CLARIVO (CV) WILL BE SWITCHED OFF WHEN SIDETONE IS ACTIVE</source>
        <translation>АКТИВНОЕ ШУМОПОДАВЛЕНИЕ (ANC) / CLARIVO (CV) ОТКЛЮЧАЕТСЯ, КОГДА ВКЛЮЧЁН САМОКОНТРОЛЬ</translation>
    </message>
    <message>
        <source>RESET MIC SETTINGS</source>
        <translation>СБРОС МИКРОФОНА</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>NOT FOUND</source>
        <translation>НЕ НАЙДЕНО</translation>
    </message>
</context>
<context>
    <name>RecenterControlButton</name>
    <message>
        <source>RE-CENTER</source>
        <translation>ЦЕНТРИРОВАТЬ</translation>
    </message>
</context>
<context>
    <name>RecenterModeWindow</name>
    <message>
        <source>RE-CENTER MODE</source>
        <translation>РЕЖИМ ЦЕНТРИРОВАНИЯ</translation>
    </message>
    <message>
        <source>LOOK AT THE BULLSEYE ON THE SELECTED SCREEN AND CLICK THE LEFT MOUSE BUTTON</source>
        <translation>ПОСМОТРИТЕ НА МИШЕНЬ НА ВЫБРАННОМ ЭКРАНЕ И НАЖМИТЕ ЛЕВУЮ КНОПКУ МЫШИ</translation>
    </message>
    <message>
        <source>TO ACHIEVE THE BEST RESULTS, PLEASE HOLD YOUR HEAD STRAIGHT.</source>
        <translation>ДЛЯ НАИЛУЧШЕГО РЕЗУЛЬТАТА ДЕРЖИТЕ ГОЛОВУ ПРЯМО.</translation>
    </message>
</context>
<context>
    <name>SectionPlaceholder</name>
    <message>
        <source>COMING SOON...</source>
        <translation>СКОРО...</translation>
    </message>
    <message>
        <source>THIS SECTION IS NOT AVAILABLE IN THIS VERSION.</source>
        <translation>ЭТОТ РАЗДЕЛ НЕДОСТУПЕН В ДАННОЙ ВЕРСИИ.</translation>
    </message>
</context>
<context>
    <name>SoftwareUpdateButton</name>
    <message>
        <source>VERSION: %1</source>
        <translation>ВЕРСИЯ: %1</translation>
    </message>
    <message>
        <source>DOWNLOADING %1%</source>
        <translation>ЗАГРУЗКА %1%</translation>
    </message>
</context>
<context>
    <name>SpatialSoundSwitch</name>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Toggle Button</comment>
        <translation>ОБЪЁМНЫЙ ЗВУК</translation>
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
        <translation>СОПРЯЖЕНИЕ</translation>
    </message>
</context>
<context>
    <name>SurroundKAV3dView</name>
    <message>
        <source>ADVANCED MODE</source>
        <translation>РАСШИРЕННЫЙ РЕЖИМ</translation>
    </message>
    <message>
        <source>HEAD DIAMETER</source>
        <translation>ДИАМЕТР ГОЛОВЫ</translation>
    </message>
    <message>
        <source>BODY HEIGHT</source>
        <translation>РОСТ</translation>
    </message>
    <message>
        <source>CHANNEL ID (7.1)</source>
        <translation>ПРОВЕРКА КАНАЛОВ (7.1)</translation>
    </message>
    <message>
        <source>START CALIBRATION</source>
        <translation>НАЧАТЬ КАЛИБРОВКУ</translation>
    </message>
    <message>
        <source>SPEECH CUES</source>
        <translation>ГОЛОСОВЫЕ ПОДСКАЗКИ</translation>
    </message>
    <message>
        <source>RESET SETTINGS</source>
        <translation>СБРОСИТЬ НАСТРОЙКИ</translation>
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
        <translation>НАУШНИКИ РАБОТАЮТ
В РЕЖИМЕ СТЕРЕО.

ВЫБЕРИТЕ %1, 
ЧТОБЫ ОЦЕНИТЬ ПОЛНОСТЬЮ
ОБЪЁМНЫЙ ЗВУК С НАШЕЙ
НОВОЙ ТЕХНОЛОГИЕЙ
ВИРТУАЛИЗАЦИИ 3D-ЗВУКА</translation>
    </message>
</context>
<context>
    <name>SurroundView</name>
    <message>
        <source>OFF</source>
        <translation>ВЫКЛ.</translation>
    </message>
</context>
<context>
    <name>SystemButton</name>
    <message>
        <source>LATEST VERSION</source>
        <translation>ПОСЛЕДНЯЯ ВЕРСИЯ</translation>
    </message>
    <message>
        <source>CHECK FOR UPDATE</source>
        <translation>ИСКАТЬ ОБНОВЛЕНИЯ</translation>
    </message>
    <message>
        <source>CHECKING FOR UPDATE</source>
        <translation>ПОИСК ОБНОВЛЕНИЙ</translation>
    </message>
    <message>
        <source>NETWORK ERROR</source>
        <translation>ОШИБКА СЕТИ</translation>
    </message>
    <message>
        <source>INSTALL UPDATE</source>
        <translation>ОБНОВИТЬ</translation>
    </message>
    <message>
        <source>DOWNLOADING... </source>
        <translation>ЗАГРУЗКА... </translation>
    </message>
    <message>
        <source>DOWNLOAD CANCELLED</source>
        <translation>ЗАГРУЗКА ОТМЕНЕНА</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>ОТМЕНА</translation>
    </message>
</context>
<context>
    <name>SystemTrayIconProperty</name>
    <message>
        <source>A new version of the app is available. Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>Доступна новая версия приложения. Чтобы обновить её, откройте приложение и перейдите на вкладку СИСТЕМНОЕ ПО.</translation>
    </message>
    <message>
        <source>A new software for your device is available.  Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>Для вашего устройства доступно новое ПО. Чтобы обновить его, откройте приложение и перейдите на вкладку СИСТЕМНОЕ ПО.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Выход</translation>
    </message>
</context>
<context>
    <name>SystemView</name>
    <message>
        <source>SOFTWARE</source>
        <translation>ПРИЛОЖЕНИЕ</translation>
    </message>
    <message>
        <source>test configuration</source>
        <translation>тестовая конфигурация</translation>
    </message>
    <message>
        <source>FIRMWARE</source>
        <translation>ПРОШИВКА</translation>
    </message>
    <message>
        <source>VERSION: %1</source>
        <translation>ВЕРСИЯ: %1</translation>
    </message>
    <message>
        <source>LANGUAGE</source>
        <translation>ЯЗЫК</translation>
    </message>
    <message>
        <source>FACTORY SETTINGS</source>
        <translation>ЗАВОДСКИЕ НАСТРОЙКИ</translation>
    </message>
    <message>
        <source>RESTORE</source>
        <translation>ВОССТАНОВИТЬ</translation>
    </message>
</context>
<context>
    <name>TrayWindow</name>
    <message>
        <source>OPEN</source>
        <translation>ОТКРЫТЬ</translation>
    </message>
    <message>
        <source>NO
CONNECTION</source>
        <translation>НЕТ
СВЯЗИ</translation>
    </message>
    <message>
        <source>BETWEEN HEADPHONES
AND DONGLE</source>
        <translation>МЕЖДУ НАУШНИКАМИ
И ПРИЁМНИКОМ</translation>
    </message>
</context>
<context>
    <name>UserPresetPreviewCompact</name>
    <message>
        <source>EQUALIZER</source>
        <translation>ЭКВАЛАЙЗЕР</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>ПОДСВЕТКА</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Правка</translation>
    </message>
</context>
<context>
    <name>UserPresetSelector</name>
    <message>
        <source>Sorry, but this name already exists</source>
        <translation>Извините, такое имя уже существует</translation>
    </message>
</context>
<context>
    <name>UserProfileDelegate</name>
    <message>
        <source>YES, DELETE</source>
        <translation>ДА, УДАЛИТЬ</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>ОТМЕНА</translation>
    </message>
</context>
<context>
    <name>VolumeIndicator</name>
    <message>
        <source>VOLUME %1%</source>
        <translation>ГРОМКОСТЬ %1%</translation>
    </message>
</context>
<context>
    <name>WizardPage</name>
    <message>
        <source>DEMO MODE</source>
        <translation>ДЕМОРЕЖИМ</translation>
    </message>
</context>
</TS>
