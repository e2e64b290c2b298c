<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="id">
<context>
    <name>ActivationStatusDialog</name>
    <message>
        <source>PLEASE WAIT</source>
        <translation>MOHON TUNGGU</translation>
    </message>
</context>
<context>
    <name>BatteryIndicator</name>
    <message>
        <source>BATTERY LOW</source>
        <translation>BATERAI LEMAH</translation>
    </message>
    <message>
        <source>BATTERY %1%</source>
        <translation>BATERAI %1%</translation>
    </message>
</context>
<context>
    <name>CalibrationView</name>
    <message>
        <source>UNPLUG THE BOOM MIC AND
PLUG IN THE CALIBRATION MIC</source>
        <translation>CABUT MIKROFON BOOM DAN
PASANG MIKROFON KALIBRASI</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR LEFT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>LETAKKAN MIKROFON KALIBRASI DI DALAM TELINGA KIRI ANDA*
DAN TUNGGU HINGGA TINGKAT DERAU YANG TEPAT TERDETEKSI</translation>
    </message>
    <message>
        <source>ANALYZING</source>
        <translation>MENGANALISIS</translation>
    </message>
    <message>
        <source>PLACE THE CALIBRATION MIC INSIDE YOUR RIGHT EAR*
AND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED</source>
        <translation>LETAKKAN MIKROFON KALIBRASI DI DALAM TELINGA KANAN ANDA*
DAN TUNGGU HINGGA TINGKAT DERAU YANG TEPAT TERDETEKSI</translation>
    </message>
    <message>
        <source>REMOVE THE CALIBRATION MIC AND
PLUG BACK THE BOOM MIC</source>
        <translation>LEPASKAN MIKROFON KALIBRASI DAN
PASANG KEMBALI MIKROFON BOOM</translation>
    </message>
    <message>
        <source>VERIFY THE QUALITY OF THE NEW CALIBRATION</source>
        <translation>PERIKSA KUALITAS KALIBRASI BARU</translation>
    </message>
    <message>
        <source>PRESS NEXT WHEN READY</source>
        <translation>TEKAN LANJUT JIKA SUDAH SIAP</translation>
    </message>
    <message>
        <source>*PLACE IT AS AN EAR PLUG IN A COMFORTABLE MANNER</source>
        <translation>*PASANG SEPERTI PENYUMBAT TELINGA DENGAN NYAMAN</translation>
    </message>
    <message>
        <source>PRESS ACCEPT TO SAVE THE NEW CALIBRATION SETTINGS</source>
        <translation>TEKAN TERIMA UNTUK MENYIMPAN PENGATURAN KALIBRASI BARU</translation>
    </message>
    <message>
        <source>SPATIAL SOUND CALIBRATION PROCESS</source>
        <translation>PROSES KALIBRASI SUARA SPASIAL</translation>
    </message>
    <message>
        <source>REQUIRED ACTION:</source>
        <translation>TINDAKAN YANG DIPERLUKAN:</translation>
    </message>
    <message>
        <source>THE MEASUREMENT FAILED. CHECK THE CALIBRATION MIC
AND PRESS NEXT TO MEASURE AGAIN</source>
        <translation>PENGUKURAN GAGAL. PERIKSA MIKROFON KALIBRASI
DAN TEKAN LANJUT UNTUK MENGUKUR ULANG</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>LEVEL MIKROFON</translation>
    </message>
    <message>
        <source>NEXT &gt;</source>
        <translation>LANJUT</translation>
    </message>
    <message>
        <source>TEST</source>
        <translation>UJI</translation>
    </message>
    <message>
        <source>REJECT</source>
        <translation>TOLAK</translation>
    </message>
    <message>
        <source>ACCEPT &gt;</source>
        <translation>TERIMA &gt;</translation>
    </message>
    <message>
        <source>STOP CALIBRATION PROCESS?</source>
        <translation>HENTIKAN PROSES KALIBRASI?</translation>
    </message>
    <message>
        <source>ALL PROGRESS WILL BE LOST AND NO OPTION WILL BE SAVED</source>
        <translation>SEMUA KEMAJUAN AKAN HILANG DAN TIDAK ADA OPSI YANG DISIMPAN</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>YA</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>TIDAK</translation>
    </message>
</context>
<context>
    <name>ChanIDAnimPrev</name>
    <message>
        <source>CENTER</source>
        <translation>TENGAH</translation>
    </message>
    <message>
        <source>RIGHT</source>
        <translation>KANAN</translation>
    </message>
    <message>
        <source>RIGHT SIDE 
SURROUND</source>
        <translation>SURROUND 
SAMPING KANAN</translation>
    </message>
    <message>
        <source>RIGHT REAR 
SURROUND</source>
        <translation>SURROUND 
BELAKANG KANAN</translation>
    </message>
    <message>
        <source>LEFT REAR 
 SURROUND</source>
        <translation>SURROUND 
 BELAKANG KIRI</translation>
    </message>
    <message>
        <source>LEFT SIDE 
 SURROUND</source>
        <translation>SURROUND 
 SAMPING KIRI</translation>
    </message>
    <message>
        <source>LEFT</source>
        <translation>KIRI</translation>
    </message>
</context>
<context>
    <name>ComingSoonDialog</name>
    <message>
        <source>COMING SOON...</source>
        <translation>SEGERA HADIR...</translation>
    </message>
    <message>
        <source>CHECK OUT %1</source>
        <translation>KUNJUNGI %1</translation>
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
        <translation>TERHUBUNG MELALUI USB</translation>
    </message>
    <message>
        <source>LIGHTING</source>
        <translation>PENCAHAYAAN</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>LEVEL MIKROFON</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>VOLUME MIKROFON</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF</source>
        <translation>MIKROFON MATI</translation>
    </message>
    <message>
        <source>INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>PASANG MIKROFON BOOM
ATAU
TEKAN TOMBOL BISU
PADA HEADPHONE</translation>
    </message>
    <message>
        <source>LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>TURUNKAN MIKROFON BOOM
ATAU
TEKAN TOMBOL BISU
PADA HEADPHONE</translation>
    </message>
</context>
<context>
    <name>DefaultDeviceWarning</name>
    <message>
        <source>YOUR VELMORA DEVICE IS NOT CONFIGURED CORRECTLY.</source>
        <translation>PERANGKAT VELMORA ANDA TIDAK DIKONFIGURASI DENGAN BENAR.</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE TO ASSIGN THE GAME DEVICE AS THE DEFAULT DEVICE, AND
 THE CHAT DEVICE AS THE DEFAULT COMMUNICATION DEVICE IN THE SYSTEM SOUND SETTINGS.</source>
        <translation>PASTIKAN ANDA MENETAPKAN PERANGKAT GAME SEBAGAI PERANGKAT DEFAULT, DAN
 PERANGKAT CHAT SEBAGAI PERANGKAT KOMUNIKASI DEFAULT DI PENGATURAN AUDIO SISTEM.</translation>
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
        <translation>TIDAK ADA KONEKSI ANTARA HEADPHONE DAN DONGLE</translation>
    </message>
    <message>
        <source>HEADPHONES NOT FOUND!</source>
        <translation>HEADPHONE TIDAK DITEMUKAN!</translation>
    </message>
    <message>
        <source>THE DONGLE IS CONNECTED TO THE COMPUTER BUT
THE HEADPHONES ARE TURNED OFF OR NOT PAIRED</source>
        <translation>DONGLE TERHUBUNG KE KOMPUTER, TETAPI
HEADPHONE MATI ATAU BELUM DIPASANGKAN</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE YOUR DEVICE IS CONNECTED
TO THE PC VIA USB CABLE OR DONGLE.</source>
        <translation>PASTIKAN PERANGKAT ANDA TERHUBUNG
KE PC MELALUI KABEL USB ATAU DONGLE.</translation>
    </message>
    <message>
        <source>NEED HELP?</source>
        <translation>PERLU BANTUAN?</translation>
    </message>
    <message>
        <source>TO PAIR THE HEADPHONES WITH THE DONGLE AGAIN, HOLD THE DONGLE&apos;S BUTTON UNTIL ITS LIGHT BLINKS FASTER, THEN PUSH THE HEADPHONES&apos; POWER SWITCH BEYOND THE ON POSITION UNTIL A TONE SOUNDS. PAIRING TAKES A FEW SECONDS.</source>
        <translation>UNTUK MEMASANGKAN ULANG HEADPHONE DENGAN DONGLE, TAHAN TOMBOL DONGLE HINGGA LAMPUNYA BERKEDIP LEBIH CEPAT, LALU DORONG SAKELAR DAYA HEADPHONE MELEWATI POSISI ON HINGGA TERDENGAR NADA. PEMASANGAN MEMERLUKAN BEBERAPA DETIK.</translation>
    </message>
    <message>
        <source>IF THE HEADPHONES STOPPED WORKING AFTER AN UPDATE, CONNECT THEM WITH THE USB CABLE INSTEAD OF THE DONGLE: THIS STARTS THE RECOVERY PROCEDURE.</source>
        <translation>JIKA HEADPHONE BERHENTI BERFUNGSI SETELAH PEMBARUAN, HUBUNGKAN DENGAN KABEL USB, BUKAN DONGLE: INI MEMULAI PROSEDUR PEMULIHAN.</translation>
    </message>
    <message>
        <source>SERVICE NOT RUNNING!</source>
        <translation>LAYANAN TIDAK BERJALAN!</translation>
    </message>
    <message>
        <source>THE KAV VELMORINE SERVICE IS NOT RUNNING.
YOUR HEADPHONES SHOW AGAIN AS SOON AS IT IS BACK.</source>
        <translation>LAYANAN KAV VELMORINE TIDAK BERJALAN.
HEADPHONE ANDA MUNCUL LAGI SEGERA SETELAH LAYANAN KEMBALI.</translation>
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
        <translation>PULIHKAN PENGATURAN PABRIK?</translation>
    </message>
    <message>
        <source>ALL STORED PROFILES AND PRESETS WILL BE ERASED

</source>
        <translation>SEMUA PROFIL DAN PRASETEL YANG TERSIMPAN AKAN DIHAPUS

</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>YA</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>TIDAK</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateController</name>
    <message>
        <source>CAN&apos;T GET POWER STATUS</source>
        <translation>TIDAK DAPAT MEMBACA STATUS DAYA</translation>
    </message>
    <message>
        <source>DOWNLOAD ERROR</source>
        <translation>KESALAHAN UNDUHAN</translation>
    </message>
    <message>
        <source>UPDATE NOT STARTED</source>
        <translation>PEMBARUAN TIDAK DIMULAI</translation>
    </message>
    <message>
        <source>CAN&apos;T START UPDATE ENGINE</source>
        <translation>TIDAK DAPAT MEMULAI MESIN PEMBARUAN</translation>
    </message>
    <message>
        <source>DEVICE WAS DISCONNECTED</source>
        <translation>PERANGKAT TERPUTUS</translation>
    </message>
    <message>
        <source>HEADPHONES ARE NOT FOUND</source>
        <translation>HEADPHONE TIDAK DITEMUKAN</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateWizard</name>
    <message>
        <source>DO NOT DISCONNECT THE HEADPHONES</source>
        <translation>JANGAN PUTUSKAN HEADPHONE</translation>
    </message>
    <message>
        <source>PLEASE MAKE SURE THAT THE HEADPHONES STAY CONNECTED TO
YOUR COMPUTER UNTIL THE END OF THE INSTALLATION PROCESS.
INTERNET CONNECTION IS REQUIRED.</source>
        <translation>PASTIKAN HEADPHONE TETAP TERHUBUNG KE
KOMPUTER ANDA SAMPAI PROSES INSTALASI SELESAI.
DIPERLUKAN KONEKSI INTERNET.</translation>
    </message>
    <message>
        <source>START</source>
        <translation>MULAI</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>BATAL</translation>
    </message>
    <message>
        <source>HEADPHONES FIRMWARE UPDATE PROCESS</source>
        <translation>PROSES PEMBARUAN FIRMWARE HEADPHONE</translation>
    </message>
    <message>
        <source>THIS PROCESS REQUIRES AT LEAST 25% OF COMPUTER BATTERY
OR CONSTANT CONNECTION TO A POWER SOURCE</source>
        <translation>PROSES INI MEMERLUKAN BATERAI KOMPUTER MINIMAL 25%
ATAU SAMBUNGAN TETAP KE SUMBER DAYA</translation>
    </message>
    <message>
        <source>DOWNLOADING FIRMWARE UPDATE </source>
        <translation>MENGUNDUH PEMBARUAN FIRMWARE </translation>
    </message>
    <message>
        <source>DO NOT DISCONNECT WIRELESS DONGLE</source>
        <translation>JANGAN CABUT DONGLE NIRKABEL</translation>
    </message>
    <message>
        <source>INSTALLING WIRELESS DONGLE FIRMWARE UPDATE </source>
        <translation>MENGINSTAL PEMBARUAN FIRMWARE DONGLE NIRKABEL </translation>
    </message>
    <message>
        <source>CONNECT USB CABLE BETWEEN THE HEADPHONES AND THIS COMPUTER</source>
        <translation>HUBUNGKAN HEADPHONE KE KOMPUTER INI DENGAN KABEL USB</translation>
    </message>
    <message>
        <source>NEXT</source>
        <translation>BERIKUTNYA</translation>
    </message>
    <message>
        <source>INSTALLING FIRMWARE UPDATE </source>
        <translation>MENGINSTAL PEMBARUAN FIRMWARE </translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE DISCONNECTED...</source>
        <translation>MENUNGGU HEADPHONE DIPUTUSKAN...</translation>
    </message>
    <message>
        <source>DISCONNECT THE HEADPHONES</source>
        <translation>PUTUSKAN HEADPHONE</translation>
    </message>
    <message>
        <source>WAITING FOR THE DONGLE TO BE CONNECTED...</source>
        <translation>MENUNGGU DONGLE DIHUBUNGKAN...</translation>
    </message>
    <message>
        <source>PLUG IN WIRELESS DONGLE</source>
        <translation>PASANG DONGLE NIRKABEL</translation>
    </message>
    <message>
        <source>WAITING FOR WIRELESS CONNECTION...</source>
        <translation>MENUNGGU KONEKSI NIRKABEL...</translation>
    </message>
    <message>
        <source>TURN THE HEADPHONES OFF AND ON, THEN PAIR THEM WITH THE DONGLE:
PRESS THE BUTTON ON THE DONGLE AND HOLD IT UNTIL THE LED STARTS BLINKING FASTER, THEN SHIFT
THE POWER SWITCH ON THE HEADSET BEYOND THE ON POSITION AND HOLD IT UNTIL YOU HEAR A TONE.
THE HEADSET WILL PAIR WITH THE DONGLE IN A FEW SECONDS.</source>
        <translation>MATIKAN LALU NYALAKAN HEADPHONE, KEMUDIAN PASANGKAN DENGAN DONGLE:
TEKAN DAN TAHAN TOMBOL PADA DONGLE HINGGA LED BERKEDIP LEBIH CEPAT, LALU GESER
SAKELAR DAYA HEADSET MELEWATI POSISI ON DAN TAHAN HINGGA ANDA MENDENGAR NADA.
HEADSET AKAN TERPASANG DENGAN DONGLE DALAM BEBERAPA DETIK.</translation>
    </message>
    <message>
        <source>WAITING FOR THE HEADPHONES TO BE CONNECTED...</source>
        <translation>MENUNGGU HEADPHONE DIHUBUNGKAN...</translation>
    </message>
    <message>
        <source>HEADPHONES WILL NOW BE RECONNECTED</source>
        <translation>HEADPHONE AKAN DIHUBUNGKAN ULANG SEKARANG</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE SUCCESSFUL!</source>
        <translation>PEMBARUAN FIRMWARE BERHASIL!</translation>
    </message>
    <message>
        <source>DONE</source>
        <translation>SELESAI</translation>
    </message>
    <message>
        <source>A NEW SOFTWARE FOR YOUR DEVICE IS AVAILABLE</source>
        <translation>TERSEDIA PERANGKAT LUNAK BARU UNTUK PERANGKAT ANDA</translation>
    </message>
    <message>
        <source>THE LATEST UPDATE OF YOUR DEVICE WAS UNSUCCESSFUL</source>
        <translation>PEMBARUAN TERAKHIR PERANGKAT ANDA GAGAL</translation>
    </message>
    <message>
        <source>PLEASE UPDATE YOUR DEVICE TO IMPROVE ITS STABILITY AND GET THE LATEST FEATURES
</source>
        <translation>PERBARUI PERANGKAT ANDA UNTUK MENINGKATKAN STABILITAS DAN MENDAPATKAN FITUR TERBARU
</translation>
    </message>
    <message>
        <source>PLEASE REPEAT THE UPDATE TO ENSURE THAT YOUR DEVICE IS FULLY FUNCTIONAL.
</source>
        <translation>ULANGI PEMBARUAN AGAR PERANGKAT ANDA BERFUNGSI SEPENUHNYA.
</translation>
    </message>
    <message>
        <source>UPDATE</source>
        <translation>PERBARUI</translation>
    </message>
    <message>
        <source>THE FIRMWARE OF YOUR DEVICE SEEMS TO BE DAMAGED</source>
        <translation>FIRMWARE PERANGKAT ANDA TAMPAKNYA RUSAK</translation>
    </message>
    <message>
        <source>IT IS STRONGLY RECOMMENDED TO UPDATE ITS FIRMWARE.
</source>
        <translation>SANGAT DISARANKAN UNTUK MEMPERBARUI FIRMWARE-NYA.
</translation>
    </message>
    <message>
        <source>PLEASE SELECT YOUR HEADPHONES&apos; MODEL</source>
        <translation>PILIH MODEL HEADPHONE ANDA</translation>
    </message>
    <message>
        <source>PLEASE DISCONNECT THE USB CABLE FROM THE PC,
THEN CONNECT ONE END OF THE AUX AUDIO CABLE TO THE 3.5MM SOCKET OF THE HEADSET,
LEAVING THE OTHER END NOT CONNECTED, AND THEN CONNECT THE USB CABLE BACK TO THE PC.</source>
        <translation>CABUT KABEL USB DARI PC,
LALU HUBUNGKAN SATU UJUNG KABEL AUDIO AUX KE SOKET 3,5 MM PADA HEADSET,
BIARKAN UJUNG LAINNYA TIDAK TERHUBUNG, LALU HUBUNGKAN KEMBALI KABEL USB KE PC.</translation>
    </message>
    <message>
        <source>UPDATE ERROR</source>
        <translation>KESALAHAN PEMBARUAN</translation>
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
        <translation>PENCAHAYAAN</translation>
    </message>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Layout</comment>
        <translation>SUARA SPASIAL</translation>
    </message>
    <message>
        <source>MICROPHONE</source>
        <translation>MIKROFON</translation>
    </message>
    <message>
        <source>SYSTEM SOFTWARE</source>
        <translation>PERANGKAT LUNAK SISTEM</translation>
    </message>
    <message>
        <source>HELP</source>
        <translation>BANTUAN</translation>
    </message>
    <message>
        <source>RESTORING FACTORY SETTINGS...</source>
        <translation>MEMULIHKAN PENGATURAN PABRIK...</translation>
    </message>
    <message>
        <source>PREPARING THE SOFTWARE...</source>
        <translation>MENYIAPKAN PERANGKAT LUNAK...</translation>
    </message>
    <message>
        <source>CONNECTED TO 2.4 GHZ</source>
        <translation>TERHUBUNG KE 2,4 GHZ</translation>
    </message>
    <message>
        <source>CONNECTED VIA USB</source>
        <translation>TERHUBUNG MELALUI USB</translation>
    </message>
    <message>
        <source>DOWNLOAD FAILED!</source>
        <translation>UNDUHAN GAGAL!</translation>
    </message>
    <message>
        <source>PLEASE CHECK YOUR INTERNET CONNECTION AND TRY AGAIN.</source>
        <translation>PERIKSA KONEKSI INTERNET ANDA DAN COBA LAGI.</translation>
    </message>
    <message>
        <source>THE DOWNLOADED PACKAGE FAILED ITS CHECK AND WAS NOT INSTALLED.</source>
        <translation>PAKET YANG DIUNDUH TIDAK LULUS PEMERIKSAAN DAN TIDAK DIPASANG.</translation>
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
        <translation>GAME</translation>
    </message>
    <message>
        <source>CHAT</source>
        <translation>OBROLAN</translation>
    </message>
</context>
<context>
    <name>HeadTrackerSwitch</name>
    <message>
        <source>HEAD TRACKER</source>
        <translation>PELACAK KEPALA</translation>
    </message>
</context>
<context>
    <name>HelpView</name>
    <message>
        <source>Getting Started</source>
        <translation>Memulai</translation>
    </message>
    <message>
        <source>Equalizer</source>
        <translation>Equalizer</translation>
    </message>
    <message>
        <source>Lighting</source>
        <translation>Pencahayaan</translation>
    </message>
    <message>
        <source>Spatial sound</source>
        <translation>Suara spasial</translation>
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
        <translation>Sumber Terbuka</translation>
    </message>
    <message>
        <source>Tip: hold the headset&apos;s microphone-mute button for 5 seconds to turn the lighting on or off.</source>
        <translation>Tips: tahan tombol bisu mikrofon pada headset selama 5 detik untuk menyalakan atau mematikan pencahayaan.</translation>
    </message>
    <message>
        <source>In basic mode, choose a lighting preset from the drop-down list. In advanced mode, choose the zone, the tempo and the effect, and set the colours on the effects bar with the colour wheel.</source>
        <translation>Dalam mode dasar, pilih prasetel pencahayaan dari daftar tarik-turun. Dalam mode lanjutan, pilih zona, tempo, dan efek, lalu atur warna pada bilah efek dengan roda warna.</translation>
    </message>
    <message>
        <source>This application lets you choose the surround settings, test your microphone and keep separate user profiles, each with its own equalizer and lighting presets.

The headset&apos;s information is shown at the top of the window; the sections are listed on the left.

The FAQ and User Manual buttons lead to more information.</source>
        <translation>Aplikasi ini memungkinkan Anda memilih pengaturan surround, menguji mikrofon, dan menyimpan profil pengguna terpisah, masing-masing dengan prasetel equalizer dan pencahayaannya sendiri.

Informasi headset ditampilkan di bagian atas jendela; bagian-bagian tercantum di sebelah kiri.

Tombol FAQ dan Panduan Pengguna mengarah ke informasi lebih lanjut.</translation>
    </message>
    <message>
        <source>Set the equalizer bands by hand, or take one of the predefined gaming presets and adjust it to your taste.</source>
        <translation>Atur pita equalizer secara manual, atau ambil salah satu prasetel gaming bawaan dan sesuaikan dengan selera Anda.</translation>
    </message>
    <message>
        <source>The headset has one lighting zone: the logo.</source>
        <translation>Headset memiliki satu zona pencahayaan: logo.</translation>
    </message>
    <message>
        <source>The headset has two lighting zones: the logo and the ring.</source>
        <translation>Headset memiliki dua zona pencahayaan: logo dan cincin.</translation>
    </message>
    <message>
        <source>The headset has three lighting zones: the logo, the ring and the notch.</source>
        <translation>Headset memiliki tiga zona pencahayaan: logo, cincin, dan takik.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.</source>
        <translation>Surround virtual menempatkan suara di sekeliling Anda. Dalam mode dasar, pilih ukuran kepala kecil, sedang, atau besar; dalam mode lanjutan, atur diameter kepala dan tinggi badan Anda secara tepat. Cobalah dengan demo identifikasi saluran.</translation>
    </message>
    <message>
        <source>Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.

You can choose between Ambivel, the suite&apos;s own surround mode, and DTS Headphone X: V2.0. RESET SETTINGS brings back the default sizes.</source>
        <translation>Surround virtual menempatkan suara di sekeliling Anda. Dalam mode dasar, pilih ukuran kepala kecil, sedang, atau besar; dalam mode lanjutan, atur diameter kepala dan tinggi badan Anda secara tepat. Cobalah dengan demo identifikasi saluran.

Anda dapat memilih antara Ambivel, mode surround milik aplikasi ini, dan DTS Headphone X: V2.0. ATUR ULANG PENGATURAN mengembalikan ukuran default.</translation>
    </message>
    <message>
        <source>Orbivel is a 360-degree spatial sound that follows your head with the headset&apos;s head tracker. Set your head size, and calibrate it to your ears with the ear calibration.

To re-center the head tracker, press the RE-CENTER button in the window and click anywhere while looking at the bullseye; or press the re-center button on the ear cup while facing your primary monitor.</source>
        <translation>Orbivel adalah suara spasial 360 derajat yang mengikuti gerakan kepala Anda dengan pelacak kepala pada headset. Atur ukuran kepala Anda, lalu kalibrasikan dengan telinga Anda melalui kalibrasi telinga.

Untuk memusatkan ulang pelacak kepala, tekan tombol PUSATKAN ULANG di jendela dan klik di mana saja sambil melihat ke sasaran; atau tekan tombol pemusatan ulang pada earcup sambil menghadap monitor utama Anda.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume with the MIC VOLUME slider.</source>
        <translation>Atur volume mikrofon dengan penggeser VOLUME MIKROFON.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Atur volume mikrofon dan sidetone, yang memungkinkan Anda mendengar suara Anda sendiri.

Mikrofon dibisukan saat diangkat (lampu merah menandakan mikrofon bisu) dan dengan tombol bisu pada earcup kiri.</translation>
    </message>
    <message>
        <source>Test your microphone and set its volume and the side tone, which lets you hear your own voice.

The microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.</source>
        <translation>Uji mikrofon Anda serta atur volumenya dan sidetone, yang memungkinkan Anda mendengar suara Anda sendiri.

Mikrofon dibisukan saat diangkat (lampu merah menandakan mikrofon bisu) dan dengan tombol bisu pada earcup kiri.</translation>
    </message>
    <message>
        <source>Set the microphone&apos;s volume and the side tone, which lets you hear your own voice.</source>
        <translation>Atur volume mikrofon dan sidetone, yang memungkinkan Anda mendengar suara Anda sendiri.</translation>
    </message>
    <message>
        <source>Keep the software up to date: the SYSTEM SOFTWARE section checks for a new version and installs it.</source>
        <translation>Selalu perbarui perangkat lunak: bagian PERANGKAT LUNAK SISTEM memeriksa versi baru dan menginstalnya.</translation>
    </message>
    <message>
        <source>Keep the software and the headset&apos;s firmware up to date: the SYSTEM SOFTWARE section checks for new versions and installs them.</source>
        <translation>Selalu perbarui perangkat lunak dan firmware headset: bagian PERANGKAT LUNAK SISTEM memeriksa versi baru dan menginstalnya.</translation>
    </message>
    <message>
        <source>This application uses the following open source components:</source>
        <translation>Aplikasi ini menggunakan komponen sumber terbuka berikut:</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>User Manual</source>
        <translation>Panduan Pengguna</translation>
    </message>
</context>
<context>
    <name>LightEffectColorPicker</name>
    <message>
        <source>Edit?</source>
        <translation>Edit?</translation>
    </message>
</context>
<context>
    <name>LightEffectRuler</name>
    <message>
        <source>SECONDS</source>
        <translation>DETIK</translation>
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
        <translation>WARNA</translation>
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
        <translation>EFEK</translation>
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
        <translation>CINCIN</translation>
    </message>
    <message>
        <source>NOTCH</source>
        <translation>TAKIK</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>NYALA</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>MATI</translation>
    </message>
    <message>
        <source>THE HEADPHONES LIGHTING IS OFF</source>
        <translation>PENCAHAYAAN HEADPHONE MATI</translation>
    </message>
    <message>
        <source>ADVANCED MODE</source>
        <translation>MODE LANJUTAN</translation>
    </message>
    <message>
        <source>SYNC ALL LIGHTS</source>
        <translation>SINKRONKAN SEMUA LAMPU</translation>
    </message>
</context>
<context>
    <name>MicrophoneIndicator</name>
    <message>
        <source>MICROPHONE MUTED</source>
        <translation>MIKROFON BISU</translation>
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
        <translation>MATI</translation>
    </message>
    <message>
        <source>MIC ON</source>
        <translation>NYALA</translation>
    </message>
    <message>
        <source>YOUR MICROPHONE IS MUTED


UNMUTE YOUR MICROPHONE IN THE SYSTEM SOUND SETTINGS</source>
        <translation>MIKROFON ANDA BISU


AKTIFKAN SUARA MIKROFON DI PENGATURAN SUARA SISTEM</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


INSERT THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>MIKROFON MATI


PASANG MIKROFON BOOM
ATAU
TEKAN TOMBOL BISU
PADA HEADPHONE</translation>
    </message>
    <message>
        <source>THE MICROPHONE IS OFF


LOWER THE BOOM MIC
OR
PRESS THE MUTE BUTTON
ON THE HEADPHONES</source>
        <translation>MIKROFON MATI


TURUNKAN MIKROFON BOOM
ATAU
TEKAN TOMBOL BISU
PADA HEADPHONE</translation>
    </message>
    <message>
        <source>MIC LEVEL</source>
        <translation>LEVEL MIKROFON</translation>
    </message>
    <message>
        <source>MIC VOLUME</source>
        <translation>VOLUME MIKROFON</translation>
    </message>
    <message>
        <source>SIDETONE</source>
        <translation>SIDETONE</translation>
    </message>
    <message>
        <source>ACTIVE NOISE CANCELLATION (ANC) / CLARIVO (CV) WILL BE SWITCHED OFF WHEN SIDETONE IS ACTIVE</source>
        <translation>PEREDAM BISING AKTIF (ANC) / CLARIVO (CV) AKAN DIMATIKAN SAAT SIDETONE AKTIF</translation>
    </message>
    <message>
        <source>RESET MIC SETTINGS</source>
        <translation>ATUR ULANG MIK</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>NOT FOUND</source>
        <translation>TIDAK DITEMUKAN</translation>
    </message>
</context>
<context>
    <name>RecenterControlButton</name>
    <message>
        <source>RE-CENTER</source>
        <translation>PUSATKAN ULANG</translation>
    </message>
</context>
<context>
    <name>RecenterModeWindow</name>
    <message>
        <source>RE-CENTER MODE</source>
        <translation>MODE PEMUSATAN ULANG</translation>
    </message>
    <message>
        <source>LOOK AT THE BULLSEYE ON THE SELECTED SCREEN AND CLICK THE LEFT MOUSE BUTTON</source>
        <translation>LIHAT SASARAN PADA LAYAR YANG DIPILIH DAN KLIK TOMBOL KIRI MOUSE</translation>
    </message>
    <message>
        <source>TO ACHIEVE THE BEST RESULTS, PLEASE HOLD YOUR HEAD STRAIGHT.</source>
        <translation>UNTUK HASIL TERBAIK, TAHAN KEPALA ANDA TETAP TEGAK.</translation>
    </message>
</context>
<context>
    <name>SectionPlaceholder</name>
    <message>
        <source>COMING SOON...</source>
        <translation>SEGERA HADIR...</translation>
    </message>
    <message>
        <source>THIS SECTION IS NOT AVAILABLE IN THIS VERSION.</source>
        <translation>BAGIAN INI TIDAK TERSEDIA DI VERSI INI.</translation>
    </message>
</context>
<context>
    <name>SoftwareUpdateButton</name>
    <message>
        <source>VERSION: %1</source>
        <translation>VERSI: %1</translation>
    </message>
    <message>
        <source>DOWNLOADING %1%</source>
        <translation>MENGUNDUH %1%</translation>
    </message>
</context>
<context>
    <name>SpatialSoundSwitch</name>
    <message>
        <source>SPATIAL SOUND</source>
        <comment>Toggle Button</comment>
        <translation>SUARA SPASIAL</translation>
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
        <translation>MEMASANGKAN</translation>
    </message>
</context>
<context>
    <name>SurroundKAV3dView</name>
    <message>
        <source>ADVANCED MODE</source>
        <translation>MODE LANJUTAN</translation>
    </message>
    <message>
        <source>HEAD DIAMETER</source>
        <translation>DIAMETER KEPALA</translation>
    </message>
    <message>
        <source>BODY HEIGHT</source>
        <translation>TINGGI BADAN</translation>
    </message>
    <message>
        <source>CHANNEL ID (7.1)</source>
        <translation>ID SALURAN (7.1)</translation>
    </message>
    <message>
        <source>START CALIBRATION</source>
        <translation>MULAI KALIBRASI</translation>
    </message>
    <message>
        <source>SPEECH CUES</source>
        <translation>PANDUAN SUARA</translation>
    </message>
    <message>
        <source>RESET SETTINGS</source>
        <translation>ATUR ULANG PENGATURAN</translation>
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
        <translation>HEADPHONE BERADA DALAM
MODE STEREO.

PILIH %1 
UNTUK MERASAKAN AUDIO
IMERSIF SEPENUHNYA DENGAN
TEKNOLOGI VIRTUALISASI
AUDIO 3D BARU KAMI</translation>
    </message>
</context>
<context>
    <name>SurroundView</name>
    <message>
        <source>OFF</source>
        <translation>MATI</translation>
    </message>
</context>
<context>
    <name>SystemButton</name>
    <message>
        <source>LATEST VERSION</source>
        <translation>VERSI TERBARU</translation>
    </message>
    <message>
        <source>CHECK FOR UPDATE</source>
        <translation>PERIKSA PEMBARUAN</translation>
    </message>
    <message>
        <source>CHECKING FOR UPDATE</source>
        <translation>MEMERIKSA PEMBARUAN</translation>
    </message>
    <message>
        <source>NETWORK ERROR</source>
        <translation>KESALAHAN JARINGAN</translation>
    </message>
    <message>
        <source>INSTALL UPDATE</source>
        <translation>INSTAL PEMBARUAN</translation>
    </message>
    <message>
        <source>DOWNLOADING... </source>
        <translation>MENGUNDUH... </translation>
    </message>
    <message>
        <source>DOWNLOAD CANCELLED</source>
        <translation>UNDUHAN DIBATALKAN</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>BATAL</translation>
    </message>
</context>
<context>
    <name>SystemTrayIconProperty</name>
    <message>
        <source>A new version of the app is available. Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>Versi baru aplikasi tersedia. Buka aplikasi dan buka tab PERANGKAT LUNAK SISTEM untuk memperbaruinya.</translation>
    </message>
    <message>
        <source>A new software for your device is available.  Please open the app and navigate to SYSTEM SOFTWARE tab to update it.</source>
        <translation>Perangkat lunak baru untuk perangkat Anda tersedia. Buka aplikasi dan buka tab PERANGKAT LUNAK SISTEM untuk memperbaruinya.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Keluar</translation>
    </message>
</context>
<context>
    <name>SystemView</name>
    <message>
        <source>SOFTWARE</source>
        <translation>PERANGKAT LUNAK</translation>
    </message>
    <message>
        <source>test configuration</source>
        <translation>konfigurasi uji</translation>
    </message>
    <message>
        <source>FIRMWARE</source>
        <translation>FIRMWARE</translation>
    </message>
    <message>
        <source>VERSION: %1</source>
        <translation>VERSI: %1</translation>
    </message>
    <message>
        <source>LANGUAGE</source>
        <translation>BAHASA</translation>
    </message>
    <message>
        <source>FACTORY SETTINGS</source>
        <translation>PENGATURAN PABRIK</translation>
    </message>
    <message>
        <source>RESTORE</source>
        <translation>PULIHKAN</translation>
    </message>
</context>
<context>
    <name>TrayWindow</name>
    <message>
        <source>OPEN</source>
        <translation>BUKA</translation>
    </message>
    <message>
        <source>NO
CONNECTION</source>
        <translation>TIDAK ADA
KONEKSI</translation>
    </message>
    <message>
        <source>BETWEEN HEADPHONES
AND DONGLE</source>
        <translation>ANTARA HEADPHONE
DAN DONGLE</translation>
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
        <translation>PENCAHAYAAN</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
</context>
<context>
    <name>UserPresetSelector</name>
    <message>
        <source>Sorry, but this name already exists</source>
        <translation>Maaf, nama ini sudah ada</translation>
    </message>
</context>
<context>
    <name>UserProfileDelegate</name>
    <message>
        <source>YES, DELETE</source>
        <translation>YA, HAPUS</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>BATAL</translation>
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
        <translation>MODE DEMO</translation>
    </message>
</context>
</TS>
