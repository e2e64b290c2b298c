<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="hu">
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
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HEADPHONES NOT FOUND!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NO CONNECTION BETWEEN HEADPHONES AND DONGLE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BATTERY</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BATTERY LOW</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VOLUME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MUTED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ON</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SIDE TONE</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SPATIAL SOUND</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OFF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HEAD</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HEAD TRACKING</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UNAVAILABLE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LANGUAGE</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
