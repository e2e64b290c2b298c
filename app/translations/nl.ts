<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl">
<context>
    <name>ActivationStatusDialog</name>
    <message>
        <source>PLEASE WAIT</source>
        <translation>EVEN GEDULD</translation>
    </message>
</context>
<context>
    <name>BatteryIndicator</name>
    <message>
        <source>BATTERY LOW</source>
        <translation>BATTERIJ BIJNA LEEG</translation>
    </message>
    <message>
        <source>BATTERY %1%</source>
        <translation>BATTERIJ %1%</translation>
    </message>
</context>
<context>
    <name>CalibrationView</name>
    <message>
        <source>UNPLUG THE BOOM MIC AND
PLUG IN THE CALIBRATION MIC</source>
        <translation>KOPPEL DE BOOMMICROFOON LOS EN
SLUIT DE KALIBRATIEMICROFOON AAN</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR LEFT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>PLAATS DE KALIBRATIEMICROFOON IN JE LINKEROOR*
EN WACHT OP EEN GESCHIKT GELUIDSNIVEAU</translation>
    </message>
    <message>
        <source>ANALYZING</source>
        <translation>BEZIG MET ANALYSEREN</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR RIGHT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>PLAATS DE KALIBRATIEMICROFOON IN JE RECHTEROOR*
EN WACHT OP EEN GESCHIKT GELUIDSNIVEAU</translation>
    </message>
    <message>
        <source>REMOVE THE CALIBRATION MIC AND
PLUG BACK THE BOOM MIC</source>
        <translation>VERWIJDER DE KALIBRATIEMICROFOON EN
SLUIT DE BOOMMICROFOON WEER AAN</translation>
    </message>
    <message>
        <source>VERIFY THE QUALITY OF THE NEW CALIBRATION</source>
        <translation>CONTROLEER DE KWALITEIT VAN DE NIEUWE KALIBRATIE</translation>
    </message>
    <message>
        <source>PRESS NEXT WHEN READY</source>
        <translation>DRUK OP OK ALS JE KLAAR BENT</translation>
    </message>
    <message>
        <source>*PLACE IT AS AN EAR PLUG IN A COMFORTABLE MANNER</source>
        <translation>*PLAATS HEM ALS EEN OORDOPJE, ZODAT HET PRETTIG ZIT</translation>
    </message>
    <message>
        <source>PRESS ACCEPT TO SAVE THE NEW CALIBRATION SETTINGS</source>
        <translation>DRUK OP BEWAAR OM DE NIEUWE KALIBRATIE OP TE SLAAN</translation>
    </message>
    <message>
        <source>SPATIAL SOUND CALIBRATION PROCESS</source>
        <translation>KALIBRATIE VAN HET RUIMTELIJK GELUID</translation>
    </message>
    <message>
        <source>REQUIRED ACTION:</source>
        <translation>VEREISTE ACTIE:</translation>
    </message>
    <message>
        <source>THE MEASUREMENT FAILED. CHECK THE CALIBRATION MIC
AND PRESS NEXT TO MEASURE AGAIN</source>
        <translation>DE METING IS MISLUKT. CONTROLEER DE KALIBRATIEMICROFOON
EN DRUK OP OK OM OPNIEUW TE METEN</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>MICROFOONNIVEAU</translation>
    </message>
    <message>
        <source>NEXT &gt;</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>TEST</source>
        <translation>TEST</translation>
    </message>
    <message>
        <source>REJECT</source>
        <translation>WISSEN</translation>
    </message>
    <message>
        <source>ACCEPT &gt;</source>
        <translation>BEWAAR</translation>
    </message>
    <message>
        <source>STOP CALIBRATION PROCESS?</source>
        <translation>KALIBRATIE STOPPEN?</translation>
    </message>
    <message>
        <source>ALL PROGRESS WILL BE LOST AND NO OPTION WILL BE SAVED</source>
        <translation>ALLE VOORTGANG GAAT VERLOREN EN ER WORDT NIETS OPGESLAGEN</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>JA</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>NEE</translation>
    </message>
</context>
<context>
    <name>ChanIDAnimPrev</name>
    <message>
        <source>CENTER</source>
        <translation>MIDDEN</translation>
    </message>
    <message>
        <source>RIGHT</source>
        <translation>RECHTS</translation>
    </message>
    <message>
        <source>RIGHT SIDE 
SURROUND</source>
        <translation>SURROUND 
ZIJKANT RECHTS</translation>
    </message>
    <message>
        <source>RIGHT REAR 
SURROUND</source>
        <translation>SURROUND 
ACHTER RECHTS</translation>
    </message>
    <message>
        <source>LEFT REAR 
 SURROUND</source>
        <translation>SURROUND 
 ACHTER LINKS</translation>
    </message>
    <message>
        <source>LEFT SIDE 
 SURROUND</source>
        <translation>SURROUND 
 ZIJKANT LINKS</translation>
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
        <translation>BINNENKORT BESCHIKBAAR...</translation>
    </message>
    <message>
        <source>CHECK OUT %1</source>
        <translation>BEKIJK %1</translation>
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
        <translation>VERBONDEN VIA USB</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>VERLICHTING</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>MIC-NIVEAU</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>MIC-VOLUME</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF</source>
        <translation>DE MICROFOON STAAT UIT</translation>
    </message>
    <message>
        <source>INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>SLUIT DE BOOMMICROFOON AAN
OF
DRUK OP DE DEMPKNOP
VAN DE HOOFDTELEFOON</translation>
    </message>
    <message>
        <source>LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>KLAP DE BOOMMICROFOON OMLAAG
OF
DRUK OP DE DEMPKNOP
VAN DE HOOFDTELEFOON</translation>
    </message>
</context>
<context>
    <name>DefaultDeviceWarning</name>
    <message>
        <source>YOUR VELMORA DEVICE IS NOT CONFIGURED CORRECTLY.</source>
        <translation>JE VELMORA-APPARAAT IS NIET GOED INGESTELD.</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE TO ASSIGN THE GAME DEVICE AS THE DEFAULT DEVICE, AND
 THE CHAT DEVICE AS THE DEFAULT COMMUNICATION DEVICE IN THE SYSTEM SOUND SETTINGS.</source>
        <translation>STEL IN DE AUDIO-INSTELLINGEN VAN HET SYSTEEM HET GAME-APPARAAT IN ALS STANDAARDAPPARAAT EN
 HET CHAT-APPARAAT ALS STANDAARDCOMMUNICATIEAPPARAAT.</translation>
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
        <translation>GEEN VERBINDING TUSSEN HOOFDTELEFOON EN DONGLE</translation>
    </message>
    <message>
        <source>HEADPHONES NOT FOUND!</source>
        <translation>HOOFDTELEFOON NIET GEVONDEN!</translation>
    </message>
    <message>
        <source>THE DONGLE IS CONNECTED TO THE COMPUTER BUT
THE HEADPHONES ARE TURNED OFF OR NOT PAIRED</source>
        <translation>DE DONGLE IS MET DE COMPUTER VERBONDEN, MAAR
DE HOOFDTELEFOON STAAT UIT OF IS NIET GEKOPPELD</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE YOUR DEVICE IS CONNECTED
TO THE PC VIA USB CABLE OR DONGLE.</source>
        <translation>ZORG DAT JE APPARAAT VIA EEN USB-KABEL OF DONGLE
MET DE PC IS VERBONDEN.</translation>
    </message>
    <message>
        <source>NEED HELP?</source>
        <translation>HULP NODIG?</translation>
    </message>
    <message>
        <source>TO PAIR THE HEADPHONES WITH THE DONGLE AGAIN, HOLD THE DONGLE&apos;S BUTTON UNTIL ITS LIGHT BLINKS FASTER, THEN PUSH THE HEADPHONES&apos; POWER SWITCH BEYOND THE ON POSITION UNTIL A TONE SOUNDS. PAIRING TAKES A FEW SECONDS.</source>
        <translation>OM DE HOOFDTELEFOON OPNIEUW MET DE DONGLE TE KOPPELEN, HOUD JE DE KNOP VAN DE DONGLE INGEDRUKT TOT HET LAMPJE SNELLER KNIPPERT. DRUK DAARNA DE AAN/UIT-SCHAKELAAR VAN DE HOOFDTELEFOON VOORBIJ DE STAND ON TOT JE EEN TOON HOORT. HET KOPPELEN DUURT ENKELE SECONDEN.</translation>
    </message>
    <message>
        <source>IF THE HEADPHONES STOPPED WORKING AFTER AN UPDATE, CONNECT THEM WITH THE USB CABLE INSTEAD OF THE DONGLE: THIS STARTS THE RECOVERY PROCEDURE.</source>
        <translation>ALS DE HOOFDTELEFOON NA EEN UPDATE NIET MEER WERKT, SLUIT HEM DAN AAN MET DE USB-KABEL IN PLAATS VAN DE DONGLE: DAARMEE START DE HERSTELPROCEDURE.</translation>
    </message>
    <message>
        <source>SERVICE NOT RUNNING!</source>
        <translation>SERVICE WORDT NIET UITGEVOERD!</translation>
    </message>
    <message>
        <source>THE KAV VELMORINE SERVICE IS NOT RUNNING.
YOUR HEADPHONES SHOW AGAIN AS SOON AS IT IS BACK.</source>
        <translation>DE KAV VELMORINE-SERVICE WORDT NIET UITGEVOERD.
UW HOOFDTELEFOON VERSCHIJNT WEER ZODRA DEZE TERUG IS.</translation>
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
        <translation>FABRIEKSINSTELLINGEN HERSTELLEN?</translation>
    </message>
    <message>
        <source>ALL STORED PROFILES AND PRESETS WILL BE ERASED

</source>
        <translation>ALLE OPGESLAGEN PROFIELEN EN PRESETS WORDEN GEWIST

</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>JA</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>NEE</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateController</name>
    <message>
        <source>CAN&apos;T GET POWER STATUS</source>
        <translation>KAN VOEDINGSSTATUS NIET OPHALEN</translation>
    </message>
    <message>
        <source>DOWNLOAD ERROR</source>
        <translation>DOWNLOADFOUT</translation>
    </message>
    <message>
        <source>UPDATE NOT STARTED</source>
        <translation>UPDATE NIET GESTART</translation>
    </message>
    <message>
        <source>CAN&apos;T START UPDATE ENGINE</source>
        <translation>KAN UPDATE-ENGINE NIET STARTEN</translation>
    </message>
    <message>
        <source>DEVICE WAS DISCONNECTED</source>
        <translation>APPARAAT IS LOSGEKOPPELD</translation>
    </message>
    <message>
        <source>HEADPHONES ARE NOT FOUND</source>
        <translation>HOOFDTELEFOON NIET GEVONDEN</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateWizard</name>
    <message>
        <source>DO NOT DISCONNECT THE HEADPHONES</source>
        <translation>KOPPEL DE HOOFDTELEFOON NIET LOS</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE THAT THE HEADPHONES STAY CONNECTED TO
YOUR COMPUTER UNTIL THE END OF THE INSTALLATION PROCESS.
INTERNET CONNECTION IS REQUIRED.</source>
        <translation>ZORG DAT DE HOOFDTELEFOON TOT HET EINDE VAN DE INSTALLATIE
MET JE COMPUTER VERBONDEN BLIJFT.
ER IS EEN INTERNETVERBINDING NODIG.</translation>
    </message>
    <message>
        <source>START</source>
        <translation>STARTEN</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>ANNULEREN</translation>
    </message>
    <message>
        <source>HEADPHONES FIRMWARE UPDATE PROCESS</source>
        <translation>FIRMWARE-UPDATE VAN DE HOOFDTELEFOON</translation>
    </message>
    <message>
        <source>THIS PROCESS REQUIRES AT LEAST 25% OF COMPUTER BATTERY
OR CONSTANT CONNECTION TO A POWER SOURCE</source>
        <translation>DIT PROCES VEREIST MINSTENS 25% BATTERIJLADING VAN DE COMPUTER
OF EEN VASTE AANSLUITING OP EEN STROOMBRON</translation>
    </message>
    <message>
        <source>DOWNLOADING FIRMWARE UPDATE </source>
        <translation>FIRMWARE-UPDATE DOWNLOADEN </translation>
    </message>
    <message>
        <source>DO NOT DISCONNECT WIRELESS DONGLE</source>
        <translation>KOPPEL DE DRAADLOZE DONGLE NIET LOS</translation>
    </message>
    <message>
        <source>INSTALLING WIRELESS DONGLE FIRMWARE UPDATE </source>
        <translation>FIRMWARE-UPDATE VAN DE DRAADLOZE DONGLE INSTALLEREN </translation>
    </message>
    <message>
        <source>CONNECT USB CABLE BETWEEN THE HEADPHONES AND THIS COMPUTER</source>
        <translation>VERBIND DE HOOFDTELEFOON MET EEN USB-KABEL MET DEZE COMPUTER</translation>
    </message>
    <message>
        <source>NEXT</source>
        <translation>VOLGENDE</translation>
    </message>
    <message>
        <source>INSTALLING FIRMWARE UPDATE </source>
        <translation>FIRMWARE-UPDATE INSTALLEREN </translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE DISCONNECTED...</source>
        <translation>WACHTEN TOT DE HOOFDTELEFOON IS LOSGEKOPPELD...</translation>
    </message>
    <message>
        <source>DISCONNECT THE HEADPHONES</source>
        <translation>KOPPEL DE HOOFDTELEFOON LOS</translation>
    </message>
    <message>
        <source>WAITING FOR THE DONGLE TO BE CONNECTED...</source>
        <translation>WACHTEN TOT DE DONGLE IS AANGESLOTEN...</translation>
    </message>
    <message>
        <source>PLUG IN WIRELESS DONGLE</source>
        <translation>SLUIT DE DRAADLOZE DONGLE AAN</translation>
    </message>
    <message>
        <source>WAITING FOR WIRELESS CONNECTION...</source>
        <translation>WACHTEN OP DRAADLOZE VERBINDING...</translation>
    </message>
    <message>
        <source>TURN THE HEADPHONES OFF AND ON, THEN PAIR THEM WITH THE DONGLE:
PRESS THE BUTTON ON THE DONGLE AND HOLD IT UNTIL THE LED STARTS BLINKING FASTER, THEN SHIFT
THE POWER SWITCH ON THE HEADSET BEYOND THE ON POSITION AND HOLD IT UNTIL YOU HEAR A TONE.
THE HEADSET WILL PAIR WITH THE DONGLE IN A FEW SECONDS.</source>
        <translation>ZET DE HOOFDTELEFOON UIT EN WEER AAN EN KOPPEL HEM DAARNA MET DE DONGLE:
HOUD DE KNOP OP DE DONGLE INGEDRUKT TOT DE LED SNELLER KNIPPERT EN SCHUIF DAARNA
DE AAN/UIT-SCHAKELAAR VAN DE HEADSET VOORBIJ DE STAND ON EN HOUD HEM VAST TOT JE EEN TOON HOORT.
DE HEADSET WORDT BINNEN ENKELE SECONDEN MET DE DONGLE GEKOPPELD.</translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE CONNECTED...</source>
        <translation>WACHTEN TOT DE HOOFDTELEFOON IS VERBONDEN...</translation>
    </message>
    <message>
        <source>HEADPHONES WILL NOW BE RECONNECTED</source>
        <translation>DE HOOFDTELEFOON WORDT NU OPNIEUW VERBONDEN</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE SUCCESSFUL!</source>
        <translation>FIRMWARE-UPDATE GESLAAGD!</translation>
    </message>
    <message>
        <source>DONE</source>
        <translation>KLAAR</translation>
    </message>
    <message>
        <source>A NEW SOFTWARE FOR YOUR DEVICE IS AVAILABLE</source>
        <translation>ER IS NIEUWE SOFTWARE VOOR JE APPARAAT BESCHIKBAAR</translation>
    </message>
    <message>
        <source>THE LATEST UPDATE OF YOUR DEVICE WAS UNSUCCESSFUL</source>
        <translation>DE LAATSTE UPDATE VAN JE APPARAAT IS MISLUKT</translation>
    </message>
    <message>
        <source>PLEASE UPDATE YOUR DEVICE TO IMPROVE ITS STABILITY AND GET THE LATEST FEATURES
</source>
        <translation>WERK JE APPARAAT BIJ OM DE STABILITEIT TE VERBETEREN EN DE NIEUWSTE FUNCTIES TE KRIJGEN
</translation>
    </message>
    <message>
        <source>PLEASE REPEAT THE UPDATE TO ENSURE THAT YOUR DEVICE IS FULLY FUNCTIONAL.
</source>
        <translation>HERHAAL DE UPDATE ZODAT JE APPARAAT WEER VOLLEDIG WERKT.
</translation>
    </message>
    <message>
        <source>UPDATE</source>
        <translation>BIJWERKEN</translation>
    </message>
    <message>
        <source>THE FIRMWARE OF YOUR DEVICE SEEMS TO BE DAMAGED</source>
        <translation>DE FIRMWARE VAN JE APPARAAT LIJKT BESCHADIGD</translation>
    </message>
    <message>
        <source>IT IS STRONGLY RECOMMENDED TO UPDATE ITS FIRMWARE.
</source>
        <translation>WE RADEN STERK AAN DE FIRMWARE BIJ TE WERKEN.
</translation>
    </message>
    <message>
        <source>PLEASE SELECT YOUR HEADPHONES&apos; MODEL</source>
        <translation>SELECTEER HET MODEL VAN JE HOOFDTELEFOON</translation>
    </message>
    <message>
        <source>PLEASE DISCONNECT THE USB CABLE FROM THE PC,
THEN CONNECT ONE END OF THE AUX AUDIO CABLE TO THE 3.5MM SOCKET OF THE HEADSET,
LEAVING THE OTHER END NOT CONNECTED, AND THEN CONNECT THE USB CABLE BACK TO THE PC.</source>
        <translation>KOPPEL DE USB-KABEL LOS VAN DE PC,
SLUIT DAARNA EEN UITEINDE VAN DE AUX-AUDIOKABEL AAN OP DE 3,5MM-AANSLUITING VAN DE HEADSET,
LAAT HET ANDERE UITEINDE VRIJ EN SLUIT DAN DE USB-KABEL WEER AAN OP DE PC.</translation>
    </message>
    <message>
        <source>UPDATE ERROR</source>
        <translation>UPDATEFOUT</translation>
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
        <translation>VERLICHTING</translation>
    </message>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Layout</comment>
        <translation>RUIMTELIJK GELUID</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>MICROFOON</translation>
    </message>
    <message>
        <source>SYSTEM SOFTWARE</source>
        <translation>SYSTEEMSOFTWARE</translation>
    </message>
    <message>
        <source>HELP</source>
        <translation>HELP</translation>
    </message>
    <message>
        <source>RESTORING FACTORY SETTINGS...</source>
        <translation>FABRIEKSINSTELLINGEN WORDEN HERSTELD...</translation>
    </message>
    <message>
        <source>PREPARING THE SOFTWARE...</source>
        <translation>SOFTWARE WORDT VOORBEREID...</translation>
    </message>
    <message>
        <source>CONNECTED TO 2.4 GHZ</source>
        <translation>VERBONDEN VIA 2,4 GHZ</translation>
    </message>
    <message>
        <source>CONNECTED VIA USB</source>
        <translation>VERBONDEN VIA USB</translation>
    </message>
    <message>
        <source>DOWNLOAD FAILED!</source>
        <translation>DOWNLOAD MISLUKT!</translation>
    </message>
    <message>
        <source>PLEASE CHECK YOUR INTERNET CONNECTION AND TRY AGAIN.</source>
        <translation>CONTROLEER JE INTERNETVERBINDING EN PROBEER HET OPNIEUW.</translation>
    </message>
    <message>
        <source>THE DOWNLOADED PACKAGE FAILED ITS CHECK AND WAS NOT INSTALLED.</source>
        <translation>HET GEDOWNLOADE PAKKET IS NIET DOOR DE CONTROLE GEKOMEN EN IS NIET GEÏNSTALLEERD.</translation>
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
        <translation>GAME</translation>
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
        <translation>HEADTRACKER</translation>
    </message>
</context>
<context>
    <name>HelpView</name>
    <message>
        <source>Getting Started</source>
        <translation>Aan de slag</translation>
    </message>
    <message>
        <source>Equalizer</source>
        <translation>Equalizer</translation>
    </message>
    <message>
        <source>Lighting</source>
        <translation>Verlichting</translation>
    </message>
    <message>
        <source>Spatial sound</source>
        <translation>Ruimtelijk geluid</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Microfoon</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Systeem</translation>
    </message>
    <message>
        <source>Open Source</source>
        <translation>Open source</translation>
    </message>
    <message>
        <source>Tip: hold the headset&apos;s microphone-mute button for 5 seconds to turn the lighting on or off.</source>
        <translation>Tip: houd de microfoondempknop van de headset 5 seconden ingedrukt om de verlichting aan of uit te zetten.</translation>
    </message>
    <message>
        <source>In basic mode, choose a lighting preset from the drop-down list. In advanced mode, choose the zone, the tempo and the effect, and set the colours on the effects bar with the colour wheel.</source>
        <translation>Kies in de basismodus een verlichtingspreset uit de vervolgkeuzelijst. Kies in de geavanceerde modus de zone, het tempo en het effect, en stel de kleuren op de effectenbalk in met het kleurenwiel.</translation>
    </message>
    <message>
        <source>This application lets you choose the surround settings, test your microphone and keep separate user profiles, each with its own equalizer and lighting presets.

The headset&apos;s information is shown at the top of the window; the sections are listed on the left.

The FAQ and User Manual buttons lead to more information.</source>
        <translation>Met deze toepassing kies je de surroundinstellingen, test je je microfoon en beheer je afzonderlijke gebruikersprofielen, elk met eigen equalizer- en verlichtingspresets.

De gegevens van de headset staan boven in het venster; de onderdelen staan links.

De knoppen FAQ en Handleiding leiden naar meer informatie.</translation>
    </message>
    <message>
        <source>Set the equalizer bands by hand, or take one of the predefined gaming presets and adjust it to your taste.</source>
        <translation>Stel de equalizerbanden handmatig in, of kies een van de vooraf ingestelde gamingpresets en pas die naar je smaak aan.</translation>
    </message>
    <message>
        <source>The headset has one lighting zone: the logo.</source>
        <translation>De headset heeft één verlichtingszone: het logo.</translation>
    </message>
    <message>
        <source>The headset has two lighting zones: the logo and the ring.</source>
        <translation>De headset heeft twee verlichtingszones: het logo en de ring.</translation>
    </message>
    <message>
        <source>The headset has three lighting zones: the logo, the ring and the notch.</source>
        <translation>De headset heeft drie verlichtingszones: het logo, de ring en de inkeping.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.</source>
        <translation>Virtuele surround plaatst het geluid rondom je. Kies in de basismodus een kleine, middelgrote of grote hoofdmaat; stel in de geavanceerde modus je exacte hoofddiameter en lengte in. Probeer het uit met de kanaalidentificatiedemo.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.

You can choose between Ambivel, the suite&apos;s own surround mode, and DTS Headphone X: V2.0. RESET SETTINGS brings back the default sizes.</source>
        <translation>Virtuele surround plaatst het geluid rondom je. Kies in de basismodus een kleine, middelgrote of grote hoofdmaat; stel in de geavanceerde modus je exacte hoofddiameter en lengte in. Probeer het uit met de kanaalidentificatiedemo.

Je kunt kiezen tussen Ambivel, de eigen surroundmodus van de suite, en DTS Headphone X: V2.0. INSTELLINGEN RESETTEN zet de standaardmaten terug.</translation>
    </message>
    <message>
        <source>Orbivel is a 360-degree spatial sound that follows your head with the headset&apos;s head tracker. Set your head size, and calibrate it to your ears with the ear calibration.

To re-center the head tracker, press the RE-CENTER button in the window and click anywhere while looking at the bullseye; or press the re-center button on the ear cup while facing your primary monitor.</source>
        <translation>Orbivel is een 360-graden ruimtelijk geluid dat met de headtracker van de headset je hoofd volgt. Stel je hoofdmaat in en stem het geluid met de oorkalibratie af op je oren.

Om de headtracker opnieuw te centreren, druk je in het venster op de knop CENTREREN en klik je ergens terwijl je naar de roos kijkt; of druk je op de centreerknop op de oorschelp terwijl je naar je hoofdmonitor kijkt.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume with the MIC VOLUME slider.</source>
        <translation>Stel het microfoonvolume in met de schuifregelaar MIC-VOLUME.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Stel het microfoonvolume en de sidetone in, waarmee je je eigen stem hoort.

De microfoon wordt gedempt als je hem omhoog klapt (een rood lampje geeft aan dat hij gedempt is) en met de dempknop op de linkeroorschelp.</translation>
    </message>
    <message>
        <source>Test your microphone and set its volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Test je microfoon en stel het volume en de sidetone in, waarmee je je eigen stem hoort.

De microfoon wordt gedempt als je hem omhoog klapt (een rood lampje geeft aan dat hij gedempt is) en met de dempknop op de linkeroorschelp.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.</source>
        <translation>Stel het microfoonvolume en de sidetone in, waarmee je je eigen stem hoort.</translation>
    </message>
    <message>
        <source>Keep the software up to date: the SYSTEM SOFTWARE section checks for a new version and installs it.</source>
        <translation>Houd de software up-to-date: het onderdeel SYSTEEMSOFTWARE zoekt naar een nieuwe versie en installeert die.</translation>
    </message>
    <message>
        <source>Keep the software and the headset&apos;s firmware up to date: the SYSTEM SOFTWARE section checks for new versions and installs them.</source>
        <translation>Houd de software en de firmware van de headset up-to-date: het onderdeel SYSTEEMSOFTWARE zoekt naar nieuwe versies en installeert die.</translation>
    </message>
    <message>
        <source>This application uses the following open source components:</source>
        <translation>Deze toepassing gebruikt de volgende opensourcecomponenten:</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>User Manual</source>
        <translation>Handleiding</translation>
    </message>
</context>
<context>
    <name>LightEffectColorPicker</name>
    <message>
        <source>Edit?</source>
        <translation>Bewerken?</translation>
    </message>
</context>
<context>
    <name>LightEffectRuler</name>
    <message>
        <source>SECONDS</source>
        <translation>SECONDEN</translation>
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
        <translation>KLEUR</translation>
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
        <translation>EFFECT</translation>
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
        <translation>INKEPING</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>AAN</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>UIT</translation>
    </message>
    <message>
        <source>THE HEADPHONES LIGHTING IS OFF</source>
        <translation>DE VERLICHTING VAN DE HOOFDTELEFOON STAAT UIT</translation>
    </message>
    <message>
        <source>ADVANCED MODE</source>
        <translation>GEAVANCEERDE MODUS</translation>
    </message>
    <message>
        <source>SYNC ALL LIGHTS</source>
        <translation>ALLE LAMPJES SYNCHRONISEREN</translation>
    </message>
</context>
<context>
    <name>MicrophoneIndicator</name>
    <message>
        <source>MICROPHONE MUTED</source>
        <translation>MICROFOON GEDEMPT</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>MICROFOON</translation>
    </message>
</context>
<context>
    <name>MicrophoneView</name>
    <message>
        <source>MIC OFF</source>
        <translation>MIC UIT</translation>
    </message>
    <message>
        <source>MIC ON</source>
        <translation>MIC AAN</translation>
    </message>
    <message>
        <source>YOUR MICROPHONE IS MUTED


UNMUTE YOUR MICROPHONE IN THE SYSTEM SOUND SETTINGS</source>
        <translation>JE MICROFOON IS GEDEMPT


HEF HET DEMPEN OP IN DE GELUIDSINSTELLINGEN VAN HET SYSTEEM</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>DE MICROFOON STAAT UIT


SLUIT DE BOOMMICROFOON AAN
OF
DRUK OP DE DEMPKNOP
VAN DE HOOFDTELEFOON</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>DE MICROFOON STAAT UIT


KLAP DE BOOMMICROFOON OMLAAG
OF
DRUK OP DE DEMPKNOP
VAN DE HOOFDTELEFOON</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>MIC-NIVEAU</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>MIC-VOLUME</translation>
    </message>
    <message>
        <source>SIDETONE</source>
        <translation>SIDETONE</translation>
    </message>
    <message>
        <source>ACTIVE NOISE CANCELLATION (ANC) / CLARIVO (CV) WILL BE SWITCHED OFF WHEN SIDETONE IS ACTIVE</source>
        <translation>ACTIEVE RUISONDERDRUKKING (ANC) / CLARIVO (CV) WORDT UITGESCHAKELD ALS SIDETONE ACTIEF IS</translation>
    </message>
    <message>
        <source>RESET MIC SETTINGS</source>
        <translation>MICROFOON RESETTEN</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>NOT FOUND</source>
        <translation>NIET GEVONDEN</translation>
    </message>
</context>
<context>
    <name>RecenterControlButton</name>
    <message>
        <source>RE-CENTER</source>
        <translation>CENTREREN</translation>
    </message>
</context>
<context>
    <name>RecenterModeWindow</name>
    <message>
        <source>RE-CENTER MODE</source>
        <translation>CENTREERMODUS</translation>
    </message>
    <message>
        <source>LOOK AT THE BULLSEYE ON THE SELECTED SCREEN AND CLICK THE LEFT MOUSE BUTTON</source>
        <translation>KIJK NAAR DE ROOS OP HET GESELECTEERDE SCHERM EN KLIK MET DE LINKERMUISKNOP</translation>
    </message>
    <message>
        <source>TO ACHIEVE THE BEST RESULTS, PLEASE HOLD YOUR HEAD STRAIGHT.</source>
        <translation>HOUD JE HOOFD RECHT VOOR HET BESTE RESULTAAT.</translation>
    </message>
</context>
<context>
    <name>SectionPlaceholder</name>
    <message>
        <source>COMING SOON...</source>
        <translation>BINNENKORT BESCHIKBAAR...</translation>
    </message>
    <message>
        <source>THIS SECTION IS NOT AVAILABLE IN THIS VERSION.</source>
        <translation>DIT ONDERDEEL IS NIET BESCHIKBAAR IN DEZE VERSIE.</translation>
    </message>
</context>
<context>
    <name>SoftwareUpdateButton</name>
    <message>
        <source>VERSION: %1</source>
        <translation>VERSIE: %1</translation>
    </message>
    <message>
        <source>DOWNLOADING %1%</source>
        <translation>DOWNLOADEN %1%</translation>
    </message>
</context>
<context>
    <name>SpatialSoundSwitch</name>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Toggle Button</comment>
        <translation>RUIMTELIJK GELUID</translation>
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
        <translation>KOPPELEN</translation>
    </message>
</context>
<context>
    <name>SurroundKAV3dView</name>
    <message>
        <source>ADVANCED MODE</source>
        <translation>GEAVANCEERDE MODUS</translation>
    </message>
    <message>
        <source>HEAD DIAMETER</source>
        <translation>HOOFDDIAMETER</translation>
    </message>
    <message>
        <source>BODY HEIGHT</source>
        <translation>LENGTE</translation>
    </message>
    <message>
        <source>CHANNEL ID (7.1)</source>
        <translation>KANAAL-ID (7.1)</translation>
    </message>
    <message>
        <source>START CALIBRATION</source>
        <translation>KALIBRATIE STARTEN</translation>
    </message>
    <message>
        <source>SPEECH CUES</source>
        <translation>GESPROKEN AANWIJZINGEN</translation>
    </message>
    <message>
        <source>RESET SETTINGS</source>
        <translation>INSTELLINGEN RESETTEN</translation>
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
        <translation>DE HOOFDTELEFOON STAAT IN
STEREOMODUS.

SELECTEER %1 
VOOR VOLLEDIG
MEESLEPEND GELUID MET ONZE
NIEUWE 3D-AUDIO-
VIRTUALISATIETECHNOLOGIE</translation>
    </message>
</context>
<context>
    <name>SurroundView</name>
    <message>
        <source>OFF</source>
        <translation>UIT</translation>
    </message>
</context>
<context>
    <name>SystemButton</name>
    <message>
        <source>LATEST VERSION</source>
        <translation>NIEUWSTE VERSIE</translation>
    </message>
    <message>
        <source>CHECK FOR UPDATE</source>
        <translation>ZOEKEN NAAR UPDATES</translation>
    </message>
    <message>
        <source>CHECKING FOR UPDATE</source>
        <translation>BEZIG MET ZOEKEN</translation>
    </message>
    <message>
        <source>NETWORK ERROR</source>
        <translation>NETWERKFOUT</translation>
    </message>
    <message>
        <source>INSTALL UPDATE</source>
        <translation>UPDATE INSTALLEREN</translation>
    </message>
    <message>
        <source>DOWNLOADING... </source>
        <translation>DOWNLOADEN... </translation>
    </message>
    <message>
        <source>DOWNLOAD CANCELLED</source>
        <translation>DOWNLOAD GESTOPT</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>STOP</translation>
    </message>
</context>
<context>
    <name>SystemTrayIconProperty</name>
    <message>
        <source>A new version of the app is available. Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>Er is een nieuwe versie van de app beschikbaar. Open de app en ga naar het tabblad SYSTEEMSOFTWARE om hem bij te werken.</translation>
    </message>
    <message>
        <source>A new software for your device is available.  Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>Er is nieuwe software voor je apparaat beschikbaar. Open de app en ga naar het tabblad SYSTEEMSOFTWARE om deze bij te werken.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Afsluiten</translation>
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
        <translation>testconfiguratie</translation>
    </message>
    <message>
        <source>FIRMWARE</source>
        <translation>FIRMWARE</translation>
    </message>
    <message>
        <source>VERSION: %1</source>
        <translation>VERSIE: %1</translation>
    </message>
    <message>
        <source>LANGUAGE</source>
        <translation>TAAL</translation>
    </message>
    <message>
        <source>FACTORY SETTINGS</source>
        <translation>FABRIEKSINSTELLINGEN</translation>
    </message>
    <message>
        <source>RESTORE</source>
        <translation>HERSTELLEN</translation>
    </message>
</context>
<context>
    <name>TrayWindow</name>
    <message>
        <source>OPEN</source>
        <translation>OPENEN</translation>
    </message>
    <message>
        <source>NO
CONNECTION</source>
        <translation>GEEN
VERBINDING</translation>
    </message>
    <message>
        <source>BETWEEN HEADPHONES
AND DONGLE</source>
        <translation>TUSSEN HEADSET
EN DONGLE</translation>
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
        <translation>VERLICHTING</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Wijzig</translation>
    </message>
</context>
<context>
    <name>UserPresetSelector</name>
    <message>
        <source>Sorry, but this name already exists</source>
        <translation>Deze naam bestaat helaas al</translation>
    </message>
</context>
<context>
    <name>UserProfileDelegate</name>
    <message>
        <source>YES, DELETE</source>
        <translation>JA, WISSEN</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>NEE</translation>
    </message>
</context>
<context>
    <name>VolumeIndicator</name>
    <message>
        <source>VOLUME %1%</source>
        <translation>VOLUME %1%</translation>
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
