<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it">
<context>
    <name>ActivationStatusDialog</name>
    <message>
        <source>PLEASE WAIT</source>
        <translation>ATTENDERE</translation>
    </message>
</context>
<context>
    <name>BatteryIndicator</name>
    <message>
        <source>BATTERY LOW</source>
        <translation>BATTERIA SCARICA</translation>
    </message>
    <message>
        <source>BATTERY %1%</source>
        <translation>BATTERIA %1%</translation>
    </message>
</context>
<context>
    <name>CalibrationView</name>
    <message>
        <source>UNPLUG THE BOOM MIC AND
PLUG IN THE CALIBRATION MIC</source>
        <translation>SCOLLEGA IL MICROFONO ASTA E
COLLEGA IL MICROFONO DI CALIBRAZIONE</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR LEFT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>METTI IL MIC DI CALIBRAZIONE NELL&apos;ORECCHIO SINISTRO*
E ATTENDI IL RILEVAMENTO DI UN RUMORE ADEGUATO</translation>
    </message>
    <message>
        <source>ANALYZING</source>
        <translation>ANALISI IN CORSO</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR RIGHT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>METTI IL MIC DI CALIBRAZIONE NELL&apos;ORECCHIO DESTRO*
E ATTENDI IL RILEVAMENTO DI UN RUMORE ADEGUATO</translation>
    </message>
    <message>
        <source>REMOVE THE CALIBRATION MIC AND
PLUG BACK THE BOOM MIC</source>
        <translation>RIMUOVI IL MICROFONO DI CALIBRAZIONE E
RICOLLEGA IL MICROFONO ASTA</translation>
    </message>
    <message>
        <source>VERIFY THE QUALITY OF THE NEW CALIBRATION</source>
        <translation>VERIFICA LA QUALITÀ DELLA NUOVA CALIBRAZIONE</translation>
    </message>
    <message>
        <source>PRESS NEXT WHEN READY</source>
        <translation>PREMI AVANTI QUANDO SEI PRONTO</translation>
    </message>
    <message>
        <source>*PLACE IT AS AN EAR PLUG IN A COMFORTABLE MANNER</source>
        <translation>*INSERISCILO COMODAMENTE, COME UN TAPPO AURICOLARE</translation>
    </message>
    <message>
        <source>PRESS ACCEPT TO SAVE THE NEW CALIBRATION SETTINGS</source>
        <translation>PREMI ACCETTA PER SALVARE LA NUOVA CALIBRAZIONE</translation>
    </message>
    <message>
        <source>SPATIAL SOUND CALIBRATION PROCESS</source>
        <translation>PROCESSO DI CALIBRAZIONE DEL SUONO SPAZIALE</translation>
    </message>
    <message>
        <source>REQUIRED ACTION:</source>
        <translation>AZIONE RICHIESTA:</translation>
    </message>
    <message>
        <source>THE MEASUREMENT FAILED. CHECK THE CALIBRATION MIC
AND PRESS NEXT TO MEASURE AGAIN</source>
        <translation>MISURAZIONE NON RIUSCITA. CONTROLLA IL MICROFONO
E PREMI AVANTI PER MISURARE DI NUOVO</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>LIVELLO MICROFONO</translation>
    </message>
    <message>
        <source>NEXT &gt;</source>
        <translation>AVANTI</translation>
    </message>
    <message>
        <source>TEST</source>
        <translation>PROVA</translation>
    </message>
    <message>
        <source>REJECT</source>
        <translation>RIFIUTA</translation>
    </message>
    <message>
        <source>ACCEPT &gt;</source>
        <translation>ACCETTA</translation>
    </message>
    <message>
        <source>STOP CALIBRATION PROCESS?</source>
        <translation>INTERROMPERE LA CALIBRAZIONE?</translation>
    </message>
    <message>
        <source>ALL PROGRESS WILL BE LOST AND NO OPTION WILL BE SAVED</source>
        <translation>TUTTI I PROGRESSI ANDRANNO PERSI E NESSUNA OPZIONE VERRÀ SALVATA</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>SÌ</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>NO</translation>
    </message>
</context>
<context>
    <name>ChanIDAnimPrev</name>
    <message>
        <source>CENTER</source>
        <translation>CENTRALE</translation>
    </message>
    <message>
        <source>RIGHT</source>
        <translation>DESTRO</translation>
    </message>
    <message>
        <source>RIGHT SIDE 
SURROUND</source>
        <translation>SURROUND 
LATERALE DESTRO</translation>
    </message>
    <message>
        <source>RIGHT REAR 
SURROUND</source>
        <translation>SURROUND 
POSTERIORE DESTRO</translation>
    </message>
    <message>
        <source>LEFT REAR 
 SURROUND</source>
        <translation>SURROUND 
 POSTERIORE SINISTRO</translation>
    </message>
    <message>
        <source>LEFT SIDE 
 SURROUND</source>
        <translation>SURROUND 
 LATERALE SINISTRO</translation>
    </message>
    <message>
        <source>LEFT</source>
        <translation>SINISTRO</translation>
    </message>
</context>
<context>
    <name>ComingSoonDialog</name>
    <message>
        <source>COMING SOON...</source>
        <translation>PROSSIMAMENTE...</translation>
    </message>
    <message>
        <source>CHECK OUT %1</source>
        <translation>SCOPRI %1</translation>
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
        <translation>CONNESSO TRAMITE USB</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>ILLUMINAZIONE</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>LIVELLO MIC</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>VOLUME MIC</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF</source>
        <translation>IL MICROFONO È DISATTIVATO</translation>
    </message>
    <message>
        <source>INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>INSERISCI IL MICROFONO ASTA
O
PREMI IL PULSANTE MUTE
SULLE CUFFIE</translation>
    </message>
    <message>
        <source>LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>ABBASSA IL MICROFONO ASTA
O
PREMI IL PULSANTE MUTE
SULLE CUFFIE</translation>
    </message>
</context>
<context>
    <name>DefaultDeviceWarning</name>
    <message>
        <source>YOUR VELMORA DEVICE IS NOT CONFIGURED CORRECTLY.</source>
        <translation>IL TUO DISPOSITIVO VELMORA NON È CONFIGURATO CORRETTAMENTE.</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE TO ASSIGN THE GAME DEVICE AS THE DEFAULT DEVICE, AND
 THE CHAT DEVICE AS THE DEFAULT COMMUNICATION DEVICE IN THE SYSTEM SOUND SETTINGS.</source>
        <translation>NELLE IMPOSTAZIONI AUDIO DEL SISTEMA IMPOSTA IL DISPOSITIVO GAME COME DISPOSITIVO PREDEFINITO E
 IL DISPOSITIVO CHAT COME DISPOSITIVO DI COMUNICAZIONE PREDEFINITO.</translation>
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
        <translation>NESSUNA CONNESSIONE TRA CUFFIE E DONGLE</translation>
    </message>
    <message>
        <source>HEADPHONES NOT FOUND!</source>
        <translation>CUFFIE NON TROVATE!</translation>
    </message>
    <message>
        <source>THE DONGLE IS CONNECTED TO THE COMPUTER BUT
THE HEADPHONES ARE TURNED OFF OR NOT PAIRED</source>
        <translation>IL DONGLE È COLLEGATO AL COMPUTER MA
LE CUFFIE SONO SPENTE O NON ASSOCIATE</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE YOUR DEVICE IS CONNECTED
TO THE PC VIA USB CABLE OR DONGLE.</source>
        <translation>ASSICURATI CHE IL DISPOSITIVO SIA COLLEGATO
AL PC TRAMITE CAVO USB O DONGLE.</translation>
    </message>
    <message>
        <source>NEED HELP?</source>
        <translation>SERVE AIUTO?</translation>
    </message>
    <message>
        <source>TO PAIR THE HEADPHONES WITH THE DONGLE AGAIN, HOLD THE DONGLE&apos;S BUTTON UNTIL ITS LIGHT BLINKS FASTER, THEN PUSH THE HEADPHONES&apos; POWER SWITCH BEYOND THE ON POSITION UNTIL A TONE SOUNDS. PAIRING TAKES A FEW SECONDS.</source>
        <translation>PER ASSOCIARE DI NUOVO LE CUFFIE AL DONGLE, TIENI PREMUTO IL PULSANTE DEL DONGLE FINCHÉ LA SUA SPIA NON LAMPEGGIA PIÙ VELOCEMENTE, POI SPINGI L&apos;INTERRUTTORE DI ACCENSIONE DELLE CUFFIE OLTRE LA POSIZIONE ON FINCHÉ NON SENTI UN SEGNALE ACUSTICO. L&apos;ASSOCIAZIONE RICHIEDE POCHI SECONDI.</translation>
    </message>
    <message>
        <source>IF THE HEADPHONES STOPPED WORKING AFTER AN UPDATE, CONNECT THEM WITH THE USB CABLE INSTEAD OF THE DONGLE: THIS STARTS THE RECOVERY PROCEDURE.</source>
        <translation>SE LE CUFFIE HANNO SMESSO DI FUNZIONARE DOPO UN AGGIORNAMENTO, COLLEGALE CON IL CAVO USB INVECE CHE CON IL DONGLE: COSÌ SI AVVIA LA PROCEDURA DI RIPRISTINO.</translation>
    </message>
    <message>
        <source>SERVICE NOT RUNNING!</source>
        <translation>IL SERVIZIO NON È IN ESECUZIONE!</translation>
    </message>
    <message>
        <source>THE KAV VELMORINE SERVICE IS NOT RUNNING.
YOUR HEADPHONES SHOW AGAIN AS SOON AS IT IS BACK.</source>
        <translation>IL SERVIZIO KAV VELMORINE NON È IN ESECUZIONE.
LE CUFFIE RIAPPARIRANNO NON APPENA SARÀ DI NUOVO ATTIVO.</translation>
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
        <translation>RIPRISTINARE LE IMPOSTAZIONI DI FABBRICA?</translation>
    </message>
    <message>
        <source>ALL STORED PROFILES AND PRESETS WILL BE ERASED

</source>
        <translation>TUTTI I PROFILI E I PRESET SALVATI VERRANNO CANCELLATI

</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>SÌ</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>NO</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateController</name>
    <message>
        <source>CAN&apos;T GET POWER STATUS</source>
        <translation>IMPOSSIBILE RILEVARE LO STATO DELL&apos;ALIMENTAZIONE</translation>
    </message>
    <message>
        <source>DOWNLOAD ERROR</source>
        <translation>ERRORE DI DOWNLOAD</translation>
    </message>
    <message>
        <source>UPDATE NOT STARTED</source>
        <translation>AGGIORNAMENTO NON AVVIATO</translation>
    </message>
    <message>
        <source>CAN&apos;T START UPDATE ENGINE</source>
        <translation>IMPOSSIBILE AVVIARE IL MODULO DI AGGIORNAMENTO</translation>
    </message>
    <message>
        <source>DEVICE WAS DISCONNECTED</source>
        <translation>IL DISPOSITIVO È STATO SCOLLEGATO</translation>
    </message>
    <message>
        <source>HEADPHONES ARE NOT FOUND</source>
        <translation>CUFFIE NON TROVATE</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateWizard</name>
    <message>
        <source>DO NOT DISCONNECT THE HEADPHONES</source>
        <translation>NON SCOLLEGARE LE CUFFIE</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE THAT THE HEADPHONES STAY CONNECTED TO
YOUR COMPUTER UNTIL THE END OF THE INSTALLATION PROCESS.
INTERNET CONNECTION IS REQUIRED.</source>
        <translation>ASSICURATI CHE LE CUFFIE RESTINO COLLEGATE AL
COMPUTER FINO AL TERMINE DELL&apos;INSTALLAZIONE.
È NECESSARIA UNA CONNESSIONE A INTERNET.</translation>
    </message>
    <message>
        <source>START</source>
        <translation>AVVIA</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>ANNULLA</translation>
    </message>
    <message>
        <source>HEADPHONES FIRMWARE UPDATE PROCESS</source>
        <translation>AGGIORNAMENTO DEL FIRMWARE DELLE CUFFIE</translation>
    </message>
    <message>
        <source>THIS PROCESS REQUIRES AT LEAST 25% OF COMPUTER BATTERY
OR CONSTANT CONNECTION TO A POWER SOURCE</source>
        <translation>QUESTA PROCEDURA RICHIEDE ALMENO IL 25% DI BATTERIA DEL COMPUTER
O UN COLLEGAMENTO COSTANTE ALL&apos;ALIMENTAZIONE</translation>
    </message>
    <message>
        <source>DOWNLOADING FIRMWARE UPDATE </source>
        <translation>DOWNLOAD DELL&apos;AGGIORNAMENTO FIRMWARE </translation>
    </message>
    <message>
        <source>DO NOT DISCONNECT WIRELESS DONGLE</source>
        <translation>NON SCOLLEGARE IL DONGLE WIRELESS</translation>
    </message>
    <message>
        <source>INSTALLING WIRELESS DONGLE FIRMWARE UPDATE </source>
        <translation>INSTALLAZIONE DELL&apos;AGGIORNAMENTO FIRMWARE DEL DONGLE WIRELESS </translation>
    </message>
    <message>
        <source>CONNECT USB CABLE BETWEEN THE HEADPHONES AND THIS COMPUTER</source>
        <translation>COLLEGA IL CAVO USB TRA LE CUFFIE E QUESTO COMPUTER</translation>
    </message>
    <message>
        <source>NEXT</source>
        <translation>AVANTI</translation>
    </message>
    <message>
        <source>INSTALLING FIRMWARE UPDATE </source>
        <translation>INSTALLAZIONE DELL&apos;AGGIORNAMENTO FIRMWARE </translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE DISCONNECTED...</source>
        <translation>IN ATTESA CHE LE CUFFIE VENGANO SCOLLEGATE...</translation>
    </message>
    <message>
        <source>DISCONNECT THE HEADPHONES</source>
        <translation>SCOLLEGA LE CUFFIE</translation>
    </message>
    <message>
        <source>WAITING FOR THE DONGLE TO BE CONNECTED...</source>
        <translation>IN ATTESA CHE IL DONGLE VENGA COLLEGATO...</translation>
    </message>
    <message>
        <source>PLUG IN WIRELESS DONGLE</source>
        <translation>COLLEGA IL DONGLE WIRELESS</translation>
    </message>
    <message>
        <source>WAITING FOR WIRELESS CONNECTION...</source>
        <translation>IN ATTESA DELLA CONNESSIONE WIRELESS...</translation>
    </message>
    <message>
        <source>TURN THE HEADPHONES OFF AND ON, THEN PAIR THEM WITH THE DONGLE:
PRESS THE BUTTON ON THE DONGLE AND HOLD IT UNTIL THE LED STARTS BLINKING FASTER, THEN SHIFT
THE POWER SWITCH ON THE HEADSET BEYOND THE ON POSITION AND HOLD IT UNTIL YOU HEAR A TONE.
THE HEADSET WILL PAIR WITH THE DONGLE IN A FEW SECONDS.</source>
        <translation>SPEGNI E RIACCENDI LE CUFFIE, POI ASSOCIALE AL DONGLE:
TIENI PREMUTO IL PULSANTE DEL DONGLE FINCHÉ IL LED NON LAMPEGGIA PIÙ VELOCEMENTE, POI SPOSTA
L&apos;INTERRUTTORE DI ACCENSIONE DELLE CUFFIE OLTRE LA POSIZIONE ON E TIENILO FINCHÉ NON SENTI UN SEGNALE ACUSTICO.
LE CUFFIE SI ASSOCERANNO AL DONGLE IN POCHI SECONDI.</translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE CONNECTED...</source>
        <translation>IN ATTESA CHE LE CUFFIE VENGANO COLLEGATE...</translation>
    </message>
    <message>
        <source>HEADPHONES WILL NOW BE RECONNECTED</source>
        <translation>ORA LE CUFFIE VERRANNO RICOLLEGATE</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE SUCCESSFUL!</source>
        <translation>AGGIORNAMENTO FIRMWARE RIUSCITO!</translation>
    </message>
    <message>
        <source>DONE</source>
        <translation>FINE</translation>
    </message>
    <message>
        <source>A NEW SOFTWARE FOR YOUR DEVICE IS AVAILABLE</source>
        <translation>È DISPONIBILE UN NUOVO SOFTWARE PER IL TUO DISPOSITIVO</translation>
    </message>
    <message>
        <source>THE LATEST UPDATE OF YOUR DEVICE WAS UNSUCCESSFUL</source>
        <translation>L&apos;ULTIMO AGGIORNAMENTO DEL DISPOSITIVO NON È RIUSCITO</translation>
    </message>
    <message>
        <source>PLEASE UPDATE YOUR DEVICE TO IMPROVE ITS STABILITY AND GET THE LATEST FEATURES
</source>
        <translation>AGGIORNA IL DISPOSITIVO PER MIGLIORARNE LA STABILITÀ E OTTENERE LE FUNZIONI PIÙ RECENTI
</translation>
    </message>
    <message>
        <source>PLEASE REPEAT THE UPDATE TO ENSURE THAT YOUR DEVICE IS FULLY FUNCTIONAL.
</source>
        <translation>RIPETI L&apos;AGGIORNAMENTO PER GARANTIRE IL PIENO FUNZIONAMENTO DEL DISPOSITIVO.
</translation>
    </message>
    <message>
        <source>UPDATE</source>
        <translation>AGGIORNA</translation>
    </message>
    <message>
        <source>THE FIRMWARE OF YOUR DEVICE SEEMS TO BE DAMAGED</source>
        <translation>IL FIRMWARE DEL DISPOSITIVO SEMBRA DANNEGGIATO</translation>
    </message>
    <message>
        <source>IT IS STRONGLY RECOMMENDED TO UPDATE ITS FIRMWARE.
</source>
        <translation>SI CONSIGLIA VIVAMENTE DI AGGIORNARNE IL FIRMWARE.
</translation>
    </message>
    <message>
        <source>PLEASE SELECT YOUR HEADPHONES&apos; MODEL</source>
        <translation>SELEZIONA IL MODELLO DELLE TUE CUFFIE</translation>
    </message>
    <message>
        <source>PLEASE DISCONNECT THE USB CABLE FROM THE PC,
THEN CONNECT ONE END OF THE AUX AUDIO CABLE TO THE 3.5MM SOCKET OF THE HEADSET,
LEAVING THE OTHER END NOT CONNECTED, AND THEN CONNECT THE USB CABLE BACK TO THE PC.</source>
        <translation>SCOLLEGA IL CAVO USB DAL PC,
POI COLLEGA UN&apos;ESTREMITÀ DEL CAVO AUDIO AUX ALLA PRESA DA 3,5 MM DELLE CUFFIE,
LASCIANDO LIBERA L&apos;ALTRA ESTREMITÀ, E INFINE RICOLLEGA IL CAVO USB AL PC.</translation>
    </message>
    <message>
        <source>UPDATE ERROR</source>
        <translation>ERRORE DI AGGIORNAMENTO</translation>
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
        <translation>EQUALIZZATORE</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>ILLUMINAZIONE</translation>
    </message>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Layout</comment>
        <translation>SUONO SPAZIALE</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>MICROFONO</translation>
    </message>
    <message>
        <source>SYSTEM SOFTWARE</source>
        <translation>SOFTWARE DI SISTEMA</translation>
    </message>
    <message>
        <source>HELP</source>
        <translation>GUIDA</translation>
    </message>
    <message>
        <source>RESTORING FACTORY SETTINGS...</source>
        <translation>RIPRISTINO DELLE IMPOSTAZIONI DI FABBRICA...</translation>
    </message>
    <message>
        <source>PREPARING THE SOFTWARE...</source>
        <translation>PREPARAZIONE DEL SOFTWARE...</translation>
    </message>
    <message>
        <source>CONNECTED TO 2.4 GHZ</source>
        <translation>CONNESSO A 2,4 GHZ</translation>
    </message>
    <message>
        <source>CONNECTED VIA USB</source>
        <translation>CONNESSO TRAMITE USB</translation>
    </message>
    <message>
        <source>DOWNLOAD FAILED!</source>
        <translation>DOWNLOAD NON RIUSCITO!</translation>
    </message>
    <message>
        <source>PLEASE CHECK YOUR INTERNET CONNECTION AND TRY AGAIN.</source>
        <translation>CONTROLLA LA CONNESSIONE A INTERNET E RIPROVA.</translation>
    </message>
    <message>
        <source>THE DOWNLOADED PACKAGE FAILED ITS CHECK AND WAS NOT INSTALLED.</source>
        <translation>IL PACCHETTO SCARICATO NON HA SUPERATO IL CONTROLLO E NON È STATO INSTALLATO.</translation>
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
        <translation>GIOCO</translation>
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
        <translation>HEAD TRACKER</translation>
    </message>
</context>
<context>
    <name>HelpView</name>
    <message>
        <source>Getting Started</source>
        <translation>Per iniziare</translation>
    </message>
    <message>
        <source>Equalizer</source>
        <translation>Equalizzatore</translation>
    </message>
    <message>
        <source>Lighting</source>
        <translation>Illuminazione</translation>
    </message>
    <message>
        <source>Spatial sound</source>
        <translation>Suono spaziale</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Microfono</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Sistema</translation>
    </message>
    <message>
        <source>Open Source</source>
        <translation>Open source</translation>
    </message>
    <message>
        <source>Tip: hold the headset&apos;s microphone-mute button for 5 seconds to turn the lighting on or off.</source>
        <translation>Suggerimento: tieni premuto per 5 secondi il pulsante di disattivazione del microfono delle cuffie per accendere o spegnere l&apos;illuminazione.</translation>
    </message>
    <message>
        <source>In basic mode, choose a lighting preset from the drop-down list. In advanced mode, choose the zone, the tempo and the effect, and set the colours on the effects bar with the colour wheel.</source>
        <translation>In modalità base, scegli un preset di illuminazione dall&apos;elenco a discesa. In modalità avanzata, scegli la zona, il tempo e l&apos;effetto e imposta i colori sulla barra degli effetti con la ruota dei colori.</translation>
    </message>
    <message>
        <source>This application lets you choose the surround settings, test your microphone and keep separate user profiles, each with its own equalizer and lighting presets.

The headset&apos;s information is shown at the top of the window; the sections are listed on the left.

The FAQ and User Manual buttons lead to more information.</source>
        <translation>Questa applicazione ti consente di scegliere le impostazioni surround, provare il microfono e gestire profili utente separati, ciascuno con i propri preset di equalizzatore e illuminazione.

Le informazioni sulle cuffie sono in alto nella finestra; le sezioni sono elencate a sinistra.

I pulsanti FAQ e Manuale utente portano a ulteriori informazioni.</translation>
    </message>
    <message>
        <source>Set the equalizer bands by hand, or take one of the predefined gaming presets and adjust it to your taste.</source>
        <translation>Regola manualmente le bande dell&apos;equalizzatore oppure scegli uno dei preset per il gaming e adattalo ai tuoi gusti.</translation>
    </message>
    <message>
        <source>The headset has one lighting zone: the logo.</source>
        <translation>Le cuffie hanno una zona di illuminazione: il logo.</translation>
    </message>
    <message>
        <source>The headset has two lighting zones: the logo and the ring.</source>
        <translation>Le cuffie hanno due zone di illuminazione: il logo e l&apos;anello.</translation>
    </message>
    <message>
        <source>The headset has three lighting zones: the logo, the ring and the notch.</source>
        <translation>Le cuffie hanno tre zone di illuminazione: il logo, l&apos;anello e la tacca.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.</source>
        <translation>Il surround virtuale colloca il suono tutto intorno a te. In modalità base scegli una dimensione della testa piccola, media o grande; in modalità avanzata imposta il diametro esatto della testa e la tua altezza. Provalo con la demo di identificazione dei canali.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.

You can choose between Ambivel, the suite&apos;s own surround mode, and DTS Headphone X: V2.0. RESET SETTINGS brings back the default sizes.</source>
        <translation>Il surround virtuale colloca il suono tutto intorno a te. In modalità base scegli una dimensione della testa piccola, media o grande; in modalità avanzata imposta il diametro esatto della testa e la tua altezza. Provalo con la demo di identificazione dei canali.

Puoi scegliere tra Ambivel, la modalità surround della suite, e DTS Headphone X: V2.0. RIPRISTINA IMPOSTAZIONI riporta le dimensioni predefinite.</translation>
    </message>
    <message>
        <source>Orbivel is a 360-degree spatial sound that follows your head with the headset&apos;s head tracker. Set your head size, and calibrate it to your ears with the ear calibration.

To re-center the head tracker, press the RE-CENTER button in the window and click anywhere while looking at the bullseye; or press the re-center button on the ear cup while facing your primary monitor.</source>
        <translation>Orbivel è un suono spaziale a 360 gradi che segue la tua testa grazie all&apos;head tracker delle cuffie. Imposta la dimensione della testa e adatta il suono alle tue orecchie con la calibrazione auricolare.

Per ricentrare l&apos;head tracker, premi il pulsante RICENTRA nella finestra e fai clic in un punto qualsiasi guardando il bersaglio; oppure premi il pulsante di ricentratura sul padiglione mentre sei rivolto verso il monitor principale.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume with the MIC VOLUME slider.</source>
        <translation>Regola il volume del microfono con il cursore VOLUME MIC.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Regola il volume del microfono e il sidetone, che ti permette di sentire la tua voce.

Il microfono si disattiva quando viene sollevato (una luce rossa indica che è disattivato) e con il pulsante mute sul padiglione sinistro.</translation>
    </message>
    <message>
        <source>Test your microphone and set its volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Prova il microfono e regolane il volume e il sidetone, che ti permette di sentire la tua voce.

Il microfono si disattiva quando viene sollevato (una luce rossa indica che è disattivato) e con il pulsante mute sul padiglione sinistro.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.</source>
        <translation>Regola il volume del microfono e il sidetone, che ti permette di sentire la tua voce.</translation>
    </message>
    <message>
        <source>Keep the software up to date: the SYSTEM SOFTWARE section checks for a new version and installs it.</source>
        <translation>Mantieni aggiornato il software: la sezione SOFTWARE DI SISTEMA cerca una nuova versione e la installa.</translation>
    </message>
    <message>
        <source>Keep the software and the headset&apos;s firmware up to date: the SYSTEM SOFTWARE section checks for new versions and installs them.</source>
        <translation>Mantieni aggiornati il software e il firmware delle cuffie: la sezione SOFTWARE DI SISTEMA cerca le nuove versioni e le installa.</translation>
    </message>
    <message>
        <source>This application uses the following open source components:</source>
        <translation>Questa applicazione utilizza i seguenti componenti open source:</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>User Manual</source>
        <translation>Manuale utente</translation>
    </message>
</context>
<context>
    <name>LightEffectColorPicker</name>
    <message>
        <source>Edit?</source>
        <translation>Modificare?</translation>
    </message>
</context>
<context>
    <name>LightEffectRuler</name>
    <message>
        <source>SECONDS</source>
        <translation>SECONDI</translation>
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
        <translation>COLORE</translation>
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
        <translation>EFFETTO</translation>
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
        <translation>ANELLO</translation>
    </message>
    <message>
        <source>NOTCH</source>
        <translation>TACCA</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>ON</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>OFF</translation>
    </message>
    <message>
        <source>THE HEADPHONES LIGHTING IS OFF</source>
        <translation>L&apos;ILLUMINAZIONE DELLE CUFFIE È SPENTA</translation>
    </message>
    <message>
        <source>ADVANCED MODE</source>
        <translation>MODALITÀ AVANZATA</translation>
    </message>
    <message>
        <source>SYNC ALL LIGHTS</source>
        <translation>SINCRONIZZA TUTTE LE LUCI</translation>
    </message>
</context>
<context>
    <name>MicrophoneIndicator</name>
    <message>
        <source>MICROPHONE MUTED</source>
        <translation>MICROFONO MUTO</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>MICROFONO</translation>
    </message>
</context>
<context>
    <name>MicrophoneView</name>
    <message>
        <source>MIC OFF</source>
        <translation>MIC OFF</translation>
    </message>
    <message>
        <source>MIC ON</source>
        <translation>MIC ON</translation>
    </message>
    <message>
        <source>YOUR MICROPHONE IS MUTED


UNMUTE YOUR MICROPHONE IN THE SYSTEM SOUND SETTINGS</source>
        <translation>IL MICROFONO È DISATTIVATO


RIATTIVA IL MICROFONO NELLE IMPOSTAZIONI AUDIO DEL SISTEMA</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>IL MICROFONO È DISATTIVATO


INSERISCI IL MICROFONO ASTA
O
PREMI IL PULSANTE MUTE
SULLE CUFFIE</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>IL MICROFONO È DISATTIVATO


ABBASSA IL MICROFONO ASTA
O
PREMI IL PULSANTE MUTE
SULLE CUFFIE</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>LIVELLO MIC</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>VOLUME MIC</translation>
    </message>
    <message>
        <source>SIDETONE</source>
        <translation>SIDETONE</translation>
    </message>
    <message>
        <source>ACTIVE NOISE CANCELLATION (ANC) / CLARIVO (CV) WILL BE SWITCHED OFF WHEN SIDETONE IS ACTIVE</source>
        <translation>LA CANCELLAZIONE ATTIVA DEL RUMORE (ANC) / CLARIVO (CV) VERRÀ DISATTIVATA QUANDO IL SIDETONE È ATTIVO</translation>
    </message>
    <message>
        <source>RESET MIC SETTINGS</source>
        <translation>RIPRISTINA MICROFONO</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>NOT FOUND</source>
        <translation>NON TROVATO</translation>
    </message>
</context>
<context>
    <name>RecenterControlButton</name>
    <message>
        <source>RE-CENTER</source>
        <translation>RICENTRA</translation>
    </message>
</context>
<context>
    <name>RecenterModeWindow</name>
    <message>
        <source>RE-CENTER MODE</source>
        <translation>MODALITÀ RICENTRATURA</translation>
    </message>
    <message>
        <source>LOOK AT THE BULLSEYE ON THE SELECTED SCREEN AND CLICK THE LEFT MOUSE BUTTON</source>
        <translation>GUARDA IL BERSAGLIO SULLO SCHERMO SELEZIONATO E FAI CLIC CON IL TASTO SINISTRO DEL MOUSE</translation>
    </message>
    <message>
        <source>TO ACHIEVE THE BEST RESULTS, PLEASE HOLD YOUR HEAD STRAIGHT.</source>
        <translation>PER OTTENERE I RISULTATI MIGLIORI, TIENI LA TESTA DRITTA.</translation>
    </message>
</context>
<context>
    <name>SectionPlaceholder</name>
    <message>
        <source>COMING SOON...</source>
        <translation>PROSSIMAMENTE...</translation>
    </message>
    <message>
        <source>THIS SECTION IS NOT AVAILABLE IN THIS VERSION.</source>
        <translation>QUESTA SEZIONE NON È DISPONIBILE IN QUESTA VERSIONE.</translation>
    </message>
</context>
<context>
    <name>SoftwareUpdateButton</name>
    <message>
        <source>VERSION: %1</source>
        <translation>VERSIONE: %1</translation>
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
        <translation>SUONO SPAZIALE</translation>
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
        <translation>ASSOCIAZIONE</translation>
    </message>
</context>
<context>
    <name>SurroundKAV3dView</name>
    <message>
        <source>ADVANCED MODE</source>
        <translation>MODALITÀ AVANZATA</translation>
    </message>
    <message>
        <source>HEAD DIAMETER</source>
        <translation>DIAMETRO DELLA TESTA</translation>
    </message>
    <message>
        <source>BODY HEIGHT</source>
        <translation>ALTEZZA</translation>
    </message>
    <message>
        <source>CHANNEL ID (7.1)</source>
        <translation>ID CANALI (7.1)</translation>
    </message>
    <message>
        <source>START CALIBRATION</source>
        <translation>AVVIA CALIBRAZIONE</translation>
    </message>
    <message>
        <source>SPEECH CUES</source>
        <translation>INDICAZIONI VOCALI</translation>
    </message>
    <message>
        <source>RESET SETTINGS</source>
        <translation>RIPRISTINA IMPOSTAZIONI</translation>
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
        <translation>LE CUFFIE SONO IN
MODALITÀ STEREO.

SELEZIONA %1 
PER VIVERE UN AUDIO
PIENAMENTE IMMERSIVO CON LA
NOSTRA NUOVA TECNOLOGIA
DI VIRTUALIZZAZIONE AUDIO 3D</translation>
    </message>
</context>
<context>
    <name>SurroundView</name>
    <message>
        <source>OFF</source>
        <translation>OFF</translation>
    </message>
</context>
<context>
    <name>SystemButton</name>
    <message>
        <source>LATEST VERSION</source>
        <translation>ULTIMA VERSIONE</translation>
    </message>
    <message>
        <source>CHECK FOR UPDATE</source>
        <translation>CERCA AGGIORNAMENTI</translation>
    </message>
    <message>
        <source>CHECKING FOR UPDATE</source>
        <translation>RICERCA IN CORSO</translation>
    </message>
    <message>
        <source>NETWORK ERROR</source>
        <translation>ERRORE DI RETE</translation>
    </message>
    <message>
        <source>INSTALL UPDATE</source>
        <translation>INSTALLA</translation>
    </message>
    <message>
        <source>DOWNLOADING... </source>
        <translation>DOWNLOAD... </translation>
    </message>
    <message>
        <source>DOWNLOAD CANCELLED</source>
        <translation>DOWNLOAD ANNULLATO</translation>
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
        <translation>È disponibile una nuova versione dell&apos;app. Apri l&apos;app e vai alla scheda SOFTWARE DI SISTEMA per aggiornarla.</translation>
    </message>
    <message>
        <source>A new software for your device is available.  Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>È disponibile un nuovo software per il tuo dispositivo. Apri l&apos;app e vai alla scheda SOFTWARE DI SISTEMA per aggiornarlo.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Esci</translation>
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
        <translation>configurazione di prova</translation>
    </message>
    <message>
        <source>FIRMWARE</source>
        <translation>FIRMWARE</translation>
    </message>
    <message>
        <source>VERSION: %1</source>
        <translation>VERSIONE: %1</translation>
    </message>
    <message>
        <source>LANGUAGE</source>
        <translation>LINGUA</translation>
    </message>
    <message>
        <source>FACTORY SETTINGS</source>
        <translation>IMPOSTAZIONI DI FABBRICA</translation>
    </message>
    <message>
        <source>RESTORE</source>
        <translation>RIPRISTINA</translation>
    </message>
</context>
<context>
    <name>TrayWindow</name>
    <message>
        <source>OPEN</source>
        <translation>APRI</translation>
    </message>
    <message>
        <source>NO
CONNECTION</source>
        <translation>NESSUNA
CONNESSIONE</translation>
    </message>
    <message>
        <source>BETWEEN HEADPHONES
AND DONGLE</source>
        <translation>TRA CUFFIE
E DONGLE</translation>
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
        <translation>LUCI</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifica</translation>
    </message>
</context>
<context>
    <name>UserPresetSelector</name>
    <message>
        <source>Sorry, but this name already exists</source>
        <translation>Spiacenti, questo nome esiste già</translation>
    </message>
</context>
<context>
    <name>UserProfileDelegate</name>
    <message>
        <source>YES, DELETE</source>
        <translation>SÌ, ELIMINA</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>NO</translation>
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
        <translation>MODALITÀ DEMO</translation>
    </message>
</context>
</TS>
