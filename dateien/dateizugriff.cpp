#include "dateien/dateizugriff.h"

#include "codierung/textmodell.h"
#include "dateien/dateien.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Öffnet ohne Steuerterminal und ohne Vererbung an Kindprozesse.
constexpr int OeffnenGrundFlags = O_CLOEXEC | O_NOCTTY;

// Schließt den Deskriptor am Ende des Blocks, falls niemand ihn übernommen hat.
class TDeskriptor {
  public:
    explicit TDeskriptor(int fd) : fd_(fd) {}
    TDeskriptor(const TDeskriptor&) = delete;
    TDeskriptor& operator=(const TDeskriptor&) = delete;
    ~TDeskriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int Nummer() const { return fd_; }
    int Abgeben() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

[[noreturn]] void Werfen(const std::string& meldung, const std::string& pfad) {
    throw EDateiPfadFehler(meldung, pfad);
}

std::string Ordner(const std::string& pfad) {
    const auto p = pfad.rfind('/');
    if (p == std::string::npos) return ".";
    if (p == 0) return "/";
    return pfad.substr(0, p);
}

std::string Name(const std::string& pfad) {
    const auto p = pfad.rfind('/');
    return p == std::string::npos ? pfad : pfad.substr(p + 1);
}

// Zufälliger Zusatz für versteckte Namen im Ordner der Datei.
std::string Zufallsname(const std::string& name) {
    static std::mt19937 zufall{std::random_device{}()};
    static constexpr std::string_view zeichen =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<std::size_t> wahl(0, zeichen.size() - 1);
    // Sehr lange Namen kürzen, damit der versteckte Name noch erlaubt ist.
    // Angehängt statt "." + …: g++ 12 warnt bei diesem Ausdruck fälschlich (-Wrestrict).
    std::string ergebnis = ".";
    ergebnis.append(name, 0, 100).append(".");
    for (int i = 0; i < 6; ++i)
        ergebnis += zeichen[wahl(zufall)];
    return ergebnis;
}

// Eine neue Datei, die erst einen Namen bekommt, wenn ihr Inhalt vollständig
// ist. Sie entsteht ohne Namen (O_TMPFILE): endet der Prozess mitten im
// Schreiben, auch durch ein Signal, bleibt nichts zurück. Wo das Dateisystem
// das nicht kann, trägt sie bis dahin einen versteckten Zufallsnamen, den ein
// Fehler wieder entfernt.
class TNeueDatei {
  public:
    TNeueDatei(const std::string& ordner, const std::string& name, mode_t rechte)
        : ordner_(ordner), name_(name) {
        // Benannt wird über /proc/self/fd; ohne /proc bleibt nur der versteckte Name.
        static const bool procDa = ::access("/proc/self/fd", F_OK) == 0;
        if (procDa) {
            fd_ = ::open(ordner.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, rechte);
            if (fd_ >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return;
        }
        for (int versuch = 0; fd_ < 0 && versuch < 100; ++versuch) {
            const std::string pfad = ordner_ + "/" + Zufallsname(name_);
            fd_ = ::open(pfad.c_str(), O_WRONLY | O_CREAT | O_EXCL | OeffnenGrundFlags, rechte);
            if (fd_ >= 0)
                sichtbar_ = pfad;
            else if (errno != EEXIST)
                return;
        }
    }
    TNeueDatei(const TNeueDatei&) = delete;
    TNeueDatei& operator=(const TNeueDatei&) = delete;
    ~TNeueDatei() {
        if (fd_ >= 0) ::close(fd_);
        if (!sichtbar_.empty()) ::unlink(sichtbar_.c_str());
    }

    bool Offen() const { return fd_ >= 0; }
    int Nummer() const { return fd_; }

    // Gibt der Datei exklusiv den Namen pfad, wie O_EXCL: scheitert mit EEXIST,
    // wenn es ihn schon gibt. Bis Behalten() entfernt ein Fehler ihn wieder.
    bool Benennen(const std::string& pfad) {
        if (sichtbar_.empty()) {
            const std::string eigene = "/proc/self/fd/" + std::to_string(fd_);
            if (::linkat(AT_FDCWD, eigene.c_str(), AT_FDCWD, pfad.c_str(), AT_SYMLINK_FOLLOW) != 0)
                return false;
        } else {
            if (::link(sichtbar_.c_str(), pfad.c_str()) != 0) return false;
            ::unlink(sichtbar_.c_str());
        }
        sichtbar_ = pfad;
        return true;
    }

    // Unter einem versteckten Namen sichtbar machen, um sie danach per rename
    // an die Stelle einer anderen Datei zu setzen.
    bool Verstecken() {
        if (!sichtbar_.empty()) return true;
        for (int versuch = 0; versuch < 100; ++versuch) {
            if (Benennen(ordner_ + "/" + Zufallsname(name_))) return true;
            if (errno != EEXIST) return false;
        }
        return false;
    }

    // Schließen mit Prüfung: close meldet manche verzögerten Schreibfehler
    // (etwa auf Netzlaufwerken). Kein fsync: er kostete bei 2000 Seiten das
    // Fünfzigfache der Umwandlung; gegen einen Absturz des Rechners schreiben
    // ext4 und btrfs eine Datei, die per rename eine andere ersetzt, von sich
    // aus vorher hinaus.
    bool Abschliessen() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

    bool UmbenennenZu(const std::string& ziel) {
        if (::rename(sichtbar_.c_str(), ziel.c_str()) != 0) return false;
        sichtbar_.clear();
        return true;
    }

    void Behalten() { sichtbar_.clear(); }

  private:
    std::string ordner_;
    std::string name_;
    std::string sichtbar_;
    int fd_ = -1;
};

// Die umask des Prozesses, aus /proc gelesen (umask() selbst müsste sie
// verändern); 0777, wenn sie sich nicht lesen lässt: dann stets fchmod.
mode_t Umask() {
    static const mode_t maske = [] {
        TDeskriptor status(::open("/proc/self/status", O_RDONLY | OeffnenGrundFlags));
        if (status.Nummer() < 0) return mode_t{0777};
        char puffer[4096];
        const ssize_t n = ::read(status.Nummer(), puffer, sizeof puffer - 1);
        if (n <= 0) return mode_t{0777};
        const std::string_view text(puffer, static_cast<std::size_t>(n));
        const auto p = text.find("\nUmask:\t");
        if (p == std::string_view::npos) return mode_t{0777};
        mode_t wert = 0;
        for (std::size_t i = p + 8; i < text.size() && text[i] >= '0' && text[i] <= '7'; ++i)
            wert = wert * 8 + static_cast<mode_t>(text[i] - '0');
        return wert;
    }();
    return maske;
}

} // namespace

// Kurze Schreibvorgänge (Dateigrößen-Grenze, volle Platte) werden fortgesetzt,
// bis write einen Fehler liefert.
bool AllesSchreiben(int fd, std::string_view inhalt) {
    while (!inhalt.empty()) {
        const ssize_t n = ::write(fd, inhalt.data(), inhalt.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        inhalt.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool DateiExistiert(const std::string& pfad) {
    struct stat eintrag {};
    if (::lstat(pfad.c_str(), &eintrag) != 0) return false;
    if (!S_ISLNK(eintrag.st_mode)) return !S_ISDIR(eintrag.st_mode);
    struct stat ziel {};
    return !(::stat(pfad.c_str(), &ziel) == 0 && S_ISDIR(ziel.st_mode));
}

std::string DateiInhaltLesen(const std::string& pfad, mode_t* rechte, int* offen) {
    // O_NONBLOCK: eine FIFO dieses Namens soll nicht auf einen Schreiber warten.
    TDeskriptor datei(::open(pfad.c_str(), O_RDONLY | O_NONBLOCK | OeffnenGrundFlags));
    struct stat info {};
    if (datei.Nummer() < 0 || ::fstat(datei.Nummer(), &info) != 0 || !S_ISREG(info.st_mode))
        Werfen(MeldungNichtGeoeffnet(pfad), pfad);
    if (rechte) *rechte = info.st_mode & 07777;

    std::string inhalt;
    // Ein Byte Luft: liefert read weniger als erbeten, ist bei einer
    // gewöhnlichen Datei das Ende erreicht, ohne einen weiteren Aufruf.
    inhalt.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t gelesen = 0;
    for (;;) {
        if (gelesen == inhalt.size()) inhalt.resize(inhalt.size() * 2);
        const std::size_t erbeten = inhalt.size() - gelesen;
        const ssize_t n = ::read(datei.Nummer(), inhalt.data() + gelesen, erbeten);
        if (n < 0) {
            if (errno == EINTR) continue;
            Werfen(MeldungNichtGeoeffnet(pfad), pfad);
        }
        gelesen += static_cast<std::size_t>(n);
        if (static_cast<std::size_t>(n) < erbeten) break;
    }
    inhalt.resize(gelesen);
    if (offen) *offen = datei.Abgeben();
    return inhalt;
}

std::string ZeilenNormalisiert(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    const char* p = text.data();
    const char* const ende = p + text.size();
    const auto suchen = [ende](const char* ab, char c) {
        const void* fund = std::memchr(ab, c, static_cast<std::size_t>(ende - ab));
        return fund ? static_cast<const char*>(fund) : ende;
    };
    std::string ergebnis;
    // Genug für Zeilen ab etwa acht Bytes, deren LF zu CR LF wird; sonst wächst
    // der Text beim Anhängen.
    ergebnis.reserve(text.size() + text.size() / 8 + 2);
    // Nächstes CR und nächstes LF getrennt mit memchr suchen; lange Zeilen
    // kosten so kaum mehr als ein Kopieren.
    const char* cr = suchen(p, '\r');
    const char* lf = suchen(p, '\n');
    while (p < ende) {
        if (cr < p) cr = suchen(p, '\r');
        if (lf < p) lf = suchen(p, '\n');
        const char* zeilenende = std::min(cr, lf);
        ergebnis.append(p, static_cast<std::size_t>(zeilenende - p)).append("\r\n", 2);
        if (zeilenende < ende && *zeilenende == '\r') ++zeilenende;
        if (zeilenende < ende && *zeilenende == '\n') ++zeilenende;
        p = zeilenende;
    }
    return ergebnis;
}

void ZeilenNormalisieren(std::string& text) {
    const char* const anfang = text.data();
    const char* const ende = anfang + text.size();
    // Jedes LF muss hinter einem CR stehen und jedes CR vor einem LF.
    std::size_t lf = 0;
    for (const char* p = anfang;; ++p) {
        p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(ende - p)));
        if (!p) break;
        if (p == anfang || p[-1] != '\r') {
            text = ZeilenNormalisiert(text);
            return;
        }
        ++lf;
    }
    std::size_t cr = 0;
    for (const char* p = anfang;; ++p) {
        p = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(ende - p)));
        if (!p) break;
        ++cr;
    }
    if (cr != lf || std::memchr(anfang, '\0', text.size())) {
        text = ZeilenNormalisiert(text);
        return;
    }
    if (!text.empty() && text.back() != '\n') text += "\r\n";
}

void OhneNulByte(std::string_view inhalt, const std::string& pfad) {
    if (inhalt.find('\0') != std::string_view::npos) Werfen(MeldungNulByte(pfad), pfad);
}

std::string SicherungskopieAnlegen(const std::string& pfad, std::string_view inhalt,
                                   mode_t rechte) {
    // Die Kopie ist so lesbar wie das Original (wie bei cp), nie mehr.
    TNeueDatei datei(Ordner(pfad), Name(pfad), rechte & 0666);
    if (!datei.Offen()) {
        const std::string kopie = SicherungskopieName(pfad);
        Werfen(MeldungNichtErstellt(kopie), kopie);
    }
    if (!AllesSchreiben(datei.Nummer(), inhalt)) {
        const std::string kopie = SicherungskopieName(pfad);
        Werfen(MeldungSchreibfehler, kopie);
    }
    // Erst die vollständige Kopie bekommt ihren Namen, exklusiv: schnappt ein
    // zweiter Lauf ihn weg, ist der nächste dran; ein Ordner des Namens bleibt
    // ein Fehler. Die Grenze fängt Namen ab, die trotz Anhängen nie frei werden.
    for (int versuch = 0;; ++versuch) {
        const std::string kopie = SicherungskopieName(pfad);
        if (!datei.Benennen(kopie)) {
            if (errno == EEXIST && DateiExistiert(kopie) && versuch < 100) continue;
            Werfen(MeldungNichtErstellt(kopie), kopie);
        }
        if (!datei.Abschliessen()) Werfen(MeldungSchreibfehler, kopie);
        datei.Behalten();
        return kopie;
    }
}

void DateiErsetzen(const std::string& pfad, std::string_view inhalt) {
    // Bei einem Link wird die Datei ersetzt, auf die er zeigt: der Link bleibt.
    std::string ziel = pfad;
    struct stat alt {};
    bool vorhanden = ::lstat(pfad.c_str(), &alt) == 0;
    if (vorhanden && S_ISLNK(alt.st_mode)) {
        std::unique_ptr<char, decltype(&std::free)> echt(::realpath(pfad.c_str(), nullptr),
                                                         &std::free);
        if (echt) ziel = echt.get();
        vorhanden = ::stat(ziel.c_str(), &alt) == 0;
    }
    if (vorhanden) {
        // rename ginge auch über eine schreibgeschützte Datei hinweg; sie
        // bleibt aber geschützt wie beim Überschreiben an Ort und Stelle.
        if (!S_ISREG(alt.st_mode)) Werfen(MeldungNichtErstellt(pfad), pfad);
        TDeskriptor probe(::open(ziel.c_str(), O_WRONLY | O_NONBLOCK | OeffnenGrundFlags));
        if (probe.Nummer() < 0) Werfen(MeldungNichtErstellt(pfad), pfad);
    }

    // Neue Dateien bekommen 0666 ohne die umask, ersetzte die Rechte des
    // Originals. Als root umgewandelte Dateien behalten ihren Eigentümer; wer
    // nicht root ist, kann ihn nicht ändern und legt die Datei als er selbst an.
    static const uid_t benutzer = ::geteuid();
    static const gid_t gruppe = ::getegid();
    const bool fremd = vorhanden && (alt.st_uid != benutzer || alt.st_gid != gruppe);
    const mode_t rechte = alt.st_mode & 07777;
    // Eine eigene Datei entsteht gleich mit ihren Rechten, wenn die umask
    // keines davon wegnimmt; sonst erst nur für uns lesbar, dann fchmod.
    const bool direkt =
        vorhanden && !fremd && (rechte & 07000) == 0 && (rechte & Umask()) == 0;
    TNeueDatei datei(Ordner(ziel), Name(ziel), !vorhanden ? 0666 : direkt ? rechte : 0600);
    if (!datei.Offen()) Werfen(MeldungNichtErstellt(pfad), pfad);
    if (fremd) {
        [[maybe_unused]] const int egal = ::fchown(datei.Nummer(), alt.st_uid, alt.st_gid);
    }
    if (vorhanden && !direkt && ::fchmod(datei.Nummer(), rechte) != 0)
        Werfen(MeldungNichtErstellt(pfad), pfad);

    if (!AllesSchreiben(datei.Nummer(), inhalt)) Werfen(MeldungSchreibfehler, pfad);
    if (!datei.Verstecken()) Werfen(MeldungNichtErstellt(pfad), pfad);
    if (!datei.Abschliessen()) Werfen(MeldungSchreibfehler, pfad);
    if (!datei.UmbenennenZu(ziel)) Werfen(MeldungNichtErstellt(pfad), pfad);
}
