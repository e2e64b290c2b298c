<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="hu">
<context>
    <name>ActivationStatusDialog</name>
    <message>
        <source>PLEASE WAIT</source>
        <translation>KÉRJÜK, VÁRJON</translation>
    </message>
</context>
<context>
    <name>BatteryIndicator</name>
    <message>
        <source>BATTERY LOW</source>
        <translation>GYENGE AKKUMULÁTOR</translation>
    </message>
    <message>
        <source>BATTERY %1%</source>
        <translation>AKKUMULÁTOR %1%</translation>
    </message>
</context>
<context>
    <name>CalibrationView</name>
    <message>
        <source>UNPLUG THE BOOM MIC AND
PLUG IN THE CALIBRATION MIC</source>
        <translation>HÚZZA KI A KARON LÉVŐ MIKROFONT, ÉS
CSATLAKOZTASSA A KALIBRÁCIÓS MIKROFONT</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR LEFT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>HELYEZZE A KALIBRÁCIÓS MIKROFONT A BAL FÜLÉBE*,
ÉS VÁRJON, AMÍG A MEGFELELŐ ZAJSZINT ÉSZLELHETŐ</translation>
    </message>
    <message>
        <source>ANALYZING</source>
        <translation>ELEMZÉS</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR RIGHT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>HELYEZZE A KALIBRÁCIÓS MIKROFONT A JOBB FÜLÉBE*,
ÉS VÁRJON, AMÍG A MEGFELELŐ ZAJSZINT ÉSZLELHETŐ</translation>
    </message>
    <message>
        <source>REMOVE THE CALIBRATION MIC AND
PLUG BACK THE BOOM MIC</source>
        <translation>VEGYE KI A KALIBRÁCIÓS MIKROFONT, ÉS
CSATLAKOZTASSA VISSZA A KARON LÉVŐ MIKROFONT</translation>
    </message>
    <message>
        <source>VERIFY THE QUALITY OF THE NEW CALIBRATION</source>
        <translation>ELLENŐRIZZE AZ ÚJ KALIBRÁCIÓ MINŐSÉGÉT</translation>
    </message>
    <message>
        <source>PRESS NEXT WHEN READY</source>
        <translation>HA KÉSZEN ÁLL, NYOMJA MEG A TOVÁBB GOMBOT</translation>
    </message>
    <message>
        <source>*PLACE IT AS AN EAR PLUG IN A COMFORTABLE MANNER</source>
        <translation>*FÜLDUGÓKÉNT, KÉNYELMESEN HELYEZZE BE</translation>
    </message>
    <message>
        <source>PRESS ACCEPT TO SAVE THE NEW CALIBRATION SETTINGS</source>
        <translation>AZ ÚJ KALIBRÁCIÓS BEÁLLÍTÁSOK MENTÉSÉHEZ NYOMJA MEG AZ OK GOMBOT</translation>
    </message>
    <message>
        <source>SPATIAL SOUND CALIBRATION PROCESS</source>
        <translation>TÉRHATÁSÚ HANG KALIBRÁLÁSA</translation>
    </message>
    <message>
        <source>REQUIRED ACTION:</source>
        <translation>SZÜKSÉGES TEENDŐ:</translation>
    </message>
    <message>
        <source>THE MEASUREMENT FAILED. CHECK THE CALIBRATION MIC
AND PRESS NEXT TO MEASURE AGAIN</source>
        <translation>A MÉRÉS SIKERTELEN. ELLENŐRIZZE A KALIBRÁCIÓS MIKROFONT,
ÉS AZ ÚJABB MÉRÉSHEZ NYOMJA MEG A TOVÁBB GOMBOT</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>MIKROFONSZINT</translation>
    </message>
    <message>
        <source>NEXT &gt;</source>
        <translation>TOVÁBB</translation>
    </message>
    <message>
        <source>TEST</source>
        <translation>TESZT</translation>
    </message>
    <message>
        <source>REJECT</source>
        <translation>ELVET</translation>
    </message>
    <message>
        <source>ACCEPT &gt;</source>
        <translation>OK &gt;</translation>
    </message>
    <message>
        <source>STOP CALIBRATION PROCESS?</source>
        <translation>LEÁLLÍTJA A KALIBRÁLÁST?</translation>
    </message>
    <message>
        <source>ALL PROGRESS WILL BE LOST AND NO OPTION WILL BE SAVED</source>
        <translation>MINDEN ELÉRT EREDMÉNY ELVÉSZ, ÉS EGYETLEN BEÁLLÍTÁS SEM LESZ MENTVE</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>IGEN</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>NEM</translation>
    </message>
</context>
<context>
    <name>ChanIDAnimPrev</name>
    <message>
        <source>CENTER</source>
        <translation>KÖZÉPSŐ</translation>
    </message>
    <message>
        <source>RIGHT</source>
        <translation>JOBB</translation>
    </message>
    <message>
        <source>RIGHT SIDE 
SURROUND</source>
        <translation>JOBB OLDALSÓ 
SURROUND</translation>
    </message>
    <message>
        <source>RIGHT REAR 
SURROUND</source>
        <translation>JOBB HÁTSÓ 
SURROUND</translation>
    </message>
    <message>
        <source>LEFT REAR 
 SURROUND</source>
        <translation>BAL HÁTSÓ 
 SURROUND</translation>
    </message>
    <message>
        <source>LEFT SIDE 
 SURROUND</source>
        <translation>BAL OLDALSÓ 
 SURROUND</translation>
    </message>
    <message>
        <source>LEFT</source>
        <translation>BAL</translation>
    </message>
</context>
<context>
    <name>ComingSoonDialog</name>
    <message>
        <source>COMING SOON...</source>
        <translation>HAMAROSAN...</translation>
    </message>
    <message>
        <source>CHECK OUT %1</source>
        <translation>LÁTOGASSON EL IDE: %1</translation>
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
        <translation>CSATLAKOZTATVA: USB</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>VILÁGÍTÁS</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>MIKROFONSZINT</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>MIKR. HANGERŐ</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF</source>
        <translation>A MIKROFON KI VAN KAPCSOLVA</translation>
    </message>
    <message>
        <source>INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>CSATLAKOZTASSA A KARON LÉVŐ MIKROFONT
VAGY
NYOMJA MEG A NÉMÍTÁS GOMBOT
A FEJHALLGATÓN</translation>
    </message>
    <message>
        <source>LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>ENGEDJE LE A MIKROFON KARJÁT
VAGY
NYOMJA MEG A NÉMÍTÁS GOMBOT
A FEJHALLGATÓN</translation>
    </message>
</context>
<context>
    <name>DefaultDeviceWarning</name>
    <message>
        <source>YOUR VELMORA DEVICE IS NOT CONFIGURED CORRECTLY.</source>
        <translation>A VELMORA ESZKÖZ NINCS MEGFELELŐEN BEÁLLÍTVA.</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE TO ASSIGN THE GAME DEVICE AS THE DEFAULT DEVICE, AND
 THE CHAT DEVICE AS THE DEFAULT COMMUNICATION DEVICE IN THE SYSTEM SOUND SETTINGS.</source>
        <translation>A RENDSZER HANGBEÁLLÍTÁSAIBAN ÁLLÍTSA BE A GAME ESZKÖZT ALAPÉRTELMEZETT ESZKÖZKÉNT, ÉS
 A CHAT ESZKÖZT ALAPÉRTELMEZETT KOMMUNIKÁCIÓS ESZKÖZKÉNT.</translation>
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
        <translation>NINCS KAPCSOLAT A FEJHALLGATÓ ÉS A VEVŐEGYSÉG KÖZÖTT</translation>
    </message>
    <message>
        <source>HEADPHONES NOT FOUND!</source>
        <translation>A FEJHALLGATÓ NEM TALÁLHATÓ!</translation>
    </message>
    <message>
        <source>THE DONGLE IS CONNECTED TO THE COMPUTER BUT
THE HEADPHONES ARE TURNED OFF OR NOT PAIRED</source>
        <translation>A VEVŐEGYSÉG CSATLAKOZIK A SZÁMÍTÓGÉPHEZ, DE
A FEJHALLGATÓ KI VAN KAPCSOLVA VAGY NINCS PÁROSÍTVA</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE YOUR DEVICE IS CONNECTED
TO THE PC VIA USB CABLE OR DONGLE.</source>
        <translation>GYŐZŐDJÖN MEG RÓLA, HOGY AZ ESZKÖZ USB-KÁBELLEL VAGY
VEVŐEGYSÉGGEL CSATLAKOZIK A SZÁMÍTÓGÉPHEZ.</translation>
    </message>
    <message>
        <source>NEED HELP?</source>
        <translation>SEGÍTSÉGRE VAN SZÜKSÉGE?</translation>
    </message>
    <message>
        <source>TO PAIR THE HEADPHONES WITH THE DONGLE AGAIN, HOLD THE DONGLE&apos;S BUTTON UNTIL ITS LIGHT BLINKS FASTER, THEN PUSH THE HEADPHONES&apos; POWER SWITCH BEYOND THE ON POSITION UNTIL A TONE SOUNDS. PAIRING TAKES A FEW SECONDS.</source>
        <translation>A FEJHALLGATÓ ÚJRAPÁROSÍTÁSÁHOZ TARTSA LENYOMVA A VEVŐEGYSÉG GOMBJÁT, AMÍG A FÉNYE GYORSABBAN NEM KEZD VILLOGNI, MAJD TOLJA A FEJHALLGATÓ KAPCSOLÓJÁT A BEKAPCSOLT HELYZETEN TÚLRA, ÉS TARTSA OTT, AMÍG HANGJELZÉST NEM HALL. A PÁROSÍTÁS NÉHÁNY MÁSODPERCIG TART.</translation>
    </message>
    <message>
        <source>IF THE HEADPHONES STOPPED WORKING AFTER AN UPDATE, CONNECT THEM WITH THE USB CABLE INSTEAD OF THE DONGLE: THIS STARTS THE RECOVERY PROCEDURE.</source>
        <translation>HA A FEJHALLGATÓ EGY FRISSÍTÉS UTÁN NEM MŰKÖDIK, CSATLAKOZTASSA USB-KÁBELLEL A VEVŐEGYSÉG HELYETT: EZ ELINDÍTJA A HELYREÁLLÍTÁST.</translation>
    </message>
    <message>
        <source>SERVICE NOT RUNNING!</source>
        <translation>A SZOLGÁLTATÁS NEM FUT!</translation>
    </message>
    <message>
        <source>THE KAV VELMORINE SERVICE IS NOT RUNNING.
YOUR HEADPHONES SHOW AGAIN AS SOON AS IT IS BACK.</source>
        <translation>A KAV VELMORINE SZOLGÁLTATÁS NEM FUT.
A FEJHALLGATÓ ÚJRA MEGJELENIK, AMINT VISSZATÉR.</translation>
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
        <translation>VISSZAÁLLÍTJA A GYÁRI BEÁLLÍTÁSOKAT?</translation>
    </message>
    <message>
        <source>ALL STORED PROFILES AND PRESETS WILL BE ERASED

</source>
        <translation>MINDEN MENTETT PROFIL ÉS ELŐBEÁLLÍTÁS TÖRLŐDIK

</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>IGEN</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>NEM</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateController</name>
    <message>
        <source>CAN&apos;T GET POWER STATUS</source>
        <translation>NEM OLVASHATÓ AZ ÁRAMELLÁTÁS ÁLLAPOTA</translation>
    </message>
    <message>
        <source>DOWNLOAD ERROR</source>
        <translation>LETÖLTÉSI HIBA</translation>
    </message>
    <message>
        <source>UPDATE NOT STARTED</source>
        <translation>A FRISSÍTÉS NEM INDULT EL</translation>
    </message>
    <message>
        <source>CAN&apos;T START UPDATE ENGINE</source>
        <translation>A FRISSÍTŐMOTOR NEM INDÍTHATÓ EL</translation>
    </message>
    <message>
        <source>DEVICE WAS DISCONNECTED</source>
        <translation>AZ ESZKÖZ LEVÁLASZTÓDOTT</translation>
    </message>
    <message>
        <source>HEADPHONES ARE NOT FOUND</source>
        <translation>A FEJHALLGATÓ NEM TALÁLHATÓ</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateWizard</name>
    <message>
        <source>DO NOT DISCONNECT THE HEADPHONES</source>
        <translation>NE VÁLASSZA LE A FEJHALLGATÓT</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE THAT THE HEADPHONES STAY CONNECTED TO
YOUR COMPUTER UNTIL THE END OF THE INSTALLATION PROCESS.
INTERNET CONNECTION IS REQUIRED.</source>
        <translation>GYŐZŐDJÖN MEG RÓLA, HOGY A FEJHALLGATÓ A TELEPÍTÉS VÉGÉIG
CSATLAKOZVA MARAD A SZÁMÍTÓGÉPHEZ.
INTERNETKAPCSOLAT SZÜKSÉGES.</translation>
    </message>
    <message>
        <source>START</source>
        <translation>INDÍTÁS</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>MÉGSE</translation>
    </message>
    <message>
        <source>HEADPHONES FIRMWARE UPDATE PROCESS</source>
        <translation>A FEJHALLGATÓ FIRMWARE-ÉNEK FRISSÍTÉSE</translation>
    </message>
    <message>
        <source>THIS PROCESS REQUIRES AT LEAST 25% OF COMPUTER BATTERY
OR CONSTANT CONNECTION TO A POWER SOURCE</source>
        <translation>A FOLYAMATHOZ A SZÁMÍTÓGÉP AKKUMULÁTORÁNAK LEGALÁBB 25%-A
VAGY FOLYAMATOS HÁLÓZATI TÁPELLÁTÁS SZÜKSÉGES</translation>
    </message>
    <message>
        <source>DOWNLOADING FIRMWARE UPDATE </source>
        <translation>FIRMWARE-FRISSÍTÉS LETÖLTÉSE </translation>
    </message>
    <message>
        <source>DO NOT DISCONNECT WIRELESS DONGLE</source>
        <translation>NE VÁLASSZA LE A VEZETÉK NÉLKÜLI VEVŐEGYSÉGET</translation>
    </message>
    <message>
        <source>INSTALLING WIRELESS DONGLE FIRMWARE UPDATE </source>
        <translation>A VEZETÉK NÉLKÜLI VEVŐEGYSÉG FIRMWARE-FRISSÍTÉSÉNEK TELEPÍTÉSE </translation>
    </message>
    <message>
        <source>CONNECT USB CABLE BETWEEN THE HEADPHONES AND THIS COMPUTER</source>
        <translation>CSATLAKOZTASSA A FEJHALLGATÓT USB-KÁBELLEL EHHEZ A SZÁMÍTÓGÉPHEZ</translation>
    </message>
    <message>
        <source>NEXT</source>
        <translation>TOVÁBB</translation>
    </message>
    <message>
        <source>INSTALLING FIRMWARE UPDATE </source>
        <translation>FIRMWARE-FRISSÍTÉS TELEPÍTÉSE </translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE DISCONNECTED...</source>
        <translation>VÁRAKOZÁS A FEJHALLGATÓ LEVÁLASZTÁSÁRA...</translation>
    </message>
    <message>
        <source>DISCONNECT THE HEADPHONES</source>
        <translation>VÁLASSZA LE A FEJHALLGATÓT</translation>
    </message>
    <message>
        <source>WAITING FOR THE DONGLE TO BE CONNECTED...</source>
        <translation>VÁRAKOZÁS A VEVŐEGYSÉG CSATLAKOZTATÁSÁRA...</translation>
    </message>
    <message>
        <source>PLUG IN WIRELESS DONGLE</source>
        <translation>CSATLAKOZTASSA A VEZETÉK NÉLKÜLI VEVŐEGYSÉGET</translation>
    </message>
    <message>
        <source>WAITING FOR WIRELESS CONNECTION...</source>
        <translation>VÁRAKOZÁS A VEZETÉK NÉLKÜLI KAPCSOLATRA...</translation>
    </message>
    <message>
        <source>TURN THE HEADPHONES OFF AND ON, THEN PAIR THEM WITH THE DONGLE:
PRESS THE BUTTON ON THE DONGLE AND HOLD IT UNTIL THE LED STARTS BLINKING FASTER, THEN SHIFT
THE POWER SWITCH ON THE HEADSET BEYOND THE ON POSITION AND HOLD IT UNTIL YOU HEAR A TONE.
THE HEADSET WILL PAIR WITH THE DONGLE IN A FEW SECONDS.</source>
        <translation>KAPCSOLJA KI, MAJD BE A FEJHALLGATÓT, ÉS PÁROSÍTSA A VEVŐEGYSÉGGEL:
TARTSA LENYOMVA A VEVŐEGYSÉG GOMBJÁT, AMÍG A LED GYORSABBAN NEM KEZD VILLOGNI, MAJD TOLJA
A FEJHALLGATÓ KAPCSOLÓJÁT A BEKAPCSOLT HELYZETEN TÚLRA, ÉS TARTSA OTT, AMÍG HANGJELZÉST NEM HALL.
A FEJHALLGATÓ NÉHÁNY MÁSODPERC ALATT PÁROSÍTÓDIK A VEVŐEGYSÉGGEL.</translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE CONNECTED...</source>
        <translation>VÁRAKOZÁS A FEJHALLGATÓ CSATLAKOZTATÁSÁRA...</translation>
    </message>
    <message>
        <source>HEADPHONES WILL NOW BE RECONNECTED</source>
        <translation>A FEJHALLGATÓ MOST ÚJRACSATLAKOZIK</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE SUCCESSFUL!</source>
        <translation>SIKERES FIRMWARE-FRISSÍTÉS!</translation>
    </message>
    <message>
        <source>DONE</source>
        <translation>KÉSZ</translation>
    </message>
    <message>
        <source>A NEW SOFTWARE FOR YOUR DEVICE IS AVAILABLE</source>
        <translation>ÚJ SZOFTVER ÉRHETŐ EL AZ ESZKÖZÉHEZ</translation>
    </message>
    <message>
        <source>THE LATEST UPDATE OF YOUR DEVICE WAS UNSUCCESSFUL</source>
        <translation>AZ ESZKÖZ LEGUTÓBBI FRISSÍTÉSE SIKERTELEN VOLT</translation>
    </message>
    <message>
        <source>PLEASE UPDATE YOUR DEVICE TO IMPROVE ITS STABILITY AND GET THE LATEST FEATURES
</source>
        <translation>FRISSÍTSE AZ ESZKÖZT A STABILITÁS JAVÍTÁSÁHOZ ÉS A LEGÚJABB FUNKCIÓKHOZ
</translation>
    </message>
    <message>
        <source>PLEASE REPEAT THE UPDATE TO ENSURE THAT YOUR DEVICE IS FULLY FUNCTIONAL.
</source>
        <translation>ISMÉTELJE MEG A FRISSÍTÉST, HOGY AZ ESZKÖZ TELJESEN MŰKÖDŐKÉPES LEGYEN.
</translation>
    </message>
    <message>
        <source>UPDATE</source>
        <translation>FRISSÍTÉS</translation>
    </message>
    <message>
        <source>THE FIRMWARE OF YOUR DEVICE SEEMS TO BE DAMAGED</source>
        <translation>AZ ESZKÖZ FIRMWARE-E SÉRÜLTNEK TŰNIK</translation>
    </message>
    <message>
        <source>IT IS STRONGLY RECOMMENDED TO UPDATE ITS FIRMWARE.
</source>
        <translation>ERŐSEN AJÁNLOTT A FIRMWARE FRISSÍTÉSE.
</translation>
    </message>
    <message>
        <source>PLEASE SELECT YOUR HEADPHONES&apos; MODEL</source>
        <translation>VÁLASSZA KI A FEJHALLGATÓ TÍPUSÁT</translation>
    </message>
    <message>
        <source>PLEASE DISCONNECT THE USB CABLE FROM THE PC,
THEN CONNECT ONE END OF THE AUX AUDIO CABLE TO THE 3.5MM SOCKET OF THE HEADSET,
LEAVING THE OTHER END NOT CONNECTED, AND THEN CONNECT THE USB CABLE BACK TO THE PC.</source>
        <translation>HÚZZA KI AZ USB-KÁBELT A SZÁMÍTÓGÉPBŐL,
MAJD DUGJA AZ AUX AUDIOKÁBEL EGYIK VÉGÉT A FEJHALLGATÓ 3,5 MM-ES ALJZATÁBA,
A MÁSIK VÉGÉT HAGYJA SZABADON, ÉS CSATLAKOZTASSA ÚJRA AZ USB-KÁBELT A SZÁMÍTÓGÉPHEZ.</translation>
    </message>
    <message>
        <source>UPDATE ERROR</source>
        <translation>FRISSÍTÉSI HIBA</translation>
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
        <translation>EKVALIZER</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>VILÁGÍTÁS</translation>
    </message>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Layout</comment>
        <translation>TÉRHATÁSÚ HANG</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>MIKROFON</translation>
    </message>
    <message>
        <source>SYSTEM SOFTWARE</source>
        <translation>RENDSZERSZOFTVER</translation>
    </message>
    <message>
        <source>HELP</source>
        <translation>SÚGÓ</translation>
    </message>
    <message>
        <source>RESTORING FACTORY SETTINGS...</source>
        <translation>GYÁRI BEÁLLÍTÁSOK VISSZAÁLLÍTÁSA...</translation>
    </message>
    <message>
        <source>PREPARING THE SOFTWARE...</source>
        <translation>A SZOFTVER ELŐKÉSZÍTÉSE...</translation>
    </message>
    <message>
        <source>CONNECTED TO 2.4 GHZ</source>
        <translation>CSATLAKOZTATVA: 2,4 GHZ</translation>
    </message>
    <message>
        <source>CONNECTED VIA USB</source>
        <translation>CSATLAKOZTATVA: USB</translation>
    </message>
    <message>
        <source>DOWNLOAD FAILED!</source>
        <translation>A LETÖLTÉS SIKERTELEN!</translation>
    </message>
    <message>
        <source>PLEASE CHECK YOUR INTERNET CONNECTION AND TRY AGAIN.</source>
        <translation>ELLENŐRIZZE AZ INTERNETKAPCSOLATOT, ÉS PRÓBÁLJA ÚJRA.</translation>
    </message>
    <message>
        <source>THE DOWNLOADED PACKAGE FAILED ITS CHECK AND WAS NOT INSTALLED.</source>
        <translation>A LETÖLTÖTT CSOMAG NEM MENT ÁT AZ ELLENŐRZÉSEN, EZÉRT NEM LETT TELEPÍTVE.</translation>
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
        <translation>JÁTÉK</translation>
    </message>
    <message>
        <source>CHAT</source>
        <translation>CSEVEGÉS</translation>
    </message>
</context>
<context>
    <name>HeadTrackerSwitch</name>
    <message>
        <source>HEAD TRACKER</source>
        <translation>FEJKÖVETÉS</translation>
    </message>
</context>
<context>
    <name>HelpView</name>
    <message>
        <source>Getting Started</source>
        <translation>Első lépések</translation>
    </message>
    <message>
        <source>Equalizer</source>
        <translation>Ekvalizer</translation>
    </message>
    <message>
        <source>Lighting</source>
        <translation>Világítás</translation>
    </message>
    <message>
        <source>Spatial sound</source>
        <translation>Térhatású hang</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Mikrofon</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Rendszer</translation>
    </message>
    <message>
        <source>Open Source</source>
        <translation>Nyílt forráskód</translation>
    </message>
    <message>
        <source>Tip: hold the headset&apos;s microphone-mute button for 5 seconds to turn the lighting on or off.</source>
        <translation>Tipp: a világítás be- vagy kikapcsolásához tartsa lenyomva 5 másodpercig a fejhallgató mikrofonnémító gombját.</translation>
    </message>
    <message>
        <source>In basic mode, choose a lighting preset from the drop-down list. In advanced mode, choose the zone, the tempo and the effect, and set the colours on the effects bar with the colour wheel.</source>
        <translation>Alap módban válasszon világítási előbeállítást a legördülő listából. Speciális módban válassza ki a zónát, a tempót és az effektust, a színeket pedig a színkerékkel állítsa be az effektussávon.</translation>
    </message>
    <message>
        <source>This application lets you choose the surround settings, test your microphone and keep separate user profiles, each with its own equalizer and lighting presets.

The headset&apos;s information is shown at the top of the window; the sections are listed on the left.

The FAQ and User Manual buttons lead to more information.</source>
        <translation>Ez az alkalmazás lehetővé teszi a térhatású hang beállítását, a mikrofon kipróbálását és külön felhasználói profilok használatát, mindegyiket saját ekvalizer- és világítási előbeállításokkal.

A fejhallgató adatai az ablak tetején láthatók, a szakaszok listája a bal oldalon található.

A GYIK és a Használati útmutató gomb további információkhoz vezet.</translation>
    </message>
    <message>
        <source>Set the equalizer bands by hand, or take one of the predefined gaming presets and adjust it to your taste.</source>
        <translation>Állítsa be kézzel a ekvalizer sávjait, vagy válasszon egy előre megadott játékos előbeállítást, és igazítsa az ízléséhez.</translation>
    </message>
    <message>
        <source>The headset has one lighting zone: the logo.</source>
        <translation>A fejhallgatónak egy világítási zónája van: a logó.</translation>
    </message>
    <message>
        <source>The headset has two lighting zones: the logo and the ring.</source>
        <translation>A fejhallgatónak két világítási zónája van: a logó és a gyűrű.</translation>
    </message>
    <message>
        <source>The headset has three lighting zones: the logo, the ring and the notch.</source>
        <translation>A fejhallgatónak három világítási zónája van: a logó, a gyűrű és a bevágás.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.</source>
        <translation>A virtuális térhatás ön köré helyezi a hangot. Alap módban válasszon kis, közepes vagy nagy fejméretet, speciális módban adja meg a feje pontos átmérőjét és a testmagasságát. Próbálja ki a csatornaazonosító bemutatóval.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.

You can choose between Ambivel, the suite&apos;s own surround mode, and DTS Headphone X: V2.0. RESET SETTINGS brings back the default sizes.</source>
        <translation>A virtuális térhatás ön köré helyezi a hangot. Alap módban válasszon kis, közepes vagy nagy fejméretet, speciális módban adja meg a feje pontos átmérőjét és a testmagasságát. Próbálja ki a csatornaazonosító bemutatóval.

Választhat az Ambivel, az alkalmazás saját térhatású módja, és a DTS Headphone X: V2.0 között. Az ALAPHELYZET gomb visszaállítja az alapértelmezett méreteket.</translation>
    </message>
    <message>
        <source>Orbivel is a 360-degree spatial sound that follows your head with the headset&apos;s head tracker. Set your head size, and calibrate it to your ears with the ear calibration.

To re-center the head tracker, press the RE-CENTER button in the window and click anywhere while looking at the bullseye; or press the re-center button on the ear cup while facing your primary monitor.</source>
        <translation>Az Orbivel egy 360 fokos térhatású hang, amely a fejhallgató fejkövetőjével követi a feje mozgását. Állítsa be a fejméretét, és kalibrálja a füléhez a fülkalibrációval.

A fejkövető középre állításához nyomja meg az ablak KÖZÉPRE ÁLLÍTÁS gombját, és kattintson bárhová, miközben a célkeresztre néz; vagy az elsődleges monitor felé fordulva nyomja meg a fülkagylón lévő középre állító gombot.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume with the MIC VOLUME slider.</source>
        <translation>A mikrofon hangerejét a MIKR. HANGERŐ csúszkával állíthatja be.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Állítsa be a mikrofon hangerejét és a visszahallást, amellyel a saját hangját hallja.

A mikrofon felemelve elnémul (ezt piros fény jelzi), valamint a bal fülkagylón lévő némítás gombbal is némítható.</translation>
    </message>
    <message>
        <source>Test your microphone and set its volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Próbálja ki a mikrofont, és állítsa be a hangerejét és a visszahallást, amellyel a saját hangját hallja.

A mikrofon felemelve elnémul (ezt piros fény jelzi), valamint a bal fülkagylón lévő némítás gombbal is némítható.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.</source>
        <translation>Állítsa be a mikrofon hangerejét és a visszahallást, amellyel a saját hangját hallja.</translation>
    </message>
    <message>
        <source>Keep the software up to date: the SYSTEM SOFTWARE section checks for a new version and installs it.</source>
        <translation>Tartsa naprakészen a szoftvert: a RENDSZERSZOFTVER szakasz új verziót keres, és telepíti.</translation>
    </message>
    <message>
        <source>Keep the software and the headset&apos;s firmware up to date: the SYSTEM SOFTWARE section checks for new versions and installs them.</source>
        <translation>Tartsa naprakészen a szoftvert és a fejhallgató firmware-ét: a RENDSZERSZOFTVER szakasz új verziókat keres, és telepíti őket.</translation>
    </message>
    <message>
        <source>This application uses the following open source components:</source>
        <translation>Ez az alkalmazás a következő nyílt forráskódú összetevőket használja:</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>GYIK</translation>
    </message>
    <message>
        <source>User Manual</source>
        <translation>Használati útmutató</translation>
    </message>
</context>
<context>
    <name>LightEffectColorPicker</name>
    <message>
        <source>Edit?</source>
        <translation>Szerkeszti?</translation>
    </message>
</context>
<context>
    <name>LightEffectRuler</name>
    <message>
        <source>SECONDS</source>
        <translation>MÁSODPERC</translation>
    </message>
    <message>
        <source>TEMPO</source>
        <translation>TEMPÓ</translation>
    </message>
</context>
<context>
    <name>LightingSettingsItem</name>
    <message>
        <source>COLOR</source>
        <translation>SZÍN</translation>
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
        <translation>EFFEKTUS</translation>
    </message>
</context>
<context>
    <name>LightingView</name>
    <message>
        <source>LOGO</source>
        <translation>LOGÓ</translation>
    </message>
    <message>
        <source>RING</source>
        <translation>GYŰRŰ</translation>
    </message>
    <message>
        <source>NOTCH</source>
        <translation>BEVÁGÁS</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>BE</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>KI</translation>
    </message>
    <message>
        <source>THE HEADPHONES LIGHTING IS OFF</source>
        <translation>A FEJHALLGATÓ VILÁGÍTÁSA KI VAN KAPCSOLVA</translation>
    </message>
    <message>
        <source>ADVANCED MODE</source>
        <translation>SPECIÁLIS MÓD</translation>
    </message>
    <message>
        <source>SYNC ALL LIGHTS</source>
        <translation>ÖSSZES FÉNY SZINKRONIZÁLÁSA</translation>
    </message>
</context>
<context>
    <name>MicrophoneIndicator</name>
    <message>
        <source>MICROPHONE MUTED</source>
        <translation>MIKROFON NÉMÍTVA</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>MIKROFON</translation>
    </message>
</context>
<context>
    <name>MicrophoneView</name>
    <message>
        <source>MIC OFF</source>
        <translation>KI</translation>
    </message>
    <message>
        <source>MIC ON</source>
        <translation>BE</translation>
    </message>
    <message>
        <source>YOUR MICROPHONE IS MUTED


UNMUTE YOUR MICROPHONE IN THE SYSTEM SOUND SETTINGS</source>
        <translation>A MIKROFON NÉMÍTVA VAN


KAPCSOLJA BE A MIKROFONT A RENDSZER HANGBEÁLLÍTÁSAIBAN</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>A MIKROFON KI VAN KAPCSOLVA


CSATLAKOZTASSA A KARON LÉVŐ MIKROFONT
VAGY
NYOMJA MEG A NÉMÍTÁS GOMBOT
A FEJHALLGATÓN</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>A MIKROFON KI VAN KAPCSOLVA


ENGEDJE LE A MIKROFON KARJÁT
VAGY
NYOMJA MEG A NÉMÍTÁS GOMBOT
A FEJHALLGATÓN</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>MIKROFONSZINT</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>MIKR. HANGERŐ</translation>
    </message>
    <message>
        <source>SIDETONE</source>
        <translation>VISSZAHALLÁS</translation>
    </message>
    <message>
        <source>ACTIVE NOISE CANCELLATION (ANC) / CLARIVO (CV) WILL BE SWITCHED OFF WHEN SIDETONE IS ACTIVE</source>
        <translation>AZ AKTÍV ZAJSZŰRÉS (ANC) / CLARIVO (CV) KIKAPCSOL, AMÍG A VISSZAHALLÁS AKTÍV</translation>
    </message>
    <message>
        <source>RESET MIC SETTINGS</source>
        <translation>MIKROFON VISSZAÁLLÍTÁSA</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>NOT FOUND</source>
        <translation>NEM TALÁLHATÓ</translation>
    </message>
</context>
<context>
    <name>RecenterControlButton</name>
    <message>
        <source>RE-CENTER</source>
        <translation>KÖZÉPRE ÁLLÍTÁS</translation>
    </message>
</context>
<context>
    <name>RecenterModeWindow</name>
    <message>
        <source>RE-CENTER MODE</source>
        <translation>KÖZÉPRE ÁLLÍTÁS MÓD</translation>
    </message>
    <message>
        <source>LOOK AT THE BULLSEYE ON THE SELECTED SCREEN AND CLICK THE LEFT MOUSE BUTTON</source>
        <translation>NÉZZEN A CÉLKERESZTRE A KIVÁLASZTOTT KÉPERNYŐN, ÉS KATTINTSON A BAL EGÉRGOMBBAL</translation>
    </message>
    <message>
        <source>TO ACHIEVE THE BEST RESULTS, PLEASE HOLD YOUR HEAD STRAIGHT.</source>
        <translation>A LEGJOBB EREDMÉNY ÉRDEKÉBEN TARTSA EGYENESEN A FEJÉT.</translation>
    </message>
</context>
<context>
    <name>SectionPlaceholder</name>
    <message>
        <source>COMING SOON...</source>
        <translation>HAMAROSAN...</translation>
    </message>
    <message>
        <source>THIS SECTION IS NOT AVAILABLE IN THIS VERSION.</source>
        <translation>EZ A SZAKASZ EBBEN A VERZIÓBAN NEM ÉRHETŐ EL.</translation>
    </message>
</context>
<context>
    <name>SoftwareUpdateButton</name>
    <message>
        <source>VERSION: %1</source>
        <translation>VERZIÓ: %1</translation>
    </message>
    <message>
        <source>DOWNLOADING %1%</source>
        <translation>LETÖLTÉS: %1%</translation>
    </message>
</context>
<context>
    <name>SpatialSoundSwitch</name>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Toggle Button</comment>
        <translation>TÉRHATÁSÚ HANG</translation>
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
        <translation>PÁROSÍTÁS</translation>
    </message>
</context>
<context>
    <name>SurroundKAV3dView</name>
    <message>
        <source>ADVANCED MODE</source>
        <translation>SPECIÁLIS MÓD</translation>
    </message>
    <message>
        <source>HEAD DIAMETER</source>
        <translation>FEJÁTMÉRŐ</translation>
    </message>
    <message>
        <source>BODY HEIGHT</source>
        <translation>TESTMAGASSÁG</translation>
    </message>
    <message>
        <source>CHANNEL ID (7.1)</source>
        <translation>CSATORNATESZT (7.1)</translation>
    </message>
    <message>
        <source>START CALIBRATION</source>
        <translation>KALIBRÁLÁS INDÍTÁSA</translation>
    </message>
    <message>
        <source>SPEECH CUES</source>
        <translation>HANGOS JELZÉSEK</translation>
    </message>
    <message>
        <source>RESET SETTINGS</source>
        <translation>ALAPHELYZET</translation>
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
        <translation>A FEJHALLGATÓ
SZTEREÓ MÓDBAN VAN.

VÁLASSZA A(Z) %1 MÓDOT 
AZ IGAZÁN MAGÁVAL
RAGADÓ HANGZÁSÉRT
ÚJ 3D HANGVIRTUALIZÁCIÓS
TECHNOLÓGIÁNKKAL</translation>
    </message>
</context>
<context>
    <name>SurroundView</name>
    <message>
        <source>OFF</source>
        <translation>KI</translation>
    </message>
</context>
<context>
    <name>SystemButton</name>
    <message>
        <source>LATEST VERSION</source>
        <translation>LEGÚJABB VERZIÓ</translation>
    </message>
    <message>
        <source>CHECK FOR UPDATE</source>
        <translation>FRISSÍTÉS KERESÉSE</translation>
    </message>
    <message>
        <source>CHECKING FOR UPDATE</source>
        <translation>FRISSÍTÉS KERESÉSE...</translation>
    </message>
    <message>
        <source>NETWORK ERROR</source>
        <translation>HÁLÓZATI HIBA</translation>
    </message>
    <message>
        <source>INSTALL UPDATE</source>
        <translation>FRISSÍTÉS TELEPÍTÉSE</translation>
    </message>
    <message>
        <source>DOWNLOADING... </source>
        <translation>LETÖLTÉS... </translation>
    </message>
    <message>
        <source>DOWNLOAD CANCELLED</source>
        <translation>LETÖLTÉS MEGSZAKÍTVA</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>MÉGSE</translation>
    </message>
</context>
<context>
    <name>SystemTrayIconProperty</name>
    <message>
        <source>A new version of the app is available. Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>Az alkalmazás új verziója érhető el. A frissítéshez nyissa meg az alkalmazást, és lépjen a RENDSZERSZOFTVER lapra.</translation>
    </message>
    <message>
        <source>A new software for your device is available.  Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>Új szoftver érhető el az eszközéhez. A frissítéshez nyissa meg az alkalmazást, és lépjen a RENDSZERSZOFTVER lapra.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Kilépés</translation>
    </message>
</context>
<context>
    <name>SystemView</name>
    <message>
        <source>SOFTWARE</source>
        <translation>SZOFTVER</translation>
    </message>
    <message>
        <source>test configuration</source>
        <translation>tesztkonfiguráció</translation>
    </message>
    <message>
        <source>FIRMWARE</source>
        <translation>FIRMWARE</translation>
    </message>
    <message>
        <source>VERSION: %1</source>
        <translation>VERZIÓ: %1</translation>
    </message>
    <message>
        <source>LANGUAGE</source>
        <translation>NYELV</translation>
    </message>
    <message>
        <source>FACTORY SETTINGS</source>
        <translation>GYÁRI BEÁLLÍTÁSOK</translation>
    </message>
    <message>
        <source>RESTORE</source>
        <translation>VISSZAÁLLÍTÁS</translation>
    </message>
</context>
<context>
    <name>TrayWindow</name>
    <message>
        <source>OPEN</source>
        <translation>MEGNYITÁS</translation>
    </message>
    <message>
        <source>NO
CONNECTION</source>
        <translation>NINCS
KAPCSOLAT</translation>
    </message>
    <message>
        <source>BETWEEN HEADPHONES
AND DONGLE</source>
        <translation>A FEJHALLGATÓ ÉS
A VEVŐEGYSÉG KÖZÖTT</translation>
    </message>
</context>
<context>
    <name>UserPresetPreviewCompact</name>
    <message>
        <source>EQUALIZER</source>
        <translation>EKVALIZER</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>VILÁGÍTÁS</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Módosít</translation>
    </message>
</context>
<context>
    <name>UserPresetSelector</name>
    <message>
        <source>Sorry, but this name already exists</source>
        <translation>Sajnos ez a név már létezik</translation>
    </message>
</context>
<context>
    <name>UserProfileDelegate</name>
    <message>
        <source>YES, DELETE</source>
        <translation>IGEN, TÖRLÉS</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>MÉGSE</translation>
    </message>
</context>
<context>
    <name>VolumeIndicator</name>
    <message>
        <source>VOLUME %1%</source>
        <translation>HANGERŐ %1%</translation>
    </message>
</context>
<context>
    <name>WizardPage</name>
    <message>
        <source>DEMO MODE</source>
        <translation>DEMÓ MÓD</translation>
    </message>
</context>
</TS>
