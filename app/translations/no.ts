<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nb_NO">
<context>
    <name>ActivationStatusDialog</name>
    <message>
        <source>PLEASE WAIT</source>
        <translation>VENT LITT</translation>
    </message>
</context>
<context>
    <name>BatteryIndicator</name>
    <message>
        <source>BATTERY LOW</source>
        <translation>LAVT BATTERINIVÅ</translation>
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
        <translation>KOBLE FRA BØYLEMIKROFONEN OG
KOBLE TIL KALIBRERINGSMIKROFONEN</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR LEFT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>PLASSER KALIBRERINGSMIKROFONEN I VENSTRE ØRE*
OG VENT TIL ET PASSENDE STØYNIVÅ ER REGISTRERT</translation>
    </message>
    <message>
        <source>ANALYZING</source>
        <translation>ANALYSERER</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR RIGHT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>PLASSER KALIBRERINGSMIKROFONEN I HØYRE ØRE*
OG VENT TIL ET PASSENDE STØYNIVÅ ER REGISTRERT</translation>
    </message>
    <message>
        <source>REMOVE THE CALIBRATION MIC AND
PLUG BACK THE BOOM MIC</source>
        <translation>FJERN KALIBRERINGSMIKROFONEN OG
KOBLE TIL BØYLEMIKROFONEN IGJEN</translation>
    </message>
    <message>
        <source>VERIFY THE QUALITY OF THE NEW CALIBRATION</source>
        <translation>KONTROLLER KVALITETEN PÅ DEN NYE KALIBRERINGEN</translation>
    </message>
    <message>
        <source>PRESS NEXT WHEN READY</source>
        <translation>TRYKK NESTE NÅR DU ER KLAR</translation>
    </message>
    <message>
        <source>*PLACE IT AS AN EAR PLUG IN A COMFORTABLE MANNER</source>
        <translation>*SETT DEN INN SOM EN ØREPROPP, SÅ DEN SITTER GODT</translation>
    </message>
    <message>
        <source>PRESS ACCEPT TO SAVE THE NEW CALIBRATION SETTINGS</source>
        <translation>TRYKK GODTA FOR Å LAGRE DE NYE KALIBRERINGSINNSTILLINGENE</translation>
    </message>
    <message>
        <source>SPATIAL SOUND CALIBRATION PROCESS</source>
        <translation>KALIBRERING AV ROMLYD</translation>
    </message>
    <message>
        <source>REQUIRED ACTION:</source>
        <translation>NØDVENDIG HANDLING:</translation>
    </message>
    <message>
        <source>THE MEASUREMENT FAILED. CHECK THE CALIBRATION MIC
AND PRESS NEXT TO MEASURE AGAIN</source>
        <translation>MÅLINGEN MISLYKTES. KONTROLLER KALIBRERINGSMIKROFONEN
OG TRYKK NESTE FOR Å MÅLE PÅ NYTT</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>MIKROFONNIVÅ</translation>
    </message>
    <message>
        <source>NEXT &gt;</source>
        <translation>NESTE</translation>
    </message>
    <message>
        <source>TEST</source>
        <translation>TEST</translation>
    </message>
    <message>
        <source>REJECT</source>
        <translation>AVVIS</translation>
    </message>
    <message>
        <source>ACCEPT &gt;</source>
        <translation>GODTA</translation>
    </message>
    <message>
        <source>STOP CALIBRATION PROCESS?</source>
        <translation>STOPPE KALIBRERINGEN?</translation>
    </message>
    <message>
        <source>ALL PROGRESS WILL BE LOST AND NO OPTION WILL BE SAVED</source>
        <translation>ALL FREMDRIFT GÅR TAPT, OG INGENTING BLIR LAGRET</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>JA</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>NEI</translation>
    </message>
</context>
<context>
    <name>ChanIDAnimPrev</name>
    <message>
        <source>CENTER</source>
        <translation>MIDTRE</translation>
    </message>
    <message>
        <source>RIGHT</source>
        <translation>HØYRE</translation>
    </message>
    <message>
        <source>RIGHT SIDE 
SURROUND</source>
        <translation>HØYRE SIDE- 
SURROUND</translation>
    </message>
    <message>
        <source>RIGHT REAR 
SURROUND</source>
        <translation>HØYRE BAK- 
SURROUND</translation>
    </message>
    <message>
        <source>LEFT REAR 
 SURROUND</source>
        <translation>VENSTRE BAK- 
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
        <translation>TILKOBLET VIA USB</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>LYS</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>MIKROFONNIVÅ</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>MIKROFONVOLUM</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF</source>
        <translation>MIKROFONEN ER AV</translation>
    </message>
    <message>
        <source>INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>SETT INN BØYLEMIKROFONEN
ELLER
TRYKK PÅ DEMPEKNAPPEN
PÅ HODETELEFONENE</translation>
    </message>
    <message>
        <source>LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>SENK BØYLEMIKROFONEN
ELLER
TRYKK PÅ DEMPEKNAPPEN
PÅ HODETELEFONENE</translation>
    </message>
</context>
<context>
    <name>DefaultDeviceWarning</name>
    <message>
        <source>YOUR VELMORA DEVICE IS NOT CONFIGURED CORRECTLY.</source>
        <translation>VELMORA-ENHETEN DIN ER IKKE RIKTIG KONFIGURERT.</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE TO ASSIGN THE GAME DEVICE AS THE DEFAULT DEVICE, AND
 THE CHAT DEVICE AS THE DEFAULT COMMUNICATION DEVICE IN THE SYSTEM SOUND SETTINGS.</source>
        <translation>ANGI GAME-ENHETEN SOM STANDARDENHET OG
 CHAT-ENHETEN SOM STANDARD KOMMUNIKASJONSENHET I LYDINNSTILLINGENE I SYSTEMET.</translation>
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
        <translation>INGEN FORBINDELSE MELLOM HODETELEFONER OG DONGLE</translation>
    </message>
    <message>
        <source>HEADPHONES NOT FOUND!</source>
        <translation>FANT IKKE HODETELEFONENE!</translation>
    </message>
    <message>
        <source>THE DONGLE IS CONNECTED TO THE COMPUTER BUT
THE HEADPHONES ARE TURNED OFF OR NOT PAIRED</source>
        <translation>DONGLEN ER KOBLET TIL DATAMASKINEN, MEN
HODETELEFONENE ER SLÅTT AV ELLER IKKE SAMMENKOBLET</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE YOUR DEVICE IS CONNECTED
TO THE PC VIA USB CABLE OR DONGLE.</source>
        <translation>SØRG FOR AT ENHETEN ER KOBLET TIL
PC-EN MED USB-KABEL ELLER DONGLE.</translation>
    </message>
    <message>
        <source>NEED HELP?</source>
        <translation>TRENGER DU HJELP?</translation>
    </message>
    <message>
        <source>TO PAIR THE HEADPHONES WITH THE DONGLE AGAIN, HOLD THE DONGLE&apos;S BUTTON UNTIL ITS LIGHT BLINKS FASTER, THEN PUSH THE HEADPHONES&apos; POWER SWITCH BEYOND THE ON POSITION UNTIL A TONE SOUNDS. PAIRING TAKES A FEW SECONDS.</source>
        <translation>FOR Å KOBLE HODETELEFONENE SAMMEN MED DONGLEN PÅ NYTT HOLDER DU INNE KNAPPEN PÅ DONGLEN TIL LAMPEN BLINKER RASKERE, OG SKYVER DERETTER AV/PÅ-BRYTEREN PÅ HODETELEFONENE FORBI ON-STILLINGEN TIL DU HØRER EN TONE. SAMMENKOBLINGEN TAR NOEN SEKUNDER.</translation>
    </message>
    <message>
        <source>IF THE HEADPHONES STOPPED WORKING AFTER AN UPDATE, CONNECT THEM WITH THE USB CABLE INSTEAD OF THE DONGLE: THIS STARTS THE RECOVERY PROCEDURE.</source>
        <translation>HVIS HODETELEFONENE SLUTTET Å VIRKE ETTER EN OPPDATERING, KOBLER DU DEM TIL MED USB-KABELEN I STEDET FOR DONGLEN: DA STARTER GJENOPPRETTINGEN.</translation>
    </message>
    <message>
        <source>SERVICE NOT RUNNING!</source>
        <translation>TJENESTEN KJØRER IKKE!</translation>
    </message>
    <message>
        <source>THE KAV VELMORINE SERVICE IS NOT RUNNING.
YOUR HEADPHONES SHOW AGAIN AS SOON AS IT IS BACK.</source>
        <translation>KAV VELMORINE-TJENESTEN KJØRER IKKE.
HODETELEFONENE VISES IGJEN SÅ SNART DEN ER TILBAKE.</translation>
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
        <translation>GJENOPPRETTE FABRIKKINNSTILLINGENE?</translation>
    </message>
    <message>
        <source>ALL STORED PROFILES AND PRESETS WILL BE ERASED

</source>
        <translation>ALLE LAGREDE PROFILER OG FORHÅNDSINNSTILLINGER BLIR SLETTET

</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>JA</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>NEI</translation>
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
        <translation>NEDLASTINGSFEIL</translation>
    </message>
    <message>
        <source>UPDATE NOT STARTED</source>
        <translation>OPPDATERINGEN ER IKKE STARTET</translation>
    </message>
    <message>
        <source>CAN&apos;T START UPDATE ENGINE</source>
        <translation>KAN IKKE STARTE OPPDATERINGSMODULEN</translation>
    </message>
    <message>
        <source>DEVICE WAS DISCONNECTED</source>
        <translation>ENHETEN BLE KOBLET FRA</translation>
    </message>
    <message>
        <source>HEADPHONES ARE NOT FOUND</source>
        <translation>FANT IKKE HODETELEFONENE</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateWizard</name>
    <message>
        <source>DO NOT DISCONNECT THE HEADPHONES</source>
        <translation>IKKE KOBLE FRA HODETELEFONENE</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE THAT THE HEADPHONES STAY CONNECTED TO
YOUR COMPUTER UNTIL THE END OF THE INSTALLATION PROCESS.
INTERNET CONNECTION IS REQUIRED.</source>
        <translation>SØRG FOR AT HODETELEFONENE ER KOBLET TIL
DATAMASKINEN TIL INSTALLASJONEN ER FERDIG.
INTERNETTILKOBLING KREVES.</translation>
    </message>
    <message>
        <source>START</source>
        <translation>START</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>AVBRYT</translation>
    </message>
    <message>
        <source>HEADPHONES FIRMWARE UPDATE PROCESS</source>
        <translation>FASTVAREOPPDATERING FOR HODETELEFONENE</translation>
    </message>
    <message>
        <source>THIS PROCESS REQUIRES AT LEAST 25% OF COMPUTER BATTERY
OR CONSTANT CONNECTION TO A POWER SOURCE</source>
        <translation>DENNE PROSESSEN KREVER MINST 25 % BATTERI PÅ DATAMASKINEN
ELLER FAST TILKOBLING TIL STRØM</translation>
    </message>
    <message>
        <source>DOWNLOADING FIRMWARE UPDATE </source>
        <translation>LASTER NED FASTVAREOPPDATERING </translation>
    </message>
    <message>
        <source>DO NOT DISCONNECT WIRELESS DONGLE</source>
        <translation>IKKE KOBLE FRA DEN TRÅDLØSE DONGLEN</translation>
    </message>
    <message>
        <source>INSTALLING WIRELESS DONGLE FIRMWARE UPDATE </source>
        <translation>INSTALLERER FASTVAREOPPDATERING FOR DEN TRÅDLØSE DONGLEN </translation>
    </message>
    <message>
        <source>CONNECT USB CABLE BETWEEN THE HEADPHONES AND THIS COMPUTER</source>
        <translation>KOBLE HODETELEFONENE TIL DENNE DATAMASKINEN MED EN USB-KABEL</translation>
    </message>
    <message>
        <source>NEXT</source>
        <translation>NESTE</translation>
    </message>
    <message>
        <source>INSTALLING FIRMWARE UPDATE </source>
        <translation>INSTALLERER FASTVAREOPPDATERING </translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE DISCONNECTED...</source>
        <translation>VENTER PÅ AT HODETELEFONENE KOBLES FRA...</translation>
    </message>
    <message>
        <source>DISCONNECT THE HEADPHONES</source>
        <translation>KOBLE FRA HODETELEFONENE</translation>
    </message>
    <message>
        <source>WAITING FOR THE DONGLE TO BE CONNECTED...</source>
        <translation>VENTER PÅ AT DONGLEN KOBLES TIL...</translation>
    </message>
    <message>
        <source>PLUG IN WIRELESS DONGLE</source>
        <translation>KOBLE TIL DEN TRÅDLØSE DONGLEN</translation>
    </message>
    <message>
        <source>WAITING FOR WIRELESS CONNECTION...</source>
        <translation>VENTER PÅ TRÅDLØS TILKOBLING...</translation>
    </message>
    <message>
        <source>TURN THE HEADPHONES OFF AND ON, THEN PAIR THEM WITH THE DONGLE:
PRESS THE BUTTON ON THE DONGLE AND HOLD IT UNTIL THE LED STARTS BLINKING FASTER, THEN SHIFT
THE POWER SWITCH ON THE HEADSET BEYOND THE ON POSITION AND HOLD IT UNTIL YOU HEAR A TONE.
THE HEADSET WILL PAIR WITH THE DONGLE IN A FEW SECONDS.</source>
        <translation>SLÅ HODETELEFONENE AV OG PÅ, OG KOBLE DEM DERETTER SAMMEN MED DONGLEN:
HOLD INNE KNAPPEN PÅ DONGLEN TIL LAMPEN BLINKER RASKERE, OG SKYV DERETTER
AV/PÅ-BRYTEREN PÅ HODESETTET FORBI ON-STILLINGEN, OG HOLD DEN TIL DU HØRER EN TONE.
HODESETTET KOBLES SAMMEN MED DONGLEN I LØPET AV NOEN SEKUNDER.</translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE CONNECTED...</source>
        <translation>VENTER PÅ AT HODETELEFONENE KOBLES TIL...</translation>
    </message>
    <message>
        <source>HEADPHONES WILL NOW BE RECONNECTED</source>
        <translation>HODETELEFONENE KOBLES NÅ TIL PÅ NYTT</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE SUCCESSFUL!</source>
        <translation>FASTVAREOPPDATERINGEN ER FULLFØRT!</translation>
    </message>
    <message>
        <source>DONE</source>
        <translation>FERDIG</translation>
    </message>
    <message>
        <source>A NEW SOFTWARE FOR YOUR DEVICE IS AVAILABLE</source>
        <translation>NY PROGRAMVARE ER TILGJENGELIG FOR ENHETEN DIN</translation>
    </message>
    <message>
        <source>THE LATEST UPDATE OF YOUR DEVICE WAS UNSUCCESSFUL</source>
        <translation>DEN SISTE OPPDATERINGEN AV ENHETEN DIN MISLYKTES</translation>
    </message>
    <message>
        <source>PLEASE UPDATE YOUR DEVICE TO IMPROVE ITS STABILITY AND GET THE LATEST FEATURES
</source>
        <translation>OPPDATER ENHETEN FOR Å FORBEDRE STABILITETEN OG FÅ DE NYESTE FUNKSJONENE
</translation>
    </message>
    <message>
        <source>PLEASE REPEAT THE UPDATE TO ENSURE THAT YOUR DEVICE IS FULLY FUNCTIONAL.
</source>
        <translation>GJENTA OPPDATERINGEN FOR Å SIKRE AT ENHETEN FUNGERER FULLT UT.
</translation>
    </message>
    <message>
        <source>UPDATE</source>
        <translation>OPPDATER</translation>
    </message>
    <message>
        <source>THE FIRMWARE OF YOUR DEVICE SEEMS TO BE DAMAGED</source>
        <translation>FASTVAREN PÅ ENHETEN DIN SER UT TIL Å VÆRE SKADET</translation>
    </message>
    <message>
        <source>IT IS STRONGLY RECOMMENDED TO UPDATE ITS FIRMWARE.
</source>
        <translation>DET ANBEFALES STERKT Å OPPDATERE FASTVAREN.
</translation>
    </message>
    <message>
        <source>PLEASE SELECT YOUR HEADPHONES&apos; MODEL</source>
        <translation>VELG MODELLEN TIL HODETELEFONENE DINE</translation>
    </message>
    <message>
        <source>PLEASE DISCONNECT THE USB CABLE FROM THE PC,
THEN CONNECT ONE END OF THE AUX AUDIO CABLE TO THE 3.5MM SOCKET OF THE HEADSET,
LEAVING THE OTHER END NOT CONNECTED, AND THEN CONNECT THE USB CABLE BACK TO THE PC.</source>
        <translation>KOBLE USB-KABELEN FRA PC-EN,
KOBLE DERETTER DEN ENE ENDEN AV AUX-LYDKABELEN TIL 3,5 MM-KONTAKTEN PÅ HODESETTET,
LA DEN ANDRE ENDEN VÆRE LØS, OG KOBLE SÅ USB-KABELEN TIL PC-EN IGJEN.</translation>
    </message>
    <message>
        <source>UPDATE ERROR</source>
        <translation>OPPDATERINGSFEIL</translation>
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
        <translation>ROMLYD</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>MIKROFON</translation>
    </message>
    <message>
        <source>SYSTEM SOFTWARE</source>
        <translation>SYSTEMPROGRAMVARE</translation>
    </message>
    <message>
        <source>HELP</source>
        <translation>HJELP</translation>
    </message>
    <message>
        <source>RESTORING FACTORY SETTINGS...</source>
        <translation>GJENOPPRETTER FABRIKKINNSTILLINGER...</translation>
    </message>
    <message>
        <source>PREPARING THE SOFTWARE...</source>
        <translation>KLARGJØR PROGRAMVAREN...</translation>
    </message>
    <message>
        <source>CONNECTED TO 2.4 GHZ</source>
        <translation>TILKOBLET VIA 2,4 GHZ</translation>
    </message>
    <message>
        <source>CONNECTED VIA USB</source>
        <translation>TILKOBLET VIA USB</translation>
    </message>
    <message>
        <source>DOWNLOAD FAILED!</source>
        <translation>NEDLASTINGEN MISLYKTES!</translation>
    </message>
    <message>
        <source>PLEASE CHECK YOUR INTERNET CONNECTION AND TRY AGAIN.</source>
        <translation>KONTROLLER INTERNETTILKOBLINGEN OG PRØV PÅ NYTT.</translation>
    </message>
    <message>
        <source>THE DOWNLOADED PACKAGE FAILED ITS CHECK AND WAS NOT INSTALLED.</source>
        <translation>DEN NEDLASTEDE PAKKEN BESTO IKKE KONTROLLEN OG BLE IKKE INSTALLERT.</translation>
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
        <translation>SPILL</translation>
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
        <translation>HODESPORING</translation>
    </message>
</context>
<context>
    <name>HelpView</name>
    <message>
        <source>Getting Started</source>
        <translation>Kom i gang</translation>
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
        <translation>Romlyd</translation>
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
        <translation>Åpen kildekode</translation>
    </message>
    <message>
        <source>Tip: hold the headset&apos;s microphone-mute button for 5 seconds to turn the lighting on or off.</source>
        <translation>Tips: Hold inne mikrofondempeknappen på hodesettet i 5 sekunder for å slå lyset på eller av.</translation>
    </message>
    <message>
        <source>In basic mode, choose a lighting preset from the drop-down list. In advanced mode, choose the zone, the tempo and the effect, and set the colours on the effects bar with the colour wheel.</source>
        <translation>I grunnmodus velger du en forhåndsinnstilling for lys fra rullegardinlisten. I avansert modus velger du sone, tempo og effekt, og stiller inn fargene på effektlinjen med fargehjulet.</translation>
    </message>
    <message>
        <source>This application lets you choose the surround settings, test your microphone and keep separate user profiles, each with its own equalizer and lighting presets.

The headset&apos;s information is shown at the top of the window; the sections are listed on the left.

The FAQ and User Manual buttons lead to more information.</source>
        <translation>Med dette programmet kan du velge surroundinnstillinger, teste mikrofonen og ha separate brukerprofiler, hver med egne forhåndsinnstillinger for equalizer og lys.

Informasjonen om hodesettet vises øverst i vinduet; delene er oppført til venstre.

Knappene FAQ og Brukerhåndbok gir mer informasjon.</translation>
    </message>
    <message>
        <source>Set the equalizer bands by hand, or take one of the predefined gaming presets and adjust it to your taste.</source>
        <translation>Still inn equalizerbåndene manuelt, eller velg en av de forhåndsdefinerte spillinnstillingene og tilpass den etter din smak.</translation>
    </message>
    <message>
        <source>The headset has one lighting zone: the logo.</source>
        <translation>Hodesettet har én lyssone: logoen.</translation>
    </message>
    <message>
        <source>The headset has two lighting zones: the logo and the ring.</source>
        <translation>Hodesettet har to lyssoner: logoen og ringen.</translation>
    </message>
    <message>
        <source>The headset has three lighting zones: the logo, the ring and the notch.</source>
        <translation>Hodesettet har tre lyssoner: logoen, ringen og hakket.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.</source>
        <translation>Virtuell surround plasserer lyden rundt deg. I grunnmodus velger du liten, middels eller stor hodestørrelse; i avansert modus angir du nøyaktig hodediameter og høyde. Prøv det med demoen for kanalidentifisering.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.

You can choose between Ambivel, the suite&apos;s own surround mode, and DTS Headphone X: V2.0. RESET SETTINGS brings back the default sizes.</source>
        <translation>Virtuell surround plasserer lyden rundt deg. I grunnmodus velger du liten, middels eller stor hodestørrelse; i avansert modus angir du nøyaktig hodediameter og høyde. Prøv det med demoen for kanalidentifisering.

Du kan velge mellom Ambivel, programpakkens egen surroundmodus, og DTS Headphone X: V2.0. TILBAKESTILL gir deg standardstørrelsene tilbake.</translation>
    </message>
    <message>
        <source>Orbivel is a 360-degree spatial sound that follows your head with the headset&apos;s head tracker. Set your head size, and calibrate it to your ears with the ear calibration.

To re-center the head tracker, press the RE-CENTER button in the window and click anywhere while looking at the bullseye; or press the re-center button on the ear cup while facing your primary monitor.</source>
        <translation>Orbivel er 360-graders romlyd som følger hodet ditt med hodesettets hodesporing. Still inn hodestørrelsen, og tilpass lyden til ørene dine med ørekalibreringen.

For å sentrere hodesporingen på nytt trykker du på knappen SENTRER i vinduet og klikker hvor som helst mens du ser på blinken; eller trykker på sentreringsknappen på øreklokken mens du vender mot hovedskjermen.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume with the MIC VOLUME slider.</source>
        <translation>Still inn mikrofonvolumet med glidebryteren MIKROFONVOLUM.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Still inn mikrofonvolumet og medhør, som lar deg høre din egen stemme.

Mikrofonen dempes når den vippes opp (et rødt lys viser at den er dempet), og med dempeknappen på venstre øreklokke.</translation>
    </message>
    <message>
        <source>Test your microphone and set its volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Test mikrofonen, og still inn volumet og medhør, som lar deg høre din egen stemme.

Mikrofonen dempes når den vippes opp (et rødt lys viser at den er dempet), og med dempeknappen på venstre øreklokke.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.</source>
        <translation>Still inn mikrofonvolumet og medhør, som lar deg høre din egen stemme.</translation>
    </message>
    <message>
        <source>Keep the software up to date: the SYSTEM SOFTWARE section checks for a new version and installs it.</source>
        <translation>Hold programvaren oppdatert: delen SYSTEMPROGRAMVARE ser etter en ny versjon og installerer den.</translation>
    </message>
    <message>
        <source>Keep the software and the headset&apos;s firmware up to date: the SYSTEM SOFTWARE section checks for new versions and installs them.</source>
        <translation>Hold programvaren og fastvaren til hodesettet oppdatert: delen SYSTEMPROGRAMVARE ser etter nye versjoner og installerer dem.</translation>
    </message>
    <message>
        <source>This application uses the following open source components:</source>
        <translation>Dette programmet bruker følgende komponenter med åpen kildekode:</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>User Manual</source>
        <translation>Brukerhåndbok</translation>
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
        <translation>FARGE</translation>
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
        <translation>HAKK</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>PÅ</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>AV</translation>
    </message>
    <message>
        <source>THE HEADPHONES LIGHTING IS OFF</source>
        <translation>LYSET PÅ HODETELEFONENE ER AV</translation>
    </message>
    <message>
        <source>ADVANCED MODE</source>
        <translation>AVANSERT MODUS</translation>
    </message>
    <message>
        <source>SYNC ALL LIGHTS</source>
        <translation>SYNKRONISER ALLE LYS</translation>
    </message>
</context>
<context>
    <name>MicrophoneIndicator</name>
    <message>
        <source>MICROPHONE MUTED</source>
        <translation>MIKROFONEN ER DEMPET</translation>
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
        <translation>MIC AV</translation>
    </message>
    <message>
        <source>MIC ON</source>
        <translation>MIC PÅ</translation>
    </message>
    <message>
        <source>YOUR MICROPHONE IS MUTED


UNMUTE YOUR MICROPHONE IN THE SYSTEM SOUND SETTINGS</source>
        <translation>MIKROFONEN DIN ER DEMPET


OPPHEV DEMPINGEN I LYDINNSTILLINGENE I SYSTEMET</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>MIKROFONEN ER AV


SETT INN BØYLEMIKROFONEN
ELLER
TRYKK PÅ DEMPEKNAPPEN
PÅ HODETELEFONENE</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>MIKROFONEN ER AV


SENK BØYLEMIKROFONEN
ELLER
TRYKK PÅ DEMPEKNAPPEN
PÅ HODETELEFONENE</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>MIKROFONNIVÅ</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>MIKROFONVOLUM</translation>
    </message>
    <message>
        <source>SIDETONE</source>
        <translation>MEDHØR</translation>
    </message>
    <message>
        <source>ACTIVE NOISE CANCELLATION (ANC) / CLARIVO (CV) WILL BE SWITCHED OFF WHEN SIDETONE IS ACTIVE</source>
        <translation>AKTIV STØYDEMPING (ANC) / CLARIVO (CV) SLÅS AV NÅR MEDHØR ER AKTIVT</translation>
    </message>
    <message>
        <source>RESET MIC SETTINGS</source>
        <translation>TILBAKESTILL MIKROFON</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>NOT FOUND</source>
        <translation>IKKE FUNNET</translation>
    </message>
</context>
<context>
    <name>RecenterControlButton</name>
    <message>
        <source>RE-CENTER</source>
        <translation>SENTRER</translation>
    </message>
</context>
<context>
    <name>RecenterModeWindow</name>
    <message>
        <source>RE-CENTER MODE</source>
        <translation>SENTRERINGSMODUS</translation>
    </message>
    <message>
        <source>LOOK AT THE BULLSEYE ON THE SELECTED SCREEN AND CLICK THE LEFT MOUSE BUTTON</source>
        <translation>SE PÅ BLINKEN PÅ DEN VALGTE SKJERMEN, OG KLIKK MED VENSTRE MUSEKNAPP</translation>
    </message>
    <message>
        <source>TO ACHIEVE THE BEST RESULTS, PLEASE HOLD YOUR HEAD STRAIGHT.</source>
        <translation>HOLD HODET RETT FOR Å FÅ BEST RESULTAT.</translation>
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
        <translation>DENNE DELEN ER IKKE TILGJENGELIG I DENNE VERSJONEN.</translation>
    </message>
</context>
<context>
    <name>SoftwareUpdateButton</name>
    <message>
        <source>VERSION: %1</source>
        <translation>VERSJON: %1</translation>
    </message>
    <message>
        <source>DOWNLOADING %1%</source>
        <translation>LASTER NED %1%</translation>
    </message>
</context>
<context>
    <name>SpatialSoundSwitch</name>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Toggle Button</comment>
        <translation>ROMLYD</translation>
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
        <translation>SAMMENKOBLER</translation>
    </message>
</context>
<context>
    <name>SurroundKAV3dView</name>
    <message>
        <source>ADVANCED MODE</source>
        <translation>AVANSERT MODUS</translation>
    </message>
    <message>
        <source>HEAD DIAMETER</source>
        <translation>HODEDIAMETER</translation>
    </message>
    <message>
        <source>BODY HEIGHT</source>
        <translation>KROPPSHØYDE</translation>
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
        <translation>TILBAKESTILL</translation>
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
        <translation>HODETELEFONENE ER I
STEREOMODUS.

VELG %1 
FOR Å OPPLEVE HELT
OPPSLUKENDE LYD MED VÅR
NYE TEKNOLOGI FOR
VIRTUALISERING AV 3D-LYD</translation>
    </message>
</context>
<context>
    <name>SurroundView</name>
    <message>
        <source>OFF</source>
        <translation>AV</translation>
    </message>
</context>
<context>
    <name>SystemButton</name>
    <message>
        <source>LATEST VERSION</source>
        <translation>NYESTE VERSJON</translation>
    </message>
    <message>
        <source>CHECK FOR UPDATE</source>
        <translation>SE ETTER OPPDATERING</translation>
    </message>
    <message>
        <source>CHECKING FOR UPDATE</source>
        <translation>SØKER...</translation>
    </message>
    <message>
        <source>NETWORK ERROR</source>
        <translation>NETTVERKSFEIL</translation>
    </message>
    <message>
        <source>INSTALL UPDATE</source>
        <translation>INSTALLER OPPDATERING</translation>
    </message>
    <message>
        <source>DOWNLOADING... </source>
        <translation>LASTER NED... </translation>
    </message>
    <message>
        <source>DOWNLOAD CANCELLED</source>
        <translation>NEDLASTING AVBRUTT</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>AVBRYT</translation>
    </message>
</context>
<context>
    <name>SystemTrayIconProperty</name>
    <message>
        <source>A new version of the app is available. Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>En ny versjon av appen er tilgjengelig. Åpne appen og gå til fanen SYSTEMPROGRAMVARE for å oppdatere den.</translation>
    </message>
    <message>
        <source>A new software for your device is available.  Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>Ny programvare er tilgjengelig for enheten din. Åpne appen og gå til fanen SYSTEMPROGRAMVARE for å oppdatere den.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Avslutt</translation>
    </message>
</context>
<context>
    <name>SystemView</name>
    <message>
        <source>SOFTWARE</source>
        <translation>PROGRAMVARE</translation>
    </message>
    <message>
        <source>test configuration</source>
        <translation>testkonfigurasjon</translation>
    </message>
    <message>
        <source>FIRMWARE</source>
        <translation>FASTVARE</translation>
    </message>
    <message>
        <source>VERSION: %1</source>
        <translation>VERSJON: %1</translation>
    </message>
    <message>
        <source>LANGUAGE</source>
        <translation>SPRÅK</translation>
    </message>
    <message>
        <source>FACTORY SETTINGS</source>
        <translation>FABRIKKINNSTILLINGER</translation>
    </message>
    <message>
        <source>RESTORE</source>
        <translation>GJENOPPRETT</translation>
    </message>
</context>
<context>
    <name>TrayWindow</name>
    <message>
        <source>OPEN</source>
        <translation>ÅPNE</translation>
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
        <translation>MELLOM HODESETT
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
        <translation>Beklager, men dette navnet finnes allerede</translation>
    </message>
</context>
<context>
    <name>UserProfileDelegate</name>
    <message>
        <source>YES, DELETE</source>
        <translation>JA, SLETT</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>AVBRYT</translation>
    </message>
</context>
<context>
    <name>VolumeIndicator</name>
    <message>
        <source>VOLUME %1%</source>
        <translation>VOLUM %1%</translation>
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
