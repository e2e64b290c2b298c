<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fi">
<context>
    <name>ActivationStatusDialog</name>
    <message>
        <source>PLEASE WAIT</source>
        <translation>ODOTA</translation>
    </message>
</context>
<context>
    <name>BatteryIndicator</name>
    <message>
        <source>BATTERY LOW</source>
        <translation>AKKU VÄHISSÄ</translation>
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
        <translation>IRROTA VARSIMIKROFONI JA
KYTKE KALIBROINTIMIKROFONI</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR LEFT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>ASETA KALIBROINTIMIKROFONI VASEMPAAN KORVAASI*
JA ODOTA, KUNNES SOPIVA MELUTASO ON HAVAITTU</translation>
    </message>
    <message>
        <source>ANALYZING</source>
        <translation>ANALYSOIDAAN</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR RIGHT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>ASETA KALIBROINTIMIKROFONI OIKEAAN KORVAASI*
JA ODOTA, KUNNES SOPIVA MELUTASO ON HAVAITTU</translation>
    </message>
    <message>
        <source>REMOVE THE CALIBRATION MIC AND
PLUG BACK THE BOOM MIC</source>
        <translation>IRROTA KALIBROINTIMIKROFONI JA
KYTKE VARSIMIKROFONI TAKAISIN</translation>
    </message>
    <message>
        <source>VERIFY THE QUALITY OF THE NEW CALIBRATION</source>
        <translation>TARKISTA UUDEN KALIBROINNIN LAATU</translation>
    </message>
    <message>
        <source>PRESS NEXT WHEN READY</source>
        <translation>PAINA JATKA, KUN OLET VALMIS</translation>
    </message>
    <message>
        <source>*PLACE IT AS AN EAR PLUG IN A COMFORTABLE MANNER</source>
        <translation>*ASETA SE KORVATULPAN TAVOIN MUKAVASTI PAIKALLEEN</translation>
    </message>
    <message>
        <source>PRESS ACCEPT TO SAVE THE NEW CALIBRATION SETTINGS</source>
        <translation>TALLENNA UUDET KALIBROINTIASETUKSET PAINAMALLA HYVÄKSY</translation>
    </message>
    <message>
        <source>SPATIAL SOUND CALIBRATION PROCESS</source>
        <translation>TILAÄÄNEN KALIBROINTI</translation>
    </message>
    <message>
        <source>REQUIRED ACTION:</source>
        <translation>TARVITTAVA TOIMENPIDE:</translation>
    </message>
    <message>
        <source>THE MEASUREMENT FAILED. CHECK THE CALIBRATION MIC
AND PRESS NEXT TO MEASURE AGAIN</source>
        <translation>MITTAUS EPÄONNISTUI. TARKISTA KALIBROINTIMIKROFONI
JA MITTAA UUDELLEEN PAINAMALLA JATKA</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>MIKROFONIN TASO</translation>
    </message>
    <message>
        <source>NEXT &gt;</source>
        <translation>JATKA</translation>
    </message>
    <message>
        <source>TEST</source>
        <translation>TESTAA</translation>
    </message>
    <message>
        <source>REJECT</source>
        <translation>HYLKÄÄ</translation>
    </message>
    <message>
        <source>ACCEPT &gt;</source>
        <translation>HYVÄKSY</translation>
    </message>
    <message>
        <source>STOP CALIBRATION PROCESS?</source>
        <translation>LOPETETAANKO KALIBROINTI?</translation>
    </message>
    <message>
        <source>ALL PROGRESS WILL BE LOST AND NO OPTION WILL BE SAVED</source>
        <translation>KAIKKI EDISTYMINEN MENETETÄÄN EIKÄ MITÄÄN TALLENNETA</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>KYLLÄ</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>EI</translation>
    </message>
</context>
<context>
    <name>ChanIDAnimPrev</name>
    <message>
        <source>CENTER</source>
        <translation>KESKI</translation>
    </message>
    <message>
        <source>RIGHT</source>
        <translation>OIKEA</translation>
    </message>
    <message>
        <source>RIGHT SIDE 
SURROUND</source>
        <translation>OIKEA SIVU- 
SURROUND</translation>
    </message>
    <message>
        <source>RIGHT REAR 
SURROUND</source>
        <translation>OIKEA TAKA- 
SURROUND</translation>
    </message>
    <message>
        <source>LEFT REAR 
 SURROUND</source>
        <translation>VASEN TAKA- 
 SURROUND</translation>
    </message>
    <message>
        <source>LEFT SIDE 
 SURROUND</source>
        <translation>VASEN SIVU- 
 SURROUND</translation>
    </message>
    <message>
        <source>LEFT</source>
        <translation>VASEN</translation>
    </message>
</context>
<context>
    <name>ComingSoonDialog</name>
    <message>
        <source>COMING SOON...</source>
        <translation>TULOSSA PIAN...</translation>
    </message>
    <message>
        <source>CHECK OUT %1</source>
        <translation>KATSO %1</translation>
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
        <translation>YHDISTETTY USB:LLÄ</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>VALAISTUS</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>MIKROFONIN TASO</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>ÄÄNENVOIMAKKUUS</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF</source>
        <translation>MIKROFONI ON POIS PÄÄLTÄ</translation>
    </message>
    <message>
        <source>INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>KYTKE VARSIMIKROFONI
TAI
PAINA KUULOKKEIDEN
MYKISTYSPAINIKETTA</translation>
    </message>
    <message>
        <source>LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>LASKE VARSIMIKROFONI ALAS
TAI
PAINA KUULOKKEIDEN
MYKISTYSPAINIKETTA</translation>
    </message>
</context>
<context>
    <name>DefaultDeviceWarning</name>
    <message>
        <source>YOUR VELMORA DEVICE IS NOT CONFIGURED CORRECTLY.</source>
        <translation>VELMORA-LAITETTASI EI OLE MÄÄRITETTY OIKEIN.</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE TO ASSIGN THE GAME DEVICE AS THE DEFAULT DEVICE, AND
 THE CHAT DEVICE AS THE DEFAULT COMMUNICATION DEVICE IN THE SYSTEM SOUND SETTINGS.</source>
        <translation>MÄÄRITÄ JÄRJESTELMÄN ÄÄNIASETUKSISSA GAME-LAITE OLETUSLAITTEEKSI JA
 CHAT-LAITE OLETUSVIESTINTÄLAITTEEKSI.</translation>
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
        <translation>EI YHTEYTTÄ KUULOKKEIDEN JA DONGLEN VÄLILLÄ</translation>
    </message>
    <message>
        <source>HEADPHONES NOT FOUND!</source>
        <translation>KUULOKKEITA EI LÖYDY!</translation>
    </message>
    <message>
        <source>THE DONGLE IS CONNECTED TO THE COMPUTER BUT
THE HEADPHONES ARE TURNED OFF OR NOT PAIRED</source>
        <translation>DONGLE ON KYTKETTY TIETOKONEESEEN, MUTTA
KUULOKKEET OVAT POIS PÄÄLTÄ TAI NIITÄ EI OLE PARITETTU</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE YOUR DEVICE IS CONNECTED
TO THE PC VIA USB CABLE OR DONGLE.</source>
        <translation>VARMISTA, ETTÄ LAITE ON KYTKETTY
TIETOKONEESEEN USB-KAAPELILLA TAI DONGLELLA.</translation>
    </message>
    <message>
        <source>NEED HELP?</source>
        <translation>TARVITSETKO APUA?</translation>
    </message>
    <message>
        <source>TO PAIR THE HEADPHONES WITH THE DONGLE AGAIN, HOLD THE DONGLE&apos;S BUTTON UNTIL ITS LIGHT BLINKS FASTER, THEN PUSH THE HEADPHONES&apos; POWER SWITCH BEYOND THE ON POSITION UNTIL A TONE SOUNDS. PAIRING TAKES A FEW SECONDS.</source>
        <translation>JOS HALUAT PARITTAA KUULOKKEET UUDELLEEN DONGLEN KANSSA, PIDÄ DONGLEN PAINIKETTA PAINETTUNA, KUNNES SEN VALO VILKKUU NOPEAMMIN, JA TYÖNNÄ SITTEN KUULOKKEIDEN VIRTAKYTKIN ON-ASENNON OHI, KUNNES KUULET ÄÄNIMERKIN. PARITUS KESTÄÄ MUUTAMAN SEKUNNIN.</translation>
    </message>
    <message>
        <source>IF THE HEADPHONES STOPPED WORKING AFTER AN UPDATE, CONNECT THEM WITH THE USB CABLE INSTEAD OF THE DONGLE: THIS STARTS THE RECOVERY PROCEDURE.</source>
        <translation>JOS KUULOKKEET LAKKASIVAT TOIMIMASTA PÄIVITYKSEN JÄLKEEN, KYTKE NE USB-KAAPELILLA DONGLEN SIJAAN: SILLOIN PALAUTUS KÄYNNISTYY.</translation>
    </message>
    <message>
        <source>SERVICE NOT RUNNING!</source>
        <translation>PALVELU EI OLE KÄYNNISSÄ!</translation>
    </message>
    <message>
        <source>THE KAV VELMORINE SERVICE IS NOT RUNNING.
YOUR HEADPHONES SHOW AGAIN AS SOON AS IT IS BACK.</source>
        <translation>KAV VELMORINE -PALVELU EI OLE KÄYNNISSÄ.
KUULOKKEET NÄKYVÄT TAAS HETI, KUN SE PALAA.</translation>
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
        <translation>PALAUTETAANKO TEHDASASETUKSET?</translation>
    </message>
    <message>
        <source>ALL STORED PROFILES AND PRESETS WILL BE ERASED

</source>
        <translation>KAIKKI TALLENNETUT PROFIILIT JA ESIASETUKSET POISTETAAN

</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>KYLLÄ</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>EI</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateController</name>
    <message>
        <source>CAN&apos;T GET POWER STATUS</source>
        <translation>VIRRAN TILAA EI SAATU</translation>
    </message>
    <message>
        <source>DOWNLOAD ERROR</source>
        <translation>LATAUSVIRHE</translation>
    </message>
    <message>
        <source>UPDATE NOT STARTED</source>
        <translation>PÄIVITYS EI KÄYNNISTYNYT</translation>
    </message>
    <message>
        <source>CAN&apos;T START UPDATE ENGINE</source>
        <translation>PÄIVITYSMODUULIA EI VOI KÄYNNISTÄÄ</translation>
    </message>
    <message>
        <source>DEVICE WAS DISCONNECTED</source>
        <translation>LAITE IRROTETTIIN</translation>
    </message>
    <message>
        <source>HEADPHONES ARE NOT FOUND</source>
        <translation>KUULOKKEITA EI LÖYDY</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateWizard</name>
    <message>
        <source>DO NOT DISCONNECT THE HEADPHONES</source>
        <translation>ÄLÄ IRROTA KUULOKKEITA</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE THAT THE HEADPHONES STAY CONNECTED TO
YOUR COMPUTER UNTIL THE END OF THE INSTALLATION PROCESS.
INTERNET CONNECTION IS REQUIRED.</source>
        <translation>VARMISTA, ETTÄ KUULOKKEET PYSYVÄT KYTKETTYINÄ
TIETOKONEESEESI ASENNUKSEN LOPPUUN ASTI.
INTERNETYHTEYS TARVITAAN.</translation>
    </message>
    <message>
        <source>START</source>
        <translation>ALOITA</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>PERUUTA</translation>
    </message>
    <message>
        <source>HEADPHONES FIRMWARE UPDATE PROCESS</source>
        <translation>KUULOKKEIDEN LAITEOHJELMISTON PÄIVITYS</translation>
    </message>
    <message>
        <source>THIS PROCESS REQUIRES AT LEAST 25% OF COMPUTER BATTERY
OR CONSTANT CONNECTION TO A POWER SOURCE</source>
        <translation>TÄMÄ TOIMINTO EDELLYTTÄÄ VÄHINTÄÄN 25 %:N AKUN VARAUSTA TIETOKONEESSA
TAI JATKUVAA YHTEYTTÄ VIRTALÄHTEESEEN</translation>
    </message>
    <message>
        <source>DOWNLOADING FIRMWARE UPDATE </source>
        <translation>LADATAAN LAITEOHJELMISTON PÄIVITYSTÄ </translation>
    </message>
    <message>
        <source>DO NOT DISCONNECT WIRELESS DONGLE</source>
        <translation>ÄLÄ IRROTA LANGATONTA DONGLEA</translation>
    </message>
    <message>
        <source>INSTALLING WIRELESS DONGLE FIRMWARE UPDATE </source>
        <translation>ASENNETAAN LANGATTOMAN DONGLEN LAITEOHJELMISTON PÄIVITYSTÄ </translation>
    </message>
    <message>
        <source>CONNECT USB CABLE BETWEEN THE HEADPHONES AND THIS COMPUTER</source>
        <translation>KYTKE KUULOKKEET TÄHÄN TIETOKONEESEEN USB-KAAPELILLA</translation>
    </message>
    <message>
        <source>NEXT</source>
        <translation>SEURAAVA</translation>
    </message>
    <message>
        <source>INSTALLING FIRMWARE UPDATE </source>
        <translation>ASENNETAAN LAITEOHJELMISTON PÄIVITYSTÄ </translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE DISCONNECTED...</source>
        <translation>ODOTETAAN KUULOKKEIDEN IRROTTAMISTA...</translation>
    </message>
    <message>
        <source>DISCONNECT THE HEADPHONES</source>
        <translation>IRROTA KUULOKKEET</translation>
    </message>
    <message>
        <source>WAITING FOR THE DONGLE TO BE CONNECTED...</source>
        <translation>ODOTETAAN DONGLEN KYTKEMISTÄ...</translation>
    </message>
    <message>
        <source>PLUG IN WIRELESS DONGLE</source>
        <translation>KYTKE LANGATON DONGLE</translation>
    </message>
    <message>
        <source>WAITING FOR WIRELESS CONNECTION...</source>
        <translation>ODOTETAAN LANGATONTA YHTEYTTÄ...</translation>
    </message>
    <message>
        <source>TURN THE HEADPHONES OFF AND ON, THEN PAIR THEM WITH THE DONGLE:
PRESS THE BUTTON ON THE DONGLE AND HOLD IT UNTIL THE LED STARTS BLINKING FASTER, THEN SHIFT
THE POWER SWITCH ON THE HEADSET BEYOND THE ON POSITION AND HOLD IT UNTIL YOU HEAR A TONE.
THE HEADSET WILL PAIR WITH THE DONGLE IN A FEW SECONDS.</source>
        <translation>SAMMUTA KUULOKKEET JA KÄYNNISTÄ NE UUDELLEEN, JA PARITA NE SITTEN DONGLEN KANSSA:
PIDÄ DONGLEN PAINIKETTA PAINETTUNA, KUNNES MERKKIVALO VILKKUU NOPEAMMIN, JA TYÖNNÄ SITTEN
KUULOKKEIDEN VIRTAKYTKIN ON-ASENNON OHI JA PIDÄ SITÄ, KUNNES KUULET ÄÄNIMERKIN.
KUULOKKEET PARITETAAN DONGLEN KANSSA MUUTAMASSA SEKUNNISSA.</translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE CONNECTED...</source>
        <translation>ODOTETAAN KUULOKKEIDEN KYTKEMISTÄ...</translation>
    </message>
    <message>
        <source>HEADPHONES WILL NOW BE RECONNECTED</source>
        <translation>KUULOKKEET YHDISTETÄÄN NYT UUDELLEEN</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE SUCCESSFUL!</source>
        <translation>LAITEOHJELMISTO PÄIVITETTY!</translation>
    </message>
    <message>
        <source>DONE</source>
        <translation>VALMIS</translation>
    </message>
    <message>
        <source>A NEW SOFTWARE FOR YOUR DEVICE IS AVAILABLE</source>
        <translation>LAITTEELLESI ON SAATAVILLA UUSI OHJELMISTO</translation>
    </message>
    <message>
        <source>THE LATEST UPDATE OF YOUR DEVICE WAS UNSUCCESSFUL</source>
        <translation>LAITTEESI VIIMEISIN PÄIVITYS EPÄONNISTUI</translation>
    </message>
    <message>
        <source>PLEASE UPDATE YOUR DEVICE TO IMPROVE ITS STABILITY AND GET THE LATEST FEATURES
</source>
        <translation>PÄIVITÄ LAITTEESI PARANTAAKSESI SEN VAKAUTTA JA SAADAKSESI UUSIMMAT OMINAISUUDET
</translation>
    </message>
    <message>
        <source>PLEASE REPEAT THE UPDATE TO ENSURE THAT YOUR DEVICE IS FULLY FUNCTIONAL.
</source>
        <translation>TOISTA PÄIVITYS, JOTTA LAITTEESI TOIMII TÄYSIN.
</translation>
    </message>
    <message>
        <source>UPDATE</source>
        <translation>PÄIVITÄ</translation>
    </message>
    <message>
        <source>THE FIRMWARE OF YOUR DEVICE SEEMS TO BE DAMAGED</source>
        <translation>LAITTEESI LAITEOHJELMISTO NÄYTTÄÄ VAURIOITUNEELTA</translation>
    </message>
    <message>
        <source>IT IS STRONGLY RECOMMENDED TO UPDATE ITS FIRMWARE.
</source>
        <translation>LAITEOHJELMISTON PÄIVITTÄMISTÄ SUOSITELLAAN VAHVASTI.
</translation>
    </message>
    <message>
        <source>PLEASE SELECT YOUR HEADPHONES&apos; MODEL</source>
        <translation>VALITSE KUULOKKEIDESI MALLI</translation>
    </message>
    <message>
        <source>PLEASE DISCONNECT THE USB CABLE FROM THE PC,
THEN CONNECT ONE END OF THE AUX AUDIO CABLE TO THE 3.5MM SOCKET OF THE HEADSET,
LEAVING THE OTHER END NOT CONNECTED, AND THEN CONNECT THE USB CABLE BACK TO THE PC.</source>
        <translation>IRROTA USB-KAAPELI TIETOKONEESTA,
KYTKE SITTEN AUX-ÄÄNIKAAPELIN TOINEN PÄÄ KUULOKKEIDEN 3,5 MM:N LIITÄNTÄÄN
JA JÄTÄ TOINEN PÄÄ KYTKEMÄTTÄ, JA KYTKE LOPUKSI USB-KAAPELI TAKAISIN TIETOKONEESEEN.</translation>
    </message>
    <message>
        <source>UPDATE ERROR</source>
        <translation>PÄIVITYSVIRHE</translation>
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
        <translation>TAAJUUSKORJAIN</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>VALAISTUS</translation>
    </message>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Layout</comment>
        <translation>TILAÄÄNI</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>MIKROFONI</translation>
    </message>
    <message>
        <source>SYSTEM SOFTWARE</source>
        <translation>JÄRJESTELMÄOHJELMISTO</translation>
    </message>
    <message>
        <source>HELP</source>
        <translation>OHJE</translation>
    </message>
    <message>
        <source>RESTORING FACTORY SETTINGS...</source>
        <translation>PALAUTETAAN TEHDASASETUKSIA...</translation>
    </message>
    <message>
        <source>PREPARING THE SOFTWARE...</source>
        <translation>VALMISTELLAAN OHJELMISTOA...</translation>
    </message>
    <message>
        <source>CONNECTED TO 2.4 GHZ</source>
        <translation>YHDISTETTY 2,4 GHZ:LLÄ</translation>
    </message>
    <message>
        <source>CONNECTED VIA USB</source>
        <translation>YHDISTETTY USB:LLÄ</translation>
    </message>
    <message>
        <source>DOWNLOAD FAILED!</source>
        <translation>LATAUS EPÄONNISTUI!</translation>
    </message>
    <message>
        <source>PLEASE CHECK YOUR INTERNET CONNECTION AND TRY AGAIN.</source>
        <translation>TARKISTA INTERNETYHTEYS JA YRITÄ UUDELLEEN.</translation>
    </message>
    <message>
        <source>THE DOWNLOADED PACKAGE FAILED ITS CHECK AND WAS NOT INSTALLED.</source>
        <translation>LADATTU PAKETTI EI LÄPÄISSYT TARKISTUSTA, EIKÄ SITÄ ASENNETTU.</translation>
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
        <translation>PELI</translation>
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
        <translation>PÄÄN SEURANTA</translation>
    </message>
</context>
<context>
    <name>HelpView</name>
    <message>
        <source>Getting Started</source>
        <translation>Aloitus</translation>
    </message>
    <message>
        <source>Equalizer</source>
        <translation>Taajuuskorjain</translation>
    </message>
    <message>
        <source>Lighting</source>
        <translation>Valaistus</translation>
    </message>
    <message>
        <source>Spatial sound</source>
        <translation>Tilaääni</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Mikrofoni</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Järjestelmä</translation>
    </message>
    <message>
        <source>Open Source</source>
        <translation>Avoin lähdekoodi</translation>
    </message>
    <message>
        <source>Tip: hold the headset&apos;s microphone-mute button for 5 seconds to turn the lighting on or off.</source>
        <translation>Vihje: pidä kuulokkeiden mikrofonin mykistyspainiketta painettuna 5 sekuntia, niin valaistus syttyy tai sammuu.</translation>
    </message>
    <message>
        <source>In basic mode, choose a lighting preset from the drop-down list. In advanced mode, choose the zone, the tempo and the effect, and set the colours on the effects bar with the colour wheel.</source>
        <translation>Valitse perustilassa valaistuksen esiasetus avattavasta luettelosta. Valitse lisätilassa alue, tempo ja tehoste, ja määritä värit tehostepalkkiin väripyörällä.</translation>
    </message>
    <message>
        <source>This application lets you choose the surround settings, test your microphone and keep separate user profiles, each with its own equalizer and lighting presets.

The headset&apos;s information is shown at the top of the window; the sections are listed on the left.

The FAQ and User Manual buttons lead to more information.</source>
        <translation>Tällä sovelluksella voit valita surround-asetukset, testata mikrofonia ja pitää erillisiä käyttäjäprofiileja, joilla kullakin on omat taajuuskorjaimen ja valaistuksen esiasetukset.

Kuulokkeiden tiedot näkyvät ikkunan yläosassa; osiot on lueteltu vasemmalla.

Usein kysyttyä- ja Käyttöopas-painikkeista saat lisätietoja.</translation>
    </message>
    <message>
        <source>Set the equalizer bands by hand, or take one of the predefined gaming presets and adjust it to your taste.</source>
        <translation>Säädä taajuuskorjaimen kaistat käsin tai valitse jokin valmiista peliesiasetuksista ja muokkaa sitä makusi mukaan.</translation>
    </message>
    <message>
        <source>The headset has one lighting zone: the logo.</source>
        <translation>Kuulokkeissa on yksi valaistusalue: logo.</translation>
    </message>
    <message>
        <source>The headset has two lighting zones: the logo and the ring.</source>
        <translation>Kuulokkeissa on kaksi valaistusaluetta: logo ja rengas.</translation>
    </message>
    <message>
        <source>The headset has three lighting zones: the logo, the ring and the notch.</source>
        <translation>Kuulokkeissa on kolme valaistusaluetta: logo, rengas ja lovi.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.</source>
        <translation>Virtuaalinen surround sijoittaa äänen ympärillesi. Valitse perustilassa pieni, keskikokoinen tai suuri pään koko; määritä lisätilassa pääsi tarkka halkaisija ja pituutesi. Kokeile sitä kanavien tunnistuksen esittelyllä.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.

You can choose between Ambivel, the suite&apos;s own surround mode, and DTS Headphone X: V2.0. RESET SETTINGS brings back the default sizes.</source>
        <translation>Virtuaalinen surround sijoittaa äänen ympärillesi. Valitse perustilassa pieni, keskikokoinen tai suuri pään koko; määritä lisätilassa pääsi tarkka halkaisija ja pituutesi. Kokeile sitä kanavien tunnistuksen esittelyllä.

Voit valita Ambivelin, ohjelmistopaketin oman surround-tilan, ja DTS Headphone X: V2.0:n välillä. PALAUTA ASETUKSET palauttaa oletuskoot.</translation>
    </message>
    <message>
        <source>Orbivel is a 360-degree spatial sound that follows your head with the headset&apos;s head tracker. Set your head size, and calibrate it to your ears with the ear calibration.

To re-center the head tracker, press the RE-CENTER button in the window and click anywhere while looking at the bullseye; or press the re-center button on the ear cup while facing your primary monitor.</source>
        <translation>Orbivel on 360 asteen tilaääni, joka seuraa päätäsi kuulokkeiden pään seurannan avulla. Määritä pääsi koko ja sovita ääni korviisi korvakalibroinnilla.

Kun haluat keskittää pään seurannan uudelleen, paina ikkunan KESKITÄ-painiketta ja napsauta mitä tahansa kohtaa katsoessasi maalitaulua; tai paina kuulokkeen kuvun keskityspainiketta katsoessasi kohti ensisijaista näyttöä.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume with the MIC VOLUME slider.</source>
        <translation>Säädä mikrofonin äänenvoimakkuutta ÄÄNENVOIMAKKUUS-liukusäätimellä.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Säädä mikrofonin äänenvoimakkuutta ja sivuääntä, jonka avulla kuulet oman äänesi.

Mikrofoni mykistyy, kun se nostetaan ylös (punainen valo osoittaa mykistyksen), ja vasemman kuvun mykistyspainikkeella.</translation>
    </message>
    <message>
        <source>Test your microphone and set its volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Testaa mikrofonia ja säädä sen äänenvoimakkuutta ja sivuääntä, jonka avulla kuulet oman äänesi.

Mikrofoni mykistyy, kun se nostetaan ylös (punainen valo osoittaa mykistyksen), ja vasemman kuvun mykistyspainikkeella.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.</source>
        <translation>Säädä mikrofonin äänenvoimakkuutta ja sivuääntä, jonka avulla kuulet oman äänesi.</translation>
    </message>
    <message>
        <source>Keep the software up to date: the SYSTEM SOFTWARE section checks for a new version and installs it.</source>
        <translation>Pidä ohjelmisto ajan tasalla: JÄRJESTELMÄOHJELMISTO-osio etsii uuden version ja asentaa sen.</translation>
    </message>
    <message>
        <source>Keep the software and the headset&apos;s firmware up to date: the SYSTEM SOFTWARE section checks for new versions and installs them.</source>
        <translation>Pidä ohjelmisto ja kuulokkeiden laiteohjelmisto ajan tasalla: JÄRJESTELMÄOHJELMISTO-osio etsii uudet versiot ja asentaa ne.</translation>
    </message>
    <message>
        <source>This application uses the following open source components:</source>
        <translation>Tämä sovellus käyttää seuraavia avoimen lähdekoodin komponentteja:</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>Usein kysyttyä</translation>
    </message>
    <message>
        <source>User Manual</source>
        <translation>Käyttöopas</translation>
    </message>
</context>
<context>
    <name>LightEffectColorPicker</name>
    <message>
        <source>Edit?</source>
        <translation>Muokataanko?</translation>
    </message>
</context>
<context>
    <name>LightEffectRuler</name>
    <message>
        <source>SECONDS</source>
        <translation>SEKUNTIA</translation>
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
        <translation>VÄRI</translation>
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
        <translation>TEHOSTE</translation>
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
        <translation>RENGAS</translation>
    </message>
    <message>
        <source>NOTCH</source>
        <translation>LOVI</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>PÄÄLLÄ</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>POIS</translation>
    </message>
    <message>
        <source>THE HEADPHONES LIGHTING IS OFF</source>
        <translation>KUULOKKEIDEN VALAISTUS ON POIS PÄÄLTÄ</translation>
    </message>
    <message>
        <source>ADVANCED MODE</source>
        <translation>LISÄTILA</translation>
    </message>
    <message>
        <source>SYNC ALL LIGHTS</source>
        <translation>SYNKRONOI KAIKKI VALOT</translation>
    </message>
</context>
<context>
    <name>MicrophoneIndicator</name>
    <message>
        <source>MICROPHONE MUTED</source>
        <translation>MIKROFONI MYKISTETTY</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>MIKROFONI</translation>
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
        <translation>MIKROFONISI ON MYKISTETTY


POISTA MIKROFONIN MYKISTYS JÄRJESTELMÄN ÄÄNIASETUKSISSA</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>MIKROFONI ON POIS PÄÄLTÄ


KYTKE VARSIMIKROFONI
TAI
PAINA KUULOKKEIDEN
MYKISTYSPAINIKETTA</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>MIKROFONI ON POIS PÄÄLTÄ


LASKE VARSIMIKROFONI ALAS
TAI
PAINA KUULOKKEIDEN
MYKISTYSPAINIKETTA</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>MIKROFONIN TASO</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>ÄÄNENVOIMAKKUUS</translation>
    </message>
    <message>
        <source>SIDETONE</source>
        <translation>SIVUÄÄNI</translation>
    </message>
    <message>
        <source>ACTIVE NOISE CANCELLATION (ANC) / CLARIVO (CV) WILL BE SWITCHED OFF WHEN SIDETONE IS ACTIVE</source>
        <translation>AKTIIVINEN MELUNVAIMENNUS (ANC) / CLARIVO (CV) KYTKETÄÄN POIS, KUN SIVUÄÄNI ON KÄYTÖSSÄ</translation>
    </message>
    <message>
        <source>RESET MIC SETTINGS</source>
        <translation>NOLLAA MIKROFONI</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>NOT FOUND</source>
        <translation>EI LÖYTYNYT</translation>
    </message>
</context>
<context>
    <name>RecenterControlButton</name>
    <message>
        <source>RE-CENTER</source>
        <translation>KESKITÄ</translation>
    </message>
</context>
<context>
    <name>RecenterModeWindow</name>
    <message>
        <source>RE-CENTER MODE</source>
        <translation>KESKITYSTILA</translation>
    </message>
    <message>
        <source>LOOK AT THE BULLSEYE ON THE SELECTED SCREEN AND CLICK THE LEFT MOUSE BUTTON</source>
        <translation>KATSO MAALITAULUA VALITULLA NÄYTÖLLÄ JA NAPSAUTA HIIREN VASENTA PAINIKETTA</translation>
    </message>
    <message>
        <source>TO ACHIEVE THE BEST RESULTS, PLEASE HOLD YOUR HEAD STRAIGHT.</source>
        <translation>PARHAAN TULOKSEN SAAT PITÄMÄLLÄ PÄÄSI SUORASSA.</translation>
    </message>
</context>
<context>
    <name>SectionPlaceholder</name>
    <message>
        <source>COMING SOON...</source>
        <translation>TULOSSA PIAN...</translation>
    </message>
    <message>
        <source>THIS SECTION IS NOT AVAILABLE IN THIS VERSION.</source>
        <translation>TÄMÄ OSIO EI OLE KÄYTETTÄVISSÄ TÄSSÄ VERSIOSSA.</translation>
    </message>
</context>
<context>
    <name>SoftwareUpdateButton</name>
    <message>
        <source>VERSION: %1</source>
        <translation>VERSIO: %1</translation>
    </message>
    <message>
        <source>DOWNLOADING %1%</source>
        <translation>LADATAAN %1%</translation>
    </message>
</context>
<context>
    <name>SpatialSoundSwitch</name>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Toggle Button</comment>
        <translation>TILAÄÄNI</translation>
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
        <translation>PARITETAAN</translation>
    </message>
</context>
<context>
    <name>SurroundKAV3dView</name>
    <message>
        <source>ADVANCED MODE</source>
        <translation>LISÄTILA</translation>
    </message>
    <message>
        <source>HEAD DIAMETER</source>
        <translation>PÄÄN HALKAISIJA</translation>
    </message>
    <message>
        <source>BODY HEIGHT</source>
        <translation>PITUUS</translation>
    </message>
    <message>
        <source>CHANNEL ID (7.1)</source>
        <translation>KANAVATUNNISTUS (7.1)</translation>
    </message>
    <message>
        <source>START CALIBRATION</source>
        <translation>ALOITA KALIBROINTI</translation>
    </message>
    <message>
        <source>SPEECH CUES</source>
        <translation>PUHEOHJEET</translation>
    </message>
    <message>
        <source>RESET SETTINGS</source>
        <translation>PALAUTA ASETUKSET</translation>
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
        <translation>KUULOKKEET OVAT
STEREOTILASSA.

VALITSE %1 
JA KOE TÄYSIN
MUKAANSATEMPAAVA ÄÄNI
UUDEN 3D-ÄÄNEN
VIRTUALISOINTITEKNIIKKAMME AVULLA</translation>
    </message>
</context>
<context>
    <name>SurroundView</name>
    <message>
        <source>OFF</source>
        <translation>POIS</translation>
    </message>
</context>
<context>
    <name>SystemButton</name>
    <message>
        <source>LATEST VERSION</source>
        <translation>UUSIN VERSIO</translation>
    </message>
    <message>
        <source>CHECK FOR UPDATE</source>
        <translation>TARKISTA PÄIVITYKSET</translation>
    </message>
    <message>
        <source>CHECKING FOR UPDATE</source>
        <translation>TARKISTETAAN...</translation>
    </message>
    <message>
        <source>NETWORK ERROR</source>
        <translation>VERKKOVIRHE</translation>
    </message>
    <message>
        <source>INSTALL UPDATE</source>
        <translation>ASENNA PÄIVITYS</translation>
    </message>
    <message>
        <source>DOWNLOADING... </source>
        <translation>LADATAAN... </translation>
    </message>
    <message>
        <source>DOWNLOAD CANCELLED</source>
        <translation>LATAUS PERUUTETTU</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>LOPETA</translation>
    </message>
</context>
<context>
    <name>SystemTrayIconProperty</name>
    <message>
        <source>A new version of the app is available. Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>Sovelluksesta on saatavilla uusi versio. Avaa sovellus ja päivitä se JÄRJESTELMÄOHJELMISTO-välilehdellä.</translation>
    </message>
    <message>
        <source>A new software for your device is available.  Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>Laitteellesi on saatavilla uusi ohjelmisto. Avaa sovellus ja päivitä se JÄRJESTELMÄOHJELMISTO-välilehdellä.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Lopeta</translation>
    </message>
</context>
<context>
    <name>SystemView</name>
    <message>
        <source>SOFTWARE</source>
        <translation>OHJELMISTO</translation>
    </message>
    <message>
        <source>test configuration</source>
        <translation>testimääritys</translation>
    </message>
    <message>
        <source>FIRMWARE</source>
        <translation>LAITEOHJELMISTO</translation>
    </message>
    <message>
        <source>VERSION: %1</source>
        <translation>VERSIO: %1</translation>
    </message>
    <message>
        <source>LANGUAGE</source>
        <translation>KIELI</translation>
    </message>
    <message>
        <source>FACTORY SETTINGS</source>
        <translation>TEHDASASETUKSET</translation>
    </message>
    <message>
        <source>RESTORE</source>
        <translation>PALAUTA</translation>
    </message>
</context>
<context>
    <name>TrayWindow</name>
    <message>
        <source>OPEN</source>
        <translation>AVAA</translation>
    </message>
    <message>
        <source>NO
CONNECTION</source>
        <translation>EI
YHTEYTTÄ</translation>
    </message>
    <message>
        <source>BETWEEN HEADPHONES
AND DONGLE</source>
        <translation>KUULOKKEIDEN JA
DONGLEN VÄLILLÄ</translation>
    </message>
</context>
<context>
    <name>UserPresetPreviewCompact</name>
    <message>
        <source>EQUALIZER</source>
        <translation>EQ</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>VALAISTUS</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Muokkaa</translation>
    </message>
</context>
<context>
    <name>UserPresetSelector</name>
    <message>
        <source>Sorry, but this name already exists</source>
        <translation>Valitettavasti tämä nimi on jo olemassa</translation>
    </message>
</context>
<context>
    <name>UserProfileDelegate</name>
    <message>
        <source>YES, DELETE</source>
        <translation>KYLLÄ, POISTA</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>PERUUTA</translation>
    </message>
</context>
<context>
    <name>VolumeIndicator</name>
    <message>
        <source>VOLUME %1%</source>
        <translation>ÄÄNENVOIMAKKUUS %1%</translation>
    </message>
</context>
<context>
    <name>WizardPage</name>
    <message>
        <source>DEMO MODE</source>
        <translation>ESITTELYTILA</translation>
    </message>
</context>
</TS>
