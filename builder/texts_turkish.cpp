// The default Turkish texts, text for text as the English set (see texts_english.cpp).
#include "builder/default_texts.h"

namespace {

// Welcome page texts in Turkish. {title} marks where the product's title goes. The third text's
// heading keeps its <fontsize=12><b> tags, closed in reverse order. The final empty string keeps
// the entry count equal to the English list's.
const char* const kWelcome[] = {
    "{title} Kurulumuna Hoş Geldiniz",
    "Bu sihirbaz {title} uygulamasını bilgisayarınıza kurar.",
    "<fontsize=12><b>{title} Kurulumuna Hoş Geldiniz</b></font>",
    "Bu sihirbaz, {title} kurulumu boyunca size yol gösterecektir.\n\n"
    "Devam etmeden önce diğer tüm programları kapatmanız önerilir.",
    "Devam etmek için İleri'ye, kurulumdan çıkmak için İptal'e tıklayın.",
    "",
};

// Information page texts: six entries, the last three empty. Dropping them would make this list
// shorter than the matching list of every other language.
const char* const kInformation[] = {
    "Bilgi",
    "Lütfen devam etmeden önce aşağıdaki önemli bilgileri okuyun.",
    "{title} hakkındaki bilgileri okuduktan sonra devam etmek için İleri'ye tıklayın.",
    "",
    "",
    "",
};

// License page texts. The accept and decline choices put '&' before k and y, so the two shortcuts
// never clash even though both sentences start with the same word.
const char* const kAgreement[] = {
    "Lisans Sözleşmesi",
    "Lütfen aşağıdaki lisans sözleşmesini dikkatle okuyun.",
    "{title} uygulamasını kurabilmek için bu sözleşmenin koşullarını kabul etmeniz gerekir.",
    "{title} lisans sözleşmesi burada yer alır.",
    "Sözleşmeyi &kabul ediyorum",
    "Sözleşmeyi kabul etmi&yorum",
};

// Folder page texts. The last entry takes one integer through %d, so 512 shows as "512 MB"; the
// two labels before it name the needed and the free space.
const char* const kFolder[] = {
    "Kurulum Konumunu Seçin",
    "{title} uygulamasının kurulacağı klasörü seçin.",
    "Kurulum, {title} uygulamasını aşağıdaki klasöre kuracak. Farklı bir klasöre kurmak için "
    "klasörün adını yazın veya klasörü seçmek için düğmeye tıklayın.",
    "Devam etmek için İleri'ye tıklayın.",
    "",
    "",
    "Gereken alan:",
    "Kullanılabilir alan:",
    "%d MB",
};

// Ready page texts. The destination folder enters at %s, on a new line after a four-space indent.
const char* const kConfirmation[] = {
    "Kuruluma Hazır",
    "Kurulum, {title} uygulamasını bilgisayarınıza kurmaya hazır.",
    "Kurulum, {title} uygulamasını kurmak için gereken tüm bilgilere sahip.",
    "Hedef klasör:\n    %s",
    "Kuruluma başlamak için Kur'a, ayarları gözden geçirmek veya değiştirmek için Geri'ye tıklayın.",
    "",
};

// Progress page texts: four for copying files, then the title and description used while files
// download.
const char* const kProgress[] = {
    "Kuruluyor",
    "Kurulum, {title} uygulamasını bilgisayarınıza kurarken lütfen bekleyin.",
    "Kuruluyor:",
    "Kurulum, {title} dosyalarını kopyalıyor.",
    "Dosyalar indiriliyor",
    "Kurulum, gereken dosyaları indiriyor. Lütfen bekleyin.",
};

// Finish page texts. The options, the restart question and the empty tenth entry sit at the same
// positions as in the English list. The failure text still takes its reason through %s after a
// line break.
const char* const kFinish[] = {
    "{title} Kurulumu Tamamlanıyor",
    "Kurulum tamamlandı.",
    "<fontsize=12><b>{title} Kurulumu Tamamlanıyor</b></font>",
    "Kurulum, {title} uygulamasını bilgisayarınıza kurmayı tamamladı.",
    "Kurulumu kapatmak için İleri'ye tıklayın.",
    "Kurulum tamamlanamadı:\n%s",
    "Belgeleri gö&rüntüle",
    "{title} uygulamasını &başlat",
    "{title} kurulumunu tamamlamak için bilgisayarınızın yeniden başlatılması gerekiyor. "
    "Şimdi yeniden başlatmak istiyor musunuz?",
    "",
    "Kurulum, bilgisayarınızda yaptığı değişiklikleri geri aldı.",
};

// Messages addressed by number. Turkish word order moves %s to the start of most of them (10, 16
// to 19, 21, 22, 32 to 34). Each of these, and 29 and 30, still holds exactly one %s, and 28 holds
// one %d. The empty slots keep the later numbers in place.
const char* const kMessages[] = {
    /* 0 */ "{title} Kurulumu",
    /* 1 */ "{title} uygulamasının kurulacağı klasörü seçin:",
    /* 2 */ "",
    /* 3 */ "",
    /* 4 */ "Klasör ve boş disk alanı denetleniyor...",
    /* 5 */ "Klasör adı geçerli değil veya klasör oluşturulamıyor. Lütfen başka bir klasör seçin.",
    /* 6 */ "",  // no question before the install folder is made
    /* 7 */
    "Kurulumun değiştirmesi gereken dosyaların bazıları yazmaya karşı korumalı. Yine de "
    "üzerlerine yazılsın mı?",
    /* 8 */ "",
    /* 9 */ "",
    /* 10 */
    "%s dosyası başka bir program tarafından kullanılıyor. Lütfen o programı kapatıp yeniden "
    "deneyin.",
    /* 11 */ "Kurulum için yeterli boş disk alanı yok. Yine de kurmak istiyor musunuz?",
    /* 12 */ "Kurulumu tamamlamak için yeterli bellek yok.",
    /* 13 */ "Kurulumu gerçekten durdurmak istiyor musunuz?",
    /* 14 */ "Kurulumdan gerçekten çıkmak istiyor musunuz?",
    /* 15 */ "{title} kurulumu tamamlanmadı.",
    /* 16 */ "%s dosyası açılamıyor.",
    /* 17 */ "%s dosyası oluşturulamıyor.",
    /* 18 */ "%s dosyası hasarlı veya okunamıyor.",
    /* 19 */ "%s dosyasına yazılamıyor.",
    /* 20 */ "Disk dolu.",
    /* 21 */ "%s dosyasının sağlama toplamı tutmuyor. Kurulum dosyası hasarlı olabilir.",
    /* 22 */ "%s konumuna erişim reddedildi.",
    /* 23 */ "Güncellendi",
    /* 24 */ "Kaldırıldı",
    /* 25 */ "Kuruldu",
    /* 26 */ "Kaldırılamıyor",
    /* 27 */ "Değiştirilemiyor",
    /* 28 */ "Lütfen %d numaralı diski takın ve Tamam'a tıklayın.",
    /* 29 */
    "Bilgisayarınızdaki %s dosyası, kurulumun kurmak istediği dosyadan daha yeni. Yine de "
    "değiştirmek istiyor musunuz?",
    /* 30 */
    "Bilgisayarınızdaki %s dosyası, kurulumun kurmak istediği dosyadan farklı bir dil için. "
    "Değiştirmek istiyor musunuz?",
    /* 31 */
    "Kurulum verileri hasarlı veya eksik. Lütfen kurulum dosyasının yeni bir kopyasını "
    "edinin.",
    /* 32 */ "%s dosyasının verileri hasarlı. Yine de devam etmek istiyor musunuz?",
    /* 33 */ "%s şimdi çalıştırılsın mı?",
    /* 34 */ "%s şimdi açılsın mı?",
    /* 35 */ "Kurulumun gerektirdiği bir dosya eksik.",
};

// Button captions. In "İ&leri >" the access key is l, after the dotted capital. Both cancel slots,
// 2 and 5, read "İptal" without an access key, and slot 4 stays empty.
const char* const kButtons[] = {
    "< &Geri", "İ&leri >", "İptal", "&Kur", "", "İptal", "&Yeniden başlat",
};

// Language selection page texts: three with wording, three empty so the list stays at six.
const char* const kLanguage[] = {
    "Kurulum Dilini Seçin",
    "Kurulum sırasında kullanılacak dili seçin.",
    "Lütfen kurulum sırasında kullanmak istediğiniz dili seçin:",
    "",
    "",
    "",
};

// The uninstaller's texts (record 4660), by UninstallerText index.
const char* const kUninstaller[] = {
    "{title}",
    "{title} uygulamasını ve tüm bileşenlerini kaldırmak istiyor musunuz?",
    "{title} kaldırılıyor...",
    "{title} bilgisayarınızdan kaldırıldı.",
    "{title} kaldırıldı. Bazı dosyalar Windows yeniden başlatıldığında kaldırılacak.",
    "{title} kaldırıldı, ancak bazı öğeler kaldırılamadı. Bunları kendiniz kaldırabilirsiniz.",
    "{title} kaldırma günlüğü hasarlı. Hiçbir şey kaldırılmadı.",
    "Bu kaldırma programıyla hiçbir kurulum tamamlanmadı, bu nedenle kaldırılacak bir şey yok.",
};
// A compile-time guard: this list must hold exactly kUninstallerTextCount texts, or the build
// fails.
static_assert(sizeof kUninstaller / sizeof *kUninstaller == kUninstallerTextCount,
              "one text for every index the uninstaller knows");

}  // namespace

// The Turkish set uses the same layout as the other sets: two names, two numbers that differ from
// the Spanish set's, thirteen list slots of which three are null and empty, and then the
// uninstaller texts.
const DefaultTextSet kTurkishTexts = {
    "Turkish",
    "Türkçe",
    0x041F,
    1254,
    {TextList(kWelcome),
     TextList(kInformation),
     TextList(kAgreement),
     TextList(kFolder),
     TextList(kConfirmation),
     TextList(kProgress),
     TextList(kFinish),
     TextList(kMessages),
     TextList(kButtons),
     {nullptr, 0},
     TextList(kLanguage),
     {nullptr, 0},
     {nullptr, 0}},
    TextList(kUninstaller),
};
