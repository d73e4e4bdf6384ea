#include "dateien/dateien.h"

#include "codierung/seite.h"
#include "dateien/dateizugriff.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string_view>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace {

// Zeichen, nach denen ein Punkt nicht mehr zur Endung gehört.
#ifdef _WIN32
constexpr std::string_view PfadTrenner = "\\/:";
#else
constexpr std::string_view PfadTrenner = "/";
#endif

// Endung samt Punkt, oder leer, wenn nach dem letzten Punkt ein Trenner steht.
std::string_view Endung(std::string_view pfad) {
    const auto punkt = pfad.rfind('.');
    if (punkt == std::string_view::npos) return {};
    if (pfad.find_first_of(PfadTrenner, punkt) != std::string_view::npos) return {};
    return pfad.substr(punkt);
}

} // namespace

std::string MeldungNulByte(const std::string& pfad) {
    return "Datei " + pfad +
           " enthält ein NUL-Byte (UTF-16 oder Binärdatei) und wird nicht umgewandelt";
}

std::string SicherungskopieName(const std::string& pfad) {
    const std::string_view endung = Endung(pfad);
    const std::string stamm = pfad.substr(0, pfad.size() - endung.size()) + ".";
    const std::string_view kern = endung.empty() ? endung : endung.substr(1);
    std::string tilden = "~";
    while (DateiExistiert(stamm + tilden + std::string(kern)))
        tilden += '~';
    return stamm + tilden + std::string(kern);
}

std::string SeitentextLesen(const std::string& pfad, mode_t* rechte, int* offen) {
    std::string text = DateiInhaltLesen(pfad, rechte, offen);
    // Die Zeilenregeln enden beim ersten NUL; alles danach ginge verloren.
    OhneNulByte(text, pfad);
    // Zeilen lesen und mit CR LF zusammenfügen: das sieht der Codierer, und
    // das steht in der Sicherungskopie.
    ZeilenNormalisieren(text);
    return text;
}

std::string SeitentextCodieren(std::string_view text, TCodierOptionen optionen) {
    std::string ergebnis = SeiteCodieren(text, optionen);
    ZeilenNormalisieren(ergebnis);
    return ergebnis;
}

namespace {

// Eine Datei umwandeln; original bekommt auf Wunsch den noch offenen
// Deskriptor der gelesenen (nun ersetzten) Datei. Gibt die Größe ihres Textes
// zurück.
std::size_t Umwandeln(const std::string& pfad, bool sicherungskopie, TCodierOptionen optionen,
                      int* original) {
    mode_t rechte = 0;
    const std::string text = SeitentextLesen(pfad, &rechte, original);
    if (sicherungskopie) SicherungskopieAnlegen(pfad, text, rechte);
    DateiErsetzen(pfad, SeitentextCodieren(text, optionen));
    return text.size();
}

// Hält die ersetzten Originale eines Laufs offen und schließt sie erst am
// Ende. Erst das letzte close gibt die Inode frei, und ext4 ohne Journal prüft
// beim Anlegen jeder neuen Datei alle in den letzten 30 s freigewordenen
// Inodes ihrer Gruppe einzeln: frei werdende Originale mitten im Lauf machen
// jede weitere Datei langsamer, bei 2000 Seiten die Hälfte der Laufzeit.
// Höchstens so viele Deskriptoren, wie der Prozess haben darf, und nur so
// viele Bytes, wie die Platte leicht noch hat: die Blöcke der Originale
// bleiben belegt, solange sie offen sind.
class TOriginalHalter {
  public:
    TOriginalHalter() {
        rlimit grenze{};
        if (::getrlimit(RLIMIT_NOFILE, &grenze) != 0) return;
        alt_ = grenze;
        constexpr rlim_t gewuenscht = 65536;
        if (grenze.rlim_cur < gewuenscht && grenze.rlim_cur < grenze.rlim_max) {
            rlimit neu = grenze;
            neu.rlim_cur = std::min(gewuenscht, grenze.rlim_max);
            if (::setrlimit(RLIMIT_NOFILE, &neu) == 0) {
                grenze = neu;
                erhoeht_ = true;
            }
        }
        // Reserve für alles andere, was der Prozess offen hat.
        constexpr rlim_t reserve = 256;
        if (grenze.rlim_cur > reserve) maxOffen_ = static_cast<std::size_t>(grenze.rlim_cur - reserve);
    }
    TOriginalHalter(const TOriginalHalter&) = delete;
    TOriginalHalter& operator=(const TOriginalHalter&) = delete;
    ~TOriginalHalter() {
        while (!offen_.empty())
            Freigeben();
        // Kindprozesse sollen die gewohnte Grenze erben.
        if (erhoeht_) ::setrlimit(RLIMIT_NOFILE, &alt_);
    }

    // Übernimmt den Deskriptor einer Datei von groesse Bytes.
    void Halten(int fd, std::uint64_t groesse) {
        if (fd < 0) return;
        if (maxOffen_ == 0) {
            ::close(fd);
            return;
        }
        // Der freie Platz wird nur ab und zu erfragt, nicht je Datei.
        if (bytes_ + groesse >= naechstePruefung_) {
            struct statvfs platte {};
            frei_ = ::fstatvfs(fd, &platte) == 0
                        ? static_cast<std::uint64_t>(platte.f_bavail) * platte.f_frsize
                        : 0;
            naechstePruefung_ = bytes_ + groesse + (std::uint64_t{16} << 20);
        }
        offen_.emplace_back(fd, groesse);
        bytes_ += groesse;
        constexpr std::uint64_t hoechstens = std::uint64_t{256} << 20;
        while (!offen_.empty() &&
               (offen_.size() > maxOffen_ || bytes_ > std::min(hoechstens, frei_ / 4)))
            Freigeben();
    }

  private:
    void Freigeben() {
        ::close(offen_.front().first);
        bytes_ -= offen_.front().second;
        offen_.pop_front();
    }

    std::deque<std::pair<int, std::uint64_t>> offen_;
    std::uint64_t bytes_ = 0;
    std::uint64_t frei_ = 0;
    std::uint64_t naechstePruefung_ = 0;
    std::size_t maxOffen_ = 0;
    rlimit alt_{};
    bool erhoeht_ = false;
};

} // namespace

void DateiKonvertieren(const std::string& pfad, bool sicherungskopie, TCodierOptionen optionen) {
    Umwandeln(pfad, sicherungskopie, optionen, nullptr);
}

void DateilisteKonvertieren(const std::vector<std::string>& pfade, bool sicherungskopie,
                            TCodierOptionen optionen,
                            const std::function<void(std::size_t)>& vorher,
                            const std::function<void(std::size_t)>& nachher) {
    TOriginalHalter halter;
    for (std::size_t i = 0; i < pfade.size(); ++i) {
        if (vorher) vorher(i);
        int original = -1;
        std::size_t groesse = 0;
        try {
            groesse = Umwandeln(pfade[i], sicherungskopie, optionen, &original);
        } catch (...) {
            if (original >= 0) ::close(original);
            throw;
        }
        halter.Halten(original, groesse);
        if (nachher) nachher(i);
    }
}
