<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="da">
<context>
    <name>ActivationStatusDialog</name>
    <message>
        <source>PLEASE WAIT</source>
        <translation>VENT VENLIGST</translation>
    </message>
</context>
<context>
    <name>BatteryIndicator</name>
    <message>
        <source>BATTERY LOW</source>
        <translation>LAVT BATTERI</translation>
    </message>
    <message>
        <source>BATTERY %1%</source>
        <translation>BATTERI %1%</translation>
    </message>
</context>
<context>
    <name>CalibrationView</name>
    <message>
        <source>UNPLUG THE BOOM MIC AND
PLUG IN THE CALIBRATION MIC</source>
        <translation>TAG BØJLEMIKROFONEN UD OG
SÆT KALIBRERINGSMIKROFONEN I</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR LEFT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>ANBRING KALIBRERINGSMIKROFONEN I DIT VENSTRE ØRE*
OG VENT, TIL ET PASSENDE STØJNIVEAU REGISTRERES</translation>
    </message>
    <message>
        <source>ANALYZING</source>
        <translation>ANALYSERER</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR RIGHT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>ANBRING KALIBRERINGSMIKROFONEN I DIT HØJRE ØRE*
OG VENT, TIL ET PASSENDE STØJNIVEAU REGISTRERES</translation>
    </message>
    <message>
        <source>REMOVE THE CALIBRATION MIC AND
PLUG BACK THE BOOM MIC</source>
        <translation>FJERN KALIBRERINGSMIKROFONEN OG
SÆT BØJLEMIKROFONEN I IGEN</translation>
    </message>
    <message>
        <source>VERIFY THE QUALITY OF THE NEW CALIBRATION</source>
        <translation>KONTROLLÉR KVALITETEN AF DEN NYE KALIBRERING</translation>
    </message>
    <message>
        <source>PRESS NEXT WHEN READY</source>
        <translation>TRYK PÅ NÆSTE, NÅR DU ER KLAR</translation>
    </message>
    <message>
        <source>*PLACE IT AS AN EAR PLUG IN A COMFORTABLE MANNER</source>
        <translation>*SÆT DEN I SOM EN ØREPROP, SÅ DEN SIDDER BEHAGELIGT</translation>
    </message>
    <message>
        <source>PRESS ACCEPT TO SAVE THE NEW CALIBRATION SETTINGS</source>
        <translation>TRYK PÅ GEM FOR AT GEMME DEN NYE KALIBRERING</translation>
    </message>
    <message>
        <source>SPATIAL SOUND CALIBRATION PROCESS</source>
        <translation>KALIBRERING AF RUMLIG LYD</translation>
    </message>
    <message>
        <source>REQUIRED ACTION:</source>
        <translation>NØDVENDIG HANDLING:</translation>
    </message>
    <message>
        <source>THE MEASUREMENT FAILED. CHECK THE CALIBRATION MIC
AND PRESS NEXT TO MEASURE AGAIN</source>
        <translation>MÅLING MISLYKKEDES. KONTROLLÉR KALIBRERINGSMIKROFONEN
OG TRYK PÅ NÆSTE FOR AT MÅLE IGEN</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>MIKROFONNIVEAU</translation>
    </message>
    <message>
        <source>NEXT &gt;</source>
        <translation>NÆSTE</translation>
    </message>
    <message>
        <source>TEST</source>
        <translation>TEST</translation>
    </message>
    <message>
        <source>REJECT</source>
        <translation>AFVIS</translation>
    </message>
    <message>
        <source>ACCEPT &gt;</source>
        <translation>GEM &gt;</translation>
    </message>
    <message>
        <source>STOP CALIBRATION PROCESS?</source>
        <translation>STOP KALIBRERINGEN?</translation>
    </message>
    <message>
        <source>ALL PROGRESS WILL BE LOST AND NO OPTION WILL BE SAVED</source>
        <translation>AL FREMGANG GÅR TABT, OG INGEN INDSTILLINGER GEMMES</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>JA</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>NEJ</translation>
    </message>
</context>
<context>
    <name>ChanIDAnimPrev</name>
    <message>
        <source>CENTER</source>
        <translation>CENTER</translation>
    </message>
    <message>
        <source>RIGHT</source>
        <translation>HØJRE</translation>
    </message>
    <message>
        <source>RIGHT SIDE 
SURROUND</source>
        <translation>HØJRE SIDE- 
SURROUND</translation>
    </message>
    <message>
        <source>RIGHT REAR 
SURROUND</source>
        <translation>HØJRE BAG- 
SURROUND</translation>
    </message>
    <message>
        <source>LEFT REAR 
 SURROUND</source>
        <translation>VENSTRE BAG- 
 SURROUND</translation>
    </message>
    <message>
        <source>LEFT SIDE 
 SURROUND</source>
        <translation>VENSTRE SIDE- 
 SURROUND</translation>
    </message>
    <message>
        <source>LEFT</source>
        <translation>VENSTRE</translation>
    </message>
</context>
<context>
    <name>ComingSoonDialog</name>
    <message>
        <source>COMING SOON...</source>
        <translation>KOMMER SNART...</translation>
    </message>
    <message>
        <source>CHECK OUT %1</source>
        <translation>SE %1</translation>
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
        <translation>TILSLUTTET VIA USB</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>LYS</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>MIKROFONNIVEAU</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>MIKROFONVOLUMEN</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF</source>
        <translation>MIKROFONEN ER SLÅET FRA</translation>
    </message>
    <message>
        <source>INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>SÆT BØJLEMIKROFONEN I
ELLER
TRYK PÅ LYDLØS-KNAPPEN
PÅ HOVEDTELEFONERNE</translation>
    </message>
    <message>
        <source>LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>SÆNK BØJLEMIKROFONEN
ELLER
TRYK PÅ LYDLØS-KNAPPEN
PÅ HOVEDTELEFONERNE</translation>
    </message>
</context>
<context>
    <name>DefaultDeviceWarning</name>
    <message>
        <source>YOUR VELMORA DEVICE IS NOT CONFIGURED CORRECTLY.</source>
        <translation>DIN VELMORA-ENHED ER IKKE KONFIGURERET KORREKT.</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE TO ASSIGN THE GAME DEVICE AS THE DEFAULT DEVICE, AND
 THE CHAT DEVICE AS THE DEFAULT COMMUNICATION DEVICE IN THE SYSTEM SOUND SETTINGS.</source>
        <translation>I SYSTEMETS LYDINDSTILLINGER SKAL GAME-ENHEDEN VÆRE STANDARDENHED, OG
 CHAT-ENHEDEN SKAL VÆRE STANDARDKOMMUNIKATIONSENHED.</translation>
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
        <translation>INGEN FORBINDELSE MELLEM HOVEDTELEFONER OG DONGLE</translation>
    </message>
    <message>
        <source>HEADPHONES NOT FOUND!</source>
        <translation>HOVEDTELEFONERNE BLEV IKKE FUNDET!</translation>
    </message>
    <message>
        <source>THE DONGLE IS CONNECTED TO THE COMPUTER BUT
THE HEADPHONES ARE TURNED OFF OR NOT PAIRED</source>
        <translation>DONGLEN ER SLUTTET TIL COMPUTEREN, MEN
HOVEDTELEFONERNE ER SLUKKET ELLER IKKE PARRET</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE YOUR DEVICE IS CONNECTED
TO THE PC VIA USB CABLE OR DONGLE.</source>
        <translation>SØRG FOR, AT DIN ENHED ER SLUTTET TIL
PC&apos;EN VIA USB-KABEL ELLER DONGLE.</translation>
    </message>
    <message>
        <source>NEED HELP?</source>
        <translation>BRUG FOR HJÆLP?</translation>
    </message>
    <message>
        <source>TO PAIR THE HEADPHONES WITH THE DONGLE AGAIN, HOLD THE DONGLE&apos;S BUTTON UNTIL ITS LIGHT BLINKS FASTER, THEN PUSH THE HEADPHONES&apos; POWER SWITCH BEYOND THE ON POSITION UNTIL A TONE SOUNDS. PAIRING TAKES A FEW SECONDS.</source>
        <translation>FOR AT PARRE HOVEDTELEFONERNE MED DONGLEN IGEN SKAL DU HOLDE DONGLENS KNAP NEDE, TIL DENS LYS BLINKER HURTIGERE, OG DEREFTER SKUBBE HOVEDTELEFONERNES TÆND/SLUK-KONTAKT FORBI ON-POSITIONEN, TIL DER LYDER EN TONE. PARRINGEN TAGER NOGLE FÅ SEKUNDER.</translation>
    </message>
    <message>
        <source>IF THE HEADPHONES STOPPED WORKING AFTER AN UPDATE, CONNECT THEM WITH THE USB CABLE INSTEAD OF THE DONGLE: THIS STARTS THE RECOVERY PROCEDURE.</source>
        <translation>HVIS HOVEDTELEFONERNE HOLDT OP MED AT VIRKE EFTER EN OPDATERING, SKAL DU SLUTTE DEM TIL MED USB-KABLET I STEDET FOR DONGLEN: SÅ STARTER GENDANNELSESPROCEDUREN.</translation>
    </message>
    <message>
        <source>SERVICE NOT RUNNING!</source>
        <translation>TJENESTEN KØRER IKKE!</translation>
    </message>
    <message>
        <source>THE KAV VELMORINE SERVICE IS NOT RUNNING.
YOUR HEADPHONES SHOW AGAIN AS SOON AS IT IS BACK.</source>
        <translation>TJENESTEN KAV VELMORINE KØRER IKKE.
DINE HOVEDTELEFONER VISES IGEN, SÅ SNART DEN ER TILBAGE.</translation>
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
        <translation>GENDAN FABRIKSINDSTILLINGER?</translation>
    </message>
    <message>
        <source>ALL STORED PROFILES AND PRESETS WILL BE ERASED

</source>
        <translation>ALLE GEMTE PROFILER OG FORUDINDSTILLINGER SLETTES

</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>JA</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>NEJ</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateController</name>
    <message>
        <source>CAN&apos;T GET POWER STATUS</source>
        <translation>KAN IKKE HENTE STRØMSTATUS</translation>
    </message>
    <message>
        <source>DOWNLOAD ERROR</source>
        <translation>DOWNLOADFEJL</translation>
    </message>
    <message>
        <source>UPDATE NOT STARTED</source>
        <translation>OPDATERINGEN BLEV IKKE STARTET</translation>
    </message>
    <message>
        <source>CAN&apos;T START UPDATE ENGINE</source>
        <translation>KAN IKKE STARTE OPDATERINGSMODULET</translation>
    </message>
    <message>
        <source>DEVICE WAS DISCONNECTED</source>
        <translation>ENHEDEN BLEV AFBRUDT</translation>
    </message>
    <message>
        <source>HEADPHONES ARE NOT FOUND</source>
        <translation>HOVEDTELEFONERNE BLEV IKKE FUNDET</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateWizard</name>
    <message>
        <source>DO NOT DISCONNECT THE HEADPHONES</source>
        <translation>FRAKOBL IKKE HOVEDTELEFONERNE</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE THAT THE HEADPHONES STAY CONNECTED TO
YOUR COMPUTER UNTIL THE END OF THE INSTALLATION PROCESS.
INTERNET CONNECTION IS REQUIRED.</source>
        <translation>SØRG FOR, AT HOVEDTELEFONERNE FORBLIVER SLUTTET TIL
DIN COMPUTER, INDTIL INSTALLATIONEN ER FÆRDIG.
DER KRÆVES INTERNETFORBINDELSE.</translation>
    </message>
    <message>
        <source>START</source>
        <translation>START</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>ANNULLER</translation>
    </message>
    <message>
        <source>HEADPHONES FIRMWARE UPDATE PROCESS</source>
        <translation>FIRMWAREOPDATERING AF HOVEDTELEFONERNE</translation>
    </message>
    <message>
        <source>THIS PROCESS REQUIRES AT LEAST 25% OF COMPUTER BATTERY
OR CONSTANT CONNECTION TO A POWER SOURCE</source>
        <translation>DENNE PROCES KRÆVER MINDST 25% BATTERI PÅ COMPUTEREN
ELLER KONSTANT TILSLUTNING TIL STRØM</translation>
    </message>
    <message>
        <source>DOWNLOADING FIRMWARE UPDATE </source>
        <translation>DOWNLOADER FIRMWAREOPDATERING </translation>
    </message>
    <message>
        <source>DO NOT DISCONNECT WIRELESS DONGLE</source>
        <translation>FRAKOBL IKKE DEN TRÅDLØSE DONGLE</translation>
    </message>
    <message>
        <source>INSTALLING WIRELESS DONGLE FIRMWARE UPDATE </source>
        <translation>INSTALLERER FIRMWAREOPDATERING TIL DEN TRÅDLØSE DONGLE </translation>
    </message>
    <message>
        <source>CONNECT USB CABLE BETWEEN THE HEADPHONES AND THIS COMPUTER</source>
        <translation>SLUT HOVEDTELEFONERNE TIL DENNE COMPUTER MED ET USB-KABEL</translation>
    </message>
    <message>
        <source>NEXT</source>
        <translation>NÆSTE</translation>
    </message>
    <message>
        <source>INSTALLING FIRMWARE UPDATE </source>
        <translation>INSTALLERER FIRMWAREOPDATERING </translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE DISCONNECTED...</source>
        <translation>VENTER PÅ, AT HOVEDTELEFONERNE FRAKOBLES...</translation>
    </message>
    <message>
        <source>DISCONNECT THE HEADPHONES</source>
        <translation>FRAKOBL HOVEDTELEFONERNE</translation>
    </message>
    <message>
        <source>WAITING FOR THE DONGLE TO BE CONNECTED...</source>
        <translation>VENTER PÅ, AT DONGLEN TILSLUTTES...</translation>
    </message>
    <message>
        <source>PLUG IN WIRELESS DONGLE</source>
        <translation>SÆT DEN TRÅDLØSE DONGLE I</translation>
    </message>
    <message>
        <source>WAITING FOR WIRELESS CONNECTION...</source>
        <translation>VENTER PÅ TRÅDLØS FORBINDELSE...</translation>
    </message>
    <message>
        <source>TURN THE HEADPHONES OFF AND ON, THEN PAIR THEM WITH THE DONGLE:
PRESS THE BUTTON ON THE DONGLE AND HOLD IT UNTIL THE LED STARTS BLINKING FASTER, THEN SHIFT
THE POWER SWITCH ON THE HEADSET BEYOND THE ON POSITION AND HOLD IT UNTIL YOU HEAR A TONE.
THE HEADSET WILL PAIR WITH THE DONGLE IN A FEW SECONDS.</source>
        <translation>SLUK OG TÆND HOVEDTELEFONERNE, OG PAR DEM DEREFTER MED DONGLEN:
HOLD KNAPPEN PÅ DONGLEN NEDE, TIL LED&apos;EN BLINKER HURTIGERE, OG SKUB DEREFTER
TÆND/SLUK-KONTAKTEN PÅ HEADSETTET FORBI ON-POSITIONEN, OG HOLD DEN, TIL DU HØRER EN TONE.
HEADSETTET PARRES MED DONGLEN I LØBET AF FÅ SEKUNDER.</translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE CONNECTED...</source>
        <translation>VENTER PÅ, AT HOVEDTELEFONERNE TILSLUTTES...</translation>
    </message>
    <message>
        <source>HEADPHONES WILL NOW BE RECONNECTED</source>
        <translation>HOVEDTELEFONERNE FORBINDES NU IGEN</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE SUCCESSFUL!</source>
        <translation>FIRMWAREOPDATERINGEN LYKKEDES!</translation>
    </message>
    <message>
        <source>DONE</source>
        <translation>FÆRDIG</translation>
    </message>
    <message>
        <source>A NEW SOFTWARE FOR YOUR DEVICE IS AVAILABLE</source>
        <translation>DER ER NY SOFTWARE TIL DIN ENHED</translation>
    </message>
    <message>
        <source>THE LATEST UPDATE OF YOUR DEVICE WAS UNSUCCESSFUL</source>
        <translation>DEN SENESTE OPDATERING AF DIN ENHED MISLYKKEDES</translation>
    </message>
    <message>
        <source>PLEASE UPDATE YOUR DEVICE TO IMPROVE ITS STABILITY AND GET THE LATEST FEATURES
</source>
        <translation>OPDATER DIN ENHED FOR AT FORBEDRE DENS STABILITET OG FÅ DE NYESTE FUNKTIONER
</translation>
    </message>
    <message>
        <source>PLEASE REPEAT THE UPDATE TO ENSURE THAT YOUR DEVICE IS FULLY FUNCTIONAL.
</source>
        <translation>GENTAG OPDATERINGEN FOR AT SIKRE, AT DIN ENHED FUNGERER FULDT UD.
</translation>
    </message>
    <message>
        <source>UPDATE</source>
        <translation>OPDATER</translation>
    </message>
    <message>
        <source>THE FIRMWARE OF YOUR DEVICE SEEMS TO BE DAMAGED</source>
        <translation>FIRMWAREN PÅ DIN ENHED SER UD TIL AT VÆRE BESKADIGET</translation>
    </message>
    <message>
        <source>IT IS STRONGLY RECOMMENDED TO UPDATE ITS FIRMWARE.
</source>
        <translation>DET ANBEFALES KRAFTIGT AT OPDATERE DENS FIRMWARE.
</translation>
    </message>
    <message>
        <source>PLEASE SELECT YOUR HEADPHONES&apos; MODEL</source>
        <translation>VÆLG MODELLEN AF DINE HOVEDTELEFONER</translation>
    </message>
    <message>
        <source>PLEASE DISCONNECT THE USB CABLE FROM THE PC,
THEN CONNECT ONE END OF THE AUX AUDIO CABLE TO THE 3.5MM SOCKET OF THE HEADSET,
LEAVING THE OTHER END NOT CONNECTED, AND THEN CONNECT THE USB CABLE BACK TO THE PC.</source>
        <translation>TAG USB-KABLET UD AF PC&apos;EN,
SLUT DEREFTER DEN ENE ENDE AF AUX-LYDKABLET TIL HEADSETTETS 3,5 MM-STIK,
LAD DEN ANDEN ENDE VÆRE FRI, OG SLUT SÅ USB-KABLET TIL PC&apos;EN IGEN.</translation>
    </message>
    <message>
        <source>UPDATE ERROR</source>
        <translation>OPDATERINGSFEJL</translation>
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
        <translation>LYS</translation>
    </message>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Layout</comment>
        <translation>RUMLIG LYD</translation>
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
        <translation>HJÆLP</translation>
    </message>
    <message>
        <source>RESTORING FACTORY SETTINGS...</source>
        <translation>GENDANNER FABRIKSINDSTILLINGER...</translation>
    </message>
    <message>
        <source>PREPARING THE SOFTWARE...</source>
        <translation>FORBEREDER SOFTWAREN...</translation>
    </message>
    <message>
        <source>CONNECTED TO 2.4 GHZ</source>
        <translation>TILSLUTTET VIA 2,4 GHZ</translation>
    </message>
    <message>
        <source>CONNECTED VIA USB</source>
        <translation>TILSLUTTET VIA USB</translation>
    </message>
    <message>
        <source>DOWNLOAD FAILED!</source>
        <translation>DOWNLOAD MISLYKKEDES!</translation>
    </message>
    <message>
        <source>PLEASE CHECK YOUR INTERNET CONNECTION AND TRY AGAIN.</source>
        <translation>KONTROLLÉR DIN INTERNETFORBINDELSE, OG PRØV IGEN.</translation>
    </message>
    <message>
        <source>THE DOWNLOADED PACKAGE FAILED ITS CHECK AND WAS NOT INSTALLED.</source>
        <translation>DEN DOWNLOADEDE PAKKE BESTOD IKKE KONTROLLEN OG BLEV IKKE INSTALLERET.</translation>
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
        <translation>SPIL</translation>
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
        <translation>HOVEDSPORING</translation>
    </message>
</context>
<context>
    <name>HelpView</name>
    <message>
        <source>Getting Started</source>
        <translation>Kom godt i gang</translation>
    </message>
    <message>
        <source>Equalizer</source>
        <translation>Equalizer</translation>
    </message>
    <message>
        <source>Lighting</source>
        <translation>Lys</translation>
    </message>
    <message>
        <source>Spatial sound</source>
        <translation>Rumlig lyd</translation>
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
        <translation>Open source</translation>
    </message>
    <message>
        <source>Tip: hold the headset&apos;s microphone-mute button for 5 seconds to turn the lighting on or off.</source>
        <translation>Tip: Hold headsettets mikrofon-lydløs-knap nede i 5 sekunder for at tænde eller slukke lyset.</translation>
    </message>
    <message>
        <source>In basic mode, choose a lighting preset from the drop-down list. In advanced mode, choose the zone, the tempo and the effect, and set the colours on the effects bar with the colour wheel.</source>
        <translation>I grundtilstand vælger du en lysforudindstilling på rullelisten. I avanceret tilstand vælger du zone, tempo og effekt og indstiller farverne på effektbjælken med farvehjulet.</translation>
    </message>
    <message>
        <source>This application lets you choose the surround settings, test your microphone and keep separate user profiles, each with its own equalizer and lighting presets.

The headset&apos;s information is shown at the top of the window; the sections are listed on the left.

The FAQ and User Manual buttons lead to more information.</source>
        <translation>Med dette program kan du vælge surroundindstillinger, teste din mikrofon og have separate brugerprofiler, hver med sine egne equalizer- og lysforudindstillinger.

Oplysningerne om headsettet vises øverst i vinduet; afsnittene står til venstre.

Knapperne FAQ og Brugervejledning fører til flere oplysninger.</translation>
    </message>
    <message>
        <source>Set the equalizer bands by hand, or take one of the predefined gaming presets and adjust it to your taste.</source>
        <translation>Indstil equalizerens bånd manuelt, eller vælg en af de foruddefinerede spilindstillinger, og tilpas den efter din smag.</translation>
    </message>
    <message>
        <source>The headset has one lighting zone: the logo.</source>
        <translation>Headsettet har én lyszone: logoet.</translation>
    </message>
    <message>
        <source>The headset has two lighting zones: the logo and the ring.</source>
        <translation>Headsettet har to lyszoner: logoet og ringen.</translation>
    </message>
    <message>
        <source>The headset has three lighting zones: the logo, the ring and the notch.</source>
        <translation>Headsettet har tre lyszoner: logoet, ringen og hakket.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.</source>
        <translation>Virtuel surround placerer lyden rundt om dig. I grundtilstand vælger du en lille, mellem eller stor hovedstørrelse; i avanceret tilstand angiver du din nøjagtige hoveddiameter og højde. Prøv det med kanalidentifikationsdemoen.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.

You can choose between Ambivel, the suite&apos;s own surround mode, and DTS Headphone X: V2.0. RESET SETTINGS brings back the default sizes.</source>
        <translation>Virtuel surround placerer lyden rundt om dig. I grundtilstand vælger du en lille, mellem eller stor hovedstørrelse; i avanceret tilstand angiver du din nøjagtige hoveddiameter og højde. Prøv det med kanalidentifikationsdemoen.

Du kan vælge mellem Ambivel, pakkens egen surroundtilstand, og DTS Headphone X: V2.0. NULSTIL INDSTILLINGER gendanner standardstørrelserne.</translation>
    </message>
    <message>
        <source>Orbivel is a 360-degree spatial sound that follows your head with the headset&apos;s head tracker. Set your head size, and calibrate it to your ears with the ear calibration.

To re-center the head tracker, press the RE-CENTER button in the window and click anywhere while looking at the bullseye; or press the re-center button on the ear cup while facing your primary monitor.</source>
        <translation>Orbivel er rumlig lyd i 360 grader, der følger dit hoved med headsettets hovedsporing. Indstil din hovedstørrelse, og tilpas lyden til dine ører med ørekalibreringen.

For at centrere hovedsporingen igen skal du trykke på knappen CENTRÉR i vinduet og klikke et vilkårligt sted, mens du ser på skiven; eller trykke på centreringsknappen på ørekoppen, mens du vender mod din primære skærm.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume with the MIC VOLUME slider.</source>
        <translation>Indstil mikrofonens lydstyrke med skyderen MIKROFONVOLUMEN.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Indstil mikrofonens lydstyrke og medhør, som lader dig høre din egen stemme.

Mikrofonen slås fra, når den vippes op (et rødt lys viser, at den er slået fra), og med lydløs-knappen på venstre ørekop.</translation>
    </message>
    <message>
        <source>Test your microphone and set its volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Test din mikrofon, og indstil dens lydstyrke og medhør, som lader dig høre din egen stemme.

Mikrofonen slås fra, når den vippes op (et rødt lys viser, at den er slået fra), og med lydløs-knappen på venstre ørekop.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.</source>
        <translation>Indstil mikrofonens lydstyrke og medhør, som lader dig høre din egen stemme.</translation>
    </message>
    <message>
        <source>Keep the software up to date: the SYSTEM SOFTWARE section checks for a new version and installs it.</source>
        <translation>Hold softwaren opdateret: Afsnittet SYSTEMSOFTWARE søger efter en ny version og installerer den.</translation>
    </message>
    <message>
        <source>Keep the software and the headset&apos;s firmware up to date: the SYSTEM SOFTWARE section checks for new versions and installs them.</source>
        <translation>Hold softwaren og headsettets firmware opdateret: Afsnittet SYSTEMSOFTWARE søger efter nye versioner og installerer dem.</translation>
    </message>
    <message>
        <source>This application uses the following open source components:</source>
        <translation>Dette program bruger følgende open source-komponenter:</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>User Manual</source>
        <translation>Brugervejledning</translation>
    </message>
</context>
<context>
    <name>LightEffectColorPicker</name>
    <message>
        <source>Edit?</source>
        <translation>Rediger?</translation>
    </message>
</context>
<context>
    <name>LightEffectRuler</name>
    <message>
        <source>SECONDS</source>
        <translation>SEKUNDER</translation>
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
        <translation>FARVE</translation>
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
        <translation>HAK</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>TIL</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>FRA</translation>
    </message>
    <message>
        <source>THE HEADPHONES LIGHTING IS OFF</source>
        <translation>HOVEDTELEFONERNES LYS ER SLUKKET</translation>
    </message>
    <message>
        <source>ADVANCED MODE</source>
        <translation>AVANCERET TILSTAND</translation>
    </message>
    <message>
        <source>SYNC ALL LIGHTS</source>
        <translation>SYNKRONISER ALT LYS</translation>
    </message>
</context>
<context>
    <name>MicrophoneIndicator</name>
    <message>
        <source>MICROPHONE MUTED</source>
        <translation>MIKROFON SLÅET FRA</translation>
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
        <translation>MIC FRA</translation>
    </message>
    <message>
        <source>MIC ON</source>
        <translation>MIC TIL</translation>
    </message>
    <message>
        <source>YOUR MICROPHONE IS MUTED


UNMUTE YOUR MICROPHONE IN THE SYSTEM SOUND SETTINGS</source>
        <translation>DIN MIKROFON ER SLÅET FRA


SLÅ MIKROFONEN TIL I SYSTEMETS LYDINDSTILLINGER</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>MIKROFONEN ER SLÅET FRA


SÆT BØJLEMIKROFONEN I
ELLER
TRYK PÅ LYDLØS-KNAPPEN
PÅ HOVEDTELEFONERNE</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>MIKROFONEN ER SLÅET FRA


SÆNK BØJLEMIKROFONEN
ELLER
TRYK PÅ LYDLØS-KNAPPEN
PÅ HOVEDTELEFONERNE</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>MIKROFONNIVEAU</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>MIKROFONVOLUMEN</translation>
    </message>
    <message>
        <source>SIDETONE</source>
        <translation>MEDHØR</translation>
    </message>
    <message>
        <source>ACTIVE NOISE CANCELLATION (ANC) / CLARIVO (CV) WILL BE SWITCHED OFF WHEN SIDETONE IS ACTIVE</source>
        <translation>AKTIV STØJREDUKTION (ANC) / CLARIVO (CV) SLÅS FRA, NÅR MEDHØR ER AKTIVT</translation>
    </message>
    <message>
        <source>RESET MIC SETTINGS</source>
        <translation>NULSTIL MIKROFON</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>NOT FOUND</source>
        <translation>IKKE FUNDET</translation>
    </message>
</context>
<context>
    <name>RecenterControlButton</name>
    <message>
        <source>RE-CENTER</source>
        <translation>CENTRÉR</translation>
    </message>
</context>
<context>
    <name>RecenterModeWindow</name>
    <message>
        <source>RE-CENTER MODE</source>
        <translation>CENTRERINGSTILSTAND</translation>
    </message>
    <message>
        <source>LOOK AT THE BULLSEYE ON THE SELECTED SCREEN AND CLICK THE LEFT MOUSE BUTTON</source>
        <translation>SE PÅ SKIVEN PÅ DEN VALGTE SKÆRM, OG KLIK MED VENSTRE MUSEKNAP</translation>
    </message>
    <message>
        <source>TO ACHIEVE THE BEST RESULTS, PLEASE HOLD YOUR HEAD STRAIGHT.</source>
        <translation>HOLD HOVEDET LIGE FOR AT OPNÅ DET BEDSTE RESULTAT.</translation>
    </message>
</context>
<context>
    <name>SectionPlaceholder</name>
    <message>
        <source>COMING SOON...</source>
        <translation>KOMMER SNART...</translation>
    </message>
    <message>
        <source>THIS SECTION IS NOT AVAILABLE IN THIS VERSION.</source>
        <translation>DETTE AFSNIT ER IKKE TILGÆNGELIGT I DENNE VERSION.</translation>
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
        <translation>DOWNLOADER %1%</translation>
    </message>
</context>
<context>
    <name>SpatialSoundSwitch</name>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Toggle Button</comment>
        <translation>RUMLIG LYD</translation>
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
        <translation>PARRER</translation>
    </message>
</context>
<context>
    <name>SurroundKAV3dView</name>
    <message>
        <source>ADVANCED MODE</source>
        <translation>AVANCERET TILSTAND</translation>
    </message>
    <message>
        <source>HEAD DIAMETER</source>
        <translation>HOVEDDIAMETER</translation>
    </message>
    <message>
        <source>BODY HEIGHT</source>
        <translation>KROPSHØJDE</translation>
    </message>
    <message>
        <source>CHANNEL ID (7.1)</source>
        <translation>KANAL-ID (7.1)</translation>
    </message>
    <message>
        <source>START CALIBRATION</source>
        <translation>START KALIBRERING</translation>
    </message>
    <message>
        <source>SPEECH CUES</source>
        <translation>TALEHINT</translation>
    </message>
    <message>
        <source>RESET SETTINGS</source>
        <translation>NULSTIL INDSTILLINGER</translation>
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
        <translation>HOVEDTELEFONERNE ER I
STEREOTILSTAND.

VÆLG %1 
FOR AT OPLEVE FULDT
INDLEVENDE LYD MED VORES
NYE TEKNOLOGI TIL
VIRTUALISERING AF 3D-LYD</translation>
    </message>
</context>
<context>
    <name>SurroundView</name>
    <message>
        <source>OFF</source>
        <translation>FRA</translation>
    </message>
</context>
<context>
    <name>SystemButton</name>
    <message>
        <source>LATEST VERSION</source>
        <translation>NYESTE VERSION</translation>
    </message>
    <message>
        <source>CHECK FOR UPDATE</source>
        <translation>SØG EFTER OPDATERING</translation>
    </message>
    <message>
        <source>CHECKING FOR UPDATE</source>
        <translation>SØGER...</translation>
    </message>
    <message>
        <source>NETWORK ERROR</source>
        <translation>NETVÆRKSFEJL</translation>
    </message>
    <message>
        <source>INSTALL UPDATE</source>
        <translation>INSTALLER OPDATERING</translation>
    </message>
    <message>
        <source>DOWNLOADING... </source>
        <translation>DOWNLOADER... </translation>
    </message>
    <message>
        <source>DOWNLOAD CANCELLED</source>
        <translation>DOWNLOAD STOPPET</translation>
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
        <translation>Der er en ny version af appen. Åbn appen, og gå til fanen SYSTEMSOFTWARE for at opdatere den.</translation>
    </message>
    <message>
        <source>A new software for your device is available.  Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>Der er ny software til din enhed. Åbn appen, og gå til fanen SYSTEMSOFTWARE for at opdatere den.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Afslut</translation>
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
        <translation>testkonfiguration</translation>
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
        <translation>SPROG</translation>
    </message>
    <message>
        <source>FACTORY SETTINGS</source>
        <translation>FABRIKSINDSTILLINGER</translation>
    </message>
    <message>
        <source>RESTORE</source>
        <translation>GENDAN</translation>
    </message>
</context>
<context>
    <name>TrayWindow</name>
    <message>
        <source>OPEN</source>
        <translation>ÅBN</translation>
    </message>
    <message>
        <source>NO
CONNECTION</source>
        <translation>INGEN
FORBINDELSE</translation>
    </message>
    <message>
        <source>BETWEEN HEADPHONES
AND DONGLE</source>
        <translation>MELLEM HEADSET
OG DONGLE</translation>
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
        <translation>LYS</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Rediger</translation>
    </message>
</context>
<context>
    <name>UserPresetSelector</name>
    <message>
        <source>Sorry, but this name already exists</source>
        <translation>Beklager, men dette navn findes allerede</translation>
    </message>
</context>
<context>
    <name>UserProfileDelegate</name>
    <message>
        <source>YES, DELETE</source>
        <translation>JA, SLET</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>NEJ</translation>
    </message>
</context>
<context>
    <name>VolumeIndicator</name>
    <message>
        <source>VOLUME %1%</source>
        <translation>LYDSTYRKE %1%</translation>
    </message>
</context>
<context>
    <name>WizardPage</name>
    <message>
        <source>DEMO MODE</source>
        <translation>DEMOTILSTAND</translation>
    </message>
</context>
</TS>
