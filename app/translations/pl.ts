<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl">
<context>
    <name>ActivationStatusDialog</name>
    <message>
        <source>PLEASE WAIT</source>
        <translation>PROSZĘ CZEKAĆ</translation>
    </message>
</context>
<context>
    <name>BatteryIndicator</name>
    <message>
        <source>BATTERY LOW</source>
        <translation>NISKI POZIOM BATERII</translation>
    </message>
    <message>
        <source>BATTERY %1%</source>
        <translation>BATERIA %1%</translation>
    </message>
</context>
<context>
    <name>CalibrationView</name>
    <message>
        <source>UNPLUG THE BOOM MIC AND
PLUG IN THE CALIBRATION MIC</source>
        <translation>ODŁĄCZ MIKROFON NA WYSIĘGNIKU
I PODŁĄCZ MIKROFON KALIBRACYJNY</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR LEFT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>UMIEŚĆ MIKROFON KALIBRACYJNY W LEWYM UCHU*
I ZACZEKAJ NA WYKRYCIE WŁAŚCIWEGO POZIOMU SZUMU</translation>
    </message>
    <message>
        <source>ANALYZING</source>
        <translation>ANALIZOWANIE</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR RIGHT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>UMIEŚĆ MIKROFON KALIBRACYJNY W PRAWYM UCHU*
I ZACZEKAJ NA WYKRYCIE WŁAŚCIWEGO POZIOMU SZUMU</translation>
    </message>
    <message>
        <source>REMOVE THE CALIBRATION MIC AND
PLUG BACK THE BOOM MIC</source>
        <translation>WYJMIJ MIKROFON KALIBRACYJNY I
PODŁĄCZ Z POWROTEM MIKROFON NA WYSIĘGNIKU</translation>
    </message>
    <message>
        <source>VERIFY THE QUALITY OF THE NEW CALIBRATION</source>
        <translation>SPRAWDŹ JAKOŚĆ NOWEJ KALIBRACJI</translation>
    </message>
    <message>
        <source>PRESS NEXT WHEN READY</source>
        <translation>NACIŚNIJ DALEJ, GDY BĘDZIESZ GOTOWY</translation>
    </message>
    <message>
        <source>*PLACE IT AS AN EAR PLUG IN A COMFORTABLE MANNER</source>
        <translation>*WŁÓŻ GO JAK ZATYCZKĘ DO UCHA, TAK ABY BYŁO WYGODNIE</translation>
    </message>
    <message>
        <source>PRESS ACCEPT TO SAVE THE NEW CALIBRATION SETTINGS</source>
        <translation>NACIŚNIJ ZAPISZ, ABY ZACHOWAĆ NOWE USTAWIENIA KALIBRACJI</translation>
    </message>
    <message>
        <source>SPATIAL SOUND CALIBRATION PROCESS</source>
        <translation>KALIBRACJA DŹWIĘKU PRZESTRZENNEGO</translation>
    </message>
    <message>
        <source>REQUIRED ACTION:</source>
        <translation>WYMAGANE DZIAŁANIE:</translation>
    </message>
    <message>
        <source>THE MEASUREMENT FAILED. CHECK THE CALIBRATION MIC
AND PRESS NEXT TO MEASURE AGAIN</source>
        <translation>POMIAR NIE POWIÓDŁ SIĘ. SPRAWDŹ MIKROFON KALIBRACYJNY
I NACIŚNIJ DALEJ, ABY ZMIERZYĆ PONOWNIE</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>POZIOM MIKR.</translation>
    </message>
    <message>
        <source>NEXT &gt;</source>
        <translation>DALEJ &gt;</translation>
    </message>
    <message>
        <source>TEST</source>
        <translation>TEST</translation>
    </message>
    <message>
        <source>REJECT</source>
        <translation>ODRZUĆ</translation>
    </message>
    <message>
        <source>ACCEPT &gt;</source>
        <translation>ZAPISZ &gt;</translation>
    </message>
    <message>
        <source>STOP CALIBRATION PROCESS?</source>
        <translation>PRZERWAĆ KALIBRACJĘ?</translation>
    </message>
    <message>
        <source>ALL PROGRESS WILL BE LOST AND NO OPTION WILL BE SAVED</source>
        <translation>CAŁY POSTĘP ZOSTANIE UTRACONY I ŻADNE USTAWIENIA NIE ZOSTANĄ ZAPISANE</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>TAK</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>NIE</translation>
    </message>
</context>
<context>
    <name>ChanIDAnimPrev</name>
    <message>
        <source>CENTER</source>
        <translation>ŚRODEK</translation>
    </message>
    <message>
        <source>RIGHT</source>
        <translation>PRAWY</translation>
    </message>
    <message>
        <source>RIGHT SIDE 
SURROUND</source>
        <translation>PRAWY BOCZNY 
SURROUND</translation>
    </message>
    <message>
        <source>RIGHT REAR 
SURROUND</source>
        <translation>PRAWY TYLNY 
SURROUND</translation>
    </message>
    <message>
        <source>LEFT REAR 
 SURROUND</source>
        <translation>LEWY TYLNY 
 SURROUND</translation>
    </message>
    <message>
        <source>LEFT SIDE 
 SURROUND</source>
        <translation>LEWY BOCZNY 
 SURROUND</translation>
    </message>
    <message>
        <source>LEFT</source>
        <translation>LEWY</translation>
    </message>
</context>
<context>
    <name>ComingSoonDialog</name>
    <message>
        <source>COMING SOON...</source>
        <translation>WKRÓTCE...</translation>
    </message>
    <message>
        <source>CHECK OUT %1</source>
        <translation>ZOBACZ %1</translation>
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
        <translation>POŁĄCZONO PRZEZ USB</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>OŚWIETLENIE</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>POZIOM MIKR.</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>GŁOŚNOŚĆ MIKR.</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF</source>
        <translation>MIKROFON JEST WYŁĄCZONY</translation>
    </message>
    <message>
        <source>INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>PODŁĄCZ MIKROFON NA WYSIĘGNIKU
LUB
NACIŚNIJ PRZYCISK WYCISZENIA
NA SŁUCHAWKACH</translation>
    </message>
    <message>
        <source>LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>OPUŚĆ MIKROFON NA WYSIĘGNIKU
LUB
NACIŚNIJ PRZYCISK WYCISZENIA
NA SŁUCHAWKACH</translation>
    </message>
</context>
<context>
    <name>DefaultDeviceWarning</name>
    <message>
        <source>YOUR VELMORA DEVICE IS NOT CONFIGURED CORRECTLY.</source>
        <translation>TWOJE URZĄDZENIE VELMORA NIE JEST POPRAWNIE SKONFIGUROWANE.</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE TO ASSIGN THE GAME DEVICE AS THE DEFAULT DEVICE, AND
 THE CHAT DEVICE AS THE DEFAULT COMMUNICATION DEVICE IN THE SYSTEM SOUND SETTINGS.</source>
        <translation>W USTAWIENIACH DŹWIĘKU SYSTEMU USTAW URZĄDZENIE GAME JAKO DOMYŚLNE URZĄDZENIE, A
 URZĄDZENIE CHAT JAKO DOMYŚLNE URZĄDZENIE KOMUNIKACYJNE.</translation>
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
        <translation>BRAK POŁĄCZENIA MIĘDZY SŁUCHAWKAMI A ODBIORNIKIEM</translation>
    </message>
    <message>
        <source>HEADPHONES NOT FOUND!</source>
        <translation>NIE ZNALEZIONO SŁUCHAWEK!</translation>
    </message>
    <message>
        <source>THE DONGLE IS CONNECTED TO THE COMPUTER BUT
THE HEADPHONES ARE TURNED OFF OR NOT PAIRED</source>
        <translation>ODBIORNIK JEST PODŁĄCZONY DO KOMPUTERA, ALE
SŁUCHAWKI SĄ WYŁĄCZONE LUB NIESPAROWANE</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE YOUR DEVICE IS CONNECTED
TO THE PC VIA USB CABLE OR DONGLE.</source>
        <translation>UPEWNIJ SIĘ, ŻE URZĄDZENIE JEST PODŁĄCZONE
DO KOMPUTERA KABLEM USB LUB PRZEZ ODBIORNIK.</translation>
    </message>
    <message>
        <source>NEED HELP?</source>
        <translation>POTRZEBUJESZ POMOCY?</translation>
    </message>
    <message>
        <source>TO PAIR THE HEADPHONES WITH THE DONGLE AGAIN, HOLD THE DONGLE&apos;S BUTTON UNTIL ITS LIGHT BLINKS FASTER, THEN PUSH THE HEADPHONES&apos; POWER SWITCH BEYOND THE ON POSITION UNTIL A TONE SOUNDS. PAIRING TAKES A FEW SECONDS.</source>
        <translation>ABY PONOWNIE SPAROWAĆ SŁUCHAWKI Z ODBIORNIKIEM, PRZYTRZYMAJ PRZYCISK ODBIORNIKA, AŻ JEGO LAMPKA ZACZNIE MIGAĆ SZYBCIEJ, A NASTĘPNIE PRZESUŃ WŁĄCZNIK SŁUCHAWEK POZA POZYCJĘ WŁĄCZENIA I PRZYTRZYMAJ, AŻ USŁYSZYSZ SYGNAŁ. PAROWANIE TRWA KILKA SEKUND.</translation>
    </message>
    <message>
        <source>IF THE HEADPHONES STOPPED WORKING AFTER AN UPDATE, CONNECT THEM WITH THE USB CABLE INSTEAD OF THE DONGLE: THIS STARTS THE RECOVERY PROCEDURE.</source>
        <translation>JEŚLI SŁUCHAWKI PRZESTAŁY DZIAŁAĆ PO AKTUALIZACJI, PODŁĄCZ JE KABLEM USB ZAMIAST PRZEZ ODBIORNIK: URUCHOMI TO PROCEDURĘ ODZYSKIWANIA.</translation>
    </message>
    <message>
        <source>SERVICE NOT RUNNING!</source>
        <translation>USŁUGA NIE DZIAŁA!</translation>
    </message>
    <message>
        <source>THE KAV VELMORINE SERVICE IS NOT RUNNING.
YOUR HEADPHONES SHOW AGAIN AS SOON AS IT IS BACK.</source>
        <translation>USŁUGA KAV VELMORINE NIE DZIAŁA.
SŁUCHAWKI POJAWIĄ SIĘ PONOWNIE, GDY TYLKO USŁUGA WRÓCI.</translation>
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
        <translation>PRZYWRÓCIĆ USTAWIENIA FABRYCZNE?</translation>
    </message>
    <message>
        <source>ALL STORED PROFILES AND PRESETS WILL BE ERASED

</source>
        <translation>WSZYSTKIE ZAPISANE PROFILE I USTAWIENIA WSTĘPNE ZOSTANĄ USUNIĘTE

</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>TAK</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>NIE</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateController</name>
    <message>
        <source>CAN&apos;T GET POWER STATUS</source>
        <translation>NIE MOŻNA ODCZYTAĆ STANU ZASILANIA</translation>
    </message>
    <message>
        <source>DOWNLOAD ERROR</source>
        <translation>BŁĄD POBIERANIA</translation>
    </message>
    <message>
        <source>UPDATE NOT STARTED</source>
        <translation>AKTUALIZACJA NIE ZOSTAŁA ROZPOCZĘTA</translation>
    </message>
    <message>
        <source>CAN&apos;T START UPDATE ENGINE</source>
        <translation>NIE MOŻNA URUCHOMIĆ MECHANIZMU AKTUALIZACJI</translation>
    </message>
    <message>
        <source>DEVICE WAS DISCONNECTED</source>
        <translation>URZĄDZENIE ZOSTAŁO ODŁĄCZONE</translation>
    </message>
    <message>
        <source>HEADPHONES ARE NOT FOUND</source>
        <translation>NIE ZNALEZIONO SŁUCHAWEK</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateWizard</name>
    <message>
        <source>DO NOT DISCONNECT THE HEADPHONES</source>
        <translation>NIE ODŁĄCZAJ SŁUCHAWEK</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE THAT THE HEADPHONES STAY CONNECTED TO
YOUR COMPUTER UNTIL THE END OF THE INSTALLATION PROCESS.
INTERNET CONNECTION IS REQUIRED.</source>
        <translation>UPEWNIJ SIĘ, ŻE SŁUCHAWKI POZOSTANĄ PODŁĄCZONE DO
KOMPUTERA DO KOŃCA INSTALACJI.
WYMAGANE JEST POŁĄCZENIE Z INTERNETEM.</translation>
    </message>
    <message>
        <source>START</source>
        <translation>START</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>ANULUJ</translation>
    </message>
    <message>
        <source>HEADPHONES FIRMWARE UPDATE PROCESS</source>
        <translation>AKTUALIZACJA OPROGRAMOWANIA SŁUCHAWEK</translation>
    </message>
    <message>
        <source>THIS PROCESS REQUIRES AT LEAST 25% OF COMPUTER BATTERY
OR CONSTANT CONNECTION TO A POWER SOURCE</source>
        <translation>TEN PROCES WYMAGA CO NAJMNIEJ 25% BATERII KOMPUTERA
LUB STAŁEGO PODŁĄCZENIA DO ZASILANIA</translation>
    </message>
    <message>
        <source>DOWNLOADING FIRMWARE UPDATE </source>
        <translation>POBIERANIE AKTUALIZACJI OPROGRAMOWANIA </translation>
    </message>
    <message>
        <source>DO NOT DISCONNECT WIRELESS DONGLE</source>
        <translation>NIE ODŁĄCZAJ ODBIORNIKA BEZPRZEWODOWEGO</translation>
    </message>
    <message>
        <source>INSTALLING WIRELESS DONGLE FIRMWARE UPDATE </source>
        <translation>INSTALOWANIE AKTUALIZACJI OPROGRAMOWANIA ODBIORNIKA </translation>
    </message>
    <message>
        <source>CONNECT USB CABLE BETWEEN THE HEADPHONES AND THIS COMPUTER</source>
        <translation>PODŁĄCZ SŁUCHAWKI DO TEGO KOMPUTERA KABLEM USB</translation>
    </message>
    <message>
        <source>NEXT</source>
        <translation>DALEJ</translation>
    </message>
    <message>
        <source>INSTALLING FIRMWARE UPDATE </source>
        <translation>INSTALOWANIE AKTUALIZACJI OPROGRAMOWANIA </translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE DISCONNECTED...</source>
        <translation>OCZEKIWANIE NA ODŁĄCZENIE SŁUCHAWEK...</translation>
    </message>
    <message>
        <source>DISCONNECT THE HEADPHONES</source>
        <translation>ODŁĄCZ SŁUCHAWKI</translation>
    </message>
    <message>
        <source>WAITING FOR THE DONGLE TO BE CONNECTED...</source>
        <translation>OCZEKIWANIE NA PODŁĄCZENIE ODBIORNIKA...</translation>
    </message>
    <message>
        <source>PLUG IN WIRELESS DONGLE</source>
        <translation>PODŁĄCZ ODBIORNIK BEZPRZEWODOWY</translation>
    </message>
    <message>
        <source>WAITING FOR WIRELESS CONNECTION...</source>
        <translation>OCZEKIWANIE NA POŁĄCZENIE BEZPRZEWODOWE...</translation>
    </message>
    <message>
        <source>TURN THE HEADPHONES OFF AND ON, THEN PAIR THEM WITH THE DONGLE:
PRESS THE BUTTON ON THE DONGLE AND HOLD IT UNTIL THE LED STARTS BLINKING FASTER, THEN SHIFT
THE POWER SWITCH ON THE HEADSET BEYOND THE ON POSITION AND HOLD IT UNTIL YOU HEAR A TONE.
THE HEADSET WILL PAIR WITH THE DONGLE IN A FEW SECONDS.</source>
        <translation>WYŁĄCZ I WŁĄCZ SŁUCHAWKI, A NASTĘPNIE SPARUJ JE Z ODBIORNIKIEM:
NACIŚNIJ I PRZYTRZYMAJ PRZYCISK NA ODBIORNIKU, AŻ DIODA ZACZNIE MIGAĆ SZYBCIEJ, A NASTĘPNIE PRZESUŃ
WŁĄCZNIK SŁUCHAWEK POZA POZYCJĘ WŁĄCZENIA I PRZYTRZYMAJ, AŻ USŁYSZYSZ SYGNAŁ.
SŁUCHAWKI SPARUJĄ SIĘ Z ODBIORNIKIEM W CIĄGU KILKU SEKUND.</translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE CONNECTED...</source>
        <translation>OCZEKIWANIE NA PODŁĄCZENIE SŁUCHAWEK...</translation>
    </message>
    <message>
        <source>HEADPHONES WILL NOW BE RECONNECTED</source>
        <translation>SŁUCHAWKI ZOSTANĄ TERAZ PONOWNIE PODŁĄCZONE</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE SUCCESSFUL!</source>
        <translation>AKTUALIZACJA OPROGRAMOWANIA ZAKOŃCZONA POWODZENIEM!</translation>
    </message>
    <message>
        <source>DONE</source>
        <translation>GOTOWE</translation>
    </message>
    <message>
        <source>A NEW SOFTWARE FOR YOUR DEVICE IS AVAILABLE</source>
        <translation>DOSTĘPNE JEST NOWE OPROGRAMOWANIE DLA TWOJEGO URZĄDZENIA</translation>
    </message>
    <message>
        <source>THE LATEST UPDATE OF YOUR DEVICE WAS UNSUCCESSFUL</source>
        <translation>OSTATNIA AKTUALIZACJA URZĄDZENIA NIE POWIODŁA SIĘ</translation>
    </message>
    <message>
        <source>PLEASE UPDATE YOUR DEVICE TO IMPROVE ITS STABILITY AND GET THE LATEST FEATURES
</source>
        <translation>ZAKTUALIZUJ URZĄDZENIE, ABY POPRAWIĆ JEGO STABILNOŚĆ I UZYSKAĆ NAJNOWSZE FUNKCJE
</translation>
    </message>
    <message>
        <source>PLEASE REPEAT THE UPDATE TO ENSURE THAT YOUR DEVICE IS FULLY FUNCTIONAL.
</source>
        <translation>POWTÓRZ AKTUALIZACJĘ, ABY URZĄDZENIE DZIAŁAŁO W PEŁNI POPRAWNIE.
</translation>
    </message>
    <message>
        <source>UPDATE</source>
        <translation>AKTUALIZUJ</translation>
    </message>
    <message>
        <source>THE FIRMWARE OF YOUR DEVICE SEEMS TO BE DAMAGED</source>
        <translation>OPROGRAMOWANIE URZĄDZENIA WYGLĄDA NA USZKODZONE</translation>
    </message>
    <message>
        <source>IT IS STRONGLY RECOMMENDED TO UPDATE ITS FIRMWARE.
</source>
        <translation>ZDECYDOWANIE ZALECAMY AKTUALIZACJĘ OPROGRAMOWANIA.
</translation>
    </message>
    <message>
        <source>PLEASE SELECT YOUR HEADPHONES&apos; MODEL</source>
        <translation>WYBIERZ MODEL SWOICH SŁUCHAWEK</translation>
    </message>
    <message>
        <source>PLEASE DISCONNECT THE USB CABLE FROM THE PC,
THEN CONNECT ONE END OF THE AUX AUDIO CABLE TO THE 3.5MM SOCKET OF THE HEADSET,
LEAVING THE OTHER END NOT CONNECTED, AND THEN CONNECT THE USB CABLE BACK TO THE PC.</source>
        <translation>ODŁĄCZ KABEL USB OD KOMPUTERA,
NASTĘPNIE PODŁĄCZ JEDEN KONIEC KABLA AUDIO AUX DO GNIAZDA 3,5 MM SŁUCHAWEK,
DRUGI KONIEC ZOSTAW NIEPODŁĄCZONY, A POTEM PONOWNIE PODŁĄCZ KABEL USB DO KOMPUTERA.</translation>
    </message>
    <message>
        <source>UPDATE ERROR</source>
        <translation>BŁĄD AKTUALIZACJI</translation>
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
        <translation>KOREKTOR</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>OŚWIETLENIE</translation>
    </message>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Layout</comment>
        <translation>DŹWIĘK PRZESTRZENNY</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>MIKROFON</translation>
    </message>
    <message>
        <source>SYSTEM SOFTWARE</source>
        <translation>OPROGRAMOWANIE</translation>
    </message>
    <message>
        <source>HELP</source>
        <translation>POMOC</translation>
    </message>
    <message>
        <source>RESTORING FACTORY SETTINGS...</source>
        <translation>PRZYWRACANIE USTAWIEŃ FABRYCZNYCH...</translation>
    </message>
    <message>
        <source>PREPARING THE SOFTWARE...</source>
        <translation>PRZYGOTOWYWANIE OPROGRAMOWANIA...</translation>
    </message>
    <message>
        <source>CONNECTED TO 2.4 GHZ</source>
        <translation>POŁĄCZONO PRZEZ 2,4 GHZ</translation>
    </message>
    <message>
        <source>CONNECTED VIA USB</source>
        <translation>POŁĄCZONO PRZEZ USB</translation>
    </message>
    <message>
        <source>DOWNLOAD FAILED!</source>
        <translation>POBIERANIE NIE POWIODŁO SIĘ!</translation>
    </message>
    <message>
        <source>PLEASE CHECK YOUR INTERNET CONNECTION AND TRY AGAIN.</source>
        <translation>SPRAWDŹ POŁĄCZENIE Z INTERNETEM I SPRÓBUJ PONOWNIE.</translation>
    </message>
    <message>
        <source>THE DOWNLOADED PACKAGE FAILED ITS CHECK AND WAS NOT INSTALLED.</source>
        <translation>POBRANY PAKIET NIE PRZESZEDŁ KONTROLI I NIE ZOSTAŁ ZAINSTALOWANY.</translation>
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
        <translation>GRA</translation>
    </message>
    <message>
        <source>CHAT</source>
        <translation>CZAT</translation>
    </message>
</context>
<context>
    <name>HeadTrackerSwitch</name>
    <message>
        <source>HEAD TRACKER</source>
        <translation>ŚLEDZENIE GŁOWY</translation>
    </message>
</context>
<context>
    <name>HelpView</name>
    <message>
        <source>Getting Started</source>
        <translation>Pierwsze kroki</translation>
    </message>
    <message>
        <source>Equalizer</source>
        <translation>Korektor</translation>
    </message>
    <message>
        <source>Lighting</source>
        <translation>Oświetlenie</translation>
    </message>
    <message>
        <source>Spatial sound</source>
        <translation>Dźwięk przestrzenny</translation>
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
        <translation>Wskazówka: przytrzymaj przez 5 sekund przycisk wyciszenia mikrofonu na słuchawkach, aby włączyć lub wyłączyć oświetlenie.</translation>
    </message>
    <message>
        <source>In basic mode, choose a lighting preset from the drop-down list. In advanced mode, choose the zone, the tempo and the effect, and set the colours on the effects bar with the colour wheel.</source>
        <translation>W trybie podstawowym wybierz ustawienie oświetlenia z listy rozwijanej. W trybie zaawansowanym wybierz strefę, tempo i efekt, a kolory ustaw na pasku efektów za pomocą koła kolorów.</translation>
    </message>
    <message>
        <source>This application lets you choose the surround settings, test your microphone and keep separate user profiles, each with its own equalizer and lighting presets.

The headset&apos;s information is shown at the top of the window; the sections are listed on the left.

The FAQ and User Manual buttons lead to more information.</source>
        <translation>Ta aplikacja pozwala wybrać ustawienia dźwięku przestrzennego, przetestować mikrofon i prowadzić osobne profile użytkowników, każdy z własnymi ustawieniami korektora i oświetlenia.

Informacje o słuchawkach są wyświetlane u góry okna, a sekcje są wymienione po lewej stronie.

Przyciski FAQ i Instrukcja obsługi prowadzą do dalszych informacji.</translation>
    </message>
    <message>
        <source>Set the equalizer bands by hand, or take one of the predefined gaming presets and adjust it to your taste.</source>
        <translation>Ustaw pasma korektora ręcznie lub wybierz jedno z gotowych ustawień dla graczy i dostosuj je do swojego gustu.</translation>
    </message>
    <message>
        <source>The headset has one lighting zone: the logo.</source>
        <translation>Słuchawki mają jedną strefę oświetlenia: logo.</translation>
    </message>
    <message>
        <source>The headset has two lighting zones: the logo and the ring.</source>
        <translation>Słuchawki mają dwie strefy oświetlenia: logo i pierścień.</translation>
    </message>
    <message>
        <source>The headset has three lighting zones: the logo, the ring and the notch.</source>
        <translation>Słuchawki mają trzy strefy oświetlenia: logo, pierścień i wycięcie.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.</source>
        <translation>Wirtualny dźwięk przestrzenny umieszcza dźwięk wokół ciebie. W trybie podstawowym wybierz mały, średni lub duży rozmiar głowy, a w trybie zaawansowanym ustaw dokładną średnicę głowy i wzrost. Wypróbuj go w demonstracji identyfikacji kanałów.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.

You can choose between Ambivel, the suite&apos;s own surround mode, and DTS Headphone X: V2.0. RESET SETTINGS brings back the default sizes.</source>
        <translation>Wirtualny dźwięk przestrzenny umieszcza dźwięk wokół ciebie. W trybie podstawowym wybierz mały, średni lub duży rozmiar głowy, a w trybie zaawansowanym ustaw dokładną średnicę głowy i wzrost. Wypróbuj go w demonstracji identyfikacji kanałów.

Możesz wybrać Ambivel, własny tryb przestrzenny aplikacji, lub DTS Headphone X: V2.0. RESETUJ USTAWIENIA przywraca domyślne rozmiary.</translation>
    </message>
    <message>
        <source>Orbivel is a 360-degree spatial sound that follows your head with the headset&apos;s head tracker. Set your head size, and calibrate it to your ears with the ear calibration.

To re-center the head tracker, press the RE-CENTER button in the window and click anywhere while looking at the bullseye; or press the re-center button on the ear cup while facing your primary monitor.</source>
        <translation>Orbivel to dźwięk przestrzenny 360 stopni, który podąża za ruchem głowy dzięki czujnikowi ruchu głowy w słuchawkach. Ustaw rozmiar głowy i skalibruj dźwięk do swoich uszu za pomocą kalibracji uszu.

Aby wyśrodkować czujnik ruchu głowy, naciśnij przycisk WYŚRODKUJ w oknie i kliknij w dowolnym miejscu, patrząc na tarczę; albo naciśnij przycisk wyśrodkowania na muszli słuchawki, patrząc na główny monitor.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume with the MIC VOLUME slider.</source>
        <translation>Ustaw głośność mikrofonu suwakiem GŁOŚNOŚĆ MIKR.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Ustaw głośność mikrofonu i odsłuch, dzięki któremu słyszysz własny głos.

Mikrofon wycisza się po podniesieniu (czerwona lampka wskazuje wyciszenie) oraz przyciskiem wyciszenia na lewej muszli.</translation>
    </message>
    <message>
        <source>Test your microphone and set its volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Przetestuj mikrofon i ustaw jego głośność oraz odsłuch, dzięki któremu słyszysz własny głos.

Mikrofon wycisza się po podniesieniu (czerwona lampka wskazuje wyciszenie) oraz przyciskiem wyciszenia na lewej muszli.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.</source>
        <translation>Ustaw głośność mikrofonu i odsłuch, dzięki któremu słyszysz własny głos.</translation>
    </message>
    <message>
        <source>Keep the software up to date: the SYSTEM SOFTWARE section checks for a new version and installs it.</source>
        <translation>Aktualizuj oprogramowanie: sekcja OPROGRAMOWANIE sprawdza, czy jest nowa wersja, i instaluje ją.</translation>
    </message>
    <message>
        <source>Keep the software and the headset&apos;s firmware up to date: the SYSTEM SOFTWARE section checks for new versions and installs them.</source>
        <translation>Aktualizuj oprogramowanie i firmware słuchawek: sekcja OPROGRAMOWANIE sprawdza, czy są nowe wersje, i instaluje je.</translation>
    </message>
    <message>
        <source>This application uses the following open source components:</source>
        <translation>Ta aplikacja korzysta z następujących komponentów open source:</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>User Manual</source>
        <translation>Instrukcja obsługi</translation>
    </message>
</context>
<context>
    <name>LightEffectColorPicker</name>
    <message>
        <source>Edit?</source>
        <translation>Edytować?</translation>
    </message>
</context>
<context>
    <name>LightEffectRuler</name>
    <message>
        <source>SECONDS</source>
        <translation>SEKUNDY</translation>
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
        <translation>KOLOR</translation>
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
        <translation>EFEKT</translation>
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
        <translation>PIERŚCIEŃ</translation>
    </message>
    <message>
        <source>NOTCH</source>
        <translation>WYCIĘCIE</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>WŁ.</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>WYŁ.</translation>
    </message>
    <message>
        <source>THE HEADPHONES LIGHTING IS OFF</source>
        <translation>OŚWIETLENIE SŁUCHAWEK JEST WYŁĄCZONE</translation>
    </message>
    <message>
        <source>ADVANCED MODE</source>
        <translation>TRYB ZAAWANSOWANY</translation>
    </message>
    <message>
        <source>SYNC ALL LIGHTS</source>
        <translation>SYNCHRONIZUJ WSZYSTKIE ŚWIATŁA</translation>
    </message>
</context>
<context>
    <name>MicrophoneIndicator</name>
    <message>
        <source>MICROPHONE MUTED</source>
        <translation>MIKROFON WYCISZONY</translation>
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
        <translation>WYŁ.</translation>
    </message>
    <message>
        <source>MIC ON</source>
        <translation>WŁ.</translation>
    </message>
    <message>
        <source>YOUR MICROPHONE IS MUTED


UNMUTE YOUR MICROPHONE IN THE SYSTEM SOUND SETTINGS</source>
        <translation>MIKROFON JEST WYCISZONY


WŁĄCZ MIKROFON W USTAWIENIACH DŹWIĘKU SYSTEMU</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>MIKROFON JEST WYŁĄCZONY


PODŁĄCZ MIKROFON NA WYSIĘGNIKU
LUB
NACIŚNIJ PRZYCISK WYCISZENIA
NA SŁUCHAWKACH</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>MIKROFON JEST WYŁĄCZONY


OPUŚĆ MIKROFON NA WYSIĘGNIKU
LUB
NACIŚNIJ PRZYCISK WYCISZENIA
NA SŁUCHAWKACH</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>POZIOM MIKR.</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>GŁOŚNOŚĆ MIKR.</translation>
    </message>
    <message>
        <source>SIDETONE</source>
        <translation>ODSŁUCH</translation>
    </message>
    <message>
        <source>ACTIVE NOISE CANCELLATION (ANC) / CLARIVO (CV) WILL BE SWITCHED OFF WHEN SIDETONE IS ACTIVE</source>
        <translation>AKTYWNA REDUKCJA SZUMÓW (ANC) / CLARIVO (CV) ZOSTANIE WYŁĄCZONA, GDY ODSŁUCH JEST AKTYWNY</translation>
    </message>
    <message>
        <source>RESET MIC SETTINGS</source>
        <translation>RESETUJ MIKROFON</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>NOT FOUND</source>
        <translation>NIE ZNALEZIONO</translation>
    </message>
</context>
<context>
    <name>RecenterControlButton</name>
    <message>
        <source>RE-CENTER</source>
        <translation>WYŚRODKUJ</translation>
    </message>
</context>
<context>
    <name>RecenterModeWindow</name>
    <message>
        <source>RE-CENTER MODE</source>
        <translation>TRYB WYŚRODKOWANIA</translation>
    </message>
    <message>
        <source>LOOK AT THE BULLSEYE ON THE SELECTED SCREEN AND CLICK THE LEFT MOUSE BUTTON</source>
        <translation>SPÓJRZ NA TARCZĘ NA WYBRANYM EKRANIE I KLIKNIJ LEWYM PRZYCISKIEM MYSZY</translation>
    </message>
    <message>
        <source>TO ACHIEVE THE BEST RESULTS, PLEASE HOLD YOUR HEAD STRAIGHT.</source>
        <translation>ABY UZYSKAĆ NAJLEPSZE WYNIKI, TRZYMAJ GŁOWĘ PROSTO.</translation>
    </message>
</context>
<context>
    <name>SectionPlaceholder</name>
    <message>
        <source>COMING SOON...</source>
        <translation>WKRÓTCE...</translation>
    </message>
    <message>
        <source>THIS SECTION IS NOT AVAILABLE IN THIS VERSION.</source>
        <translation>TA SEKCJA NIE JEST DOSTĘPNA W TEJ WERSJI.</translation>
    </message>
</context>
<context>
    <name>SoftwareUpdateButton</name>
    <message>
        <source>VERSION: %1</source>
        <translation>WERSJA: %1</translation>
    </message>
    <message>
        <source>DOWNLOADING %1%</source>
        <translation>POBIERANIE %1%</translation>
    </message>
</context>
<context>
    <name>SpatialSoundSwitch</name>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Toggle Button</comment>
        <translation>DŹWIĘK PRZESTRZENNY</translation>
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
        <translation>PAROWANIE</translation>
    </message>
</context>
<context>
    <name>SurroundKAV3dView</name>
    <message>
        <source>ADVANCED MODE</source>
        <translation>TRYB ZAAWANSOWANY</translation>
    </message>
    <message>
        <source>HEAD DIAMETER</source>
        <translation>ŚREDNICA GŁOWY</translation>
    </message>
    <message>
        <source>BODY HEIGHT</source>
        <translation>WZROST</translation>
    </message>
    <message>
        <source>CHANNEL ID (7.1)</source>
        <translation>TEST KANAŁÓW (7.1)</translation>
    </message>
    <message>
        <source>START CALIBRATION</source>
        <translation>ROZPOCZNIJ KALIBRACJĘ</translation>
    </message>
    <message>
        <source>SPEECH CUES</source>
        <translation>KOMUNIKATY GŁOSOWE</translation>
    </message>
    <message>
        <source>RESET SETTINGS</source>
        <translation>RESETUJ USTAWIENIA</translation>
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
        <translation>SŁUCHAWKI SĄ W
TRYBIE STEREO.

WYBIERZ %1, 
ABY POCZUĆ PEŁNIĘ
DŹWIĘKU PRZESTRZENNEGO
DZIĘKI NASZEJ NOWEJ
TECHNOLOGII WIRTUALIZACJI 3D</translation>
    </message>
</context>
<context>
    <name>SurroundView</name>
    <message>
        <source>OFF</source>
        <translation>WYŁ.</translation>
    </message>
</context>
<context>
    <name>SystemButton</name>
    <message>
        <source>LATEST VERSION</source>
        <translation>NAJNOWSZA WERSJA</translation>
    </message>
    <message>
        <source>CHECK FOR UPDATE</source>
        <translation>SPRAWDŹ AKTUALIZACJE</translation>
    </message>
    <message>
        <source>CHECKING FOR UPDATE</source>
        <translation>SZUKANIE AKTUALIZACJI</translation>
    </message>
    <message>
        <source>NETWORK ERROR</source>
        <translation>BŁĄD SIECI</translation>
    </message>
    <message>
        <source>INSTALL UPDATE</source>
        <translation>INSTALUJ AKTUALIZACJĘ</translation>
    </message>
    <message>
        <source>DOWNLOADING... </source>
        <translation>POBIERANIE... </translation>
    </message>
    <message>
        <source>DOWNLOAD CANCELLED</source>
        <translation>POBIERANIE PRZERWANE</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>ANULUJ</translation>
    </message>
</context>
<context>
    <name>SystemTrayIconProperty</name>
    <message>
        <source>A new version of the app is available. Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>Dostępna jest nowa wersja aplikacji. Otwórz aplikację i przejdź do karty OPROGRAMOWANIE, aby ją zaktualizować.</translation>
    </message>
    <message>
        <source>A new software for your device is available.  Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>Dostępne jest nowe oprogramowanie dla twojego urządzenia. Otwórz aplikację i przejdź do karty OPROGRAMOWANIE, aby je zaktualizować.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Zakończ</translation>
    </message>
</context>
<context>
    <name>SystemView</name>
    <message>
        <source>SOFTWARE</source>
        <translation>OPROGRAMOWANIE</translation>
    </message>
    <message>
        <source>test configuration</source>
        <translation>konfiguracja testowa</translation>
    </message>
    <message>
        <source>FIRMWARE</source>
        <translation>FIRMWARE</translation>
    </message>
    <message>
        <source>VERSION: %1</source>
        <translation>WERSJA: %1</translation>
    </message>
    <message>
        <source>LANGUAGE</source>
        <translation>JĘZYK</translation>
    </message>
    <message>
        <source>FACTORY SETTINGS</source>
        <translation>USTAWIENIA FABRYCZNE</translation>
    </message>
    <message>
        <source>RESTORE</source>
        <translation>PRZYWRÓĆ</translation>
    </message>
</context>
<context>
    <name>TrayWindow</name>
    <message>
        <source>OPEN</source>
        <translation>OTWÓRZ</translation>
    </message>
    <message>
        <source>NO
CONNECTION</source>
        <translation>BRAK
POŁĄCZENIA</translation>
    </message>
    <message>
        <source>BETWEEN HEADPHONES
AND DONGLE</source>
        <translation>MIĘDZY SŁUCHAWKAMI
A ODBIORNIKIEM</translation>
    </message>
</context>
<context>
    <name>UserPresetPreviewCompact</name>
    <message>
        <source>EQUALIZER</source>
        <translation>KOREKTOR</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>OŚWIETLENIE</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edytuj</translation>
    </message>
</context>
<context>
    <name>UserPresetSelector</name>
    <message>
        <source>Sorry, but this name already exists</source>
        <translation>Niestety, ta nazwa już istnieje</translation>
    </message>
</context>
<context>
    <name>UserProfileDelegate</name>
    <message>
        <source>YES, DELETE</source>
        <translation>TAK, USUŃ</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>ANULUJ</translation>
    </message>
</context>
<context>
    <name>VolumeIndicator</name>
    <message>
        <source>VOLUME %1%</source>
        <translation>GŁOŚNOŚĆ %1%</translation>
    </message>
</context>
<context>
    <name>WizardPage</name>
    <message>
        <source>DEMO MODE</source>
        <translation>TRYB DEMO</translation>
    </message>
</context>
</TS>
