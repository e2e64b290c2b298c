<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>ActivationStatusDialog</name>
    <message>
        <source>PLEASE WAIT</source>
        <translation>VEUILLEZ PATIENTER</translation>
    </message>
</context>
<context>
    <name>BatteryIndicator</name>
    <message>
        <source>BATTERY LOW</source>
        <translation>BATTERIE FAIBLE</translation>
    </message>
    <message>
        <source>BATTERY %1%</source>
        <translation>BATTERIE %1&#xa0;%</translation>
    </message>
</context>
<context>
    <name>CalibrationView</name>
    <message>
        <source>UNPLUG THE BOOM MIC AND
PLUG IN THE CALIBRATION MIC</source>
        <translation>DÉBRANCHEZ LE MICRO À PERCHE ET
BRANCHEZ LE MICRO DE CALIBRAGE</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR LEFT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>PLACEZ LE MICRO DE CALIBRAGE DANS L&apos;OREILLE GAUCHE*
ET ATTENDEZ LA DÉTECTION D&apos;UN BRUIT SUFFISANT</translation>
    </message>
    <message>
        <source>ANALYZING</source>
        <translation>ANALYSE EN COURS</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR RIGHT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>PLACEZ LE MICRO DE CALIBRAGE DANS L&apos;OREILLE DROITE*
ET ATTENDEZ LA DÉTECTION D&apos;UN BRUIT SUFFISANT</translation>
    </message>
    <message>
        <source>REMOVE THE CALIBRATION MIC AND
PLUG BACK THE BOOM MIC</source>
        <translation>RETIREZ LE MICRO DE CALIBRAGE ET
REBRANCHEZ LE MICRO À PERCHE</translation>
    </message>
    <message>
        <source>VERIFY THE QUALITY OF THE NEW CALIBRATION</source>
        <translation>VÉRIFIEZ LA QUALITÉ DU NOUVEAU CALIBRAGE</translation>
    </message>
    <message>
        <source>PRESS NEXT WHEN READY</source>
        <translation>APPUYEZ SUR SUITE QUAND VOUS ÊTES PRÊT</translation>
    </message>
    <message>
        <source>*PLACE IT AS AN EAR PLUG IN A COMFORTABLE MANNER</source>
        <translation>*INSÉREZ-LE SANS FORCER, COMME UN BOUCHON D&apos;OREILLE</translation>
    </message>
    <message>
        <source>PRESS ACCEPT TO SAVE THE NEW CALIBRATION SETTINGS</source>
        <translation>APPUYEZ SUR VALIDER POUR ENREGISTRER LE CALIBRAGE</translation>
    </message>
    <message>
        <source>SPATIAL SOUND CALIBRATION PROCESS</source>
        <translation>CALIBRAGE DU SON SPATIAL</translation>
    </message>
    <message>
        <source>REQUIRED ACTION:</source>
        <translation>ACTION REQUISE&#xa0;:</translation>
    </message>
    <message>
        <source>THE MEASUREMENT FAILED. CHECK THE CALIBRATION MIC
AND PRESS NEXT TO MEASURE AGAIN</source>
        <translation>LA MESURE A ÉCHOUÉ. VÉRIFIEZ LE MICRO DE CALIBRAGE
ET APPUYEZ SUR SUITE POUR MESURER À NOUVEAU</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>NIVEAU DU MICRO</translation>
    </message>
    <message>
        <source>NEXT &gt;</source>
        <translation>SUITE</translation>
    </message>
    <message>
        <source>TEST</source>
        <translation>TEST</translation>
    </message>
    <message>
        <source>REJECT</source>
        <translation>NON</translation>
    </message>
    <message>
        <source>ACCEPT &gt;</source>
        <translation>VALIDER</translation>
    </message>
    <message>
        <source>STOP CALIBRATION PROCESS?</source>
        <translation>ARRÊTER LE CALIBRAGE&#xa0;?</translation>
    </message>
    <message>
        <source>ALL PROGRESS WILL BE LOST AND NO OPTION WILL BE SAVED</source>
        <translation>TOUTE LA PROGRESSION SERA PERDUE ET AUCUNE OPTION NE SERA ENREGISTRÉE</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>OUI</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>NON</translation>
    </message>
</context>
<context>
    <name>ChanIDAnimPrev</name>
    <message>
        <source>CENTER</source>
        <translation>CENTRE</translation>
    </message>
    <message>
        <source>RIGHT</source>
        <translation>DROITE</translation>
    </message>
    <message>
        <source>RIGHT SIDE 
SURROUND</source>
        <translation>SURROUND 
LATÉRAL DROIT</translation>
    </message>
    <message>
        <source>RIGHT REAR 
SURROUND</source>
        <translation>SURROUND 
ARRIÈRE DROIT</translation>
    </message>
    <message>
        <source>LEFT REAR 
 SURROUND</source>
        <translation>SURROUND 
 ARRIÈRE GAUCHE</translation>
    </message>
    <message>
        <source>LEFT SIDE 
 SURROUND</source>
        <translation>SURROUND 
 LATÉRAL GAUCHE</translation>
    </message>
    <message>
        <source>LEFT</source>
        <translation>GAUCHE</translation>
    </message>
</context>
<context>
    <name>ComingSoonDialog</name>
    <message>
        <source>COMING SOON...</source>
        <translation>BIENTÔT DISPONIBLE...</translation>
    </message>
    <message>
        <source>CHECK OUT %1</source>
        <translation>DÉCOUVREZ %1</translation>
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
        <translation>CONNECTÉ EN USB</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>ÉCLAIRAGE</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>NIVEAU DU MICRO</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>VOLUME DU MICRO</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF</source>
        <translation>LE MICROPHONE EST COUPÉ</translation>
    </message>
    <message>
        <source>INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>INSÉREZ LE MICRO À PERCHE
OU
APPUYEZ SUR LE BOUTON MUET
DU CASQUE</translation>
    </message>
    <message>
        <source>LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>ABAISSEZ LE MICRO À PERCHE
OU
APPUYEZ SUR LE BOUTON MUET
DU CASQUE</translation>
    </message>
</context>
<context>
    <name>DefaultDeviceWarning</name>
    <message>
        <source>YOUR VELMORA DEVICE IS NOT CONFIGURED CORRECTLY.</source>
        <translation>VOTRE APPAREIL VELMORA N&apos;EST PAS CORRECTEMENT CONFIGURÉ.</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE TO ASSIGN THE GAME DEVICE AS THE DEFAULT DEVICE, AND
 THE CHAT DEVICE AS THE DEFAULT COMMUNICATION DEVICE IN THE SYSTEM SOUND SETTINGS.</source>
        <translation>DANS LES PARAMÈTRES AUDIO DU SYSTÈME, DÉFINISSEZ LE PÉRIPHÉRIQUE GAME COMME PÉRIPHÉRIQUE PAR DÉFAUT ET
 LE PÉRIPHÉRIQUE CHAT COMME PÉRIPHÉRIQUE DE COMMUNICATION PAR DÉFAUT.</translation>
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
        <translation>AUCUNE CONNEXION ENTRE LE CASQUE ET LE DONGLE</translation>
    </message>
    <message>
        <source>HEADPHONES NOT FOUND!</source>
        <translation>CASQUE INTROUVABLE&#xa0;!</translation>
    </message>
    <message>
        <source>THE DONGLE IS CONNECTED TO THE COMPUTER BUT
THE HEADPHONES ARE TURNED OFF OR NOT PAIRED</source>
        <translation>LE DONGLE EST CONNECTÉ À L&apos;ORDINATEUR, MAIS
LE CASQUE EST ÉTEINT OU NON APPAIRÉ</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE YOUR DEVICE IS CONNECTED
TO THE PC VIA USB CABLE OR DONGLE.</source>
        <translation>VEUILLEZ VÉRIFIER QUE VOTRE APPAREIL EST CONNECTÉ
AU PC PAR CÂBLE USB OU PAR LE DONGLE.</translation>
    </message>
    <message>
        <source>NEED HELP?</source>
        <translation>BESOIN D&apos;AIDE&#xa0;?</translation>
    </message>
    <message>
        <source>TO PAIR THE HEADPHONES WITH THE DONGLE AGAIN, HOLD THE DONGLE&apos;S BUTTON UNTIL ITS LIGHT BLINKS FASTER, THEN PUSH THE HEADPHONES&apos; POWER SWITCH BEYOND THE ON POSITION UNTIL A TONE SOUNDS. PAIRING TAKES A FEW SECONDS.</source>
        <translation>POUR APPAIRER À NOUVEAU LE CASQUE AVEC LE DONGLE, MAINTENEZ LE BOUTON DU DONGLE ENFONCÉ JUSQU&apos;À CE QUE SON VOYANT CLIGNOTE PLUS VITE, PUIS POUSSEZ L&apos;INTERRUPTEUR DU CASQUE AU-DELÀ DE LA POSITION ON JUSQU&apos;À ENTENDRE UN SIGNAL SONORE. L&apos;APPAIRAGE PREND QUELQUES SECONDES.</translation>
    </message>
    <message>
        <source>IF THE HEADPHONES STOPPED WORKING AFTER AN UPDATE, CONNECT THEM WITH THE USB CABLE INSTEAD OF THE DONGLE: THIS STARTS THE RECOVERY PROCEDURE.</source>
        <translation>SI LE CASQUE NE FONCTIONNE PLUS APRÈS UNE MISE À JOUR, BRANCHEZ-LE AVEC LE CÂBLE USB AU LIEU DU DONGLE&#xa0;: CELA LANCE LA PROCÉDURE DE RÉCUPÉRATION.</translation>
    </message>
    <message>
        <source>SERVICE NOT RUNNING!</source>
        <translation>LE SERVICE NE FONCTIONNE PAS !</translation>
    </message>
    <message>
        <source>THE KAV VELMORINE SERVICE IS NOT RUNNING.
YOUR HEADPHONES SHOW AGAIN AS SOON AS IT IS BACK.</source>
        <translation>LE SERVICE KAV VELMORINE NE FONCTIONNE PAS.
VOTRE CASQUE RÉAPPARAÎTRA DÈS SON RETOUR.</translation>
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
        <translation>RESTAURER LES PARAMÈTRES D&apos;USINE&#xa0;?</translation>
    </message>
    <message>
        <source>ALL STORED PROFILES AND PRESETS WILL BE ERASED

</source>
        <translation>TOUS LES PROFILS ET PRÉRÉGLAGES ENREGISTRÉS SERONT EFFACÉS

</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>OUI</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>NON</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateController</name>
    <message>
        <source>CAN&apos;T GET POWER STATUS</source>
        <translation>IMPOSSIBLE DE LIRE L&apos;ÉTAT DE L&apos;ALIMENTATION</translation>
    </message>
    <message>
        <source>DOWNLOAD ERROR</source>
        <translation>ERREUR DE TÉLÉCHARGEMENT</translation>
    </message>
    <message>
        <source>UPDATE NOT STARTED</source>
        <translation>MISE À JOUR NON DÉMARRÉE</translation>
    </message>
    <message>
        <source>CAN&apos;T START UPDATE ENGINE</source>
        <translation>IMPOSSIBLE DE DÉMARRER LE MODULE DE MISE À JOUR</translation>
    </message>
    <message>
        <source>DEVICE WAS DISCONNECTED</source>
        <translation>L&apos;APPAREIL A ÉTÉ DÉCONNECTÉ</translation>
    </message>
    <message>
        <source>HEADPHONES ARE NOT FOUND</source>
        <translation>CASQUE INTROUVABLE</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateWizard</name>
    <message>
        <source>DO NOT DISCONNECT THE HEADPHONES</source>
        <translation>NE DÉBRANCHEZ PAS LE CASQUE</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE THAT THE HEADPHONES STAY CONNECTED TO
YOUR COMPUTER UNTIL THE END OF THE INSTALLATION PROCESS.
INTERNET CONNECTION IS REQUIRED.</source>
        <translation>VEUILLEZ VOUS ASSURER QUE LE CASQUE RESTE CONNECTÉ À
VOTRE ORDINATEUR JUSQU&apos;À LA FIN DE L&apos;INSTALLATION.
UNE CONNEXION INTERNET EST NÉCESSAIRE.</translation>
    </message>
    <message>
        <source>START</source>
        <translation>DÉMARRER</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>ANNULER</translation>
    </message>
    <message>
        <source>HEADPHONES FIRMWARE UPDATE PROCESS</source>
        <translation>MISE À JOUR DU FIRMWARE DU CASQUE</translation>
    </message>
    <message>
        <source>THIS PROCESS REQUIRES AT LEAST 25% OF COMPUTER BATTERY
OR CONSTANT CONNECTION TO A POWER SOURCE</source>
        <translation>CETTE OPÉRATION NÉCESSITE AU MOINS 25&#xa0;% DE BATTERIE SUR L&apos;ORDINATEUR
OU UN BRANCHEMENT PERMANENT SUR SECTEUR</translation>
    </message>
    <message>
        <source>DOWNLOADING FIRMWARE UPDATE </source>
        <translation>TÉLÉCHARGEMENT DE LA MISE À JOUR DU FIRMWARE </translation>
    </message>
    <message>
        <source>DO NOT DISCONNECT WIRELESS DONGLE</source>
        <translation>NE DÉBRANCHEZ PAS LE DONGLE SANS FIL</translation>
    </message>
    <message>
        <source>INSTALLING WIRELESS DONGLE FIRMWARE UPDATE </source>
        <translation>INSTALLATION DE LA MISE À JOUR DU FIRMWARE DU DONGLE SANS FIL </translation>
    </message>
    <message>
        <source>CONNECT USB CABLE BETWEEN THE HEADPHONES AND THIS COMPUTER</source>
        <translation>BRANCHEZ LE CÂBLE USB ENTRE LE CASQUE ET CET ORDINATEUR</translation>
    </message>
    <message>
        <source>NEXT</source>
        <translation>SUIVANT</translation>
    </message>
    <message>
        <source>INSTALLING FIRMWARE UPDATE </source>
        <translation>INSTALLATION DE LA MISE À JOUR DU FIRMWARE </translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE DISCONNECTED...</source>
        <translation>EN ATTENTE DE LA DÉCONNEXION DU CASQUE...</translation>
    </message>
    <message>
        <source>DISCONNECT THE HEADPHONES</source>
        <translation>DÉBRANCHEZ LE CASQUE</translation>
    </message>
    <message>
        <source>WAITING FOR THE DONGLE TO BE CONNECTED...</source>
        <translation>EN ATTENTE DE LA CONNEXION DU DONGLE...</translation>
    </message>
    <message>
        <source>PLUG IN WIRELESS DONGLE</source>
        <translation>BRANCHEZ LE DONGLE SANS FIL</translation>
    </message>
    <message>
        <source>WAITING FOR WIRELESS CONNECTION...</source>
        <translation>EN ATTENTE DE LA CONNEXION SANS FIL...</translation>
    </message>
    <message>
        <source>TURN THE HEADPHONES OFF AND ON, THEN PAIR THEM WITH THE DONGLE:
PRESS THE BUTTON ON THE DONGLE AND HOLD IT UNTIL THE LED STARTS BLINKING FASTER, THEN SHIFT
THE POWER SWITCH ON THE HEADSET BEYOND THE ON POSITION AND HOLD IT UNTIL YOU HEAR A TONE.
THE HEADSET WILL PAIR WITH THE DONGLE IN A FEW SECONDS.</source>
        <translation>ÉTEIGNEZ PUIS RALLUMEZ LE CASQUE, PUIS APPAIREZ-LE AVEC LE DONGLE&#xa0;:
MAINTENEZ LE BOUTON DU DONGLE ENFONCÉ JUSQU&apos;À CE QUE LE VOYANT CLIGNOTE PLUS VITE, PUIS POUSSEZ
L&apos;INTERRUPTEUR DU CASQUE AU-DELÀ DE LA POSITION ON ET MAINTENEZ-LE JUSQU&apos;À ENTENDRE UN SIGNAL SONORE.
LE CASQUE S&apos;APPAIRERA AVEC LE DONGLE EN QUELQUES SECONDES.</translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE CONNECTED...</source>
        <translation>EN ATTENTE DE LA CONNEXION DU CASQUE...</translation>
    </message>
    <message>
        <source>HEADPHONES WILL NOW BE RECONNECTED</source>
        <translation>LE CASQUE VA MAINTENANT ÊTRE RECONNECTÉ</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE SUCCESSFUL!</source>
        <translation>MISE À JOUR DU FIRMWARE RÉUSSIE&#xa0;!</translation>
    </message>
    <message>
        <source>DONE</source>
        <translation>TERMINÉ</translation>
    </message>
    <message>
        <source>A NEW SOFTWARE FOR YOUR DEVICE IS AVAILABLE</source>
        <translation>UN NOUVEAU LOGICIEL EST DISPONIBLE POUR VOTRE APPAREIL</translation>
    </message>
    <message>
        <source>THE LATEST UPDATE OF YOUR DEVICE WAS UNSUCCESSFUL</source>
        <translation>LA DERNIÈRE MISE À JOUR DE VOTRE APPAREIL A ÉCHOUÉ</translation>
    </message>
    <message>
        <source>PLEASE UPDATE YOUR DEVICE TO IMPROVE ITS STABILITY AND GET THE LATEST FEATURES
</source>
        <translation>VEUILLEZ METTRE À JOUR VOTRE APPAREIL POUR AMÉLIORER SA STABILITÉ ET PROFITER DES DERNIÈRES FONCTIONNALITÉS
</translation>
    </message>
    <message>
        <source>PLEASE REPEAT THE UPDATE TO ENSURE THAT YOUR DEVICE IS FULLY FUNCTIONAL.
</source>
        <translation>VEUILLEZ RECOMMENCER LA MISE À JOUR POUR QUE VOTRE APPAREIL SOIT PLEINEMENT FONCTIONNEL.
</translation>
    </message>
    <message>
        <source>UPDATE</source>
        <translation>METTRE À JOUR</translation>
    </message>
    <message>
        <source>THE FIRMWARE OF YOUR DEVICE SEEMS TO BE DAMAGED</source>
        <translation>LE FIRMWARE DE VOTRE APPAREIL SEMBLE ENDOMMAGÉ</translation>
    </message>
    <message>
        <source>IT IS STRONGLY RECOMMENDED TO UPDATE ITS FIRMWARE.
</source>
        <translation>IL EST FORTEMENT RECOMMANDÉ DE METTRE À JOUR SON FIRMWARE.
</translation>
    </message>
    <message>
        <source>PLEASE SELECT YOUR HEADPHONES&apos; MODEL</source>
        <translation>VEUILLEZ SÉLECTIONNER LE MODÈLE DE VOTRE CASQUE</translation>
    </message>
    <message>
        <source>PLEASE DISCONNECT THE USB CABLE FROM THE PC,
THEN CONNECT ONE END OF THE AUX AUDIO CABLE TO THE 3.5MM SOCKET OF THE HEADSET,
LEAVING THE OTHER END NOT CONNECTED, AND THEN CONNECT THE USB CABLE BACK TO THE PC.</source>
        <translation>VEUILLEZ DÉBRANCHER LE CÂBLE USB DU PC,
PUIS BRANCHER UNE EXTRÉMITÉ DU CÂBLE AUDIO AUX SUR LA PRISE 3,5 MM DU CASQUE,
EN LAISSANT L&apos;AUTRE EXTRÉMITÉ LIBRE, ET ENFIN REBRANCHER LE CÂBLE USB AU PC.</translation>
    </message>
    <message>
        <source>UPDATE ERROR</source>
        <translation>ERREUR DE MISE À JOUR</translation>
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
        <translation>ÉGALISEUR</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>ÉCLAIRAGE</translation>
    </message>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Layout</comment>
        <translation>SON SPATIAL</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>MICROPHONE</translation>
    </message>
    <message>
        <source>SYSTEM SOFTWARE</source>
        <translation>LOGICIEL SYSTÈME</translation>
    </message>
    <message>
        <source>HELP</source>
        <translation>AIDE</translation>
    </message>
    <message>
        <source>RESTORING FACTORY SETTINGS...</source>
        <translation>RESTAURATION DES PARAMÈTRES D&apos;USINE...</translation>
    </message>
    <message>
        <source>PREPARING THE SOFTWARE...</source>
        <translation>PRÉPARATION DU LOGICIEL...</translation>
    </message>
    <message>
        <source>CONNECTED TO 2.4 GHZ</source>
        <translation>CONNECTÉ EN 2,4 GHZ</translation>
    </message>
    <message>
        <source>CONNECTED VIA USB</source>
        <translation>CONNECTÉ EN USB</translation>
    </message>
    <message>
        <source>DOWNLOAD FAILED!</source>
        <translation>ÉCHEC DU TÉLÉCHARGEMENT&#xa0;!</translation>
    </message>
    <message>
        <source>PLEASE CHECK YOUR INTERNET CONNECTION AND TRY AGAIN.</source>
        <translation>VEUILLEZ VÉRIFIER VOTRE CONNEXION INTERNET ET RÉESSAYER.</translation>
    </message>
    <message>
        <source>THE DOWNLOADED PACKAGE FAILED ITS CHECK AND WAS NOT INSTALLED.</source>
        <translation>LE PAQUET TÉLÉCHARGÉ N&apos;A PAS PASSÉ LA VÉRIFICATION ET N&apos;A PAS ÉTÉ INSTALLÉ.</translation>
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
        <translation>JEU</translation>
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
        <translation>SUIVI DE TÊTE</translation>
    </message>
</context>
<context>
    <name>HelpView</name>
    <message>
        <source>Getting Started</source>
        <translation>Prise en main</translation>
    </message>
    <message>
        <source>Equalizer</source>
        <translation>Égaliseur</translation>
    </message>
    <message>
        <source>Lighting</source>
        <translation>Éclairage</translation>
    </message>
    <message>
        <source>Spatial sound</source>
        <translation>Son spatial</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Système</translation>
    </message>
    <message>
        <source>Open Source</source>
        <translation>Open source</translation>
    </message>
    <message>
        <source>Tip: hold the headset&apos;s microphone-mute button for 5 seconds to turn the lighting on or off.</source>
        <translation>Astuce&#xa0;: maintenez le bouton de coupure du micro du casque enfoncé pendant 5 secondes pour allumer ou éteindre l&apos;éclairage.</translation>
    </message>
    <message>
        <source>In basic mode, choose a lighting preset from the drop-down list. In advanced mode, choose the zone, the tempo and the effect, and set the colours on the effects bar with the colour wheel.</source>
        <translation>En mode de base, choisissez un préréglage d&apos;éclairage dans la liste déroulante. En mode avancé, choisissez la zone, le tempo et l&apos;effet, puis réglez les couleurs sur la barre d&apos;effets avec la roue chromatique.</translation>
    </message>
    <message>
        <source>This application lets you choose the surround settings, test your microphone and keep separate user profiles, each with its own equalizer and lighting presets.

The headset&apos;s information is shown at the top of the window; the sections are listed on the left.

The FAQ and User Manual buttons lead to more information.</source>
        <translation>Cette application vous permet de choisir les réglages surround, de tester votre micro et de gérer des profils utilisateur distincts, chacun avec ses propres préréglages d&apos;égaliseur et d&apos;éclairage.

Les informations du casque s&apos;affichent en haut de la fenêtre&#xa0;; les sections sont listées à gauche.

Les boutons FAQ et Manuel d&apos;utilisation mènent à plus d&apos;informations.</translation>
    </message>
    <message>
        <source>Set the equalizer bands by hand, or take one of the predefined gaming presets and adjust it to your taste.</source>
        <translation>Réglez les bandes de l&apos;égaliseur à la main, ou prenez l&apos;un des préréglages de jeu prédéfinis et adaptez-le à votre goût.</translation>
    </message>
    <message>
        <source>The headset has one lighting zone: the logo.</source>
        <translation>Le casque possède une zone d&apos;éclairage&#xa0;: le logo.</translation>
    </message>
    <message>
        <source>The headset has two lighting zones: the logo and the ring.</source>
        <translation>Le casque possède deux zones d&apos;éclairage&#xa0;: le logo et l&apos;anneau.</translation>
    </message>
    <message>
        <source>The headset has three lighting zones: the logo, the ring and the notch.</source>
        <translation>Le casque possède trois zones d&apos;éclairage&#xa0;: le logo, l&apos;anneau et l&apos;encoche.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.</source>
        <translation>Le surround virtuel place le son tout autour de vous. En mode de base, choisissez une taille de tête petite, moyenne ou grande&#xa0;; en mode avancé, indiquez le diamètre exact de votre tête et votre taille. Essayez-le avec la démo d&apos;identification des canaux.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.

You can choose between Ambivel, the suite&apos;s own surround mode, and DTS Headphone X: V2.0. RESET SETTINGS brings back the default sizes.</source>
        <translation>Le surround virtuel place le son tout autour de vous. En mode de base, choisissez une taille de tête petite, moyenne ou grande&#xa0;; en mode avancé, indiquez le diamètre exact de votre tête et votre taille. Essayez-le avec la démo d&apos;identification des canaux.

Vous pouvez choisir entre Ambivel, le mode surround propre à la suite, et DTS Headphone X: V2.0. Le bouton RÉTABLIR LES RÉGLAGES remet les tailles par défaut.</translation>
    </message>
    <message>
        <source>Orbivel is a 360-degree spatial sound that follows your head with the headset&apos;s head tracker. Set your head size, and calibrate it to your ears with the ear calibration.

To re-center the head tracker, press the RE-CENTER button in the window and click anywhere while looking at the bullseye; or press the re-center button on the ear cup while facing your primary monitor.</source>
        <translation>Orbivel est un son spatial à 360 degrés qui suit votre tête grâce au suivi de tête du casque. Réglez la taille de votre tête et adaptez le son à vos oreilles avec le calibrage auditif.

Pour recentrer le suivi de tête, appuyez sur le bouton RECENTRER dans la fenêtre et cliquez n&apos;importe où en regardant la cible&#xa0;; ou appuyez sur le bouton de recentrage de l&apos;oreillette en faisant face à votre écran principal.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume with the MIC VOLUME slider.</source>
        <translation>Réglez le volume du microphone avec le curseur VOLUME DU MICRO.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Réglez le volume du microphone et le retour micro, qui vous permet d&apos;entendre votre propre voix.

Le microphone se coupe lorsqu&apos;il est relevé (un voyant rouge indique qu&apos;il est coupé) et avec le bouton muet de l&apos;oreillette gauche.</translation>
    </message>
    <message>
        <source>Test your microphone and set its volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Testez votre microphone et réglez son volume et le retour micro, qui vous permet d&apos;entendre votre propre voix.

Le microphone se coupe lorsqu&apos;il est relevé (un voyant rouge indique qu&apos;il est coupé) et avec le bouton muet de l&apos;oreillette gauche.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.</source>
        <translation>Réglez le volume du microphone et le retour micro, qui vous permet d&apos;entendre votre propre voix.</translation>
    </message>
    <message>
        <source>Keep the software up to date: the SYSTEM SOFTWARE section checks for a new version and installs it.</source>
        <translation>Maintenez le logiciel à jour&#xa0;: la section LOGICIEL SYSTÈME recherche une nouvelle version et l&apos;installe.</translation>
    </message>
    <message>
        <source>Keep the software and the headset&apos;s firmware up to date: the SYSTEM SOFTWARE section checks for new versions and installs them.</source>
        <translation>Maintenez à jour le logiciel et le firmware du casque&#xa0;: la section LOGICIEL SYSTÈME recherche les nouvelles versions et les installe.</translation>
    </message>
    <message>
        <source>This application uses the following open source components:</source>
        <translation>Cette application utilise les composants open source suivants&#xa0;:</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>User Manual</source>
        <translation>Manuel d&apos;utilisation</translation>
    </message>
</context>
<context>
    <name>LightEffectColorPicker</name>
    <message>
        <source>Edit?</source>
        <translation>Modifier&#xa0;?</translation>
    </message>
</context>
<context>
    <name>LightEffectRuler</name>
    <message>
        <source>SECONDS</source>
        <translation>SECONDES</translation>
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
        <translation>COULEUR</translation>
    </message>
    <message>
        <source>R</source>
        <translation>R</translation>
    </message>
    <message>
        <source>G</source>
        <translation>V</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>EFFECT</source>
        <translation>EFFET</translation>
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
        <translation>ANNEAU</translation>
    </message>
    <message>
        <source>NOTCH</source>
        <translation>ENCOCHE</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>ALLUMÉ</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>ÉTEINT</translation>
    </message>
    <message>
        <source>THE HEADPHONES LIGHTING IS OFF</source>
        <translation>L&apos;ÉCLAIRAGE DU CASQUE EST ÉTEINT</translation>
    </message>
    <message>
        <source>ADVANCED MODE</source>
        <translation>MODE AVANCÉ</translation>
    </message>
    <message>
        <source>SYNC ALL LIGHTS</source>
        <translation>SYNCHRONISER LES ÉCLAIRAGES</translation>
    </message>
</context>
<context>
    <name>MicrophoneIndicator</name>
    <message>
        <source>MICROPHONE MUTED</source>
        <translation>MICRO COUPÉ</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>MICROPHONE</translation>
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
        <translation>VOTRE MICROPHONE EST COUPÉ


RÉACTIVEZ VOTRE MICROPHONE DANS LES PARAMÈTRES DE SON DU SYSTÈME</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>LE MICROPHONE EST COUPÉ


INSÉREZ LE MICRO À PERCHE
OU
APPUYEZ SUR LE BOUTON MUET
DU CASQUE</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>LE MICROPHONE EST COUPÉ


ABAISSEZ LE MICRO À PERCHE
OU
APPUYEZ SUR LE BOUTON MUET
DU CASQUE</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>NIVEAU DU MICRO</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>VOLUME DU MICRO</translation>
    </message>
    <message>
        <source>SIDETONE</source>
        <translation>RETOUR MICRO</translation>
    </message>
    <message>
        <source>ACTIVE NOISE CANCELLATION (ANC) / CLARIVO (CV) WILL BE SWITCHED OFF WHEN SIDETONE IS ACTIVE</source>
        <translation>LA RÉDUCTION ACTIVE DU BRUIT (ANC) / CLARIVO (CV) SERA DÉSACTIVÉE LORSQUE LE RETOUR MICRO EST ACTIF</translation>
    </message>
    <message>
        <source>RESET MIC SETTINGS</source>
        <translation>RÉINITIALISER LE MICRO</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>NOT FOUND</source>
        <translation>INTROUVABLE</translation>
    </message>
</context>
<context>
    <name>RecenterControlButton</name>
    <message>
        <source>RE-CENTER</source>
        <translation>RECENTRER</translation>
    </message>
</context>
<context>
    <name>RecenterModeWindow</name>
    <message>
        <source>RE-CENTER MODE</source>
        <translation>MODE RECENTRAGE</translation>
    </message>
    <message>
        <source>LOOK AT THE BULLSEYE ON THE SELECTED SCREEN AND CLICK THE LEFT MOUSE BUTTON</source>
        <translation>REGARDEZ LA CIBLE SUR L&apos;ÉCRAN SÉLECTIONNÉ ET CLIQUEZ AVEC LE BOUTON GAUCHE DE LA SOURIS</translation>
    </message>
    <message>
        <source>TO ACHIEVE THE BEST RESULTS, PLEASE HOLD YOUR HEAD STRAIGHT.</source>
        <translation>POUR DE MEILLEURS RÉSULTATS, GARDEZ LA TÊTE DROITE.</translation>
    </message>
</context>
<context>
    <name>SectionPlaceholder</name>
    <message>
        <source>COMING SOON...</source>
        <translation>BIENTÔT DISPONIBLE...</translation>
    </message>
    <message>
        <source>THIS SECTION IS NOT AVAILABLE IN THIS VERSION.</source>
        <translation>CETTE SECTION N&apos;EST PAS DISPONIBLE DANS CETTE VERSION.</translation>
    </message>
</context>
<context>
    <name>SoftwareUpdateButton</name>
    <message>
        <source>VERSION: %1</source>
        <translation>VERSION&#xa0;: %1</translation>
    </message>
    <message>
        <source>DOWNLOADING %1%</source>
        <translation>TÉLÉCHARGÉ %1&#xa0;%</translation>
    </message>
</context>
<context>
    <name>SpatialSoundSwitch</name>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Toggle Button</comment>
        <translation>SON SPATIAL</translation>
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
        <translation>APPAIRAGE</translation>
    </message>
</context>
<context>
    <name>SurroundKAV3dView</name>
    <message>
        <source>ADVANCED MODE</source>
        <translation>MODE AVANCÉ</translation>
    </message>
    <message>
        <source>HEAD DIAMETER</source>
        <translation>DIAMÈTRE DE LA TÊTE</translation>
    </message>
    <message>
        <source>BODY HEIGHT</source>
        <translation>TAILLE</translation>
    </message>
    <message>
        <source>CHANNEL ID (7.1)</source>
        <translation>ID DES CANAUX (7.1)</translation>
    </message>
    <message>
        <source>START CALIBRATION</source>
        <translation>LANCER LE CALIBRAGE</translation>
    </message>
    <message>
        <source>SPEECH CUES</source>
        <translation>INDICATIONS VOCALES</translation>
    </message>
    <message>
        <source>RESET SETTINGS</source>
        <translation>RÉTABLIR LES RÉGLAGES</translation>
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
        <translation>LE CASQUE EST EN
MODE STÉRÉO.

SÉLECTIONNEZ %1 
POUR PROFITER D&apos;UN SON
PLEINEMENT IMMERSIF AVEC
NOTRE NOUVELLE TECHNOLOGIE
DE VIRTUALISATION AUDIO 3D</translation>
    </message>
</context>
<context>
    <name>SurroundView</name>
    <message>
        <source>OFF</source>
        <translation>DÉSACTIVÉ</translation>
    </message>
</context>
<context>
    <name>SystemButton</name>
    <message>
        <source>LATEST VERSION</source>
        <translation>DERNIÈRE VERSION</translation>
    </message>
    <message>
        <source>CHECK FOR UPDATE</source>
        <translation>RECHERCHER LES MAJ</translation>
    </message>
    <message>
        <source>CHECKING FOR UPDATE</source>
        <translation>RECHERCHE EN COURS...</translation>
    </message>
    <message>
        <source>NETWORK ERROR</source>
        <translation>ERREUR RÉSEAU</translation>
    </message>
    <message>
        <source>INSTALL UPDATE</source>
        <translation>INSTALLER LA MAJ</translation>
    </message>
    <message>
        <source>DOWNLOADING... </source>
        <translation>TÉLÉCHARGEMENT... </translation>
    </message>
    <message>
        <source>DOWNLOAD CANCELLED</source>
        <translation>TÉLÉCH. ANNULÉ</translation>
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
        <translation>Une nouvelle version de l&apos;application est disponible. Ouvrez l&apos;application et allez dans l&apos;onglet LOGICIEL SYSTÈME pour la mettre à jour.</translation>
    </message>
    <message>
        <source>A new software for your device is available.  Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>Un nouveau logiciel est disponible pour votre appareil. Ouvrez l&apos;application et allez dans l&apos;onglet LOGICIEL SYSTÈME pour le mettre à jour.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
</context>
<context>
    <name>SystemView</name>
    <message>
        <source>SOFTWARE</source>
        <translation>LOGICIEL</translation>
    </message>
    <message>
        <source>test configuration</source>
        <translation>configuration de test</translation>
    </message>
    <message>
        <source>FIRMWARE</source>
        <translation>FIRMWARE</translation>
    </message>
    <message>
        <source>VERSION: %1</source>
        <translation>VERSION&#xa0;: %1</translation>
    </message>
    <message>
        <source>LANGUAGE</source>
        <translation>LANGUE</translation>
    </message>
    <message>
        <source>FACTORY SETTINGS</source>
        <translation>PARAMÈTRES D&apos;USINE</translation>
    </message>
    <message>
        <source>RESTORE</source>
        <translation>RESTAURER</translation>
    </message>
</context>
<context>
    <name>TrayWindow</name>
    <message>
        <source>OPEN</source>
        <translation>OUVRIR</translation>
    </message>
    <message>
        <source>NO
CONNECTION</source>
        <translation>AUCUNE
CONNEXION</translation>
    </message>
    <message>
        <source>BETWEEN HEADPHONES
AND DONGLE</source>
        <translation>ENTRE LE CASQUE
ET LE DONGLE</translation>
    </message>
</context>
<context>
    <name>UserPresetPreviewCompact</name>
    <message>
        <source>EQUALIZER</source>
        <translation>ÉGALISEUR</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>ÉCLAIRAGE</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifier</translation>
    </message>
</context>
<context>
    <name>UserPresetSelector</name>
    <message>
        <source>Sorry, but this name already exists</source>
        <translation>Désolé, ce nom existe déjà</translation>
    </message>
</context>
<context>
    <name>UserProfileDelegate</name>
    <message>
        <source>YES, DELETE</source>
        <translation>OUI, EFFACER</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>NON</translation>
    </message>
</context>
<context>
    <name>VolumeIndicator</name>
    <message>
        <source>VOLUME %1%</source>
        <translation>VOLUME %1&#xa0;%</translation>
    </message>
</context>
<context>
    <name>WizardPage</name>
    <message>
        <source>DEMO MODE</source>
        <translation>MODE DÉMO</translation>
    </message>
</context>
</TS>
