<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>ActivationStatusDialog</name>
    <message>
        <source>PLEASE WAIT</source>
        <translation>ESPERA, POR FAVOR</translation>
    </message>
</context>
<context>
    <name>BatteryIndicator</name>
    <message>
        <source>BATTERY LOW</source>
        <translation>BATERÍA BAJA</translation>
    </message>
    <message>
        <source>BATTERY %1%</source>
        <translation>BATERÍA %1%</translation>
    </message>
</context>
<context>
    <name>CalibrationView</name>
    <message>
        <source>UNPLUG THE BOOM MIC AND
PLUG IN THE CALIBRATION MIC</source>
        <translation>DESCONECTA EL MICRÓFONO DE BRAZO Y
CONECTA EL MICRÓFONO DE CALIBRACIÓN</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR LEFT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>PON EL MICRO DE CALIBRACIÓN EN EL OÍDO IZQUIERDO*
Y ESPERA A QUE SE DETECTE UN RUIDO ADECUADO</translation>
    </message>
    <message>
        <source>ANALYZING</source>
        <translation>ANALIZANDO</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR RIGHT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>PON EL MICRO DE CALIBRACIÓN EN EL OÍDO DERECHO*
Y ESPERA A QUE SE DETECTE UN RUIDO ADECUADO</translation>
    </message>
    <message>
        <source>REMOVE THE CALIBRATION MIC AND
PLUG BACK THE BOOM MIC</source>
        <translation>RETIRA EL MICRÓFONO DE CALIBRACIÓN Y
VUELVE A CONECTAR EL MICRÓFONO DE BRAZO</translation>
    </message>
    <message>
        <source>VERIFY THE QUALITY OF THE NEW CALIBRATION</source>
        <translation>COMPRUEBA LA CALIDAD DE LA NUEVA CALIBRACIÓN</translation>
    </message>
    <message>
        <source>PRESS NEXT WHEN READY</source>
        <translation>PULSA SEGUIR CUANDO ESTÉS LISTO</translation>
    </message>
    <message>
        <source>*PLACE IT AS AN EAR PLUG IN A COMFORTABLE MANNER</source>
        <translation>*COLÓCALO CÓMODAMENTE, COMO UN TAPÓN PARA LOS OÍDOS</translation>
    </message>
    <message>
        <source>PRESS ACCEPT TO SAVE THE NEW CALIBRATION SETTINGS</source>
        <translation>PULSA ACEPTAR PARA GUARDAR LA NUEVA CALIBRACIÓN</translation>
    </message>
    <message>
        <source>SPATIAL SOUND CALIBRATION PROCESS</source>
        <translation>PROCESO DE CALIBRACIÓN DEL SONIDO ESPACIAL</translation>
    </message>
    <message>
        <source>REQUIRED ACTION:</source>
        <translation>ACCIÓN NECESARIA:</translation>
    </message>
    <message>
        <source>THE MEASUREMENT FAILED. CHECK THE CALIBRATION MIC
AND PRESS NEXT TO MEASURE AGAIN</source>
        <translation>MEDICIÓN FALLIDA. REVISA EL MICRÓFONO DE CALIBRACIÓN
Y PULSA SEGUIR PARA MEDIR DE NUEVO</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>NIVEL DEL MICRÓFONO</translation>
    </message>
    <message>
        <source>NEXT &gt;</source>
        <translation>SEGUIR</translation>
    </message>
    <message>
        <source>TEST</source>
        <translation>TEST</translation>
    </message>
    <message>
        <source>REJECT</source>
        <translation>NO</translation>
    </message>
    <message>
        <source>ACCEPT &gt;</source>
        <translation>ACEPTAR</translation>
    </message>
    <message>
        <source>STOP CALIBRATION PROCESS?</source>
        <translation>¿DETENER EL PROCESO DE CALIBRACIÓN?</translation>
    </message>
    <message>
        <source>ALL PROGRESS WILL BE LOST AND NO OPTION WILL BE SAVED</source>
        <translation>SE PERDERÁ TODO EL PROGRESO Y NO SE GUARDARÁ NINGUNA OPCIÓN</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>SÍ</translation>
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
        <translation>CENTRAL</translation>
    </message>
    <message>
        <source>RIGHT</source>
        <translation>DERECHO</translation>
    </message>
    <message>
        <source>RIGHT SIDE 
SURROUND</source>
        <translation>ENVOLVENTE 
LATERAL DERECHO</translation>
    </message>
    <message>
        <source>RIGHT REAR 
SURROUND</source>
        <translation>ENVOLVENTE 
TRASERO DERECHO</translation>
    </message>
    <message>
        <source>LEFT REAR 
 SURROUND</source>
        <translation>ENVOLVENTE 
 TRASERO IZQUIERDO</translation>
    </message>
    <message>
        <source>LEFT SIDE 
 SURROUND</source>
        <translation>ENVOLVENTE 
 LATERAL IZQUIERDO</translation>
    </message>
    <message>
        <source>LEFT</source>
        <translation>IZQUIERDO</translation>
    </message>
</context>
<context>
    <name>ComingSoonDialog</name>
    <message>
        <source>COMING SOON...</source>
        <translation>PRÓXIMAMENTE...</translation>
    </message>
    <message>
        <source>CHECK OUT %1</source>
        <translation>DESCUBRE %1</translation>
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
        <translation>CONECTADO POR USB</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>ILUMINACIÓN</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>NIVEL MICRO</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>VOLUMEN MICRO</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF</source>
        <translation>EL MICRÓFONO ESTÁ DESACTIVADO</translation>
    </message>
    <message>
        <source>INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>CONECTA EL MICRÓFONO DE BRAZO
O
PULSA EL BOTÓN DE SILENCIO
DE LOS AURICULARES</translation>
    </message>
    <message>
        <source>LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>BAJA EL MICRÓFONO DE BRAZO
O
PULSA EL BOTÓN DE SILENCIO
DE LOS AURICULARES</translation>
    </message>
</context>
<context>
    <name>DefaultDeviceWarning</name>
    <message>
        <source>YOUR VELMORA DEVICE IS NOT CONFIGURED CORRECTLY.</source>
        <translation>TU DISPOSITIVO VELMORA NO ESTÁ CONFIGURADO CORRECTAMENTE.</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE TO ASSIGN THE GAME DEVICE AS THE DEFAULT DEVICE, AND
 THE CHAT DEVICE AS THE DEFAULT COMMUNICATION DEVICE IN THE SYSTEM SOUND SETTINGS.</source>
        <translation>EN LA CONFIGURACIÓN DE AUDIO DEL SISTEMA, ASIGNA EL DISPOSITIVO GAME COMO DISPOSITIVO PREDETERMINADO Y
 EL DISPOSITIVO CHAT COMO DISPOSITIVO DE COMUNICACIÓN PREDETERMINADO.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ACEPTAR</translation>
    </message>
</context>
<context>
    <name>DisconnectedErrorView</name>
    <message>
        <source>NO CONNECTION BETWEEN HEADPHONES AND DONGLE</source>
        <translation>NO HAY CONEXIÓN ENTRE LOS AURICULARES Y EL DONGLE</translation>
    </message>
    <message>
        <source>HEADPHONES NOT FOUND!</source>
        <translation>¡NO SE ENCUENTRAN LOS AURICULARES!</translation>
    </message>
    <message>
        <source>THE DONGLE IS CONNECTED TO THE COMPUTER BUT
THE HEADPHONES ARE TURNED OFF OR NOT PAIRED</source>
        <translation>EL DONGLE ESTÁ CONECTADO AL ORDENADOR, PERO
LOS AURICULARES ESTÁN APAGADOS O NO ESTÁN EMPAREJADOS</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE YOUR DEVICE IS CONNECTED
TO THE PC VIA USB CABLE OR DONGLE.</source>
        <translation>ASEGÚRATE DE QUE TU DISPOSITIVO ESTÉ CONECTADO
AL PC MEDIANTE EL CABLE USB O EL DONGLE.</translation>
    </message>
    <message>
        <source>NEED HELP?</source>
        <translation>¿NECESITAS AYUDA?</translation>
    </message>
    <message>
        <source>TO PAIR THE HEADPHONES WITH THE DONGLE AGAIN, HOLD THE DONGLE&apos;S BUTTON UNTIL ITS LIGHT BLINKS FASTER, THEN PUSH THE HEADPHONES&apos; POWER SWITCH BEYOND THE ON POSITION UNTIL A TONE SOUNDS. PAIRING TAKES A FEW SECONDS.</source>
        <translation>PARA VOLVER A EMPAREJAR LOS AURICULARES CON EL DONGLE, MANTÉN PULSADO EL BOTÓN DEL DONGLE HASTA QUE SU LUZ PARPADEE MÁS RÁPIDO Y, A CONTINUACIÓN, EMPUJA EL INTERRUPTOR DE ENCENDIDO DE LOS AURICULARES MÁS ALLÁ DE LA POSICIÓN ON HASTA QUE SUENE UN TONO. EL EMPAREJAMIENTO TARDA UNOS SEGUNDOS.</translation>
    </message>
    <message>
        <source>IF THE HEADPHONES STOPPED WORKING AFTER AN UPDATE, CONNECT THEM WITH THE USB CABLE INSTEAD OF THE DONGLE: THIS STARTS THE RECOVERY PROCEDURE.</source>
        <translation>SI LOS AURICULARES HAN DEJADO DE FUNCIONAR TRAS UNA ACTUALIZACIÓN, CONÉCTALOS CON EL CABLE USB EN LUGAR DEL DONGLE: ASÍ SE INICIA EL PROCEDIMIENTO DE RECUPERACIÓN.</translation>
    </message>
    <message>
        <source>SERVICE NOT RUNNING!</source>
        <translation>¡EL SERVICIO NO SE ESTÁ EJECUTANDO!</translation>
    </message>
    <message>
        <source>THE KAV VELMORINE SERVICE IS NOT RUNNING.
YOUR HEADPHONES SHOW AGAIN AS SOON AS IT IS BACK.</source>
        <translation>EL SERVICIO KAV VELMORINE NO SE ESTÁ EJECUTANDO.
SUS AURICULARES APARECERÁN DE NUEVO EN CUANTO VUELVA.</translation>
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
        <translation>¿RESTABLECER LA CONFIGURACIÓN DE FÁBRICA?</translation>
    </message>
    <message>
        <source>ALL STORED PROFILES AND PRESETS WILL BE ERASED

</source>
        <translation>SE BORRARÁN TODOS LOS PERFILES Y PREAJUSTES GUARDADOS

</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>SÍ</translation>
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
        <translation>NO SE PUEDE OBTENER EL ESTADO DE ALIMENTACIÓN</translation>
    </message>
    <message>
        <source>DOWNLOAD ERROR</source>
        <translation>ERROR DE DESCARGA</translation>
    </message>
    <message>
        <source>UPDATE NOT STARTED</source>
        <translation>ACTUALIZACIÓN NO INICIADA</translation>
    </message>
    <message>
        <source>CAN&apos;T START UPDATE ENGINE</source>
        <translation>NO SE PUEDE INICIAR EL MOTOR DE ACTUALIZACIÓN</translation>
    </message>
    <message>
        <source>DEVICE WAS DISCONNECTED</source>
        <translation>EL DISPOSITIVO SE HA DESCONECTADO</translation>
    </message>
    <message>
        <source>HEADPHONES ARE NOT FOUND</source>
        <translation>NO SE ENCUENTRAN LOS AURICULARES</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateWizard</name>
    <message>
        <source>DO NOT DISCONNECT THE HEADPHONES</source>
        <translation>NO DESCONECTES LOS AURICULARES</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE THAT THE HEADPHONES STAY CONNECTED TO
YOUR COMPUTER UNTIL THE END OF THE INSTALLATION PROCESS.
INTERNET CONNECTION IS REQUIRED.</source>
        <translation>ASEGÚRATE DE QUE LOS AURICULARES PERMANEZCAN CONECTADOS A
TU ORDENADOR HASTA QUE TERMINE LA INSTALACIÓN.
SE NECESITA CONEXIÓN A INTERNET.</translation>
    </message>
    <message>
        <source>START</source>
        <translation>INICIAR</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>CANCELAR</translation>
    </message>
    <message>
        <source>HEADPHONES FIRMWARE UPDATE PROCESS</source>
        <translation>ACTUALIZACIÓN DEL FIRMWARE DE LOS AURICULARES</translation>
    </message>
    <message>
        <source>THIS PROCESS REQUIRES AT LEAST 25% OF COMPUTER BATTERY
OR CONSTANT CONNECTION TO A POWER SOURCE</source>
        <translation>ESTE PROCESO REQUIERE AL MENOS UN 25 % DE BATERÍA EN EL ORDENADOR
O UNA CONEXIÓN CONSTANTE A UNA FUENTE DE ALIMENTACIÓN</translation>
    </message>
    <message>
        <source>DOWNLOADING FIRMWARE UPDATE </source>
        <translation>DESCARGANDO LA ACTUALIZACIÓN DEL FIRMWARE </translation>
    </message>
    <message>
        <source>DO NOT DISCONNECT WIRELESS DONGLE</source>
        <translation>NO DESCONECTES EL DONGLE INALÁMBRICO</translation>
    </message>
    <message>
        <source>INSTALLING WIRELESS DONGLE FIRMWARE UPDATE </source>
        <translation>INSTALANDO LA ACTUALIZACIÓN DEL FIRMWARE DEL DONGLE INALÁMBRICO </translation>
    </message>
    <message>
        <source>CONNECT USB CABLE BETWEEN THE HEADPHONES AND THIS COMPUTER</source>
        <translation>CONECTA EL CABLE USB ENTRE LOS AURICULARES Y ESTE ORDENADOR</translation>
    </message>
    <message>
        <source>NEXT</source>
        <translation>SIGUIENTE</translation>
    </message>
    <message>
        <source>INSTALLING FIRMWARE UPDATE </source>
        <translation>INSTALANDO LA ACTUALIZACIÓN DEL FIRMWARE </translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE DISCONNECTED...</source>
        <translation>ESPERANDO A QUE SE DESCONECTEN LOS AURICULARES...</translation>
    </message>
    <message>
        <source>DISCONNECT THE HEADPHONES</source>
        <translation>DESCONECTA LOS AURICULARES</translation>
    </message>
    <message>
        <source>WAITING FOR THE DONGLE TO BE CONNECTED...</source>
        <translation>ESPERANDO A QUE SE CONECTE EL DONGLE...</translation>
    </message>
    <message>
        <source>PLUG IN WIRELESS DONGLE</source>
        <translation>CONECTA EL DONGLE INALÁMBRICO</translation>
    </message>
    <message>
        <source>WAITING FOR WIRELESS CONNECTION...</source>
        <translation>ESPERANDO LA CONEXIÓN INALÁMBRICA...</translation>
    </message>
    <message>
        <source>TURN THE HEADPHONES OFF AND ON, THEN PAIR THEM WITH THE DONGLE:
PRESS THE BUTTON ON THE DONGLE AND HOLD IT UNTIL THE LED STARTS BLINKING FASTER, THEN SHIFT
THE POWER SWITCH ON THE HEADSET BEYOND THE ON POSITION AND HOLD IT UNTIL YOU HEAR A TONE.
THE HEADSET WILL PAIR WITH THE DONGLE IN A FEW SECONDS.</source>
        <translation>APAGA Y VUELVE A ENCENDER LOS AURICULARES Y, DESPUÉS, EMPARÉJALOS CON EL DONGLE:
MANTÉN PULSADO EL BOTÓN DEL DONGLE HASTA QUE EL LED PARPADEE MÁS RÁPIDO Y, DESPUÉS, DESLIZA
EL INTERRUPTOR DE ENCENDIDO DEL AURICULAR MÁS ALLÁ DE LA POSICIÓN ON Y MANTENLO HASTA OÍR UN TONO.
LOS AURICULARES SE EMPAREJARÁN CON EL DONGLE EN UNOS SEGUNDOS.</translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE CONNECTED...</source>
        <translation>ESPERANDO A QUE SE CONECTEN LOS AURICULARES...</translation>
    </message>
    <message>
        <source>HEADPHONES WILL NOW BE RECONNECTED</source>
        <translation>AHORA SE VOLVERÁN A CONECTAR LOS AURICULARES</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE SUCCESSFUL!</source>
        <translation>¡FIRMWARE ACTUALIZADO CORRECTAMENTE!</translation>
    </message>
    <message>
        <source>DONE</source>
        <translation>LISTO</translation>
    </message>
    <message>
        <source>A NEW SOFTWARE FOR YOUR DEVICE IS AVAILABLE</source>
        <translation>HAY UN SOFTWARE NUEVO DISPONIBLE PARA TU DISPOSITIVO</translation>
    </message>
    <message>
        <source>THE LATEST UPDATE OF YOUR DEVICE WAS UNSUCCESSFUL</source>
        <translation>LA ÚLTIMA ACTUALIZACIÓN DE TU DISPOSITIVO NO SE COMPLETÓ</translation>
    </message>
    <message>
        <source>PLEASE UPDATE YOUR DEVICE TO IMPROVE ITS STABILITY AND GET THE LATEST FEATURES
</source>
        <translation>ACTUALIZA TU DISPOSITIVO PARA MEJORAR SU ESTABILIDAD Y OBTENER LAS ÚLTIMAS FUNCIONES
</translation>
    </message>
    <message>
        <source>PLEASE REPEAT THE UPDATE TO ENSURE THAT YOUR DEVICE IS FULLY FUNCTIONAL.
</source>
        <translation>REPITE LA ACTUALIZACIÓN PARA QUE TU DISPOSITIVO FUNCIONE PLENAMENTE.
</translation>
    </message>
    <message>
        <source>UPDATE</source>
        <translation>ACTUALIZAR</translation>
    </message>
    <message>
        <source>THE FIRMWARE OF YOUR DEVICE SEEMS TO BE DAMAGED</source>
        <translation>PARECE QUE EL FIRMWARE DE TU DISPOSITIVO ESTÁ DAÑADO</translation>
    </message>
    <message>
        <source>IT IS STRONGLY RECOMMENDED TO UPDATE ITS FIRMWARE.
</source>
        <translation>SE RECOMIENDA ENCARECIDAMENTE ACTUALIZAR SU FIRMWARE.
</translation>
    </message>
    <message>
        <source>PLEASE SELECT YOUR HEADPHONES&apos; MODEL</source>
        <translation>SELECCIONA EL MODELO DE TUS AURICULARES</translation>
    </message>
    <message>
        <source>PLEASE DISCONNECT THE USB CABLE FROM THE PC,
THEN CONNECT ONE END OF THE AUX AUDIO CABLE TO THE 3.5MM SOCKET OF THE HEADSET,
LEAVING THE OTHER END NOT CONNECTED, AND THEN CONNECT THE USB CABLE BACK TO THE PC.</source>
        <translation>DESCONECTA EL CABLE USB DEL PC,
CONECTA UN EXTREMO DEL CABLE DE AUDIO AUX A LA TOMA DE 3,5 MM DE LOS AURICULARES,
DEJANDO EL OTRO EXTREMO SIN CONECTAR, Y VUELVE A CONECTAR EL CABLE USB AL PC.</translation>
    </message>
    <message>
        <source>UPDATE ERROR</source>
        <translation>ERROR DE ACTUALIZACIÓN</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ACEPTAR</translation>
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
        <translation>ECUALIZADOR</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>ILUMINACIÓN</translation>
    </message>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Layout</comment>
        <translation>SONIDO ESPACIAL</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>MICRÓFONO</translation>
    </message>
    <message>
        <source>SYSTEM SOFTWARE</source>
        <translation>SOFTWARE DEL SISTEMA</translation>
    </message>
    <message>
        <source>HELP</source>
        <translation>AYUDA</translation>
    </message>
    <message>
        <source>RESTORING FACTORY SETTINGS...</source>
        <translation>RESTABLECIENDO LA CONFIGURACIÓN DE FÁBRICA...</translation>
    </message>
    <message>
        <source>PREPARING THE SOFTWARE...</source>
        <translation>PREPARANDO EL SOFTWARE...</translation>
    </message>
    <message>
        <source>CONNECTED TO 2.4 GHZ</source>
        <translation>CONECTADO A 2,4 GHZ</translation>
    </message>
    <message>
        <source>CONNECTED VIA USB</source>
        <translation>CONECTADO POR USB</translation>
    </message>
    <message>
        <source>DOWNLOAD FAILED!</source>
        <translation>¡ERROR EN LA DESCARGA!</translation>
    </message>
    <message>
        <source>PLEASE CHECK YOUR INTERNET CONNECTION AND TRY AGAIN.</source>
        <translation>COMPRUEBA TU CONEXIÓN A INTERNET E INTÉNTALO DE NUEVO.</translation>
    </message>
    <message>
        <source>THE DOWNLOADED PACKAGE FAILED ITS CHECK AND WAS NOT INSTALLED.</source>
        <translation>EL PAQUETE DESCARGADO NO SUPERÓ LA COMPROBACIÓN Y NO SE INSTALÓ.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ACEPTAR</translation>
    </message>
</context>
<context>
    <name>GameChatBalanceItem</name>
    <message>
        <source>GAME</source>
        <translation>JUEGO</translation>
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
        <translation>SEGUIMIENTO DE CABEZA</translation>
    </message>
</context>
<context>
    <name>HelpView</name>
    <message>
        <source>Getting Started</source>
        <translation>Primeros pasos</translation>
    </message>
    <message>
        <source>Equalizer</source>
        <translation>Ecualizador</translation>
    </message>
    <message>
        <source>Lighting</source>
        <translation>Iluminación</translation>
    </message>
    <message>
        <source>Spatial sound</source>
        <translation>Sonido espacial</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Micrófono</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Sistema</translation>
    </message>
    <message>
        <source>Open Source</source>
        <translation>Código abierto</translation>
    </message>
    <message>
        <source>Tip: hold the headset&apos;s microphone-mute button for 5 seconds to turn the lighting on or off.</source>
        <translation>Consejo: mantén pulsado el botón de silencio del micrófono de los auriculares durante 5 segundos para encender o apagar la iluminación.</translation>
    </message>
    <message>
        <source>In basic mode, choose a lighting preset from the drop-down list. In advanced mode, choose the zone, the tempo and the effect, and set the colours on the effects bar with the colour wheel.</source>
        <translation>En el modo básico, elige un preajuste de iluminación en la lista desplegable. En el modo avanzado, elige la zona, el tempo y el efecto, y ajusta los colores en la barra de efectos con la rueda de color.</translation>
    </message>
    <message>
        <source>This application lets you choose the surround settings, test your microphone and keep separate user profiles, each with its own equalizer and lighting presets.

The headset&apos;s information is shown at the top of the window; the sections are listed on the left.

The FAQ and User Manual buttons lead to more information.</source>
        <translation>Esta aplicación te permite elegir los ajustes de sonido envolvente, probar el micrófono y mantener perfiles de usuario independientes, cada uno con sus propios preajustes de ecualizador e iluminación.

La información de los auriculares aparece en la parte superior de la ventana; las secciones aparecen a la izquierda.

Los botones Preguntas frecuentes y Manual de usuario llevan a más información.</translation>
    </message>
    <message>
        <source>Set the equalizer bands by hand, or take one of the predefined gaming presets and adjust it to your taste.</source>
        <translation>Ajusta las bandas del ecualizador a mano o elige uno de los preajustes para juegos y adáptalo a tu gusto.</translation>
    </message>
    <message>
        <source>The headset has one lighting zone: the logo.</source>
        <translation>Los auriculares tienen una zona de iluminación: el logotipo.</translation>
    </message>
    <message>
        <source>The headset has two lighting zones: the logo and the ring.</source>
        <translation>Los auriculares tienen dos zonas de iluminación: el logotipo y el anillo.</translation>
    </message>
    <message>
        <source>The headset has three lighting zones: the logo, the ring and the notch.</source>
        <translation>Los auriculares tienen tres zonas de iluminación: el logotipo, el anillo y la muesca.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.</source>
        <translation>El sonido envolvente virtual coloca el sonido a tu alrededor. En el modo básico, elige un tamaño de cabeza pequeño, mediano o grande; en el modo avanzado, indica el diámetro exacto de tu cabeza y tu altura. Pruébalo con la demostración de identificación de canales.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.

You can choose between Ambivel, the suite&apos;s own surround mode, and DTS Headphone X: V2.0. RESET SETTINGS brings back the default sizes.</source>
        <translation>El sonido envolvente virtual coloca el sonido a tu alrededor. En el modo básico, elige un tamaño de cabeza pequeño, mediano o grande; en el modo avanzado, indica el diámetro exacto de tu cabeza y tu altura. Pruébalo con la demostración de identificación de canales.

Puedes elegir entre Ambivel, el modo envolvente propio de la suite, y DTS Headphone X: V2.0. RESTABLECER AJUSTES recupera los tamaños predeterminados.</translation>
    </message>
    <message>
        <source>Orbivel is a 360-degree spatial sound that follows your head with the headset&apos;s head tracker. Set your head size, and calibrate it to your ears with the ear calibration.

To re-center the head tracker, press the RE-CENTER button in the window and click anywhere while looking at the bullseye; or press the re-center button on the ear cup while facing your primary monitor.</source>
        <translation>Orbivel es un sonido espacial de 360 grados que sigue tu cabeza gracias al seguimiento de cabeza de los auriculares. Ajusta el tamaño de tu cabeza y adapta el sonido a tus oídos con la calibración auditiva.

Para volver a centrar el seguimiento de cabeza, pulsa el botón RECENTRAR de la ventana y haz clic en cualquier lugar mientras miras la diana; o pulsa el botón de recentrado del auricular mientras miras hacia tu monitor principal.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume with the MIC VOLUME slider.</source>
        <translation>Ajusta el volumen del micrófono con el control VOLUMEN MICRO.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Ajusta el volumen del micrófono y el tono lateral, que te permite oír tu propia voz.

El micrófono se silencia al levantarlo (una luz roja indica que está silenciado) y con el botón de silencio del auricular izquierdo.</translation>
    </message>
    <message>
        <source>Test your microphone and set its volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Prueba el micrófono y ajusta su volumen y el tono lateral, que te permite oír tu propia voz.

El micrófono se silencia al levantarlo (una luz roja indica que está silenciado) y con el botón de silencio del auricular izquierdo.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.</source>
        <translation>Ajusta el volumen del micrófono y el tono lateral, que te permite oír tu propia voz.</translation>
    </message>
    <message>
        <source>Keep the software up to date: the SYSTEM SOFTWARE section checks for a new version and installs it.</source>
        <translation>Mantén el software actualizado: la sección SOFTWARE DEL SISTEMA busca una nueva versión y la instala.</translation>
    </message>
    <message>
        <source>Keep the software and the headset&apos;s firmware up to date: the SYSTEM SOFTWARE section checks for new versions and installs them.</source>
        <translation>Mantén actualizados el software y el firmware de los auriculares: la sección SOFTWARE DEL SISTEMA busca nuevas versiones y las instala.</translation>
    </message>
    <message>
        <source>This application uses the following open source components:</source>
        <translation>Esta aplicación utiliza los siguientes componentes de código abierto:</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>Preguntas frecuentes</translation>
    </message>
    <message>
        <source>User Manual</source>
        <translation>Manual de usuario</translation>
    </message>
</context>
<context>
    <name>LightEffectColorPicker</name>
    <message>
        <source>Edit?</source>
        <translation>¿Editar?</translation>
    </message>
</context>
<context>
    <name>LightEffectRuler</name>
    <message>
        <source>SECONDS</source>
        <translation>SEGUNDOS</translation>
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
        <translation>COLOR</translation>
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
        <translation>EFECTO</translation>
    </message>
</context>
<context>
    <name>LightingView</name>
    <message>
        <source>LOGO</source>
        <translation>LOGOTIPO</translation>
    </message>
    <message>
        <source>RING</source>
        <translation>ANILLO</translation>
    </message>
    <message>
        <source>NOTCH</source>
        <translation>MUESCA</translation>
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
        <translation>LA ILUMINACIÓN DE LOS AURICULARES ESTÁ APAGADA</translation>
    </message>
    <message>
        <source>ADVANCED MODE</source>
        <translation>MODO AVANZADO</translation>
    </message>
    <message>
        <source>SYNC ALL LIGHTS</source>
        <translation>SINCRONIZAR TODAS LAS LUCES</translation>
    </message>
</context>
<context>
    <name>MicrophoneIndicator</name>
    <message>
        <source>MICROPHONE MUTED</source>
        <translation>MICRÓFONO SILENCIADO</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>MICRÓFONO</translation>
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
        <translation>TU MICRÓFONO ESTÁ SILENCIADO


ACTIVA EL MICRÓFONO EN LA CONFIGURACIÓN DE SONIDO DEL SISTEMA</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>EL MICRÓFONO ESTÁ DESACTIVADO


CONECTA EL MICRÓFONO DE BRAZO
O
PULSA EL BOTÓN DE SILENCIO
DE LOS AURICULARES</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>EL MICRÓFONO ESTÁ DESACTIVADO


BAJA EL MICRÓFONO DE BRAZO
O
PULSA EL BOTÓN DE SILENCIO
DE LOS AURICULARES</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>NIVEL MICRO</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>VOLUMEN MICRO</translation>
    </message>
    <message>
        <source>SIDETONE</source>
        <translation>TONO LATERAL</translation>
    </message>
    <message>
        <source>ACTIVE NOISE CANCELLATION (ANC) / CLARIVO (CV) WILL BE SWITCHED OFF WHEN SIDETONE IS ACTIVE</source>
        <translation>LA CANCELACIÓN ACTIVA DE RUIDO (ANC) / CLARIVO (CV) SE DESACTIVARÁ CUANDO EL TONO LATERAL ESTÉ ACTIVO</translation>
    </message>
    <message>
        <source>RESET MIC SETTINGS</source>
        <translation>RESTABLECER MICRÓFONO</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>NOT FOUND</source>
        <translation>NO ENCONTRADO</translation>
    </message>
</context>
<context>
    <name>RecenterControlButton</name>
    <message>
        <source>RE-CENTER</source>
        <translation>RECENTRAR</translation>
    </message>
</context>
<context>
    <name>RecenterModeWindow</name>
    <message>
        <source>RE-CENTER MODE</source>
        <translation>MODO DE RECENTRADO</translation>
    </message>
    <message>
        <source>LOOK AT THE BULLSEYE ON THE SELECTED SCREEN AND CLICK THE LEFT MOUSE BUTTON</source>
        <translation>MIRA LA DIANA EN LA PANTALLA SELECCIONADA Y HAZ CLIC CON EL BOTÓN IZQUIERDO DEL RATÓN</translation>
    </message>
    <message>
        <source>TO ACHIEVE THE BEST RESULTS, PLEASE HOLD YOUR HEAD STRAIGHT.</source>
        <translation>PARA OBTENER LOS MEJORES RESULTADOS, MANTÉN LA CABEZA RECTA.</translation>
    </message>
</context>
<context>
    <name>SectionPlaceholder</name>
    <message>
        <source>COMING SOON...</source>
        <translation>PRÓXIMAMENTE...</translation>
    </message>
    <message>
        <source>THIS SECTION IS NOT AVAILABLE IN THIS VERSION.</source>
        <translation>ESTA SECCIÓN NO ESTÁ DISPONIBLE EN ESTA VERSIÓN.</translation>
    </message>
</context>
<context>
    <name>SoftwareUpdateButton</name>
    <message>
        <source>VERSION: %1</source>
        <translation>VERSIÓN: %1</translation>
    </message>
    <message>
        <source>DOWNLOADING %1%</source>
        <translation>DESCARGA %1%</translation>
    </message>
</context>
<context>
    <name>SpatialSoundSwitch</name>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Toggle Button</comment>
        <translation>SONIDO ESPACIAL</translation>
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
        <translation>EMPAREJANDO</translation>
    </message>
</context>
<context>
    <name>SurroundKAV3dView</name>
    <message>
        <source>ADVANCED MODE</source>
        <translation>MODO AVANZADO</translation>
    </message>
    <message>
        <source>HEAD DIAMETER</source>
        <translation>DIÁMETRO DE LA CABEZA</translation>
    </message>
    <message>
        <source>BODY HEIGHT</source>
        <translation>ALTURA</translation>
    </message>
    <message>
        <source>CHANNEL ID (7.1)</source>
        <translation>ID DE CANALES (7.1)</translation>
    </message>
    <message>
        <source>START CALIBRATION</source>
        <translation>INICIAR CALIBRACIÓN</translation>
    </message>
    <message>
        <source>SPEECH CUES</source>
        <translation>INDICACIONES DE VOZ</translation>
    </message>
    <message>
        <source>RESET SETTINGS</source>
        <translation>RESTABLECER AJUSTES</translation>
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
        <translation>LOS AURICULARES ESTÁN EN
MODO ESTÉREO.

SELECCIONA %1 
PARA DISFRUTAR DE UN AUDIO
TOTALMENTE ENVOLVENTE CON
NUESTRA NUEVA TECNOLOGÍA
DE VIRTUALIZACIÓN DE AUDIO 3D</translation>
    </message>
</context>
<context>
    <name>SurroundView</name>
    <message>
        <source>OFF</source>
        <translation>DESACTIVADO</translation>
    </message>
</context>
<context>
    <name>SystemButton</name>
    <message>
        <source>LATEST VERSION</source>
        <translation>ÚLTIMA VERSIÓN</translation>
    </message>
    <message>
        <source>CHECK FOR UPDATE</source>
        <translation>BUSCAR ACTUALIZACIÓN</translation>
    </message>
    <message>
        <source>CHECKING FOR UPDATE</source>
        <translation>COMPROBANDO...</translation>
    </message>
    <message>
        <source>NETWORK ERROR</source>
        <translation>ERROR DE RED</translation>
    </message>
    <message>
        <source>INSTALL UPDATE</source>
        <translation>INSTALAR</translation>
    </message>
    <message>
        <source>DOWNLOADING... </source>
        <translation>DESCARGANDO... </translation>
    </message>
    <message>
        <source>DOWNLOAD CANCELLED</source>
        <translation>DESCARGA CANCELADA</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>PARAR</translation>
    </message>
</context>
<context>
    <name>SystemTrayIconProperty</name>
    <message>
        <source>A new version of the app is available. Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>Hay una nueva versión de la aplicación. Abre la aplicación y ve a la pestaña SOFTWARE DEL SISTEMA para actualizarla.</translation>
    </message>
    <message>
        <source>A new software for your device is available.  Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>Hay un software nuevo para tu dispositivo. Abre la aplicación y ve a la pestaña SOFTWARE DEL SISTEMA para actualizarlo.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Salir</translation>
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
        <translation>configuración de prueba</translation>
    </message>
    <message>
        <source>FIRMWARE</source>
        <translation>FIRMWARE</translation>
    </message>
    <message>
        <source>VERSION: %1</source>
        <translation>VERSIÓN: %1</translation>
    </message>
    <message>
        <source>LANGUAGE</source>
        <translation>IDIOMA</translation>
    </message>
    <message>
        <source>FACTORY SETTINGS</source>
        <translation>CONFIGURACIÓN DE FÁBRICA</translation>
    </message>
    <message>
        <source>RESTORE</source>
        <translation>RESTABLECER</translation>
    </message>
</context>
<context>
    <name>TrayWindow</name>
    <message>
        <source>OPEN</source>
        <translation>ABRIR</translation>
    </message>
    <message>
        <source>NO
CONNECTION</source>
        <translation>SIN
CONEXIÓN</translation>
    </message>
    <message>
        <source>BETWEEN HEADPHONES
AND DONGLE</source>
        <translation>ENTRE AURICULARES
Y DONGLE</translation>
    </message>
</context>
<context>
    <name>UserPresetPreviewCompact</name>
    <message>
        <source>EQUALIZER</source>
        <translation>ECUALIZADOR</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>ILUMINACIÓN</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
</context>
<context>
    <name>UserPresetSelector</name>
    <message>
        <source>Sorry, but this name already exists</source>
        <translation>Lo sentimos, este nombre ya existe</translation>
    </message>
</context>
<context>
    <name>UserProfileDelegate</name>
    <message>
        <source>YES, DELETE</source>
        <translation>SÍ, ELIMINAR</translation>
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
        <translation>VOLUMEN %1%</translation>
    </message>
</context>
<context>
    <name>WizardPage</name>
    <message>
        <source>DEMO MODE</source>
        <translation>MODO DEMO</translation>
    </message>
</context>
</TS>
