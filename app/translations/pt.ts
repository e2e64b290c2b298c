<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt">
<context>
    <name>ActivationStatusDialog</name>
    <message>
        <source>PLEASE WAIT</source>
        <translation>AGUARDE</translation>
    </message>
</context>
<context>
    <name>BatteryIndicator</name>
    <message>
        <source>BATTERY LOW</source>
        <translation>BATERIA FRACA</translation>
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
        <translation>DESLIGUE O MICROFONE DE HASTE E
LIGUE O MICROFONE DE CALIBRAÇÃO</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR LEFT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>PONHA O MICRO DE CALIBRAÇÃO NO OUVIDO ESQUERDO*
E AGUARDE A DETEÇÃO DE UM RUÍDO ADEQUADO</translation>
    </message>
    <message>
        <source>ANALYZING</source>
        <translation>A ANALISAR</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR RIGHT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>PONHA O MICRO DE CALIBRAÇÃO NO OUVIDO DIREITO*
E AGUARDE A DETEÇÃO DE UM RUÍDO ADEQUADO</translation>
    </message>
    <message>
        <source>REMOVE THE CALIBRATION MIC AND
PLUG BACK THE BOOM MIC</source>
        <translation>RETIRE O MICROFONE DE CALIBRAÇÃO E
VOLTE A LIGAR O MICROFONE DE HASTE</translation>
    </message>
    <message>
        <source>VERIFY THE QUALITY OF THE NEW CALIBRATION</source>
        <translation>VERIFIQUE A QUALIDADE DA NOVA CALIBRAÇÃO</translation>
    </message>
    <message>
        <source>PRESS NEXT WHEN READY</source>
        <translation>PRIMA SEGUIR QUANDO ESTIVER PRONTO</translation>
    </message>
    <message>
        <source>*PLACE IT AS AN EAR PLUG IN A COMFORTABLE MANNER</source>
        <translation>*COLOQUE-O CONFORTAVELMENTE, COMO UM TAMPÃO</translation>
    </message>
    <message>
        <source>PRESS ACCEPT TO SAVE THE NEW CALIBRATION SETTINGS</source>
        <translation>PRIMA ACEITAR PARA GUARDAR A NOVA CALIBRAÇÃO</translation>
    </message>
    <message>
        <source>SPATIAL SOUND CALIBRATION PROCESS</source>
        <translation>PROCESSO DE CALIBRAÇÃO DO SOM ESPACIAL</translation>
    </message>
    <message>
        <source>REQUIRED ACTION:</source>
        <translation>AÇÃO NECESSÁRIA:</translation>
    </message>
    <message>
        <source>THE MEASUREMENT FAILED. CHECK THE CALIBRATION MIC
AND PRESS NEXT TO MEASURE AGAIN</source>
        <translation>A MEDIÇÃO FALHOU. VERIFIQUE O MICROFONE DE CALIBRAÇÃO
E PRIMA SEGUIR PARA MEDIR NOVAMENTE</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>NÍVEL DO MICROFONE</translation>
    </message>
    <message>
        <source>NEXT &gt;</source>
        <translation>SEGUIR</translation>
    </message>
    <message>
        <source>TEST</source>
        <translation>TESTAR</translation>
    </message>
    <message>
        <source>REJECT</source>
        <translation>NÃO</translation>
    </message>
    <message>
        <source>ACCEPT &gt;</source>
        <translation>ACEITAR</translation>
    </message>
    <message>
        <source>STOP CALIBRATION PROCESS?</source>
        <translation>PARAR O PROCESSO DE CALIBRAÇÃO?</translation>
    </message>
    <message>
        <source>ALL PROGRESS WILL BE LOST AND NO OPTION WILL BE SAVED</source>
        <translation>TODO O PROGRESSO SERÁ PERDIDO E NENHUMA OPÇÃO SERÁ GUARDADA</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>SIM</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>NÃO</translation>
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
        <translation>DIREITO</translation>
    </message>
    <message>
        <source>RIGHT SIDE 
SURROUND</source>
        <translation>SURROUND 
LATERAL DIREITO</translation>
    </message>
    <message>
        <source>RIGHT REAR 
SURROUND</source>
        <translation>SURROUND 
TRASEIRO DIREITO</translation>
    </message>
    <message>
        <source>LEFT REAR 
 SURROUND</source>
        <translation>SURROUND 
 TRASEIRO ESQUERDO</translation>
    </message>
    <message>
        <source>LEFT SIDE 
 SURROUND</source>
        <translation>SURROUND 
 LATERAL ESQUERDO</translation>
    </message>
    <message>
        <source>LEFT</source>
        <translation>ESQUERDO</translation>
    </message>
</context>
<context>
    <name>ComingSoonDialog</name>
    <message>
        <source>COMING SOON...</source>
        <translation>EM BREVE...</translation>
    </message>
    <message>
        <source>CHECK OUT %1</source>
        <translation>DESCUBRA %1</translation>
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
        <translation>LIGADO POR USB</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>ILUMINAÇÃO</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>NÍVEL DO MICRO</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>VOLUME DO MICRO</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF</source>
        <translation>O MICROFONE ESTÁ DESLIGADO</translation>
    </message>
    <message>
        <source>INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>INSIRA O MICROFONE DE HASTE
OU
PRIMA O BOTÃO DE SILÊNCIO
DOS AUSCULTADORES</translation>
    </message>
    <message>
        <source>LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>BAIXE O MICROFONE DE HASTE
OU
PRIMA O BOTÃO DE SILÊNCIO
DOS AUSCULTADORES</translation>
    </message>
</context>
<context>
    <name>DefaultDeviceWarning</name>
    <message>
        <source>YOUR VELMORA DEVICE IS NOT CONFIGURED CORRECTLY.</source>
        <translation>O SEU DISPOSITIVO VELMORA NÃO ESTÁ CONFIGURADO CORRETAMENTE.</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE TO ASSIGN THE GAME DEVICE AS THE DEFAULT DEVICE, AND
 THE CHAT DEVICE AS THE DEFAULT COMMUNICATION DEVICE IN THE SYSTEM SOUND SETTINGS.</source>
        <translation>NAS DEFINIÇÕES DE ÁUDIO DO SISTEMA, DEFINA O DISPOSITIVO GAME COMO DISPOSITIVO PREDEFINIDO E
 O DISPOSITIVO CHAT COMO DISPOSITIVO DE COMUNICAÇÃO PREDEFINIDO.</translation>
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
        <translation>SEM LIGAÇÃO ENTRE OS AUSCULTADORES E O DONGLE</translation>
    </message>
    <message>
        <source>HEADPHONES NOT FOUND!</source>
        <translation>AUSCULTADORES NÃO ENCONTRADOS!</translation>
    </message>
    <message>
        <source>THE DONGLE IS CONNECTED TO THE COMPUTER BUT
THE HEADPHONES ARE TURNED OFF OR NOT PAIRED</source>
        <translation>O DONGLE ESTÁ LIGADO AO COMPUTADOR, MAS
OS AUSCULTADORES ESTÃO DESLIGADOS OU NÃO EMPARELHADOS</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE YOUR DEVICE IS CONNECTED
TO THE PC VIA USB CABLE OR DONGLE.</source>
        <translation>CERTIFIQUE-SE DE QUE O DISPOSITIVO ESTÁ LIGADO
AO PC POR CABO USB OU PELO DONGLE.</translation>
    </message>
    <message>
        <source>NEED HELP?</source>
        <translation>PRECISA DE AJUDA?</translation>
    </message>
    <message>
        <source>TO PAIR THE HEADPHONES WITH THE DONGLE AGAIN, HOLD THE DONGLE&apos;S BUTTON UNTIL ITS LIGHT BLINKS FASTER, THEN PUSH THE HEADPHONES&apos; POWER SWITCH BEYOND THE ON POSITION UNTIL A TONE SOUNDS. PAIRING TAKES A FEW SECONDS.</source>
        <translation>PARA VOLTAR A EMPARELHAR OS AUSCULTADORES COM O DONGLE, MANTENHA PREMIDO O BOTÃO DO DONGLE ATÉ A LUZ PISCAR MAIS DEPRESSA E, EM SEGUIDA, EMPURRE O INTERRUPTOR DOS AUSCULTADORES PARA ALÉM DA POSIÇÃO ON ATÉ OUVIR UM SINAL SONORO. O EMPARELHAMENTO DEMORA ALGUNS SEGUNDOS.</translation>
    </message>
    <message>
        <source>IF THE HEADPHONES STOPPED WORKING AFTER AN UPDATE, CONNECT THEM WITH THE USB CABLE INSTEAD OF THE DONGLE: THIS STARTS THE RECOVERY PROCEDURE.</source>
        <translation>SE OS AUSCULTADORES DEIXARAM DE FUNCIONAR APÓS UMA ATUALIZAÇÃO, LIGUE-OS COM O CABO USB EM VEZ DO DONGLE: ISSO INICIA O PROCEDIMENTO DE RECUPERAÇÃO.</translation>
    </message>
    <message>
        <source>SERVICE NOT RUNNING!</source>
        <translation>O SERVIÇO NÃO ESTÁ EM EXECUÇÃO!</translation>
    </message>
    <message>
        <source>THE KAV VELMORINE SERVICE IS NOT RUNNING.
YOUR HEADPHONES SHOW AGAIN AS SOON AS IT IS BACK.</source>
        <translation>O SERVIÇO KAV VELMORINE NÃO ESTÁ EM EXECUÇÃO.
OS SEUS AUSCULTADORES VOLTAM A APARECER ASSIM QUE ELE REGRESSAR.</translation>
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
        <translation>RESTAURAR AS DEFINIÇÕES DE FÁBRICA?</translation>
    </message>
    <message>
        <source>ALL STORED PROFILES AND PRESETS WILL BE ERASED

</source>
        <translation>TODOS OS PERFIS E PREDEFINIÇÕES GUARDADOS SERÃO APAGADOS

</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>SIM</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>NÃO</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateController</name>
    <message>
        <source>CAN&apos;T GET POWER STATUS</source>
        <translation>NÃO FOI POSSÍVEL OBTER O ESTADO DA ALIMENTAÇÃO</translation>
    </message>
    <message>
        <source>DOWNLOAD ERROR</source>
        <translation>ERRO DE TRANSFERÊNCIA</translation>
    </message>
    <message>
        <source>UPDATE NOT STARTED</source>
        <translation>ATUALIZAÇÃO NÃO INICIADA</translation>
    </message>
    <message>
        <source>CAN&apos;T START UPDATE ENGINE</source>
        <translation>NÃO FOI POSSÍVEL INICIAR O MOTOR DE ATUALIZAÇÃO</translation>
    </message>
    <message>
        <source>DEVICE WAS DISCONNECTED</source>
        <translation>O DISPOSITIVO FOI DESLIGADO</translation>
    </message>
    <message>
        <source>HEADPHONES ARE NOT FOUND</source>
        <translation>AUSCULTADORES NÃO ENCONTRADOS</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateWizard</name>
    <message>
        <source>DO NOT DISCONNECT THE HEADPHONES</source>
        <translation>NÃO DESLIGUE OS AUSCULTADORES</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE THAT THE HEADPHONES STAY CONNECTED TO
YOUR COMPUTER UNTIL THE END OF THE INSTALLATION PROCESS.
INTERNET CONNECTION IS REQUIRED.</source>
        <translation>CERTIFIQUE-SE DE QUE OS AUSCULTADORES PERMANECEM LIGADOS AO
COMPUTADOR ATÉ AO FIM DA INSTALAÇÃO.
É NECESSÁRIA UMA LIGAÇÃO À INTERNET.</translation>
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
        <translation>ATUALIZAÇÃO DO FIRMWARE DOS AUSCULTADORES</translation>
    </message>
    <message>
        <source>THIS PROCESS REQUIRES AT LEAST 25% OF COMPUTER BATTERY
OR CONSTANT CONNECTION TO A POWER SOURCE</source>
        <translation>ESTE PROCESSO REQUER PELO MENOS 25% DE BATERIA NO COMPUTADOR
OU UMA LIGAÇÃO CONSTANTE A UMA FONTE DE ALIMENTAÇÃO</translation>
    </message>
    <message>
        <source>DOWNLOADING FIRMWARE UPDATE </source>
        <translation>A TRANSFERIR A ATUALIZAÇÃO DO FIRMWARE </translation>
    </message>
    <message>
        <source>DO NOT DISCONNECT WIRELESS DONGLE</source>
        <translation>NÃO DESLIGUE O DONGLE SEM FIOS</translation>
    </message>
    <message>
        <source>INSTALLING WIRELESS DONGLE FIRMWARE UPDATE </source>
        <translation>A INSTALAR A ATUALIZAÇÃO DO FIRMWARE DO DONGLE SEM FIOS </translation>
    </message>
    <message>
        <source>CONNECT USB CABLE BETWEEN THE HEADPHONES AND THIS COMPUTER</source>
        <translation>LIGUE O CABO USB ENTRE OS AUSCULTADORES E ESTE COMPUTADOR</translation>
    </message>
    <message>
        <source>NEXT</source>
        <translation>SEGUINTE</translation>
    </message>
    <message>
        <source>INSTALLING FIRMWARE UPDATE </source>
        <translation>A INSTALAR A ATUALIZAÇÃO DO FIRMWARE </translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE DISCONNECTED...</source>
        <translation>A AGUARDAR QUE OS AUSCULTADORES SEJAM DESLIGADOS...</translation>
    </message>
    <message>
        <source>DISCONNECT THE HEADPHONES</source>
        <translation>DESLIGUE OS AUSCULTADORES</translation>
    </message>
    <message>
        <source>WAITING FOR THE DONGLE TO BE CONNECTED...</source>
        <translation>A AGUARDAR QUE O DONGLE SEJA LIGADO...</translation>
    </message>
    <message>
        <source>PLUG IN WIRELESS DONGLE</source>
        <translation>LIGUE O DONGLE SEM FIOS</translation>
    </message>
    <message>
        <source>WAITING FOR WIRELESS CONNECTION...</source>
        <translation>A AGUARDAR A LIGAÇÃO SEM FIOS...</translation>
    </message>
    <message>
        <source>TURN THE HEADPHONES OFF AND ON, THEN PAIR THEM WITH THE DONGLE:
PRESS THE BUTTON ON THE DONGLE AND HOLD IT UNTIL THE LED STARTS BLINKING FASTER, THEN SHIFT
THE POWER SWITCH ON THE HEADSET BEYOND THE ON POSITION AND HOLD IT UNTIL YOU HEAR A TONE.
THE HEADSET WILL PAIR WITH THE DONGLE IN A FEW SECONDS.</source>
        <translation>DESLIGUE E VOLTE A LIGAR OS AUSCULTADORES E, EM SEGUIDA, EMPARELHE-OS COM O DONGLE:
MANTENHA PREMIDO O BOTÃO DO DONGLE ATÉ O LED PISCAR MAIS DEPRESSA E, DEPOIS, DESLIZE
O INTERRUPTOR DOS AUSCULTADORES PARA ALÉM DA POSIÇÃO ON E MANTENHA-O ATÉ OUVIR UM SINAL SONORO.
OS AUSCULTADORES SERÃO EMPARELHADOS COM O DONGLE EM POUCOS SEGUNDOS.</translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE CONNECTED...</source>
        <translation>A AGUARDAR QUE OS AUSCULTADORES SEJAM LIGADOS...</translation>
    </message>
    <message>
        <source>HEADPHONES WILL NOW BE RECONNECTED</source>
        <translation>OS AUSCULTADORES VÃO AGORA SER RELIGADOS</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE SUCCESSFUL!</source>
        <translation>ATUALIZAÇÃO DO FIRMWARE CONCLUÍDA!</translation>
    </message>
    <message>
        <source>DONE</source>
        <translation>CONCLUÍDO</translation>
    </message>
    <message>
        <source>A NEW SOFTWARE FOR YOUR DEVICE IS AVAILABLE</source>
        <translation>ESTÁ DISPONÍVEL UM NOVO SOFTWARE PARA O SEU DISPOSITIVO</translation>
    </message>
    <message>
        <source>THE LATEST UPDATE OF YOUR DEVICE WAS UNSUCCESSFUL</source>
        <translation>A ÚLTIMA ATUALIZAÇÃO DO SEU DISPOSITIVO FALHOU</translation>
    </message>
    <message>
        <source>PLEASE UPDATE YOUR DEVICE TO IMPROVE ITS STABILITY AND GET THE LATEST FEATURES
</source>
        <translation>ATUALIZE O SEU DISPOSITIVO PARA MELHORAR A ESTABILIDADE E OBTER AS FUNCIONALIDADES MAIS RECENTES
</translation>
    </message>
    <message>
        <source>PLEASE REPEAT THE UPDATE TO ENSURE THAT YOUR DEVICE IS FULLY FUNCTIONAL.
</source>
        <translation>REPITA A ATUALIZAÇÃO PARA GARANTIR QUE O SEU DISPOSITIVO FUNCIONA PLENAMENTE.
</translation>
    </message>
    <message>
        <source>UPDATE</source>
        <translation>ATUALIZAR</translation>
    </message>
    <message>
        <source>THE FIRMWARE OF YOUR DEVICE SEEMS TO BE DAMAGED</source>
        <translation>O FIRMWARE DO SEU DISPOSITIVO PARECE ESTAR DANIFICADO</translation>
    </message>
    <message>
        <source>IT IS STRONGLY RECOMMENDED TO UPDATE ITS FIRMWARE.
</source>
        <translation>RECOMENDA-SE VIVAMENTE ATUALIZAR O FIRMWARE.
</translation>
    </message>
    <message>
        <source>PLEASE SELECT YOUR HEADPHONES&apos; MODEL</source>
        <translation>SELECIONE O MODELO DOS SEUS AUSCULTADORES</translation>
    </message>
    <message>
        <source>PLEASE DISCONNECT THE USB CABLE FROM THE PC,
THEN CONNECT ONE END OF THE AUX AUDIO CABLE TO THE 3.5MM SOCKET OF THE HEADSET,
LEAVING THE OTHER END NOT CONNECTED, AND THEN CONNECT THE USB CABLE BACK TO THE PC.</source>
        <translation>DESLIGUE O CABO USB DO PC,
DEPOIS LIGUE UMA PONTA DO CABO DE ÁUDIO AUX À TOMADA DE 3,5 MM DOS AUSCULTADORES,
DEIXANDO A OUTRA PONTA SOLTA, E VOLTE A LIGAR O CABO USB AO PC.</translation>
    </message>
    <message>
        <source>UPDATE ERROR</source>
        <translation>ERRO DE ATUALIZAÇÃO</translation>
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
        <translation>EQUALIZADOR</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>ILUMINAÇÃO</translation>
    </message>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Layout</comment>
        <translation>SOM ESPACIAL</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>MICROFONE</translation>
    </message>
    <message>
        <source>SYSTEM SOFTWARE</source>
        <translation>SOFTWARE DO SISTEMA</translation>
    </message>
    <message>
        <source>HELP</source>
        <translation>AJUDA</translation>
    </message>
    <message>
        <source>RESTORING FACTORY SETTINGS...</source>
        <translation>A RESTAURAR AS DEFINIÇÕES DE FÁBRICA...</translation>
    </message>
    <message>
        <source>PREPARING THE SOFTWARE...</source>
        <translation>A PREPARAR O SOFTWARE...</translation>
    </message>
    <message>
        <source>CONNECTED TO 2.4 GHZ</source>
        <translation>LIGADO A 2,4 GHZ</translation>
    </message>
    <message>
        <source>CONNECTED VIA USB</source>
        <translation>LIGADO POR USB</translation>
    </message>
    <message>
        <source>DOWNLOAD FAILED!</source>
        <translation>FALHA NA TRANSFERÊNCIA!</translation>
    </message>
    <message>
        <source>PLEASE CHECK YOUR INTERNET CONNECTION AND TRY AGAIN.</source>
        <translation>VERIFIQUE A LIGAÇÃO À INTERNET E TENTE NOVAMENTE.</translation>
    </message>
    <message>
        <source>THE DOWNLOADED PACKAGE FAILED ITS CHECK AND WAS NOT INSTALLED.</source>
        <translation>O PACOTE TRANSFERIDO NÃO PASSOU NA VERIFICAÇÃO E NÃO FOI INSTALADO.</translation>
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
        <translation>JOGO</translation>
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
        <translation>SEGUIMENTO DA CABEÇA</translation>
    </message>
</context>
<context>
    <name>HelpView</name>
    <message>
        <source>Getting Started</source>
        <translation>Introdução</translation>
    </message>
    <message>
        <source>Equalizer</source>
        <translation>Equalizador</translation>
    </message>
    <message>
        <source>Lighting</source>
        <translation>Iluminação</translation>
    </message>
    <message>
        <source>Spatial sound</source>
        <translation>Som espacial</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Microfone</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Sistema</translation>
    </message>
    <message>
        <source>Open Source</source>
        <translation>Código aberto</translation>
    </message>
    <message>
        <source>Tip: hold the headset&apos;s microphone-mute button for 5 seconds to turn the lighting on or off.</source>
        <translation>Sugestão: mantenha premido durante 5 segundos o botão de silêncio do microfone dos auscultadores para ligar ou desligar a iluminação.</translation>
    </message>
    <message>
        <source>In basic mode, choose a lighting preset from the drop-down list. In advanced mode, choose the zone, the tempo and the effect, and set the colours on the effects bar with the colour wheel.</source>
        <translation>No modo básico, escolha uma predefinição de iluminação na lista pendente. No modo avançado, escolha a zona, o ritmo e o efeito, e defina as cores na barra de efeitos com a roda de cores.</translation>
    </message>
    <message>
        <source>This application lets you choose the surround settings, test your microphone and keep separate user profiles, each with its own equalizer and lighting presets.

The headset&apos;s information is shown at the top of the window; the sections are listed on the left.

The FAQ and User Manual buttons lead to more information.</source>
        <translation>Esta aplicação permite escolher as definições de som surround, testar o microfone e manter perfis de utilizador separados, cada um com as suas predefinições de equalizador e iluminação.

As informações dos auscultadores aparecem no topo da janela; as secções estão listadas à esquerda.

Os botões FAQ e Manual do utilizador levam a mais informações.</translation>
    </message>
    <message>
        <source>Set the equalizer bands by hand, or take one of the predefined gaming presets and adjust it to your taste.</source>
        <translation>Ajuste manualmente as bandas do equalizador ou escolha uma das predefinições para jogos e adapte-a ao seu gosto.</translation>
    </message>
    <message>
        <source>The headset has one lighting zone: the logo.</source>
        <translation>Os auscultadores têm uma zona de iluminação: o logótipo.</translation>
    </message>
    <message>
        <source>The headset has two lighting zones: the logo and the ring.</source>
        <translation>Os auscultadores têm duas zonas de iluminação: o logótipo e o anel.</translation>
    </message>
    <message>
        <source>The headset has three lighting zones: the logo, the ring and the notch.</source>
        <translation>Os auscultadores têm três zonas de iluminação: o logótipo, o anel e o entalhe.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.</source>
        <translation>O surround virtual coloca o som à sua volta. No modo básico, escolha um tamanho de cabeça pequeno, médio ou grande; no modo avançado, indique o diâmetro exato da cabeça e a sua altura. Experimente com a demonstração de identificação de canais.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.

You can choose between Ambivel, the suite&apos;s own surround mode, and DTS Headphone X: V2.0. RESET SETTINGS brings back the default sizes.</source>
        <translation>O surround virtual coloca o som à sua volta. No modo básico, escolha um tamanho de cabeça pequeno, médio ou grande; no modo avançado, indique o diâmetro exato da cabeça e a sua altura. Experimente com a demonstração de identificação de canais.

Pode escolher entre Ambivel, o modo surround próprio do pacote, e DTS Headphone X: V2.0. REPOR DEFINIÇÕES volta aos tamanhos predefinidos.</translation>
    </message>
    <message>
        <source>Orbivel is a 360-degree spatial sound that follows your head with the headset&apos;s head tracker. Set your head size, and calibrate it to your ears with the ear calibration.

To re-center the head tracker, press the RE-CENTER button in the window and click anywhere while looking at the bullseye; or press the re-center button on the ear cup while facing your primary monitor.</source>
        <translation>Orbivel é um som espacial de 360 graus que segue a sua cabeça através do seguimento da cabeça dos auscultadores. Defina o tamanho da cabeça e ajuste o som aos seus ouvidos com a calibração auricular.

Para voltar a centrar o seguimento da cabeça, prima o botão RECENTRAR na janela e clique em qualquer ponto enquanto olha para o alvo; ou prima o botão de recentrar no auscultador enquanto está virado para o monitor principal.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume with the MIC VOLUME slider.</source>
        <translation>Ajuste o volume do microfone com o controlo VOLUME DO MICRO.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Ajuste o volume do microfone e o retorno de voz, que lhe permite ouvir a sua própria voz.

O microfone fica em silêncio quando é levantado (uma luz vermelha indica o silêncio) e com o botão de silêncio do auscultador esquerdo.</translation>
    </message>
    <message>
        <source>Test your microphone and set its volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Teste o microfone e ajuste o volume e o retorno de voz, que lhe permite ouvir a sua própria voz.

O microfone fica em silêncio quando é levantado (uma luz vermelha indica o silêncio) e com o botão de silêncio do auscultador esquerdo.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.</source>
        <translation>Ajuste o volume do microfone e o retorno de voz, que lhe permite ouvir a sua própria voz.</translation>
    </message>
    <message>
        <source>Keep the software up to date: the SYSTEM SOFTWARE section checks for a new version and installs it.</source>
        <translation>Mantenha o software atualizado: a secção SOFTWARE DO SISTEMA procura uma nova versão e instala-a.</translation>
    </message>
    <message>
        <source>Keep the software and the headset&apos;s firmware up to date: the SYSTEM SOFTWARE section checks for new versions and installs them.</source>
        <translation>Mantenha atualizados o software e o firmware dos auscultadores: a secção SOFTWARE DO SISTEMA procura novas versões e instala-as.</translation>
    </message>
    <message>
        <source>This application uses the following open source components:</source>
        <translation>Esta aplicação utiliza os seguintes componentes de código aberto:</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>User Manual</source>
        <translation>Manual do utilizador</translation>
    </message>
</context>
<context>
    <name>LightEffectColorPicker</name>
    <message>
        <source>Edit?</source>
        <translation>Editar?</translation>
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
        <translation>RITMO</translation>
    </message>
</context>
<context>
    <name>LightingSettingsItem</name>
    <message>
        <source>COLOR</source>
        <translation>COR</translation>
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
        <translation>EFEITO</translation>
    </message>
</context>
<context>
    <name>LightingView</name>
    <message>
        <source>LOGO</source>
        <translation>LOGÓTIPO</translation>
    </message>
    <message>
        <source>RING</source>
        <translation>ANEL</translation>
    </message>
    <message>
        <source>NOTCH</source>
        <translation>ENTALHE</translation>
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
        <translation>A ILUMINAÇÃO DOS AUSCULTADORES ESTÁ DESLIGADA</translation>
    </message>
    <message>
        <source>ADVANCED MODE</source>
        <translation>MODO AVANÇADO</translation>
    </message>
    <message>
        <source>SYNC ALL LIGHTS</source>
        <translation>SINCRONIZAR TODAS AS LUZES</translation>
    </message>
</context>
<context>
    <name>MicrophoneIndicator</name>
    <message>
        <source>MICROPHONE MUTED</source>
        <translation>MICROFONE SEM SOM</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>MICROFONE</translation>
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
        <translation>O SEU MICROFONE ESTÁ SEM SOM


ATIVE O SOM DO MICROFONE NAS DEFINIÇÕES DE SOM DO SISTEMA</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>O MICROFONE ESTÁ DESLIGADO


INSIRA O MICROFONE DE HASTE
OU
PRIMA O BOTÃO DE SILÊNCIO
DOS AUSCULTADORES</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>O MICROFONE ESTÁ DESLIGADO


BAIXE O MICROFONE DE HASTE
OU
PRIMA O BOTÃO DE SILÊNCIO
DOS AUSCULTADORES</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>NÍVEL DO MICRO</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>VOLUME DO MICRO</translation>
    </message>
    <message>
        <source>SIDETONE</source>
        <translation>RETORNO DE VOZ</translation>
    </message>
    <message>
        <source>ACTIVE NOISE CANCELLATION (ANC) / CLARIVO (CV) WILL BE SWITCHED OFF WHEN SIDETONE IS ACTIVE</source>
        <translation>O CANCELAMENTO ATIVO DE RUÍDO (ANC) / CLARIVO (CV) SERÁ DESLIGADO QUANDO O RETORNO DE VOZ ESTIVER ATIVO</translation>
    </message>
    <message>
        <source>RESET MIC SETTINGS</source>
        <translation>REPOR MICROFONE</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>NOT FOUND</source>
        <translation>NÃO ENCONTRADO</translation>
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
        <translation>MODO DE RECENTRAGEM</translation>
    </message>
    <message>
        <source>LOOK AT THE BULLSEYE ON THE SELECTED SCREEN AND CLICK THE LEFT MOUSE BUTTON</source>
        <translation>OLHE PARA O ALVO NO ECRÃ SELECIONADO E CLIQUE COM O BOTÃO ESQUERDO DO RATO</translation>
    </message>
    <message>
        <source>TO ACHIEVE THE BEST RESULTS, PLEASE HOLD YOUR HEAD STRAIGHT.</source>
        <translation>PARA OBTER OS MELHORES RESULTADOS, MANTENHA A CABEÇA DIREITA.</translation>
    </message>
</context>
<context>
    <name>SectionPlaceholder</name>
    <message>
        <source>COMING SOON...</source>
        <translation>EM BREVE...</translation>
    </message>
    <message>
        <source>THIS SECTION IS NOT AVAILABLE IN THIS VERSION.</source>
        <translation>ESTA SECÇÃO NÃO ESTÁ DISPONÍVEL NESTA VERSÃO.</translation>
    </message>
</context>
<context>
    <name>SoftwareUpdateButton</name>
    <message>
        <source>VERSION: %1</source>
        <translation>VERSÃO: %1</translation>
    </message>
    <message>
        <source>DOWNLOADING %1%</source>
        <translation>A TRANSFERIR %1%</translation>
    </message>
</context>
<context>
    <name>SpatialSoundSwitch</name>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Toggle Button</comment>
        <translation>SOM ESPACIAL</translation>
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
        <translation>A EMPARELHAR</translation>
    </message>
</context>
<context>
    <name>SurroundKAV3dView</name>
    <message>
        <source>ADVANCED MODE</source>
        <translation>MODO AVANÇADO</translation>
    </message>
    <message>
        <source>HEAD DIAMETER</source>
        <translation>DIÂMETRO DA CABEÇA</translation>
    </message>
    <message>
        <source>BODY HEIGHT</source>
        <translation>ALTURA</translation>
    </message>
    <message>
        <source>CHANNEL ID (7.1)</source>
        <translation>ID DE CANAIS (7.1)</translation>
    </message>
    <message>
        <source>START CALIBRATION</source>
        <translation>INICIAR CALIBRAÇÃO</translation>
    </message>
    <message>
        <source>SPEECH CUES</source>
        <translation>INDICAÇÕES DE VOZ</translation>
    </message>
    <message>
        <source>RESET SETTINGS</source>
        <translation>REPOR DEFINIÇÕES</translation>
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
        <translation>OS AUSCULTADORES ESTÃO EM
MODO ESTÉREO.

SELECIONE %1 
PARA DESFRUTAR DE UM ÁUDIO
TOTALMENTE IMERSIVO COM A
NOSSA NOVA TECNOLOGIA
DE VIRTUALIZAÇÃO DE ÁUDIO 3D</translation>
    </message>
</context>
<context>
    <name>SurroundView</name>
    <message>
        <source>OFF</source>
        <translation>DESLIGADO</translation>
    </message>
</context>
<context>
    <name>SystemButton</name>
    <message>
        <source>LATEST VERSION</source>
        <translation>VERSÃO MAIS RECENTE</translation>
    </message>
    <message>
        <source>CHECK FOR UPDATE</source>
        <translation>PROCURAR ATUALIZAÇÃO</translation>
    </message>
    <message>
        <source>CHECKING FOR UPDATE</source>
        <translation>A PROCURAR...</translation>
    </message>
    <message>
        <source>NETWORK ERROR</source>
        <translation>ERRO DE REDE</translation>
    </message>
    <message>
        <source>INSTALL UPDATE</source>
        <translation>INSTALAR ATUALIZAÇÃO</translation>
    </message>
    <message>
        <source>DOWNLOADING... </source>
        <translation>A TRANSFERIR... </translation>
    </message>
    <message>
        <source>DOWNLOAD CANCELLED</source>
        <translation>TRANSF. CANCELADA</translation>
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
        <translation>Está disponível uma nova versão da aplicação. Abra a aplicação e aceda ao separador SOFTWARE DO SISTEMA para a atualizar.</translation>
    </message>
    <message>
        <source>A new software for your device is available.  Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>Está disponível um novo software para o seu dispositivo. Abra a aplicação e aceda ao separador SOFTWARE DO SISTEMA para o atualizar.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Sair</translation>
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
        <translation>configuração de teste</translation>
    </message>
    <message>
        <source>FIRMWARE</source>
        <translation>FIRMWARE</translation>
    </message>
    <message>
        <source>VERSION: %1</source>
        <translation>VERSÃO: %1</translation>
    </message>
    <message>
        <source>LANGUAGE</source>
        <translation>IDIOMA</translation>
    </message>
    <message>
        <source>FACTORY SETTINGS</source>
        <translation>DEFINIÇÕES DE FÁBRICA</translation>
    </message>
    <message>
        <source>RESTORE</source>
        <translation>RESTAURAR</translation>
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
        <translation>SEM
LIGAÇÃO</translation>
    </message>
    <message>
        <source>BETWEEN HEADPHONES
AND DONGLE</source>
        <translation>ENTRE AUSCULTADORES
E DONGLE</translation>
    </message>
</context>
<context>
    <name>UserPresetPreviewCompact</name>
    <message>
        <source>EQUALIZER</source>
        <translation>EQUALIZADOR</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>ILUMINAÇÃO</translation>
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
        <translation>Lamentamos, mas este nome já existe</translation>
    </message>
</context>
<context>
    <name>UserProfileDelegate</name>
    <message>
        <source>YES, DELETE</source>
        <translation>SIM, ELIMINAR</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>NÃO</translation>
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
        <translation>MODO DE DEMONSTRAÇÃO</translation>
    </message>
</context>
</TS>
