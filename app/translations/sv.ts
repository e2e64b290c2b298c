<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sv">
<context>
    <name>ActivationStatusDialog</name>
    <message>
        <source>PLEASE WAIT</source>
        <translation>VÄNTA</translation>
    </message>
</context>
<context>
    <name>BatteryIndicator</name>
    <message>
        <source>BATTERY LOW</source>
        <translation>LÅG BATTERINIVÅ</translation>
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
        <translation>KOPPLA UR BOMMIKROFONEN OCH
ANSLUT KALIBRERINGSMIKROFONEN</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR LEFT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>PLACERA KALIBRERINGSMIKROFONEN I DITT VÄNSTRA ÖRA*
OCH VÄNTA TILLS EN LÄMPLIG BRUSNIVÅ HAR UPPTÄCKTS</translation>
    </message>
    <message>
        <source>ANALYZING</source>
        <translation>ANALYSERAR</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR RIGHT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>PLACERA KALIBRERINGSMIKROFONEN I DITT HÖGRA ÖRA*
OCH VÄNTA TILLS EN LÄMPLIG BRUSNIVÅ HAR UPPTÄCKTS</translation>
    </message>
    <message>
        <source>REMOVE THE CALIBRATION MIC AND
PLUG BACK THE BOOM MIC</source>
        <translation>TA BORT KALIBRERINGSMIKROFONEN OCH
ANSLUT BOMMIKROFONEN IGEN</translation>
    </message>
    <message>
        <source>VERIFY THE QUALITY OF THE NEW CALIBRATION</source>
        <translation>KONTROLLERA KVALITETEN PÅ DEN NYA KALIBRERINGEN</translation>
    </message>
    <message>
        <source>PRESS NEXT WHEN READY</source>
        <translation>TRYCK PÅ NÄSTA NÄR DU ÄR REDO</translation>
    </message>
    <message>
        <source>*PLACE IT AS AN EAR PLUG IN A COMFORTABLE MANNER</source>
        <translation>*SÄTT IN DEN SOM EN ÖRONPROPP SÅ ATT DEN SITTER BEKVÄMT</translation>
    </message>
    <message>
        <source>PRESS ACCEPT TO SAVE THE NEW CALIBRATION SETTINGS</source>
        <translation>TRYCK PÅ SPARA FÖR ATT BEHÅLLA DEN NYA KALIBRERINGEN</translation>
    </message>
    <message>
        <source>SPATIAL SOUND CALIBRATION PROCESS</source>
        <translation>KALIBRERING AV RUMSLJUD</translation>
    </message>
    <message>
        <source>REQUIRED ACTION:</source>
        <translation>ÅTGÄRD SOM KRÄVS:</translation>
    </message>
    <message>
        <source>THE MEASUREMENT FAILED. CHECK THE CALIBRATION MIC
AND PRESS NEXT TO MEASURE AGAIN</source>
        <translation>MÄTNINGEN MISSLYCKADES. KOLLA KALIBRERINGSMIKROFONEN
OCH TRYCK PÅ NÄSTA FÖR ATT MÄTA IGEN</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>MIKROFONNIVÅ</translation>
    </message>
    <message>
        <source>NEXT &gt;</source>
        <translation>NÄSTA</translation>
    </message>
    <message>
        <source>TEST</source>
        <translation>TESTA</translation>
    </message>
    <message>
        <source>REJECT</source>
        <translation>AVVISA</translation>
    </message>
    <message>
        <source>ACCEPT &gt;</source>
        <translation>SPARA &gt;</translation>
    </message>
    <message>
        <source>STOP CALIBRATION PROCESS?</source>
        <translation>AVBRYTA KALIBRERINGEN?</translation>
    </message>
    <message>
        <source>ALL PROGRESS WILL BE LOST AND NO OPTION WILL BE SAVED</source>
        <translation>ALLA FRAMSTEG GÅR FÖRLORADE OCH INGA INSTÄLLNINGAR SPARAS</translation>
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
        <translation>MITT</translation>
    </message>
    <message>
        <source>RIGHT</source>
        <translation>HÖGER</translation>
    </message>
    <message>
        <source>RIGHT SIDE 
SURROUND</source>
        <translation>HÖGER SIDO- 
SURROUND</translation>
    </message>
    <message>
        <source>RIGHT REAR 
SURROUND</source>
        <translation>HÖGER BAK- 
SURROUND</translation>
    </message>
    <message>
        <source>LEFT REAR 
 SURROUND</source>
        <translation>VÄNSTER BAK- 
 SURROUND</translation>
    </message>
    <message>
        <source>LEFT SIDE 
 SURROUND</source>
        <translation>VÄNSTER SIDO- 
 SURROUND</translation>
    </message>
    <message>
        <source>LEFT</source>
        <translation>VÄNSTER</translation>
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
        <translation>BESÖK %1</translation>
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
        <translation>ANSLUTEN VIA USB</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>BELYSNING</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>MIKROFONNIVÅ</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>MIKROFONVOLYM</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF</source>
        <translation>MIKROFONEN ÄR AV</translation>
    </message>
    <message>
        <source>INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>ANSLUT BOMMIKROFONEN
ELLER
TRYCK PÅ LJUD AV-KNAPPEN
PÅ HÖRLURARNA</translation>
    </message>
    <message>
        <source>LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>FÄLL NER BOMMIKROFONEN
ELLER
TRYCK PÅ LJUD AV-KNAPPEN
PÅ HÖRLURARNA</translation>
    </message>
</context>
<context>
    <name>DefaultDeviceWarning</name>
    <message>
        <source>YOUR VELMORA DEVICE IS NOT CONFIGURED CORRECTLY.</source>
        <translation>DIN VELMORA-ENHET ÄR INTE KORREKT KONFIGURERAD.</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE TO ASSIGN THE GAME DEVICE AS THE DEFAULT DEVICE, AND
 THE CHAT DEVICE AS THE DEFAULT COMMUNICATION DEVICE IN THE SYSTEM SOUND SETTINGS.</source>
        <translation>ANGE I SYSTEMETS LJUDINSTÄLLNINGAR GAME-ENHETEN SOM STANDARDENHET OCH
 CHAT-ENHETEN SOM STANDARDENHET FÖR KOMMUNIKATION.</translation>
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
        <translation>INGEN ANSLUTNING MELLAN HÖRLURAR OCH DONGEL</translation>
    </message>
    <message>
        <source>HEADPHONES NOT FOUND!</source>
        <translation>HÖRLURARNA HITTADES INTE!</translation>
    </message>
    <message>
        <source>THE DONGLE IS CONNECTED TO THE COMPUTER BUT
THE HEADPHONES ARE TURNED OFF OR NOT PAIRED</source>
        <translation>DONGELN ÄR ANSLUTEN TILL DATORN, MEN
HÖRLURARNA ÄR AVSTÄNGDA ELLER INTE PARKOPPLADE</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE YOUR DEVICE IS CONNECTED
TO THE PC VIA USB CABLE OR DONGLE.</source>
        <translation>SE TILL ATT ENHETEN ÄR ANSLUTEN
TILL DATORN MED USB-KABEL ELLER DONGEL.</translation>
    </message>
    <message>
        <source>NEED HELP?</source>
        <translation>BEHÖVER DU HJÄLP?</translation>
    </message>
    <message>
        <source>TO PAIR THE HEADPHONES WITH THE DONGLE AGAIN, HOLD THE DONGLE&apos;S BUTTON UNTIL ITS LIGHT BLINKS FASTER, THEN PUSH THE HEADPHONES&apos; POWER SWITCH BEYOND THE ON POSITION UNTIL A TONE SOUNDS. PAIRING TAKES A FEW SECONDS.</source>
        <translation>FÖR ATT PARKOPPLA HÖRLURARNA MED DONGELN IGEN HÅLLER DU NER DONGELNS KNAPP TILLS LAMPAN BLINKAR SNABBARE OCH SKJUTER SEDAN HÖRLURARNAS STRÖMBRYTARE FÖRBI ON-LÄGET TILLS EN TON HÖRS. PARKOPPLINGEN TAR NÅGRA SEKUNDER.</translation>
    </message>
    <message>
        <source>IF THE HEADPHONES STOPPED WORKING AFTER AN UPDATE, CONNECT THEM WITH THE USB CABLE INSTEAD OF THE DONGLE: THIS STARTS THE RECOVERY PROCEDURE.</source>
        <translation>OM HÖRLURARNA SLUTADE FUNGERA EFTER EN UPPDATERING ANSLUTER DU DEM MED USB-KABELN I STÄLLET FÖR DONGELN: DÅ STARTAR ÅTERSTÄLLNINGEN.</translation>
    </message>
    <message>
        <source>SERVICE NOT RUNNING!</source>
        <translation>TJÄNSTEN KÖRS INTE!</translation>
    </message>
    <message>
        <source>THE KAV VELMORINE SERVICE IS NOT RUNNING.
YOUR HEADPHONES SHOW AGAIN AS SOON AS IT IS BACK.</source>
        <translation>TJÄNSTEN KAV VELMORINE KÖRS INTE.
DINA HÖRLURAR VISAS IGEN SÅ SNART DEN ÄR TILLBAKA.</translation>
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
        <translation>ÅTERSTÄLLA FABRIKSINSTÄLLNINGARNA?</translation>
    </message>
    <message>
        <source>ALL STORED PROFILES AND PRESETS WILL BE ERASED

</source>
        <translation>ALLA SPARADE PROFILER OCH FÖRINSTÄLLNINGAR RADERAS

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
        <translation>KAN INTE HÄMTA STRÖMSTATUS</translation>
    </message>
    <message>
        <source>DOWNLOAD ERROR</source>
        <translation>NEDLADDNINGSFEL</translation>
    </message>
    <message>
        <source>UPDATE NOT STARTED</source>
        <translation>UPPDATERINGEN STARTADES INTE</translation>
    </message>
    <message>
        <source>CAN&apos;T START UPDATE ENGINE</source>
        <translation>KAN INTE STARTA UPPDATERINGSMODULEN</translation>
    </message>
    <message>
        <source>DEVICE WAS DISCONNECTED</source>
        <translation>ENHETEN KOPPLADES FRÅN</translation>
    </message>
    <message>
        <source>HEADPHONES ARE NOT FOUND</source>
        <translation>HÖRLURARNA HITTADES INTE</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateWizard</name>
    <message>
        <source>DO NOT DISCONNECT THE HEADPHONES</source>
        <translation>KOPPLA INTE FRÅN HÖRLURARNA</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE THAT THE HEADPHONES STAY CONNECTED TO
YOUR COMPUTER UNTIL THE END OF THE INSTALLATION PROCESS.
INTERNET CONNECTION IS REQUIRED.</source>
        <translation>SE TILL ATT HÖRLURARNA FÖRBLIR ANSLUTNA TILL
DATORN TILLS INSTALLATIONEN ÄR KLAR.
INTERNETANSLUTNING KRÄVS.</translation>
    </message>
    <message>
        <source>START</source>
        <translation>STARTA</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>AVBRYT</translation>
    </message>
    <message>
        <source>HEADPHONES FIRMWARE UPDATE PROCESS</source>
        <translation>UPPDATERING AV HÖRLURARNAS FIRMWARE</translation>
    </message>
    <message>
        <source>THIS PROCESS REQUIRES AT LEAST 25% OF COMPUTER BATTERY
OR CONSTANT CONNECTION TO A POWER SOURCE</source>
        <translation>DEN HÄR PROCESSEN KRÄVER MINST 25 % BATTERI I DATORN
ELLER FAST ANSLUTNING TILL EN STRÖMKÄLLA</translation>
    </message>
    <message>
        <source>DOWNLOADING FIRMWARE UPDATE </source>
        <translation>LADDAR NER FIRMWAREUPPDATERING </translation>
    </message>
    <message>
        <source>DO NOT DISCONNECT WIRELESS DONGLE</source>
        <translation>KOPPLA INTE FRÅN DEN TRÅDLÖSA DONGELN</translation>
    </message>
    <message>
        <source>INSTALLING WIRELESS DONGLE FIRMWARE UPDATE </source>
        <translation>INSTALLERAR FIRMWAREUPPDATERING FÖR DEN TRÅDLÖSA DONGELN </translation>
    </message>
    <message>
        <source>CONNECT USB CABLE BETWEEN THE HEADPHONES AND THIS COMPUTER</source>
        <translation>ANSLUT HÖRLURARNA TILL DEN HÄR DATORN MED EN USB-KABEL</translation>
    </message>
    <message>
        <source>NEXT</source>
        <translation>NÄSTA</translation>
    </message>
    <message>
        <source>INSTALLING FIRMWARE UPDATE </source>
        <translation>INSTALLERAR FIRMWAREUPPDATERING </translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE DISCONNECTED...</source>
        <translation>VÄNTAR PÅ ATT HÖRLURARNA KOPPLAS FRÅN...</translation>
    </message>
    <message>
        <source>DISCONNECT THE HEADPHONES</source>
        <translation>KOPPLA FRÅN HÖRLURARNA</translation>
    </message>
    <message>
        <source>WAITING FOR THE DONGLE TO BE CONNECTED...</source>
        <translation>VÄNTAR PÅ ATT DONGELN ANSLUTS...</translation>
    </message>
    <message>
        <source>PLUG IN WIRELESS DONGLE</source>
        <translation>ANSLUT DEN TRÅDLÖSA DONGELN</translation>
    </message>
    <message>
        <source>WAITING FOR WIRELESS CONNECTION...</source>
        <translation>VÄNTAR PÅ TRÅDLÖS ANSLUTNING...</translation>
    </message>
    <message>
        <source>TURN THE HEADPHONES OFF AND ON, THEN PAIR THEM WITH THE DONGLE:
PRESS THE BUTTON ON THE DONGLE AND HOLD IT UNTIL THE LED STARTS BLINKING FASTER, THEN SHIFT
THE POWER SWITCH ON THE HEADSET BEYOND THE ON POSITION AND HOLD IT UNTIL YOU HEAR A TONE.
THE HEADSET WILL PAIR WITH THE DONGLE IN A FEW SECONDS.</source>
        <translation>STÄNG AV OCH SLÅ PÅ HÖRLURARNA OCH PARKOPPLA DEM SEDAN MED DONGELN:
HÅLL NER KNAPPEN PÅ DONGELN TILLS LAMPAN BLINKAR SNABBARE OCH SKJUT SEDAN
STRÖMBRYTAREN PÅ HEADSETET FÖRBI ON-LÄGET OCH HÅLL KVAR TILLS DU HÖR EN TON.
HEADSETET PARKOPPLAS MED DONGELN INOM NÅGRA SEKUNDER.</translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE CONNECTED...</source>
        <translation>VÄNTAR PÅ ATT HÖRLURARNA ANSLUTS...</translation>
    </message>
    <message>
        <source>HEADPHONES WILL NOW BE RECONNECTED</source>
        <translation>HÖRLURARNA ANSLUTS NU IGEN</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE SUCCESSFUL!</source>
        <translation>FIRMWAREUPPDATERINGEN LYCKADES!</translation>
    </message>
    <message>
        <source>DONE</source>
        <translation>KLAR</translation>
    </message>
    <message>
        <source>A NEW SOFTWARE FOR YOUR DEVICE IS AVAILABLE</source>
        <translation>NY PROGRAMVARA FINNS FÖR DIN ENHET</translation>
    </message>
    <message>
        <source>THE LATEST UPDATE OF YOUR DEVICE WAS UNSUCCESSFUL</source>
        <translation>DEN SENASTE UPPDATERINGEN AV DIN ENHET MISSLYCKADES</translation>
    </message>
    <message>
        <source>PLEASE UPDATE YOUR DEVICE TO IMPROVE ITS STABILITY AND GET THE LATEST FEATURES
</source>
        <translation>UPPDATERA ENHETEN FÖR ATT FÖRBÄTTRA STABILITETEN OCH FÅ DE SENASTE FUNKTIONERNA
</translation>
    </message>
    <message>
        <source>PLEASE REPEAT THE UPDATE TO ENSURE THAT YOUR DEVICE IS FULLY FUNCTIONAL.
</source>
        <translation>UPPREPA UPPDATERINGEN SÅ ATT ENHETEN FUNGERAR FULLT UT.
</translation>
    </message>
    <message>
        <source>UPDATE</source>
        <translation>UPPDATERA</translation>
    </message>
    <message>
        <source>THE FIRMWARE OF YOUR DEVICE SEEMS TO BE DAMAGED</source>
        <translation>ENHETENS FIRMWARE VERKAR VARA SKADAD</translation>
    </message>
    <message>
        <source>IT IS STRONGLY RECOMMENDED TO UPDATE ITS FIRMWARE.
</source>
        <translation>VI REKOMMENDERAR STARKT ATT DU UPPDATERAR DESS FIRMWARE.
</translation>
    </message>
    <message>
        <source>PLEASE SELECT YOUR HEADPHONES&apos; MODEL</source>
        <translation>VÄLJ MODELL PÅ DINA HÖRLURAR</translation>
    </message>
    <message>
        <source>PLEASE DISCONNECT THE USB CABLE FROM THE PC,
THEN CONNECT ONE END OF THE AUX AUDIO CABLE TO THE 3.5MM SOCKET OF THE HEADSET,
LEAVING THE OTHER END NOT CONNECTED, AND THEN CONNECT THE USB CABLE BACK TO THE PC.</source>
        <translation>KOPPLA LOSS USB-KABELN FRÅN DATORN,
ANSLUT SEDAN ENA ÄNDEN AV AUX-LJUDKABELN TILL HEADSETETS 3,5 MM-UTTAG,
LÅT DEN ANDRA ÄNDEN VARA OANSLUTEN OCH ANSLUT SEDAN USB-KABELN TILL DATORN IGEN.</translation>
    </message>
    <message>
        <source>UPDATE ERROR</source>
        <translation>UPPDATERINGSFEL</translation>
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
        <translation>BELYSNING</translation>
    </message>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Layout</comment>
        <translation>RUMSLJUD</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>MIKROFON</translation>
    </message>
    <message>
        <source>SYSTEM SOFTWARE</source>
        <translation>SYSTEMPROGRAMVARA</translation>
    </message>
    <message>
        <source>HELP</source>
        <translation>HJÄLP</translation>
    </message>
    <message>
        <source>RESTORING FACTORY SETTINGS...</source>
        <translation>ÅTERSTÄLLER FABRIKSINSTÄLLNINGAR...</translation>
    </message>
    <message>
        <source>PREPARING THE SOFTWARE...</source>
        <translation>FÖRBEREDER PROGRAMVARAN...</translation>
    </message>
    <message>
        <source>CONNECTED TO 2.4 GHZ</source>
        <translation>ANSLUTEN VIA 2,4 GHZ</translation>
    </message>
    <message>
        <source>CONNECTED VIA USB</source>
        <translation>ANSLUTEN VIA USB</translation>
    </message>
    <message>
        <source>DOWNLOAD FAILED!</source>
        <translation>NEDLADDNINGEN MISSLYCKADES!</translation>
    </message>
    <message>
        <source>PLEASE CHECK YOUR INTERNET CONNECTION AND TRY AGAIN.</source>
        <translation>KONTROLLERA INTERNETANSLUTNINGEN OCH FÖRSÖK IGEN.</translation>
    </message>
    <message>
        <source>THE DOWNLOADED PACKAGE FAILED ITS CHECK AND WAS NOT INSTALLED.</source>
        <translation>DET NEDLADDADE PAKETET KLARADE INTE KONTROLLEN OCH INSTALLERADES INTE.</translation>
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
        <translation>SPEL</translation>
    </message>
    <message>
        <source>CHAT</source>
        <translation>CHATT</translation>
    </message>
</context>
<context>
    <name>HeadTrackerSwitch</name>
    <message>
        <source>HEAD TRACKER</source>
        <translation>HUVUDSPÅRNING</translation>
    </message>
</context>
<context>
    <name>HelpView</name>
    <message>
        <source>Getting Started</source>
        <translation>Komma igång</translation>
    </message>
    <message>
        <source>Equalizer</source>
        <translation>Equalizer</translation>
    </message>
    <message>
        <source>Lighting</source>
        <translation>Belysning</translation>
    </message>
    <message>
        <source>Spatial sound</source>
        <translation>Rumsljud</translation>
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
        <translation>Öppen källkod</translation>
    </message>
    <message>
        <source>Tip: hold the headset&apos;s microphone-mute button for 5 seconds to turn the lighting on or off.</source>
        <translation>Tips: håll headsetets ljud av-knapp för mikrofonen intryckt i 5 sekunder för att tända eller släcka belysningen.</translation>
    </message>
    <message>
        <source>In basic mode, choose a lighting preset from the drop-down list. In advanced mode, choose the zone, the tempo and the effect, and set the colours on the effects bar with the colour wheel.</source>
        <translation>I grundläget väljer du en belysningsförinställning i listrutan. I avancerat läge väljer du zon, tempo och effekt och ställer in färgerna på effektfältet med färghjulet.</translation>
    </message>
    <message>
        <source>This application lets you choose the surround settings, test your microphone and keep separate user profiles, each with its own equalizer and lighting presets.

The headset&apos;s information is shown at the top of the window; the sections are listed on the left.

The FAQ and User Manual buttons lead to more information.</source>
        <translation>Med det här programmet kan du välja surroundinställningar, testa mikrofonen och ha separata användarprofiler, var och en med egna förinställningar för equalizer och belysning.

Informationen om headsetet visas högst upp i fönstret; avsnitten listas till vänster.

Knapparna Vanliga frågor och Bruksanvisning leder till mer information.</translation>
    </message>
    <message>
        <source>Set the equalizer bands by hand, or take one of the predefined gaming presets and adjust it to your taste.</source>
        <translation>Ställ in equalizerns band för hand eller välj en av de fördefinierade spelinställningarna och anpassa den efter din smak.</translation>
    </message>
    <message>
        <source>The headset has one lighting zone: the logo.</source>
        <translation>Headsetet har en belysningszon: logotypen.</translation>
    </message>
    <message>
        <source>The headset has two lighting zones: the logo and the ring.</source>
        <translation>Headsetet har två belysningszoner: logotypen och ringen.</translation>
    </message>
    <message>
        <source>The headset has three lighting zones: the logo, the ring and the notch.</source>
        <translation>Headsetet har tre belysningszoner: logotypen, ringen och skåran.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.</source>
        <translation>Virtuellt surroundljud placerar ljudet runt omkring dig. I grundläget väljer du liten, medelstor eller stor huvudstorlek; i avancerat läge anger du exakt huvuddiameter och längd. Prova med demon för kanalidentifiering.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.

You can choose between Ambivel, the suite&apos;s own surround mode, and DTS Headphone X: V2.0. RESET SETTINGS brings back the default sizes.</source>
        <translation>Virtuellt surroundljud placerar ljudet runt omkring dig. I grundläget väljer du liten, medelstor eller stor huvudstorlek; i avancerat läge anger du exakt huvuddiameter och längd. Prova med demon för kanalidentifiering.

Du kan välja mellan Ambivel, programsvitens eget surroundläge, och DTS Headphone X: V2.0. ÅTERSTÄLL INSTÄLLNINGAR återställer standardstorlekarna.</translation>
    </message>
    <message>
        <source>Orbivel is a 360-degree spatial sound that follows your head with the headset&apos;s head tracker. Set your head size, and calibrate it to your ears with the ear calibration.

To re-center the head tracker, press the RE-CENTER button in the window and click anywhere while looking at the bullseye; or press the re-center button on the ear cup while facing your primary monitor.</source>
        <translation>Orbivel är 360-graders rumsljud som följer ditt huvud med headsetets huvudspårning. Ställ in din huvudstorlek och anpassa ljudet efter dina öron med örkalibreringen.

För att centrera huvudspårningen igen trycker du på knappen CENTRERA i fönstret och klickar var som helst medan du tittar på måltavlan, eller trycker på centreringsknappen på hörlurskåpan medan du är vänd mot din huvudskärm.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume with the MIC VOLUME slider.</source>
        <translation>Ställ in mikrofonens volym med reglaget MIKROFONVOLYM.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Ställ in mikrofonens volym och medhörning, som låter dig höra din egen röst.

Mikrofonen stängs av när den fälls upp (en röd lampa visar att den är avstängd) och med ljud av-knappen på vänster hörlurskåpa.</translation>
    </message>
    <message>
        <source>Test your microphone and set its volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Testa mikrofonen och ställ in dess volym och medhörning, som låter dig höra din egen röst.

Mikrofonen stängs av när den fälls upp (en röd lampa visar att den är avstängd) och med ljud av-knappen på vänster hörlurskåpa.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.</source>
        <translation>Ställ in mikrofonens volym och medhörning, som låter dig höra din egen röst.</translation>
    </message>
    <message>
        <source>Keep the software up to date: the SYSTEM SOFTWARE section checks for a new version and installs it.</source>
        <translation>Håll programvaran uppdaterad: avsnittet SYSTEMPROGRAMVARA söker efter en ny version och installerar den.</translation>
    </message>
    <message>
        <source>Keep the software and the headset&apos;s firmware up to date: the SYSTEM SOFTWARE section checks for new versions and installs them.</source>
        <translation>Håll programvaran och headsetets firmware uppdaterade: avsnittet SYSTEMPROGRAMVARA söker efter nya versioner och installerar dem.</translation>
    </message>
    <message>
        <source>This application uses the following open source components:</source>
        <translation>Det här programmet använder följande komponenter med öppen källkod:</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>Vanliga frågor</translation>
    </message>
    <message>
        <source>User Manual</source>
        <translation>Bruksanvisning</translation>
    </message>
</context>
<context>
    <name>LightEffectColorPicker</name>
    <message>
        <source>Edit?</source>
        <translation>Redigera?</translation>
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
        <translation>FÄRG</translation>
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
        <translation>LOGOTYP</translation>
    </message>
    <message>
        <source>RING</source>
        <translation>RING</translation>
    </message>
    <message>
        <source>NOTCH</source>
        <translation>SKÅRA</translation>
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
        <translation>HÖRLURARNAS BELYSNING ÄR AV</translation>
    </message>
    <message>
        <source>ADVANCED MODE</source>
        <translation>AVANCERAT LÄGE</translation>
    </message>
    <message>
        <source>SYNC ALL LIGHTS</source>
        <translation>SYNKA ALLA LAMPOR</translation>
    </message>
</context>
<context>
    <name>MicrophoneIndicator</name>
    <message>
        <source>MICROPHONE MUTED</source>
        <translation>MIKROFONEN AVSTÄNGD</translation>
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
        <translation>MIKROFONEN ÄR AVSTÄNGD


SLÅ PÅ MIKROFONEN I SYSTEMETS LJUDINSTÄLLNINGAR</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>MIKROFONEN ÄR AV


ANSLUT BOMMIKROFONEN
ELLER
TRYCK PÅ LJUD AV-KNAPPEN
PÅ HÖRLURARNA</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>MIKROFONEN ÄR AV


FÄLL NER BOMMIKROFONEN
ELLER
TRYCK PÅ LJUD AV-KNAPPEN
PÅ HÖRLURARNA</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>MIKROFONNIVÅ</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>MIKROFONVOLYM</translation>
    </message>
    <message>
        <source>SIDETONE</source>
        <translation>MEDHÖRNING</translation>
    </message>
    <message>
        <source>ACTIVE NOISE CANCELLATION (ANC) / CLARIVO (CV) WILL BE SWITCHED OFF WHEN SIDETONE IS ACTIVE</source>
        <translation>AKTIV BRUSREDUCERING (ANC) / CLARIVO (CV) STÄNGS AV NÄR MEDHÖRNING ÄR AKTIV</translation>
    </message>
    <message>
        <source>RESET MIC SETTINGS</source>
        <translation>ÅTERSTÄLL MIKROFON</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>NOT FOUND</source>
        <translation>HITTADES INTE</translation>
    </message>
</context>
<context>
    <name>RecenterControlButton</name>
    <message>
        <source>RE-CENTER</source>
        <translation>CENTRERA</translation>
    </message>
</context>
<context>
    <name>RecenterModeWindow</name>
    <message>
        <source>RE-CENTER MODE</source>
        <translation>CENTRERINGSLÄGE</translation>
    </message>
    <message>
        <source>LOOK AT THE BULLSEYE ON THE SELECTED SCREEN AND CLICK THE LEFT MOUSE BUTTON</source>
        <translation>TITTA PÅ MÅLTAVLAN PÅ DEN VALDA SKÄRMEN OCH KLICKA MED VÄNSTER MUSKNAPP</translation>
    </message>
    <message>
        <source>TO ACHIEVE THE BEST RESULTS, PLEASE HOLD YOUR HEAD STRAIGHT.</source>
        <translation>HÅLL HUVUDET RAKT FÖR BÄSTA RESULTAT.</translation>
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
        <translation>DET HÄR AVSNITTET FINNS INTE I DEN HÄR VERSIONEN.</translation>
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
        <translation>LADDAR NER %1%</translation>
    </message>
</context>
<context>
    <name>SpatialSoundSwitch</name>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Toggle Button</comment>
        <translation>RUMSLJUD</translation>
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
        <translation>PARKOPPLAR</translation>
    </message>
</context>
<context>
    <name>SurroundKAV3dView</name>
    <message>
        <source>ADVANCED MODE</source>
        <translation>AVANCERAT LÄGE</translation>
    </message>
    <message>
        <source>HEAD DIAMETER</source>
        <translation>HUVUDDIAMETER</translation>
    </message>
    <message>
        <source>BODY HEIGHT</source>
        <translation>KROPPSLÄNGD</translation>
    </message>
    <message>
        <source>CHANNEL ID (7.1)</source>
        <translation>KANAL-ID (7.1)</translation>
    </message>
    <message>
        <source>START CALIBRATION</source>
        <translation>STARTA KALIBRERING</translation>
    </message>
    <message>
        <source>SPEECH CUES</source>
        <translation>RÖSTTIPS</translation>
    </message>
    <message>
        <source>RESET SETTINGS</source>
        <translation>ÅTERSTÄLL INSTÄLLNINGAR</translation>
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
        <translation>HÖRLURARNA ÄR I
STEREOLÄGE.

VÄLJ %1 
FÖR ATT UPPLEVA HELT
UPPSLUKANDE LJUD MED VÅR
NYA TEKNIK FÖR
VIRTUALISERING AV 3D-LJUD</translation>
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
        <translation>SENASTE VERSIONEN</translation>
    </message>
    <message>
        <source>CHECK FOR UPDATE</source>
        <translation>SÖK EFTER UPPDATERING</translation>
    </message>
    <message>
        <source>CHECKING FOR UPDATE</source>
        <translation>SÖKER...</translation>
    </message>
    <message>
        <source>NETWORK ERROR</source>
        <translation>NÄTVERKSFEL</translation>
    </message>
    <message>
        <source>INSTALL UPDATE</source>
        <translation>INSTALLERA</translation>
    </message>
    <message>
        <source>DOWNLOADING... </source>
        <translation>LADDAR NER... </translation>
    </message>
    <message>
        <source>DOWNLOAD CANCELLED</source>
        <translation>HÄMTNING AVBRUTEN</translation>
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
        <translation>En ny version av appen finns. Öppna appen och gå till fliken SYSTEMPROGRAMVARA för att uppdatera den.</translation>
    </message>
    <message>
        <source>A new software for your device is available.  Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>Ny programvara finns för din enhet. Öppna appen och gå till fliken SYSTEMPROGRAMVARA för att uppdatera den.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Avsluta</translation>
    </message>
</context>
<context>
    <name>SystemView</name>
    <message>
        <source>SOFTWARE</source>
        <translation>PROGRAMVARA</translation>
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
        <translation>SPRÅK</translation>
    </message>
    <message>
        <source>FACTORY SETTINGS</source>
        <translation>FABRIKSINSTÄLLNINGAR</translation>
    </message>
    <message>
        <source>RESTORE</source>
        <translation>ÅTERSTÄLL</translation>
    </message>
</context>
<context>
    <name>TrayWindow</name>
    <message>
        <source>OPEN</source>
        <translation>ÖPPNA</translation>
    </message>
    <message>
        <source>NO
CONNECTION</source>
        <translation>INGEN
ANSLUTNING</translation>
    </message>
    <message>
        <source>BETWEEN HEADPHONES
AND DONGLE</source>
        <translation>MELLAN HÖRLURAR
OCH DONGEL</translation>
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
        <translation>BELYSNING</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Redigera</translation>
    </message>
</context>
<context>
    <name>UserPresetSelector</name>
    <message>
        <source>Sorry, but this name already exists</source>
        <translation>Det här namnet finns redan</translation>
    </message>
</context>
<context>
    <name>UserProfileDelegate</name>
    <message>
        <source>YES, DELETE</source>
        <translation>JA, TA BORT</translation>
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
        <translation>VOLYM %1%</translation>
    </message>
</context>
<context>
    <name>WizardPage</name>
    <message>
        <source>DEMO MODE</source>
        <translation>DEMOLÄGE</translation>
    </message>
</context>
</TS>
