<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>ActivationStatusDialog</name>
    <message>
        <source>PLEASE WAIT</source>
        <translation>BITTE WARTEN</translation>
    </message>
</context>
<context>
    <name>BatteryIndicator</name>
    <message>
        <source>BATTERY LOW</source>
        <translation>AKKU SCHWACH</translation>
    </message>
    <message>
        <source>BATTERY %1%</source>
        <translation>AKKU %1%</translation>
    </message>
</context>
<context>
    <name>CalibrationView</name>
    <message>
        <source>UNPLUG THE BOOM MIC AND
PLUG IN THE CALIBRATION MIC</source>
        <translation>BÜGELMIKROFON ABZIEHEN UND
KALIBRIERMIKROFON EINSTECKEN</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR LEFT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>KALIBRIERMIKROFON IN DAS LINKE OHR EINSETZEN*
UND WARTEN, BIS DER GERÄUSCHPEGEL PASST</translation>
    </message>
    <message>
        <source>ANALYZING</source>
        <translation>ANALYSE LÄUFT</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR RIGHT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>KALIBRIERMIKROFON IN DAS RECHTE OHR EINSETZEN*
UND WARTEN, BIS DER GERÄUSCHPEGEL PASST</translation>
    </message>
    <message>
        <source>REMOVE THE CALIBRATION MIC AND
PLUG BACK THE BOOM MIC</source>
        <translation>KALIBRIERMIKROFON ENTFERNEN UND
BÜGELMIKROFON WIEDER EINSTECKEN</translation>
    </message>
    <message>
        <source>VERIFY THE QUALITY OF THE NEW CALIBRATION</source>
        <translation>QUALITÄT DER NEUEN KALIBRIERUNG PRÜFEN</translation>
    </message>
    <message>
        <source>PRESS NEXT WHEN READY</source>
        <translation>WENN BEREIT, AUF WEITER DRÜCKEN</translation>
    </message>
    <message>
        <source>*PLACE IT AS AN EAR PLUG IN A COMFORTABLE MANNER</source>
        <translation>*WIE EINEN OHRSTÖPSEL BEQUEM EINSETZEN</translation>
    </message>
    <message>
        <source>PRESS ACCEPT TO SAVE THE NEW CALIBRATION SETTINGS</source>
        <translation>AUF OK DRÜCKEN, UM DIE NEUE KALIBRIERUNG ZU SPEICHERN</translation>
    </message>
    <message>
        <source>SPATIAL SOUND CALIBRATION PROCESS</source>
        <translation>KALIBRIERUNG DES RAUMKLANGS</translation>
    </message>
    <message>
        <source>REQUIRED ACTION:</source>
        <translation>ERFORDERLICHE AKTION:</translation>
    </message>
    <message>
        <source>THE MEASUREMENT FAILED. CHECK THE CALIBRATION MIC
AND PRESS NEXT TO MEASURE AGAIN</source>
        <translation>MESSUNG FEHLGESCHLAGEN. KALIBRIERMIKROFON PRÜFEN
UND AUF WEITER DRÜCKEN, UM ERNEUT ZU MESSEN</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>MIKROFONPEGEL</translation>
    </message>
    <message>
        <source>NEXT &gt;</source>
        <translation>WEITER</translation>
    </message>
    <message>
        <source>TEST</source>
        <translation>TEST</translation>
    </message>
    <message>
        <source>REJECT</source>
        <translation>NEIN</translation>
    </message>
    <message>
        <source>ACCEPT &gt;</source>
        <translation>OK &gt;</translation>
    </message>
    <message>
        <source>STOP CALIBRATION PROCESS?</source>
        <translation>KALIBRIERUNG ABBRECHEN?</translation>
    </message>
    <message>
        <source>ALL PROGRESS WILL BE LOST AND NO OPTION WILL BE SAVED</source>
        <translation>DER GESAMTE FORTSCHRITT GEHT VERLOREN, UND NICHTS WIRD GESPEICHERT</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>JA</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>NEIN</translation>
    </message>
</context>
<context>
    <name>ChanIDAnimPrev</name>
    <message>
        <source>CENTER</source>
        <translation>MITTE</translation>
    </message>
    <message>
        <source>RIGHT</source>
        <translation>RECHTS</translation>
    </message>
    <message>
        <source>RIGHT SIDE 
SURROUND</source>
        <translation>RECHTS SEITLICH 
SURROUND</translation>
    </message>
    <message>
        <source>RIGHT REAR 
SURROUND</source>
        <translation>RECHTS HINTEN 
SURROUND</translation>
    </message>
    <message>
        <source>LEFT REAR 
 SURROUND</source>
        <translation>LINKS HINTEN 
 SURROUND</translation>
    </message>
    <message>
        <source>LEFT SIDE 
 SURROUND</source>
        <translation>LINKS SEITLICH 
 SURROUND</translation>
    </message>
    <message>
        <source>LEFT</source>
        <translation>LINKS</translation>
    </message>
</context>
<context>
    <name>ComingSoonDialog</name>
    <message>
        <source>COMING SOON...</source>
        <translation>DEMNÄCHST VERFÜGBAR...</translation>
    </message>
    <message>
        <source>CHECK OUT %1</source>
        <translation>MEHR UNTER %1</translation>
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
        <translation>ÜBER USB VERBUNDEN</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>BELEUCHTUNG</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>MIKROFONPEGEL</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>MIKROLAUTSTÄRKE</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF</source>
        <translation>DAS MIKROFON IST AUS</translation>
    </message>
    <message>
        <source>INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>BÜGELMIKROFON EINSTECKEN
ODER
STUMMTASTE
AM KOPFHÖRER DRÜCKEN</translation>
    </message>
    <message>
        <source>LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>BÜGELMIKROFON HERUNTERKLAPPEN
ODER
STUMMTASTE
AM KOPFHÖRER DRÜCKEN</translation>
    </message>
</context>
<context>
    <name>DefaultDeviceWarning</name>
    <message>
        <source>YOUR VELMORA DEVICE IS NOT CONFIGURED CORRECTLY.</source>
        <translation>IHR VELMORA-GERÄT IST NICHT RICHTIG EINGERICHTET.</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE TO ASSIGN THE GAME DEVICE AS THE DEFAULT DEVICE, AND
 THE CHAT DEVICE AS THE DEFAULT COMMUNICATION DEVICE IN THE SYSTEM SOUND SETTINGS.</source>
        <translation>BITTE LEGEN SIE IN DEN AUDIOEINSTELLUNGEN DES SYSTEMS DAS GAME-GERÄT ALS STANDARDGERÄT UND
 DAS CHAT-GERÄT ALS STANDARDKOMMUNIKATIONSGERÄT FEST.</translation>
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
        <translation>KEINE VERBINDUNG ZWISCHEN KOPFHÖRER UND DONGLE</translation>
    </message>
    <message>
        <source>HEADPHONES NOT FOUND!</source>
        <translation>KOPFHÖRER NICHT GEFUNDEN!</translation>
    </message>
    <message>
        <source>THE DONGLE IS CONNECTED TO THE COMPUTER BUT
THE HEADPHONES ARE TURNED OFF OR NOT PAIRED</source>
        <translation>DER DONGLE IST MIT DEM COMPUTER VERBUNDEN, ABER
DER KOPFHÖRER IST AUSGESCHALTET ODER NICHT GEKOPPELT</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE YOUR DEVICE IS CONNECTED
TO THE PC VIA USB CABLE OR DONGLE.</source>
        <translation>BITTE STELLEN SIE SICHER, DASS IHR GERÄT PER USB-KABEL
ODER DONGLE MIT DEM PC VERBUNDEN IST.</translation>
    </message>
    <message>
        <source>NEED HELP?</source>
        <translation>HILFE NÖTIG?</translation>
    </message>
    <message>
        <source>TO PAIR THE HEADPHONES WITH THE DONGLE AGAIN, HOLD THE DONGLE&apos;S BUTTON UNTIL ITS LIGHT BLINKS FASTER, THEN PUSH THE HEADPHONES&apos; POWER SWITCH BEYOND THE ON POSITION UNTIL A TONE SOUNDS. PAIRING TAKES A FEW SECONDS.</source>
        <translation>UM DEN KOPFHÖRER ERNEUT MIT DEM DONGLE ZU KOPPELN, HALTEN SIE DIE TASTE DES DONGLES GEDRÜCKT, BIS SEINE LEUCHTE SCHNELLER BLINKT, UND SCHIEBEN SIE DANN DEN EIN/AUS-SCHALTER DES KOPFHÖRERS ÜBER DIE STELLUNG „EIN“ HINAUS, BIS EIN TON ERKLINGT. DAS KOPPELN DAUERT EINIGE SEKUNDEN.</translation>
    </message>
    <message>
        <source>IF THE HEADPHONES STOPPED WORKING AFTER AN UPDATE, CONNECT THEM WITH THE USB CABLE INSTEAD OF THE DONGLE: THIS STARTS THE RECOVERY PROCEDURE.</source>
        <translation>WENN DER KOPFHÖRER NACH EINEM UPDATE NICHT MEHR FUNKTIONIERT, SCHLIESSEN SIE IHN MIT DEM USB-KABEL STATT ÜBER DEN DONGLE AN: DAMIT STARTET DIE WIEDERHERSTELLUNG.</translation>
    </message>
    <message>
        <source>SERVICE NOT RUNNING!</source>
        <translation>DIENST LÄUFT NICHT!</translation>
    </message>
    <message>
        <source>THE KAV VELMORINE SERVICE IS NOT RUNNING.
YOUR HEADPHONES SHOW AGAIN AS SOON AS IT IS BACK.</source>
        <translation>DER DIENST KAV VELMORINE LÄUFT NICHT.
IHRE KOPFHÖRER ERSCHEINEN WIEDER, SOBALD ER ZURÜCK IST.</translation>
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
        <translation>WERKSEINSTELLUNGEN WIEDERHERSTELLEN?</translation>
    </message>
    <message>
        <source>ALL STORED PROFILES AND PRESETS WILL BE ERASED

</source>
        <translation>ALLE GESPEICHERTEN PROFILE UND PRESETS WERDEN GELÖSCHT

</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>JA</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>NEIN</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateController</name>
    <message>
        <source>CAN&apos;T GET POWER STATUS</source>
        <translation>ENERGIESTATUS NICHT ABRUFBAR</translation>
    </message>
    <message>
        <source>DOWNLOAD ERROR</source>
        <translation>DOWNLOADFEHLER</translation>
    </message>
    <message>
        <source>UPDATE NOT STARTED</source>
        <translation>UPDATE NICHT GESTARTET</translation>
    </message>
    <message>
        <source>CAN&apos;T START UPDATE ENGINE</source>
        <translation>UPDATE-MODUL LÄSST SICH NICHT STARTEN</translation>
    </message>
    <message>
        <source>DEVICE WAS DISCONNECTED</source>
        <translation>GERÄT WURDE GETRENNT</translation>
    </message>
    <message>
        <source>HEADPHONES ARE NOT FOUND</source>
        <translation>KOPFHÖRER NICHT GEFUNDEN</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateWizard</name>
    <message>
        <source>DO NOT DISCONNECT THE HEADPHONES</source>
        <translation>KOPFHÖRER NICHT TRENNEN</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE THAT THE HEADPHONES STAY CONNECTED TO
YOUR COMPUTER UNTIL THE END OF THE INSTALLATION PROCESS.
INTERNET CONNECTION IS REQUIRED.</source>
        <translation>BITTE ACHTEN SIE DARAUF, DASS DER KOPFHÖRER BIS ZUM ENDE DER
INSTALLATION MIT IHREM COMPUTER VERBUNDEN BLEIBT.
EINE INTERNETVERBINDUNG IST ERFORDERLICH.</translation>
    </message>
    <message>
        <source>START</source>
        <translation>STARTEN</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>ABBRECHEN</translation>
    </message>
    <message>
        <source>HEADPHONES FIRMWARE UPDATE PROCESS</source>
        <translation>FIRMWARE-UPDATE DES KOPFHÖRERS</translation>
    </message>
    <message>
        <source>THIS PROCESS REQUIRES AT LEAST 25% OF COMPUTER BATTERY
OR CONSTANT CONNECTION TO A POWER SOURCE</source>
        <translation>DIESER VORGANG ERFORDERT MINDESTENS 25 % AKKULADUNG DES COMPUTERS
ODER EINE STÄNDIGE VERBINDUNG ZUR STROMVERSORGUNG</translation>
    </message>
    <message>
        <source>DOWNLOADING FIRMWARE UPDATE </source>
        <translation>FIRMWARE-UPDATE WIRD HERUNTERGELADEN </translation>
    </message>
    <message>
        <source>DO NOT DISCONNECT WIRELESS DONGLE</source>
        <translation>FUNK-DONGLE NICHT TRENNEN</translation>
    </message>
    <message>
        <source>INSTALLING WIRELESS DONGLE FIRMWARE UPDATE </source>
        <translation>FIRMWARE-UPDATE DES FUNK-DONGLES WIRD INSTALLIERT </translation>
    </message>
    <message>
        <source>CONNECT USB CABLE BETWEEN THE HEADPHONES AND THIS COMPUTER</source>
        <translation>KOPFHÖRER PER USB-KABEL MIT DIESEM COMPUTER VERBINDEN</translation>
    </message>
    <message>
        <source>NEXT</source>
        <translation>WEITER</translation>
    </message>
    <message>
        <source>INSTALLING FIRMWARE UPDATE </source>
        <translation>FIRMWARE-UPDATE WIRD INSTALLIERT </translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE DISCONNECTED...</source>
        <translation>WARTEN, BIS DER KOPFHÖRER GETRENNT IST...</translation>
    </message>
    <message>
        <source>DISCONNECT THE HEADPHONES</source>
        <translation>KOPFHÖRER TRENNEN</translation>
    </message>
    <message>
        <source>WAITING FOR THE DONGLE TO BE CONNECTED...</source>
        <translation>WARTEN, BIS DER DONGLE ANGESCHLOSSEN IST...</translation>
    </message>
    <message>
        <source>PLUG IN WIRELESS DONGLE</source>
        <translation>FUNK-DONGLE EINSTECKEN</translation>
    </message>
    <message>
        <source>WAITING FOR WIRELESS CONNECTION...</source>
        <translation>WARTEN AUF DIE FUNKVERBINDUNG...</translation>
    </message>
    <message>
        <source>TURN THE HEADPHONES OFF AND ON, THEN PAIR THEM WITH THE DONGLE:
PRESS THE BUTTON ON THE DONGLE AND HOLD IT UNTIL THE LED STARTS BLINKING FASTER, THEN SHIFT
THE POWER SWITCH ON THE HEADSET BEYOND THE ON POSITION AND HOLD IT UNTIL YOU HEAR A TONE.
THE HEADSET WILL PAIR WITH THE DONGLE IN A FEW SECONDS.</source>
        <translation>SCHALTEN SIE DEN KOPFHÖRER AUS UND WIEDER EIN, UND KOPPELN SIE IHN DANN MIT DEM DONGLE:
HALTEN SIE DIE TASTE AM DONGLE GEDRÜCKT, BIS DIE LED SCHNELLER BLINKT, UND SCHIEBEN SIE DANN
DEN EIN/AUS-SCHALTER AM HEADSET ÜBER DIE STELLUNG „EIN“ HINAUS, BIS SIE EINEN TON HÖREN.
DAS HEADSET WIRD IN WENIGEN SEKUNDEN MIT DEM DONGLE GEKOPPELT.</translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE CONNECTED...</source>
        <translation>WARTEN, BIS DER KOPFHÖRER VERBUNDEN IST...</translation>
    </message>
    <message>
        <source>HEADPHONES WILL NOW BE RECONNECTED</source>
        <translation>DER KOPFHÖRER WIRD JETZT NEU VERBUNDEN</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE SUCCESSFUL!</source>
        <translation>FIRMWARE-UPDATE ERFOLGREICH!</translation>
    </message>
    <message>
        <source>DONE</source>
        <translation>FERTIG</translation>
    </message>
    <message>
        <source>A NEW SOFTWARE FOR YOUR DEVICE IS AVAILABLE</source>
        <translation>FÜR IHR GERÄT IST NEUE SOFTWARE VERFÜGBAR</translation>
    </message>
    <message>
        <source>THE LATEST UPDATE OF YOUR DEVICE WAS UNSUCCESSFUL</source>
        <translation>DAS LETZTE UPDATE IHRES GERÄTS IST FEHLGESCHLAGEN</translation>
    </message>
    <message>
        <source>PLEASE UPDATE YOUR DEVICE TO IMPROVE ITS STABILITY AND GET THE LATEST FEATURES
</source>
        <translation>BITTE AKTUALISIEREN SIE IHR GERÄT, UM DIE STABILITÄT ZU VERBESSERN UND DIE NEUESTEN FUNKTIONEN ZU ERHALTEN
</translation>
    </message>
    <message>
        <source>PLEASE REPEAT THE UPDATE TO ENSURE THAT YOUR DEVICE IS FULLY FUNCTIONAL.
</source>
        <translation>BITTE WIEDERHOLEN SIE DAS UPDATE, DAMIT IHR GERÄT VOLL FUNKTIONSFÄHIG IST.
</translation>
    </message>
    <message>
        <source>UPDATE</source>
        <translation>AKTUALISIEREN</translation>
    </message>
    <message>
        <source>THE FIRMWARE OF YOUR DEVICE SEEMS TO BE DAMAGED</source>
        <translation>DIE FIRMWARE IHRES GERÄTS SCHEINT BESCHÄDIGT ZU SEIN</translation>
    </message>
    <message>
        <source>IT IS STRONGLY RECOMMENDED TO UPDATE ITS FIRMWARE.
</source>
        <translation>WIR EMPFEHLEN DRINGEND, DIE FIRMWARE ZU AKTUALISIEREN.
</translation>
    </message>
    <message>
        <source>PLEASE SELECT YOUR HEADPHONES&apos; MODEL</source>
        <translation>BITTE WÄHLEN SIE IHR KOPFHÖRERMODELL</translation>
    </message>
    <message>
        <source>PLEASE DISCONNECT THE USB CABLE FROM THE PC,
THEN CONNECT ONE END OF THE AUX AUDIO CABLE TO THE 3.5MM SOCKET OF THE HEADSET,
LEAVING THE OTHER END NOT CONNECTED, AND THEN CONNECT THE USB CABLE BACK TO THE PC.</source>
        <translation>BITTE TRENNEN SIE DAS USB-KABEL VOM PC,
SCHLIESSEN SIE DANN EIN ENDE DES AUX-AUDIOKABELS AN DIE 3,5-MM-BUCHSE DES HEADSETS AN,
LASSEN SIE DAS ANDERE ENDE FREI, UND VERBINDEN SIE DAS USB-KABEL WIEDER MIT DEM PC.</translation>
    </message>
    <message>
        <source>UPDATE ERROR</source>
        <translation>UPDATE-FEHLER</translation>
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
        <translation>EQUALIZER</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>BELEUCHTUNG</translation>
    </message>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Layout</comment>
        <translation>RAUMKLANG</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>MIKROFON</translation>
    </message>
    <message>
        <source>SYSTEM SOFTWARE</source>
        <translation>SYSTEMSOFTWARE</translation>
    </message>
    <message>
        <source>HELP</source>
        <translation>HILFE</translation>
    </message>
    <message>
        <source>RESTORING FACTORY SETTINGS...</source>
        <translation>WERKSEINSTELLUNGEN WERDEN WIEDERHERGESTELLT...</translation>
    </message>
    <message>
        <source>PREPARING THE SOFTWARE...</source>
        <translation>SOFTWARE WIRD VORBEREITET...</translation>
    </message>
    <message>
        <source>CONNECTED TO 2.4 GHZ</source>
        <translation>ÜBER 2,4 GHZ VERBUNDEN</translation>
    </message>
    <message>
        <source>CONNECTED VIA USB</source>
        <translation>ÜBER USB VERBUNDEN</translation>
    </message>
    <message>
        <source>DOWNLOAD FAILED!</source>
        <translation>DOWNLOAD FEHLGESCHLAGEN!</translation>
    </message>
    <message>
        <source>PLEASE CHECK YOUR INTERNET CONNECTION AND TRY AGAIN.</source>
        <translation>BITTE PRÜFEN SIE IHRE INTERNETVERBINDUNG UND VERSUCHEN SIE ES ERNEUT.</translation>
    </message>
    <message>
        <source>THE DOWNLOADED PACKAGE FAILED ITS CHECK AND WAS NOT INSTALLED.</source>
        <translation>DAS HERUNTERGELADENE PAKET HAT DIE PRÜFUNG NICHT BESTANDEN UND WURDE NICHT INSTALLIERT.</translation>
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
        <translation>SPIEL</translation>
    </message>
    <message>
        <source>CHAT</source>
        <translation>CHAT</translation>
    </message>
</context>
<context>
    <name>HeadTrackerSwitch</name>
    <message>
        <source>HEAD TRACKER</source>
        <translation>HEAD-TRACKER</translation>
    </message>
</context>
<context>
    <name>HelpView</name>
    <message>
        <source>Getting Started</source>
        <translation>Erste Schritte</translation>
    </message>
    <message>
        <source>Equalizer</source>
        <translation>Equalizer</translation>
    </message>
    <message>
        <source>Lighting</source>
        <translation>Beleuchtung</translation>
    </message>
    <message>
        <source>Spatial sound</source>
        <translation>Raumklang</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Mikrofon</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Open Source</source>
        <translation>Open Source</translation>
    </message>
    <message>
        <source>Tip: hold the headset&apos;s microphone-mute button for 5 seconds to turn the lighting on or off.</source>
        <translation>Tipp: Halten Sie die Mikrofon-Stummtaste des Headsets 5 Sekunden lang gedrückt, um die Beleuchtung ein- oder auszuschalten.</translation>
    </message>
    <message>
        <source>In basic mode, choose a lighting preset from the drop-down list. In advanced mode, choose the zone, the tempo and the effect, and set the colours on the effects bar with the colour wheel.</source>
        <translation>Wählen Sie im Basismodus ein Beleuchtungs-Preset aus der Liste. Wählen Sie im erweiterten Modus Zone, Tempo und Effekt, und legen Sie die Farben auf der Effektleiste mit dem Farbrad fest.</translation>
    </message>
    <message>
        <source>This application lets you choose the surround settings, test your microphone and keep separate user profiles, each with its own equalizer and lighting presets.

The headset&apos;s information is shown at the top of the window; the sections are listed on the left.

The FAQ and User Manual buttons lead to more information.</source>
        <translation>Mit dieser Anwendung wählen Sie die Surround-Einstellungen, testen Ihr Mikrofon und verwalten getrennte Benutzerprofile, jedes mit eigenen Equalizer- und Beleuchtungs-Presets.

Die Angaben zum Headset stehen oben im Fenster, die Bereiche sind links aufgeführt.

Die Schaltflächen FAQ und Benutzerhandbuch führen zu weiteren Informationen.</translation>
    </message>
    <message>
        <source>Set the equalizer bands by hand, or take one of the predefined gaming presets and adjust it to your taste.</source>
        <translation>Stellen Sie die Equalizer-Bänder von Hand ein, oder nehmen Sie eines der vordefinierten Gaming-Presets und passen Sie es nach Ihrem Geschmack an.</translation>
    </message>
    <message>
        <source>The headset has one lighting zone: the logo.</source>
        <translation>Das Headset hat eine Beleuchtungszone: das Logo.</translation>
    </message>
    <message>
        <source>The headset has two lighting zones: the logo and the ring.</source>
        <translation>Das Headset hat zwei Beleuchtungszonen: das Logo und den Ring.</translation>
    </message>
    <message>
        <source>The headset has three lighting zones: the logo, the ring and the notch.</source>
        <translation>Das Headset hat drei Beleuchtungszonen: das Logo, den Ring und die Kerbe.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.</source>
        <translation>Virtueller Surround-Sound platziert den Klang rund um Sie. Wählen Sie im Basismodus eine kleine, mittlere oder große Kopfgröße; stellen Sie im erweiterten Modus Ihren genauen Kopfdurchmesser und Ihre Körpergröße ein. Probieren Sie es mit der Demo zur Kanalerkennung aus.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.

You can choose between Ambivel, the suite&apos;s own surround mode, and DTS Headphone X: V2.0. RESET SETTINGS brings back the default sizes.</source>
        <translation>Virtueller Surround-Sound platziert den Klang rund um Sie. Wählen Sie im Basismodus eine kleine, mittlere oder große Kopfgröße; stellen Sie im erweiterten Modus Ihren genauen Kopfdurchmesser und Ihre Körpergröße ein. Probieren Sie es mit der Demo zur Kanalerkennung aus.

Sie können zwischen Ambivel, dem eigenen Surround-Modus der Suite, und DTS Headphone X: V2.0 wählen. ZURÜCKSETZEN stellt die Standardgrößen wieder her.</translation>
    </message>
    <message>
        <source>Orbivel is a 360-degree spatial sound that follows your head with the headset&apos;s head tracker. Set your head size, and calibrate it to your ears with the ear calibration.

To re-center the head tracker, press the RE-CENTER button in the window and click anywhere while looking at the bullseye; or press the re-center button on the ear cup while facing your primary monitor.</source>
        <translation>Orbivel ist ein 360-Grad-Raumklang, der mit dem Head-Tracker des Headsets Ihrem Kopf folgt. Stellen Sie Ihre Kopfgröße ein, und stimmen Sie den Klang mit der Ohrkalibrierung auf Ihre Ohren ab.

Um den Head-Tracker neu auszurichten, drücken Sie im Fenster auf ZENTRIEREN und klicken Sie irgendwohin, während Sie auf die Zielscheibe schauen; oder drücken Sie die Zentriertaste an der Ohrmuschel, während Sie zu Ihrem Hauptbildschirm blicken.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume with the MIC VOLUME slider.</source>
        <translation>Stellen Sie die Lautstärke des Mikrofons mit dem Regler MIKROLAUTSTÄRKE ein.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Stellen Sie die Lautstärke des Mikrofons und den Mithörton ein, mit dem Sie Ihre eigene Stimme hören.

Das Mikrofon wird stummgeschaltet, wenn es hochgeklappt wird (ein rotes Licht zeigt die Stummschaltung an), und mit der Stummtaste an der linken Ohrmuschel.</translation>
    </message>
    <message>
        <source>Test your microphone and set its volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Testen Sie Ihr Mikrofon, und stellen Sie seine Lautstärke und den Mithörton ein, mit dem Sie Ihre eigene Stimme hören.

Das Mikrofon wird stummgeschaltet, wenn es hochgeklappt wird (ein rotes Licht zeigt die Stummschaltung an), und mit der Stummtaste an der linken Ohrmuschel.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.</source>
        <translation>Stellen Sie die Lautstärke des Mikrofons und den Mithörton ein, mit dem Sie Ihre eigene Stimme hören.</translation>
    </message>
    <message>
        <source>Keep the software up to date: the SYSTEM SOFTWARE section checks for a new version and installs it.</source>
        <translation>Halten Sie die Software aktuell: Der Bereich SYSTEMSOFTWARE sucht nach einer neuen Version und installiert sie.</translation>
    </message>
    <message>
        <source>Keep the software and the headset&apos;s firmware up to date: the SYSTEM SOFTWARE section checks for new versions and installs them.</source>
        <translation>Halten Sie die Software und die Firmware des Headsets aktuell: Der Bereich SYSTEMSOFTWARE sucht nach neuen Versionen und installiert sie.</translation>
    </message>
    <message>
        <source>This application uses the following open source components:</source>
        <translation>Diese Anwendung verwendet die folgenden Open-Source-Komponenten:</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>User Manual</source>
        <translation>Benutzerhandbuch</translation>
    </message>
</context>
<context>
    <name>LightEffectColorPicker</name>
    <message>
        <source>Edit?</source>
        <translation>Bearbeiten?</translation>
    </message>
</context>
<context>
    <name>LightEffectRuler</name>
    <message>
        <source>SECONDS</source>
        <translation>SEKUNDEN</translation>
    </message>
    <message>
        <source>TEMPO</source>
        <translation>TEMPO</translation>
    </message>
</context>
<context>
    <name>LightingSettingsItem</name>
    <message>
        <source>COLOR</source>
        <translation>FARBE</translation>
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
        <translation>EFFEKT</translation>
    </message>
</context>
<context>
    <name>LightingView</name>
    <message>
        <source>LOGO</source>
        <translation>LOGO</translation>
    </message>
    <message>
        <source>RING</source>
        <translation>RING</translation>
    </message>
    <message>
        <source>NOTCH</source>
        <translation>KERBE</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>EIN</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>AUS</translation>
    </message>
    <message>
        <source>THE HEADPHONES LIGHTING IS OFF</source>
        <translation>DIE BELEUCHTUNG DES KOPFHÖRERS IST AUS</translation>
    </message>
    <message>
        <source>ADVANCED MODE</source>
        <translation>ERWEITERTER MODUS</translation>
    </message>
    <message>
        <source>SYNC ALL LIGHTS</source>
        <translation>ALLE LICHTER SYNCHRONISIEREN</translation>
    </message>
</context>
<context>
    <name>MicrophoneIndicator</name>
    <message>
        <source>MICROPHONE MUTED</source>
        <translation>MIKROFON STUMM</translation>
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
        <translation>MIC AUS</translation>
    </message>
    <message>
        <source>MIC ON</source>
        <translation>MIC EIN</translation>
    </message>
    <message>
        <source>YOUR MICROPHONE IS MUTED


UNMUTE YOUR MICROPHONE IN THE SYSTEM SOUND SETTINGS</source>
        <translation>IHR MIKROFON IST STUMMGESCHALTET


HEBEN SIE DIE STUMMSCHALTUNG IN DEN SOUNDEINSTELLUNGEN DES SYSTEMS AUF</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>DAS MIKROFON IST AUS


BÜGELMIKROFON EINSTECKEN
ODER
STUMMTASTE
AM KOPFHÖRER DRÜCKEN</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>DAS MIKROFON IST AUS


BÜGELMIKROFON HERUNTERKLAPPEN
ODER
STUMMTASTE
AM KOPFHÖRER DRÜCKEN</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>MIKROFONPEGEL</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>MIKROLAUTSTÄRKE</translation>
    </message>
    <message>
        <source>SIDETONE</source>
        <translation>MITHÖRTON</translation>
    </message>
    <message>
        <source>ACTIVE NOISE CANCELLATION (ANC) / CLARIVO (CV) WILL BE SWITCHED OFF WHEN SIDETONE IS ACTIVE</source>
        <translation>AKTIVE GERÄUSCHUNTERDRÜCKUNG (ANC) / CLARIVO (CV) WIRD AUSGESCHALTET, WENN DER MITHÖRTON AKTIV IST</translation>
    </message>
    <message>
        <source>RESET MIC SETTINGS</source>
        <translation>MIKROFON ZURÜCKSETZEN</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>NOT FOUND</source>
        <translation>NICHT GEFUNDEN</translation>
    </message>
</context>
<context>
    <name>RecenterControlButton</name>
    <message>
        <source>RE-CENTER</source>
        <translation>ZENTRIEREN</translation>
    </message>
</context>
<context>
    <name>RecenterModeWindow</name>
    <message>
        <source>RE-CENTER MODE</source>
        <translation>ZENTRIERMODUS</translation>
    </message>
    <message>
        <source>LOOK AT THE BULLSEYE ON THE SELECTED SCREEN AND CLICK THE LEFT MOUSE BUTTON</source>
        <translation>SCHAUEN SIE AUF DIE ZIELSCHEIBE AUF DEM GEWÄHLTEN BILDSCHIRM, UND KLICKEN SIE MIT DER LINKEN MAUSTASTE</translation>
    </message>
    <message>
        <source>TO ACHIEVE THE BEST RESULTS, PLEASE HOLD YOUR HEAD STRAIGHT.</source>
        <translation>FÜR BESTE ERGEBNISSE HALTEN SIE BITTE DEN KOPF GERADE.</translation>
    </message>
</context>
<context>
    <name>SectionPlaceholder</name>
    <message>
        <source>COMING SOON...</source>
        <translation>DEMNÄCHST VERFÜGBAR...</translation>
    </message>
    <message>
        <source>THIS SECTION IS NOT AVAILABLE IN THIS VERSION.</source>
        <translation>DIESER BEREICH IST IN DIESER VERSION NICHT VERFÜGBAR.</translation>
    </message>
</context>
<context>
    <name>SoftwareUpdateButton</name>
    <message>
        <source>VERSION: %1</source>
        <translation>VERSION: %1</translation>
    </message>
    <message>
        <source>DOWNLOADING %1%</source>
        <translation>DOWNLOAD %1%</translation>
    </message>
</context>
<context>
    <name>SpatialSoundSwitch</name>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Toggle Button</comment>
        <translation>RAUMKLANG</translation>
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
        <translation>KOPPLUNG</translation>
    </message>
</context>
<context>
    <name>SurroundKAV3dView</name>
    <message>
        <source>ADVANCED MODE</source>
        <translation>ERWEITERTER MODUS</translation>
    </message>
    <message>
        <source>HEAD DIAMETER</source>
        <translation>KOPFDURCHMESSER</translation>
    </message>
    <message>
        <source>BODY HEIGHT</source>
        <translation>KÖRPERGRÖSSE</translation>
    </message>
    <message>
        <source>CHANNEL ID (7.1)</source>
        <translation>KANAL-ID (7.1)</translation>
    </message>
    <message>
        <source>START CALIBRATION</source>
        <translation>KALIBRIERUNG STARTEN</translation>
    </message>
    <message>
        <source>SPEECH CUES</source>
        <translation>SPRACHHINWEISE</translation>
    </message>
    <message>
        <source>RESET SETTINGS</source>
        <translation>ZURÜCKSETZEN</translation>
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
        <translation>DER KOPFHÖRER IST IM
STEREOMODUS.

WÄHLEN SIE %1, 
UM VOLL IMMERSIVEN
KLANG MIT UNSERER
NEUEN 3D-AUDIO-
VIRTUALISIERUNG ZU ERLEBEN</translation>
    </message>
</context>
<context>
    <name>SurroundView</name>
    <message>
        <source>OFF</source>
        <translation>AUS</translation>
    </message>
</context>
<context>
    <name>SystemButton</name>
    <message>
        <source>LATEST VERSION</source>
        <translation>NEUESTE VERSION</translation>
    </message>
    <message>
        <source>CHECK FOR UPDATE</source>
        <translation>NACH UPDATES SUCHEN</translation>
    </message>
    <message>
        <source>CHECKING FOR UPDATE</source>
        <translation>SUCHE NACH UPDATES</translation>
    </message>
    <message>
        <source>NETWORK ERROR</source>
        <translation>NETZWERKFEHLER</translation>
    </message>
    <message>
        <source>INSTALL UPDATE</source>
        <translation>UPDATE INSTALLIEREN</translation>
    </message>
    <message>
        <source>DOWNLOADING... </source>
        <translation>WIRD GELADEN... </translation>
    </message>
    <message>
        <source>DOWNLOAD CANCELLED</source>
        <translation>DOWNLOAD GESTOPPT</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>STOPP</translation>
    </message>
</context>
<context>
    <name>SystemTrayIconProperty</name>
    <message>
        <source>A new version of the app is available. Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>Eine neue Version der App ist verfügbar. Bitte öffnen Sie die App, und wechseln Sie zum Bereich SYSTEMSOFTWARE, um sie zu aktualisieren.</translation>
    </message>
    <message>
        <source>A new software for your device is available.  Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>Für Ihr Gerät ist neue Software verfügbar. Bitte öffnen Sie die App, und wechseln Sie zum Bereich SYSTEMSOFTWARE, um sie zu aktualisieren.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
</context>
<context>
    <name>SystemView</name>
    <message>
        <source>SOFTWARE</source>
        <translation>SOFTWARE</translation>
    </message>
    <message>
        <source>test configuration</source>
        <translation>Testkonfiguration</translation>
    </message>
    <message>
        <source>FIRMWARE</source>
        <translation>FIRMWARE</translation>
    </message>
    <message>
        <source>VERSION: %1</source>
        <translation>VERSION: %1</translation>
    </message>
    <message>
        <source>LANGUAGE</source>
        <translation>SPRACHE</translation>
    </message>
    <message>
        <source>FACTORY SETTINGS</source>
        <translation>WERKSEINSTELLUNGEN</translation>
    </message>
    <message>
        <source>RESTORE</source>
        <translation>WIEDERHERSTELLEN</translation>
    </message>
</context>
<context>
    <name>TrayWindow</name>
    <message>
        <source>OPEN</source>
        <translation>ÖFFNEN</translation>
    </message>
    <message>
        <source>NO
CONNECTION</source>
        <translation>KEINE
VERBINDUNG</translation>
    </message>
    <message>
        <source>BETWEEN HEADPHONES
AND DONGLE</source>
        <translation>ZWISCHEN KOPFHÖRER
UND DONGLE</translation>
    </message>
</context>
<context>
    <name>UserPresetPreviewCompact</name>
    <message>
        <source>EQUALIZER</source>
        <translation>EQUALIZER</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>LICHT</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Ändern</translation>
    </message>
</context>
<context>
    <name>UserPresetSelector</name>
    <message>
        <source>Sorry, but this name already exists</source>
        <translation>Dieser Name ist leider schon vergeben</translation>
    </message>
</context>
<context>
    <name>UserProfileDelegate</name>
    <message>
        <source>YES, DELETE</source>
        <translation>JA, LÖSCHEN</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>NEIN</translation>
    </message>
</context>
<context>
    <name>VolumeIndicator</name>
    <message>
        <source>VOLUME %1%</source>
        <translation>LAUTSTÄRKE %1%</translation>
    </message>
</context>
<context>
    <name>WizardPage</name>
    <message>
        <source>DEMO MODE</source>
        <translation>DEMOMODUS</translation>
    </message>
</context>
</TS>
