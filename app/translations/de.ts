<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>SystemTrayIconProperty</name>
    <message>
        <source>A new version of the app is available. Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A new software for your device is available.  Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>KAV Velmorine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UNKNOWN HEADSET</source>
        <translation>UNBEKANNTES HEADSET</translation>
    </message>
    <message>
        <source>HEADPHONES NOT FOUND!</source>
        <translation>KOPFHÖRER NICHT GEFUNDEN!</translation>
    </message>
    <message>
        <source>NO CONNECTION BETWEEN HEADPHONES AND DONGLE</source>
        <translation>KEINE VERBINDUNG ZWISCHEN KOPFHÖRER UND DONGLE</translation>
    </message>
    <message>
        <source>BATTERY</source>
        <translation>AKKU</translation>
    </message>
    <message>
        <source>BATTERY LOW</source>
        <translation>AKKU SCHWACH</translation>
    </message>
    <message>
        <source>VOLUME</source>
        <translation>LAUTSTÄRKE</translation>
    </message>
    <message>
        <source>MUTED</source>
        <translation>STUMM</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>MIKROFON</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>AN</translation>
    </message>
    <message>
        <source>SIDE TONE</source>
        <translation>MITHÖRTON</translation>
    </message>
    <message>
        <source>GAME / CHAT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BLUETOOTH</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NOISE CANCELLING</source>
        <translation>GERÄUSCHUNTERDRÜCKUNG</translation>
    </message>
    <message>
        <source>SPATIAL SOUND</source>
        <translation>RAUMKLANG</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>AUS</translation>
    </message>
    <message>
        <source>HEAD</source>
        <translation>KOPF</translation>
    </message>
    <message>
        <source>HEAD TRACKING</source>
        <translation>KOPFVERFOLGUNG</translation>
    </message>
    <message>
        <source>UNAVAILABLE</source>
        <translation>NICHT VERFÜGBAR</translation>
    </message>
    <message>
        <source>LANGUAGE</source>
        <translation>SPRACHE</translation>
    </message>
</context>
</TS>
