<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr">
<context>
    <name>ActivationStatusDialog</name>
    <message>
        <source>PLEASE WAIT</source>
        <translation>LÜTFEN BEKLEYİN</translation>
    </message>
</context>
<context>
    <name>BatteryIndicator</name>
    <message>
        <source>BATTERY LOW</source>
        <translation>PİL ZAYIF</translation>
    </message>
    <message>
        <source>BATTERY %1%</source>
        <translation>PİL %%1</translation>
    </message>
</context>
<context>
    <name>CalibrationView</name>
    <message>
        <source>UNPLUG THE BOOM MIC AND
PLUG IN THE CALIBRATION MIC</source>
        <translation>MİKROFON KOLUNU ÇIKARIN VE
KALİBRASYON MİKROFONUNU TAKIN</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR LEFT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>KALİBRASYON MİKROFONUNU SOL KULAĞINIZIN İÇİNE YERLEŞTİRİN*
VE UYGUN GÜRÜLTÜ SEVİYESİ ALGILANANA KADAR BEKLEYİN</translation>
    </message>
    <message>
        <source>ANALYZING</source>
        <translation>ANALİZ EDİLİYOR</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR RIGHT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>KALİBRASYON MİKROFONUNU SAĞ KULAĞINIZIN İÇİNE YERLEŞTİRİN*
VE UYGUN GÜRÜLTÜ SEVİYESİ ALGILANANA KADAR BEKLEYİN</translation>
    </message>
    <message>
        <source>REMOVE THE CALIBRATION MIC AND
PLUG BACK THE BOOM MIC</source>
        <translation>KALİBRASYON MİKROFONUNU ÇIKARIN VE
MİKROFON KOLUNU YENİDEN TAKIN</translation>
    </message>
    <message>
        <source>VERIFY THE QUALITY OF THE NEW CALIBRATION</source>
        <translation>YENİ KALİBRASYONUN KALİTESİNİ DOĞRULAYIN</translation>
    </message>
    <message>
        <source>PRESS NEXT WHEN READY</source>
        <translation>HAZIR OLDUĞUNUZDA İLERİ&apos;YE BASIN</translation>
    </message>
    <message>
        <source>*PLACE IT AS AN EAR PLUG IN A COMFORTABLE MANNER</source>
        <translation>*KULAK TIKACI GİBİ, RAHAT EDECEĞİNİZ ŞEKİLDE YERLEŞTİRİN</translation>
    </message>
    <message>
        <source>PRESS ACCEPT TO SAVE THE NEW CALIBRATION SETTINGS</source>
        <translation>YENİ KALİBRASYON AYARLARINI KAYDETMEK İÇİN KABUL&apos;E BASIN</translation>
    </message>
    <message>
        <source>SPATIAL SOUND CALIBRATION PROCESS</source>
        <translation>UZAMSAL SES KALİBRASYON İŞLEMİ</translation>
    </message>
    <message>
        <source>REQUIRED ACTION:</source>
        <translation>GEREKEN İŞLEM:</translation>
    </message>
    <message>
        <source>THE MEASUREMENT FAILED. CHECK THE CALIBRATION MIC
AND PRESS NEXT TO MEASURE AGAIN</source>
        <translation>ÖLÇÜM BAŞARISIZ OLDU. KALİBRASYON MİKROFONUNU KONTROL EDİN
VE YENİDEN ÖLÇMEK İÇİN İLERİ&apos;YE BASIN</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>MİKROFON DÜZEYİ</translation>
    </message>
    <message>
        <source>NEXT &gt;</source>
        <translation>İLERİ &gt;</translation>
    </message>
    <message>
        <source>TEST</source>
        <translation>TEST</translation>
    </message>
    <message>
        <source>REJECT</source>
        <translation>REDDET</translation>
    </message>
    <message>
        <source>ACCEPT &gt;</source>
        <translation>KABUL &gt;</translation>
    </message>
    <message>
        <source>STOP CALIBRATION PROCESS?</source>
        <translation>KALİBRASYON İŞLEMİ DURDURULSUN MU?</translation>
    </message>
    <message>
        <source>ALL PROGRESS WILL BE LOST AND NO OPTION WILL BE SAVED</source>
        <translation>TÜM İLERLEME KAYBOLACAK VE HİÇBİR AYAR KAYDEDİLMEYECEK</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>EVET</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>HAYIR</translation>
    </message>
</context>
<context>
    <name>ChanIDAnimPrev</name>
    <message>
        <source>CENTER</source>
        <translation>ORTA</translation>
    </message>
    <message>
        <source>RIGHT</source>
        <translation>SAĞ</translation>
    </message>
    <message>
        <source>RIGHT SIDE 
SURROUND</source>
        <translation>SAĞ YAN 
SURROUND</translation>
    </message>
    <message>
        <source>RIGHT REAR 
SURROUND</source>
        <translation>SAĞ ARKA 
SURROUND</translation>
    </message>
    <message>
        <source>LEFT REAR 
 SURROUND</source>
        <translation>SOL ARKA 
 SURROUND</translation>
    </message>
    <message>
        <source>LEFT SIDE 
 SURROUND</source>
        <translation>SOL YAN 
 SURROUND</translation>
    </message>
    <message>
        <source>LEFT</source>
        <translation>SOL</translation>
    </message>
</context>
<context>
    <name>ComingSoonDialog</name>
    <message>
        <source>COMING SOON...</source>
        <translation>ÇOK YAKINDA...</translation>
    </message>
    <message>
        <source>CHECK OUT %1</source>
        <translation>%1 ADRESİNE GÖZ ATIN</translation>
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
        <translation>USB İLE BAĞLI</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>AYDINLATMA</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>MİKROFON DÜZEYİ</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>MİKROFON SESİ</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF</source>
        <translation>MİKROFON KAPALI</translation>
    </message>
    <message>
        <source>INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>MİKROFON KOLUNU TAKIN
VEYA
KULAKLIKTAKİ SESSİZ
DÜĞMESİNE BASIN</translation>
    </message>
    <message>
        <source>LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>MİKROFON KOLUNU İNDİRİN
VEYA
KULAKLIKTAKİ SESSİZ
DÜĞMESİNE BASIN</translation>
    </message>
</context>
<context>
    <name>DefaultDeviceWarning</name>
    <message>
        <source>YOUR VELMORA DEVICE IS NOT CONFIGURED CORRECTLY.</source>
        <translation>VELMORA CİHAZINIZ DOĞRU YAPILANDIRILMAMIŞ.</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE TO ASSIGN THE GAME DEVICE AS THE DEFAULT DEVICE, AND
 THE CHAT DEVICE AS THE DEFAULT COMMUNICATION DEVICE IN THE SYSTEM SOUND SETTINGS.</source>
        <translation>LÜTFEN SİSTEM SES AYARLARINDA GAME CİHAZINI VARSAYILAN CİHAZ VE
 CHAT CİHAZINI VARSAYILAN İLETİŞİM CİHAZI OLARAK ATAYIN.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>TAMAM</translation>
    </message>
</context>
<context>
    <name>DisconnectedErrorView</name>
    <message>
        <source>NO CONNECTION BETWEEN HEADPHONES AND DONGLE</source>
        <translation>KULAKLIK İLE ALICI ARASINDA BAĞLANTI YOK</translation>
    </message>
    <message>
        <source>HEADPHONES NOT FOUND!</source>
        <translation>KULAKLIK BULUNAMADI!</translation>
    </message>
    <message>
        <source>THE DONGLE IS CONNECTED TO THE COMPUTER BUT
THE HEADPHONES ARE TURNED OFF OR NOT PAIRED</source>
        <translation>ALICI BİLGİSAYARA BAĞLI, ANCAK
KULAKLIK KAPALI VEYA EŞLEŞTİRİLMEMİŞ</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE YOUR DEVICE IS CONNECTED
TO THE PC VIA USB CABLE OR DONGLE.</source>
        <translation>LÜTFEN CİHAZINIZIN BİLGİSAYARA USB KABLOSU
VEYA ALICI İLE BAĞLI OLDUĞUNDAN EMİN OLUN.</translation>
    </message>
    <message>
        <source>NEED HELP?</source>
        <translation>YARDIM MI GEREKİYOR?</translation>
    </message>
    <message>
        <source>TO PAIR THE HEADPHONES WITH THE DONGLE AGAIN, HOLD THE DONGLE&apos;S BUTTON UNTIL ITS LIGHT BLINKS FASTER, THEN PUSH THE HEADPHONES&apos; POWER SWITCH BEYOND THE ON POSITION UNTIL A TONE SOUNDS. PAIRING TAKES A FEW SECONDS.</source>
        <translation>KULAKLIĞI ALICIYLA YENİDEN EŞLEŞTİRMEK İÇİN ALICININ DÜĞMESİNİ IŞIĞI DAHA HIZLI YANIP SÖNENE KADAR BASILI TUTUN, ARDINDAN KULAKLIĞIN GÜÇ ANAHTARINI AÇIK KONUMUNUN ÖTESİNE İTİN VE BİR SES DUYANA KADAR TUTUN. EŞLEŞTİRME BİRKAÇ SANİYE SÜRER.</translation>
    </message>
    <message>
        <source>IF THE HEADPHONES STOPPED WORKING AFTER AN UPDATE, CONNECT THEM WITH THE USB CABLE INSTEAD OF THE DONGLE: THIS STARTS THE RECOVERY PROCEDURE.</source>
        <translation>KULAKLIK BİR GÜNCELLEMEDEN SONRA ÇALIŞMAYI DURDURDUYSA, ALICI YERİNE USB KABLOSUYLA BAĞLAYIN: BU, KURTARMA İŞLEMİNİ BAŞLATIR.</translation>
    </message>
    <message>
        <source>SERVICE NOT RUNNING!</source>
        <translation>HİZMET ÇALIŞMIYOR!</translation>
    </message>
    <message>
        <source>THE KAV VELMORINE SERVICE IS NOT RUNNING.
YOUR HEADPHONES SHOW AGAIN AS SOON AS IT IS BACK.</source>
        <translation>KAV VELMORINE HİZMETİ ÇALIŞMIYOR.
HİZMET GERİ GELDİĞİ ANDA KULAKLIĞINIZ YENİDEN GÖRÜNÜR.</translation>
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
        <translation>FABRİKA AYARLARINA DÖNÜLSÜN MÜ?</translation>
    </message>
    <message>
        <source>ALL STORED PROFILES AND PRESETS WILL BE ERASED

</source>
        <translation>KAYITLI TÜM PROFİLLER VE ÖN AYARLAR SİLİNECEK

</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>EVET</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>HAYIR</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateController</name>
    <message>
        <source>CAN&apos;T GET POWER STATUS</source>
        <translation>GÜÇ DURUMU ALINAMIYOR</translation>
    </message>
    <message>
        <source>DOWNLOAD ERROR</source>
        <translation>İNDİRME HATASI</translation>
    </message>
    <message>
        <source>UPDATE NOT STARTED</source>
        <translation>GÜNCELLEME BAŞLATILMADI</translation>
    </message>
    <message>
        <source>CAN&apos;T START UPDATE ENGINE</source>
        <translation>GÜNCELLEME MOTORU BAŞLATILAMIYOR</translation>
    </message>
    <message>
        <source>DEVICE WAS DISCONNECTED</source>
        <translation>CİHAZIN BAĞLANTISI KESİLDİ</translation>
    </message>
    <message>
        <source>HEADPHONES ARE NOT FOUND</source>
        <translation>KULAKLIK BULUNAMADI</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateWizard</name>
    <message>
        <source>DO NOT DISCONNECT THE HEADPHONES</source>
        <translation>KULAKLIĞIN BAĞLANTISINI KESMEYİN</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE THAT THE HEADPHONES STAY CONNECTED TO
YOUR COMPUTER UNTIL THE END OF THE INSTALLATION PROCESS.
INTERNET CONNECTION IS REQUIRED.</source>
        <translation>LÜTFEN KURULUM İŞLEMİ BİTENE KADAR KULAKLIĞIN
BİLGİSAYARINIZA BAĞLI KALDIĞINDAN EMİN OLUN.
İNTERNET BAĞLANTISI GEREKLİDİR.</translation>
    </message>
    <message>
        <source>START</source>
        <translation>BAŞLAT</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>İPTAL</translation>
    </message>
    <message>
        <source>HEADPHONES FIRMWARE UPDATE PROCESS</source>
        <translation>KULAKLIK ÜRETİCİ YAZILIMI GÜNCELLEME İŞLEMİ</translation>
    </message>
    <message>
        <source>THIS PROCESS REQUIRES AT LEAST 25% OF COMPUTER BATTERY
OR CONSTANT CONNECTION TO A POWER SOURCE</source>
        <translation>BU İŞLEM EN AZ YÜZDE 25 BİLGİSAYAR PİLİ
VEYA SÜREKLİ GÜÇ KAYNAĞI BAĞLANTISI GEREKTİRİR</translation>
    </message>
    <message>
        <source>DOWNLOADING FIRMWARE UPDATE </source>
        <translation>ÜRETİCİ YAZILIMI GÜNCELLEMESİ İNDİRİLİYOR </translation>
    </message>
    <message>
        <source>DO NOT DISCONNECT WIRELESS DONGLE</source>
        <translation>KABLOSUZ ALICININ BAĞLANTISINI KESMEYİN</translation>
    </message>
    <message>
        <source>INSTALLING WIRELESS DONGLE FIRMWARE UPDATE </source>
        <translation>KABLOSUZ ALICI ÜRETİCİ YAZILIMI GÜNCELLEMESİ KURULUYOR </translation>
    </message>
    <message>
        <source>CONNECT USB CABLE BETWEEN THE HEADPHONES AND THIS COMPUTER</source>
        <translation>KULAKLIK İLE BU BİLGİSAYAR ARASINA USB KABLOSU BAĞLAYIN</translation>
    </message>
    <message>
        <source>NEXT</source>
        <translation>İLERİ</translation>
    </message>
    <message>
        <source>INSTALLING FIRMWARE UPDATE </source>
        <translation>ÜRETİCİ YAZILIMI GÜNCELLEMESİ KURULUYOR </translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE DISCONNECTED...</source>
        <translation>KULAKLIĞIN BAĞLANTISININ KESİLMESİ BEKLENİYOR...</translation>
    </message>
    <message>
        <source>DISCONNECT THE HEADPHONES</source>
        <translation>KULAKLIĞIN BAĞLANTISINI KESİN</translation>
    </message>
    <message>
        <source>WAITING FOR THE DONGLE TO BE CONNECTED...</source>
        <translation>ALICININ BAĞLANMASI BEKLENİYOR...</translation>
    </message>
    <message>
        <source>PLUG IN WIRELESS DONGLE</source>
        <translation>KABLOSUZ ALICIYI TAKIN</translation>
    </message>
    <message>
        <source>WAITING FOR WIRELESS CONNECTION...</source>
        <translation>KABLOSUZ BAĞLANTI BEKLENİYOR...</translation>
    </message>
    <message>
        <source>TURN THE HEADPHONES OFF AND ON, THEN PAIR THEM WITH THE DONGLE:
PRESS THE BUTTON ON THE DONGLE AND HOLD IT UNTIL THE LED STARTS BLINKING FASTER, THEN SHIFT
THE POWER SWITCH ON THE HEADSET BEYOND THE ON POSITION AND HOLD IT UNTIL YOU HEAR A TONE.
THE HEADSET WILL PAIR WITH THE DONGLE IN A FEW SECONDS.</source>
        <translation>KULAKLIĞI KAPATIP AÇIN, ARDINDAN ALICIYLA EŞLEŞTİRİN:
ALICININ ÜZERİNDEKİ DÜĞMEYE BASIN VE LED DAHA HIZLI YANIP SÖNMEYE BAŞLAYANA KADAR BASILI TUTUN, ARDINDAN
KULAKLIKTAKİ GÜÇ ANAHTARINI AÇIK KONUMUNUN ÖTESİNE KAYDIRIN VE BİR SES DUYANA KADAR TUTUN.
KULAKLIK BİRKAÇ SANİYE İÇİNDE ALICIYLA EŞLEŞECEKTİR.</translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE CONNECTED...</source>
        <translation>KULAKLIĞIN BAĞLANMASI BEKLENİYOR...</translation>
    </message>
    <message>
        <source>HEADPHONES WILL NOW BE RECONNECTED</source>
        <translation>KULAKLIK ŞİMDİ YENİDEN BAĞLANACAK</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE SUCCESSFUL!</source>
        <translation>ÜRETİCİ YAZILIMI GÜNCELLEMESİ BAŞARILI!</translation>
    </message>
    <message>
        <source>DONE</source>
        <translation>BİTTİ</translation>
    </message>
    <message>
        <source>A NEW SOFTWARE FOR YOUR DEVICE IS AVAILABLE</source>
        <translation>CİHAZINIZ İÇİN YENİ BİR YAZILIM MEVCUT</translation>
    </message>
    <message>
        <source>THE LATEST UPDATE OF YOUR DEVICE WAS UNSUCCESSFUL</source>
        <translation>CİHAZINIZIN SON GÜNCELLEMESİ BAŞARISIZ OLDU</translation>
    </message>
    <message>
        <source>PLEASE UPDATE YOUR DEVICE TO IMPROVE ITS STABILITY AND GET THE LATEST FEATURES
</source>
        <translation>KARARLILIĞINI ARTIRMAK VE EN YENİ ÖZELLİKLERİ EDİNMEK İÇİN LÜTFEN CİHAZINIZI GÜNCELLEYİN
</translation>
    </message>
    <message>
        <source>PLEASE REPEAT THE UPDATE TO ENSURE THAT YOUR DEVICE IS FULLY FUNCTIONAL.
</source>
        <translation>CİHAZINIZIN TAM OLARAK ÇALIŞMASI İÇİN LÜTFEN GÜNCELLEMEYİ TEKRARLAYIN.
</translation>
    </message>
    <message>
        <source>UPDATE</source>
        <translation>GÜNCELLE</translation>
    </message>
    <message>
        <source>THE FIRMWARE OF YOUR DEVICE SEEMS TO BE DAMAGED</source>
        <translation>CİHAZINIZIN ÜRETİCİ YAZILIMI HASARLI GÖRÜNÜYOR</translation>
    </message>
    <message>
        <source>IT IS STRONGLY RECOMMENDED TO UPDATE ITS FIRMWARE.
</source>
        <translation>ÜRETİCİ YAZILIMININ GÜNCELLENMESİ KESİNLİKLE ÖNERİLİR.
</translation>
    </message>
    <message>
        <source>PLEASE SELECT YOUR HEADPHONES&apos; MODEL</source>
        <translation>LÜTFEN KULAKLIK MODELİNİZİ SEÇİN</translation>
    </message>
    <message>
        <source>PLEASE DISCONNECT THE USB CABLE FROM THE PC,
THEN CONNECT ONE END OF THE AUX AUDIO CABLE TO THE 3.5MM SOCKET OF THE HEADSET,
LEAVING THE OTHER END NOT CONNECTED, AND THEN CONNECT THE USB CABLE BACK TO THE PC.</source>
        <translation>LÜTFEN USB KABLOSUNU BİLGİSAYARDAN ÇIKARIN,
ARDINDAN AUX SES KABLOSUNUN BİR UCUNU KULAKLIĞIN 3,5 MM GİRİŞİNE TAKIN,
DİĞER UCUNU BOŞ BIRAKIN VE USB KABLOSUNU BİLGİSAYARA YENİDEN TAKIN.</translation>
    </message>
    <message>
        <source>UPDATE ERROR</source>
        <translation>GÜNCELLEME HATASI</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>TAMAM</translation>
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
        <translation>EKOLAYZIR</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>AYDINLATMA</translation>
    </message>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Layout</comment>
        <translation>UZAMSAL SES</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>MİKROFON</translation>
    </message>
    <message>
        <source>SYSTEM SOFTWARE</source>
        <translation>SİSTEM YAZILIMI</translation>
    </message>
    <message>
        <source>HELP</source>
        <translation>YARDIM</translation>
    </message>
    <message>
        <source>RESTORING FACTORY SETTINGS...</source>
        <translation>FABRİKA AYARLARI GERİ YÜKLENİYOR...</translation>
    </message>
    <message>
        <source>PREPARING THE SOFTWARE...</source>
        <translation>YAZILIM HAZIRLANIYOR...</translation>
    </message>
    <message>
        <source>CONNECTED TO 2.4 GHZ</source>
        <translation>2,4 GHZ İLE BAĞLI</translation>
    </message>
    <message>
        <source>CONNECTED VIA USB</source>
        <translation>USB İLE BAĞLI</translation>
    </message>
    <message>
        <source>DOWNLOAD FAILED!</source>
        <translation>İNDİRME BAŞARISIZ!</translation>
    </message>
    <message>
        <source>PLEASE CHECK YOUR INTERNET CONNECTION AND TRY AGAIN.</source>
        <translation>LÜTFEN İNTERNET BAĞLANTINIZI KONTROL EDİP TEKRAR DENEYİN.</translation>
    </message>
    <message>
        <source>THE DOWNLOADED PACKAGE FAILED ITS CHECK AND WAS NOT INSTALLED.</source>
        <translation>İNDİRİLEN PAKET DENETİMDEN GEÇEMEDİ VE YÜKLENMEDİ.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>TAMAM</translation>
    </message>
</context>
<context>
    <name>GameChatBalanceItem</name>
    <message>
        <source>GAME</source>
        <translation>OYUN</translation>
    </message>
    <message>
        <source>CHAT</source>
        <translation>SOHBET</translation>
    </message>
</context>
<context>
    <name>HeadTrackerSwitch</name>
    <message>
        <source>HEAD TRACKER</source>
        <translation>KAFA TAKİBİ</translation>
    </message>
</context>
<context>
    <name>HelpView</name>
    <message>
        <source>Getting Started</source>
        <translation>Başlarken</translation>
    </message>
    <message>
        <source>Equalizer</source>
        <translation>Ekolayzır</translation>
    </message>
    <message>
        <source>Lighting</source>
        <translation>Aydınlatma</translation>
    </message>
    <message>
        <source>Spatial sound</source>
        <translation>Uzamsal ses</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Mikrofon</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Sistem</translation>
    </message>
    <message>
        <source>Open Source</source>
        <translation>Açık kaynak</translation>
    </message>
    <message>
        <source>Tip: hold the headset&apos;s microphone-mute button for 5 seconds to turn the lighting on or off.</source>
        <translation>İpucu: aydınlatmayı açmak veya kapatmak için kulaklığın mikrofon sessize alma düğmesini 5 saniye basılı tutun.</translation>
    </message>
    <message>
        <source>In basic mode, choose a lighting preset from the drop-down list. In advanced mode, choose the zone, the tempo and the effect, and set the colours on the effects bar with the colour wheel.</source>
        <translation>Temel modda açılır listeden bir aydınlatma ön ayarı seçin. Gelişmiş modda bölgeyi, tempoyu ve efekti seçin, renkleri de efekt çubuğunda renk çarkıyla ayarlayın.</translation>
    </message>
    <message>
        <source>This application lets you choose the surround settings, test your microphone and keep separate user profiles, each with its own equalizer and lighting presets.

The headset&apos;s information is shown at the top of the window; the sections are listed on the left.

The FAQ and User Manual buttons lead to more information.</source>
        <translation>Bu uygulama; surround ayarlarını seçmenizi, mikrofonunuzu test etmenizi ve her biri kendi ekolayzır ve aydınlatma ön ayarlarına sahip ayrı kullanıcı profilleri tutmanızı sağlar.

Kulaklığın bilgileri pencerenin üst kısmında gösterilir; bölümler solda listelenir.

SSS ve Kullanım Kılavuzu düğmeleri daha fazla bilgiye götürür.</translation>
    </message>
    <message>
        <source>Set the equalizer bands by hand, or take one of the predefined gaming presets and adjust it to your taste.</source>
        <translation>Ekolayzır bantlarını elle ayarlayın ya da önceden tanımlı oyun ön ayarlarından birini seçip zevkinize göre düzenleyin.</translation>
    </message>
    <message>
        <source>The headset has one lighting zone: the logo.</source>
        <translation>Kulaklığın bir aydınlatma bölgesi vardır: logo.</translation>
    </message>
    <message>
        <source>The headset has two lighting zones: the logo and the ring.</source>
        <translation>Kulaklığın iki aydınlatma bölgesi vardır: logo ve halka.</translation>
    </message>
    <message>
        <source>The headset has three lighting zones: the logo, the ring and the notch.</source>
        <translation>Kulaklığın üç aydınlatma bölgesi vardır: logo, halka ve çentik.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.</source>
        <translation>Sanal surround, sesi çevrenize yerleştirir. Temel modda küçük, orta veya büyük baş boyutunu seçin; gelişmiş modda tam baş çapınızı ve boyunuzu ayarlayın. Kanal tanımlama demosuyla deneyin.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.

You can choose between Ambivel, the suite&apos;s own surround mode, and DTS Headphone X: V2.0. RESET SETTINGS brings back the default sizes.</source>
        <translation>Sanal surround, sesi çevrenize yerleştirir. Temel modda küçük, orta veya büyük baş boyutunu seçin; gelişmiş modda tam baş çapınızı ve boyunuzu ayarlayın. Kanal tanımlama demosuyla deneyin.

Uygulamanın kendi surround modu olan Ambivel ile DTS Headphone X: V2.0 arasında seçim yapabilirsiniz. AYARLARI SIFIRLA varsayılan boyutları geri getirir.</translation>
    </message>
    <message>
        <source>Orbivel is a 360-degree spatial sound that follows your head with the headset&apos;s head tracker. Set your head size, and calibrate it to your ears with the ear calibration.

To re-center the head tracker, press the RE-CENTER button in the window and click anywhere while looking at the bullseye; or press the re-center button on the ear cup while facing your primary monitor.</source>
        <translation>Orbivel, kulaklığın kafa izleyicisi sayesinde başınızın hareketini takip eden 360 derecelik uzamsal sestir. Baş boyutunuzu ayarlayın ve kulak kalibrasyonuyla kulaklarınıza göre kalibre edin.

Kafa izleyicisini yeniden ortalamak için penceredeki YENİDEN ORTALA düğmesine basın ve hedefe bakarken herhangi bir yere tıklayın; ya da birincil monitörünüze dönükken kulak kapağındaki yeniden ortalama düğmesine basın.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume with the MIC VOLUME slider.</source>
        <translation>Mikrofonun ses düzeyini MİKROFON SESİ kaydırıcısıyla ayarlayın.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Mikrofonun ses düzeyini ve kendi sesinizi duymanızı sağlayan yan tonu ayarlayın.

Mikrofon kaldırıldığında (sessizde olduğunu kırmızı bir ışık gösterir) ve sol kulak kapağındaki sessiz düğmesiyle sessize alınır.</translation>
    </message>
    <message>
        <source>Test your microphone and set its volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Mikrofonunuzu test edin; ses düzeyini ve kendi sesinizi duymanızı sağlayan yan tonu ayarlayın.

Mikrofon kaldırıldığında (sessizde olduğunu kırmızı bir ışık gösterir) ve sol kulak kapağındaki sessiz düğmesiyle sessize alınır.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.</source>
        <translation>Mikrofonun ses düzeyini ve kendi sesinizi duymanızı sağlayan yan tonu ayarlayın.</translation>
    </message>
    <message>
        <source>Keep the software up to date: the SYSTEM SOFTWARE section checks for a new version and installs it.</source>
        <translation>Yazılımı güncel tutun: SİSTEM YAZILIMI bölümü yeni bir sürüm olup olmadığını denetler ve onu kurar.</translation>
    </message>
    <message>
        <source>Keep the software and the headset&apos;s firmware up to date: the SYSTEM SOFTWARE section checks for new versions and installs them.</source>
        <translation>Yazılımı ve kulaklığın üretici yazılımını güncel tutun: SİSTEM YAZILIMI bölümü yeni sürümleri denetler ve kurar.</translation>
    </message>
    <message>
        <source>This application uses the following open source components:</source>
        <translation>Bu uygulama aşağıdaki açık kaynak bileşenleri kullanır:</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>SSS</translation>
    </message>
    <message>
        <source>User Manual</source>
        <translation>Kullanım Kılavuzu</translation>
    </message>
</context>
<context>
    <name>LightEffectColorPicker</name>
    <message>
        <source>Edit?</source>
        <translation>Düzenlensin mi?</translation>
    </message>
</context>
<context>
    <name>LightEffectRuler</name>
    <message>
        <source>SECONDS</source>
        <translation>SANİYE</translation>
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
        <translation>RENK</translation>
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
        <translation>HALKA</translation>
    </message>
    <message>
        <source>NOTCH</source>
        <translation>ÇENTİK</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>AÇIK</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>KAPALI</translation>
    </message>
    <message>
        <source>THE HEADPHONES LIGHTING IS OFF</source>
        <translation>KULAKLIK AYDINLATMASI KAPALI</translation>
    </message>
    <message>
        <source>ADVANCED MODE</source>
        <translation>GELİŞMİŞ MOD</translation>
    </message>
    <message>
        <source>SYNC ALL LIGHTS</source>
        <translation>TÜM IŞIKLARI EŞİTLE</translation>
    </message>
</context>
<context>
    <name>MicrophoneIndicator</name>
    <message>
        <source>MICROPHONE MUTED</source>
        <translation>MİKROFON SESSİZDE</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>MİKROFON</translation>
    </message>
</context>
<context>
    <name>MicrophoneView</name>
    <message>
        <source>MIC OFF</source>
        <translation>KAPALI</translation>
    </message>
    <message>
        <source>MIC ON</source>
        <translation>AÇIK</translation>
    </message>
    <message>
        <source>YOUR MICROPHONE IS MUTED


UNMUTE YOUR MICROPHONE IN THE SYSTEM SOUND SETTINGS</source>
        <translation>MİKROFONUNUZ SESSİZDE


MİKROFONUNUZUN SESİNİ SİSTEM SES AYARLARINDAN AÇIN</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>MİKROFON KAPALI


MİKROFON KOLUNU TAKIN
VEYA
KULAKLIKTAKİ SESSİZ
DÜĞMESİNE BASIN</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>MİKROFON KAPALI


MİKROFON KOLUNU İNDİRİN
VEYA
KULAKLIKTAKİ SESSİZ
DÜĞMESİNE BASIN</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>MİKROFON DÜZEYİ</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>MİKROFON SESİ</translation>
    </message>
    <message>
        <source>SIDETONE</source>
        <translation>YAN TON</translation>
    </message>
    <message>
        <source>ACTIVE NOISE CANCELLATION (ANC) / CLARIVO (CV) WILL BE SWITCHED OFF WHEN SIDETONE IS ACTIVE</source>
        <translation>YAN TON ETKİNKEN AKTİF GÜRÜLTÜ ENGELLEME (ANC) / CLARIVO (CV) KAPATILIR</translation>
    </message>
    <message>
        <source>RESET MIC SETTINGS</source>
        <translation>MİKROFONU SIFIRLA</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>NOT FOUND</source>
        <translation>BULUNAMADI</translation>
    </message>
</context>
<context>
    <name>RecenterControlButton</name>
    <message>
        <source>RE-CENTER</source>
        <translation>YENİDEN ORTALA</translation>
    </message>
</context>
<context>
    <name>RecenterModeWindow</name>
    <message>
        <source>RE-CENTER MODE</source>
        <translation>YENİDEN ORTALAMA MODU</translation>
    </message>
    <message>
        <source>LOOK AT THE BULLSEYE ON THE SELECTED SCREEN AND CLICK THE LEFT MOUSE BUTTON</source>
        <translation>SEÇİLİ EKRANDAKİ HEDEFE BAKIN VE FARENİN SOL DÜĞMESİNE TIKLAYIN</translation>
    </message>
    <message>
        <source>TO ACHIEVE THE BEST RESULTS, PLEASE HOLD YOUR HEAD STRAIGHT.</source>
        <translation>EN İYİ SONUÇ İÇİN LÜTFEN BAŞINIZI DİK TUTUN.</translation>
    </message>
</context>
<context>
    <name>SectionPlaceholder</name>
    <message>
        <source>COMING SOON...</source>
        <translation>ÇOK YAKINDA...</translation>
    </message>
    <message>
        <source>THIS SECTION IS NOT AVAILABLE IN THIS VERSION.</source>
        <translation>BU BÖLÜM BU SÜRÜMDE KULLANILAMIYOR.</translation>
    </message>
</context>
<context>
    <name>SoftwareUpdateButton</name>
    <message>
        <source>VERSION: %1</source>
        <translation>SÜRÜM: %1</translation>
    </message>
    <message>
        <source>DOWNLOADING %1%</source>
        <translation>İNDİRİLİYOR %%1</translation>
    </message>
</context>
<context>
    <name>SpatialSoundSwitch</name>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Toggle Button</comment>
        <translation>UZAMSAL SES</translation>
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
        <translation>EŞLEŞTİRİLİYOR</translation>
    </message>
</context>
<context>
    <name>SurroundKAV3dView</name>
    <message>
        <source>ADVANCED MODE</source>
        <translation>GELİŞMİŞ MOD</translation>
    </message>
    <message>
        <source>HEAD DIAMETER</source>
        <translation>BAŞ ÇAPI</translation>
    </message>
    <message>
        <source>BODY HEIGHT</source>
        <translation>BOY</translation>
    </message>
    <message>
        <source>CHANNEL ID (7.1)</source>
        <translation>KANAL TANIMLAMA (7.1)</translation>
    </message>
    <message>
        <source>START CALIBRATION</source>
        <translation>KALİBRASYONU BAŞLAT</translation>
    </message>
    <message>
        <source>SPEECH CUES</source>
        <translation>SESLİ İPUÇLARI</translation>
    </message>
    <message>
        <source>RESET SETTINGS</source>
        <translation>AYARLARI SIFIRLA</translation>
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
        <translation>KULAKLIK ŞU ANDA
STEREO MODUNDA.

YENİ 3D SES SANALLAŞTIRMA 
TEKNOLOJİMİZLE TAM
SÜRÜKLEYİCİ SESİ
YAŞAMAK İÇİN
%1 SEÇENEĞİNİ SEÇİN</translation>
    </message>
</context>
<context>
    <name>SurroundView</name>
    <message>
        <source>OFF</source>
        <translation>KAPALI</translation>
    </message>
</context>
<context>
    <name>SystemButton</name>
    <message>
        <source>LATEST VERSION</source>
        <translation>EN SON SÜRÜM</translation>
    </message>
    <message>
        <source>CHECK FOR UPDATE</source>
        <translation>GÜNCELLEME ARA</translation>
    </message>
    <message>
        <source>CHECKING FOR UPDATE</source>
        <translation>GÜNCELLEME ARANIYOR</translation>
    </message>
    <message>
        <source>NETWORK ERROR</source>
        <translation>AĞ HATASI</translation>
    </message>
    <message>
        <source>INSTALL UPDATE</source>
        <translation>GÜNCELLEMEYİ KUR</translation>
    </message>
    <message>
        <source>DOWNLOADING... </source>
        <translation>İNDİRİLİYOR... </translation>
    </message>
    <message>
        <source>DOWNLOAD CANCELLED</source>
        <translation>İNDİRME İPTAL EDİLDİ</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>İPTAL</translation>
    </message>
</context>
<context>
    <name>SystemTrayIconProperty</name>
    <message>
        <source>A new version of the app is available. Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>Uygulamanın yeni bir sürümü mevcut. Güncellemek için lütfen uygulamayı açın ve SİSTEM YAZILIMI sekmesine gidin.</translation>
    </message>
    <message>
        <source>A new software for your device is available.  Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>Cihazınız için yeni bir yazılım mevcut. Güncellemek için lütfen uygulamayı açın ve SİSTEM YAZILIMI sekmesine gidin.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Çık</translation>
    </message>
</context>
<context>
    <name>SystemView</name>
    <message>
        <source>SOFTWARE</source>
        <translation>YAZILIM</translation>
    </message>
    <message>
        <source>test configuration</source>
        <translation>test yapılandırması</translation>
    </message>
    <message>
        <source>FIRMWARE</source>
        <translation>ÜRETİCİ YAZILIMI</translation>
    </message>
    <message>
        <source>VERSION: %1</source>
        <translation>SÜRÜM: %1</translation>
    </message>
    <message>
        <source>LANGUAGE</source>
        <translation>DİL</translation>
    </message>
    <message>
        <source>FACTORY SETTINGS</source>
        <translation>FABRİKA AYARLARI</translation>
    </message>
    <message>
        <source>RESTORE</source>
        <translation>GERİ YÜKLE</translation>
    </message>
</context>
<context>
    <name>TrayWindow</name>
    <message>
        <source>OPEN</source>
        <translation>AÇ</translation>
    </message>
    <message>
        <source>NO
CONNECTION</source>
        <translation>BAĞLANTI
YOK</translation>
    </message>
    <message>
        <source>BETWEEN HEADPHONES
AND DONGLE</source>
        <translation>KULAKLIK VE
ALICI ARASINDA</translation>
    </message>
</context>
<context>
    <name>UserPresetPreviewCompact</name>
    <message>
        <source>EQUALIZER</source>
        <translation>EKOLAYZIR</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>AYDINLATMA</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Düzenle</translation>
    </message>
</context>
<context>
    <name>UserPresetSelector</name>
    <message>
        <source>Sorry, but this name already exists</source>
        <translation>Üzgünüz, bu ad zaten var</translation>
    </message>
</context>
<context>
    <name>UserProfileDelegate</name>
    <message>
        <source>YES, DELETE</source>
        <translation>EVET, SİL</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>İPTAL</translation>
    </message>
</context>
<context>
    <name>VolumeIndicator</name>
    <message>
        <source>VOLUME %1%</source>
        <translation>SES %%1</translation>
    </message>
</context>
<context>
    <name>WizardPage</name>
    <message>
        <source>DEMO MODE</source>
        <translation>DEMO MODU</translation>
    </message>
</context>
</TS>
