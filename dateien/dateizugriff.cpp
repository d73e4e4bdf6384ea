#include "dateien/dateizugriff.h"

#include "codierung/textmodell.h"
#include "dateien/dateien.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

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
    // Schließen mit Prüfung: erst close meldet manche verzögerten Schreibfehler.
    bool Schliessen() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// Entfernt eine halb geschriebene Datei, wenn der Block durch einen Fehler endet.
class TAufraeumen {
  public:
    explicit TAufraeumen(std::string pfad) : pfad_(std::move(pfad)) {}
    TAufraeumen(const TAufraeumen&) = delete;
    TAufraeumen& operator=(const TAufraeumen&) = delete;
    ~TAufraeumen() {
        if (!pfad_.empty()) ::unlink(pfad_.c_str());
    }
    void Behalten() { pfad_.clear(); }

  private:
    std::string pfad_;
};

[[noreturn]] void Werfen(const std::string& meldung, const std::string& pfad) {
    throw EDateiPfadFehler(meldung, pfad);
}

// Schreibt alles oder meldet false; kurze Schreibvorgänge (Dateigrößen-Grenze,
// volle Platte) werden fortgesetzt, bis write einen Fehler liefert.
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

// Schreiben und Schließen mit Prüfung: close meldet manche verzögerten
// Schreibfehler (etwa auf Netzlaufwerken). Kein fsync je Datei: er kostete
// bei 2000 Seiten das Fünfzigfache der Umwandlung. Gegen Fehler beim
// Schreiben schützt die Prüfung hier; gegen einen Absturz des Rechners
// schreiben ext4 und btrfs eine Datei, die per rename eine andere ersetzt,
// von sich aus vorher hinaus.
bool SchreibenUndAbschliessen(TDeskriptor& datei, std::string_view inhalt) {
    const bool geschrieben = AllesSchreiben(datei.Nummer(), inhalt);
    return datei.Schliessen() && geschrieben;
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

// Nur für Dateien, die es noch nicht gibt (Ziel von --ausgabe); umask lässt
// sich nicht lesen, ohne sie kurz zu setzen.
mode_t Umask() {
    const mode_t maske = ::umask(0);
    ::umask(maske);
    return maske;
}

} // namespace

bool DateiExistiert(const std::string& pfad) {
    struct stat eintrag {};
    if (::lstat(pfad.c_str(), &eintrag) != 0) return false;
    if (!S_ISLNK(eintrag.st_mode)) return !S_ISDIR(eintrag.st_mode);
    struct stat ziel {};
    return !(::stat(pfad.c_str(), &ziel) == 0 && S_ISDIR(ziel.st_mode));
}

std::string DateiInhaltLesen(const std::string& pfad, mode_t* rechte) {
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

void OhneNulByte(std::string_view inhalt, const std::string& pfad) {
    if (inhalt.find('\0') != std::string_view::npos) Werfen(MeldungNulByte(pfad), pfad);
}

std::string SicherungskopieAnlegen(const std::string& pfad, std::string_view inhalt,
                                   mode_t rechte) {
    // Die Kopie ist so lesbar wie das Original (wie bei cp), nie mehr.
    const mode_t kopieRechte = rechte & 0666;
    // Schnappt ein zweiter Lauf denselben Namen weg, ist der nächste dran; ein
    // Ordner des Namens bleibt ein Fehler. Die Grenze fängt Namen ab, die
    // trotz Anhängen nie frei werden.
    for (int versuch = 0;; ++versuch) {
        const std::string kopie = SicherungskopieName(pfad);
        TDeskriptor datei(
            ::open(kopie.c_str(), O_WRONLY | O_CREAT | O_EXCL | OeffnenGrundFlags, kopieRechte));
        if (datei.Nummer() < 0) {
            if (errno == EEXIST && DateiExistiert(kopie) && versuch < 100) continue;
            Werfen(MeldungNichtErstellt(kopie), kopie);
        }
        TAufraeumen halbfertig(kopie);
        if (!SchreibenUndAbschliessen(datei, inhalt)) Werfen(MeldungSchreibfehler, kopie);
        halbfertig.Behalten();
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

    // Sehr lange Namen kürzen, damit der temporäre Name noch erlaubt ist.
    std::string vorlage = Ordner(ziel) + "/." + Name(ziel).substr(0, 100) + ".XXXXXX";
    TDeskriptor datei(::mkostemp(vorlage.data(), O_CLOEXEC));
    if (datei.Nummer() < 0) Werfen(MeldungNichtErstellt(pfad), pfad);
    TAufraeumen temporaer(vorlage);

    if (vorhanden) {
        // Als root umgewandelte Dateien behalten ihren Eigentümer; wer nicht
        // root ist, kann ihn nicht ändern und legt die Datei als er selbst an.
        static const uid_t benutzer = ::geteuid();
        static const gid_t gruppe = ::getegid();
        if (alt.st_uid != benutzer || alt.st_gid != gruppe) {
            [[maybe_unused]] const int egal = ::fchown(datei.Nummer(), alt.st_uid, alt.st_gid);
        }
    }
    // mkostemp legt mit 0600 an; die neue Datei bekommt die Rechte des Originals.
    const mode_t rechte = vorhanden ? (alt.st_mode & 07777) : (0666 & ~Umask());
    if (::fchmod(datei.Nummer(), rechte) != 0) Werfen(MeldungNichtErstellt(pfad), pfad);

    if (!SchreibenUndAbschliessen(datei, inhalt)) Werfen(MeldungSchreibfehler, pfad);
    if (::rename(vorlage.c_str(), ziel.c_str()) != 0) Werfen(MeldungNichtErstellt(pfad), pfad);
    temporaer.Behalten();
}
