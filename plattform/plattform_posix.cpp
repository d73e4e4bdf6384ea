/*
 * Wraps Linux system calls for file access, signals, terminal queries and standard input. Paths
 * become descriptors owned by move-only objects, and folder operations run relative to an open
 * folder descriptor, so renaming a parent folder does not redirect them. A new file starts without
 * a name or under a hidden one, and is then either given its name directly or hidden and renamed
 * over its target; its destructor removes the name still recorded. Standard input arrives as one
 * contiguous memory range, mapped or read. Signal handlers share two globals with normal code: the
 * abort signal number and the description of the mapped input.
 */
#include "plattform/plattform.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <random>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace plattform {

namespace {

// Öffnet ohne Steuerterminal und ohne Vererbung an Kindprozesse.
constexpr int OeffnenGrundFlags = O_CLOEXEC | O_NOCTTY;

int Nummer(std::intptr_t griff) {
    return static_cast<int>(griff);
}

TInfo AlsInfo(const struct stat& eintrag) {
    TInfo info;
    info.Art = S_ISREG(eintrag.st_mode)   ? TArt::Datei
               : S_ISDIR(eintrag.st_mode) ? TArt::Ordner
               : S_ISLNK(eintrag.st_mode) ? TArt::Link
                                          : TArt::Anderes;
    // The mask drops the type bits and keeps permissions plus setuid, setgid and sticky: 0100644
    // becomes 0644.
    info.Rechte = eintrag.st_mode & 07777;
    info.Groesse = static_cast<std::uint64_t>(eintrag.st_size);
    info.Eigentuemer = eintrag.st_uid;
    info.Gruppe = eintrag.st_gid;
    info.Geraet = eintrag.st_dev;
    info.Nummer = eintrag.st_ino;
    info.Links = eintrag.st_nlink;
    // One number in nanoseconds, so times compare directly: 1 s and 500 ns give 1000000500. The
    // 64-bit type is needed before the multiplication.
    info.Geaendert = std::int64_t{eintrag.st_mtim.tv_sec} * 1000000000 + eintrag.st_mtim.tv_nsec;
    info.StatusGeaendert =
        std::int64_t{eintrag.st_ctim.tv_sec} * 1000000000 + eintrag.st_ctim.tv_nsec;
    return info;
}

// Kurze Schreibvorgänge (Dateigrößen-Grenze, volle Platte) werden fortgesetzt,
// bis write einen Fehler liefert.
bool AllesSchreiben(int fd, std::string_view inhalt) {
    while (!inhalt.empty()) {
        const ssize_t n = ::write(fd, inhalt.data(), inhalt.size());
        if (n < 0) {
            // A signal arrived before any byte was written, so the same rest is tried again.
            if (errno == EINTR) continue;
            return false;
        }
        // If write takes 4 of 10 bytes, the next round starts at the fifth byte with 6 left.
        inhalt.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// May deliver fewer than n bytes; 0 means end of input and -1 an error with errno set. Only an
// interruption by a signal is retried here.
std::ptrdiff_t Lesen(int fd, char* ziel, std::size_t n) {
    for (;;) {
        const ssize_t gelesen = ::read(fd, ziel, n);
        if (gelesen >= 0 || errno != EINTR) return gelesen;
    }
}

// Zufälliger versteckter Name für eine Datei name.
std::string Zufallsname(const std::string& name) {
    static std::mt19937 zufall{std::random_device{}()};
    static constexpr std::string_view zeichen =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The bounds are inclusive, hence size minus one: 62 characters give indexes 0 to 61.
    std::uniform_int_distribution<std::size_t> wahl(0, zeichen.size() - 1);
    // Sehr lange Namen kürzen, damit der versteckte Name noch erlaubt ist.
    // Angehängt statt "." + …: g++ 12 warnt bei diesem Ausdruck fälschlich (-Wrestrict).
    std::string ergebnis = ".";
    // Takes at most the first 100 bytes of name. The layout of dot, name, mark and six characters
    // must stay in step with IstZwischenname, which recognises these names by it.
    ergebnis.append(name, 0, 100).append(ZwischenMarke);
    for (int i = 0; i < 6; ++i)
        ergebnis += zeichen[wahl(zufall)];
    return ergebnis;
}

} // namespace

// lstat describes a link itself, so a dangling link still yields a result; ZielInfo follows links
// and yields nothing for it.
std::optional<TInfo> EintragInfo(const std::string& pfad) {
    struct stat eintrag {};
    if (::lstat(pfad.c_str(), &eintrag) != 0) return std::nullopt;
    return AlsInfo(eintrag);
}

std::optional<TInfo> ZielInfo(const std::string& pfad) {
    struct stat eintrag {};
    if (::stat(pfad.c_str(), &eintrag) != 0) return std::nullopt;
    return AlsInfo(eintrag);
}

std::optional<std::string> EchterPfad(const std::string& pfad) {
    // With a null buffer realpath allocates the result with malloc, so it has to be released with
    // free, on every way out.
    const std::unique_ptr<char, decltype(&std::free)> echt(::realpath(pfad.c_str(), nullptr),
                                                           &std::free);
    if (!echt) return std::nullopt;
    return std::string(echt.get());
}

// Aus /proc gelesen, denn umask() selbst müsste sie verändern.
TRechte Umask() {
    // Determined on the first call and kept; a later change of the process mask is not noticed. If
    // the value can't be read, 0777 stands in, the mask that withholds every read, write and
    // execute bit.
    static const TRechte maske = [] {
        TDatei status(::open("/proc/self/status", O_RDONLY | OeffnenGrundFlags));
        std::array<char, 4096> puffer;
        const std::ptrdiff_t n = status.Offen() ? status.Lesen(puffer.data(), puffer.size()) : 0;
        if (n <= 0) return TRechte{0777};
        const std::string_view text(puffer.data(), static_cast<std::size_t>(n));
        const auto p = text.find("\nUmask:\t");
        if (p == std::string_view::npos) return TRechte{0777};
        TRechte wert = 0;
        // The search text is 8 characters long, so p + 8 is the first digit. The digits are octal:
        // "0022" runs through 0, 0, 2 and ends at 18, which is 022.
        for (std::size_t i = p + 8; i < text.size() && text[i] >= '0' && text[i] <= '7'; ++i)
            wert = wert * 8 + static_cast<TRechte>(text[i] - '0');
        return wert;
    }();
    return maske;
}

std::uint32_t EigenerBenutzer() {
    return ::geteuid();
}

std::uint32_t EigeneGruppe() {
    return ::getegid();
}

// The source is left with Keiner, so just one object closes the descriptor.
TDatei::TDatei(TDatei&& andere) noexcept : griff_(std::exchange(andere.griff_, Keiner)) {}

TDatei& TDatei::operator=(TDatei&& andere) noexcept {
    // Without this check a self-assignment would close the descriptor and then lose it.
    if (this != &andere) {
        if (Offen()) ::close(Nummer(griff_));
        griff_ = std::exchange(andere.griff_, Keiner);
    }
    return *this;
}

TDatei::~TDatei() {
    if (Offen()) ::close(Nummer(griff_));
}

std::optional<TInfo> TDatei::Info() const {
    struct stat eintrag {};
    if (::fstat(Nummer(griff_), &eintrag) != 0) return std::nullopt;
    return AlsInfo(eintrag);
}

std::ptrdiff_t TDatei::Lesen(char* ziel, std::size_t n) {
    return plattform::Lesen(Nummer(griff_), ziel, n);
}

bool TDatei::Schreiben(std::string_view inhalt) {
    return AllesSchreiben(Nummer(griff_), inhalt);
}

// The handle is given up before close runs, so the destructor does not close the number a second
// time even if close fails. The result matters because some file systems report write errors only
// at this point.
bool TDatei::Schliessen() {
    return ::close(Nummer(std::exchange(griff_, Keiner))) == 0;
}

TDatei ZumLesenOeffnen(const std::string& pfad) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO. A link at the
    // end of the path is followed here, unlike in TOrdner::ZumLesenOeffnen.
    return TDatei(::open(pfad.c_str(), O_RDONLY | O_NONBLOCK | OeffnenGrundFlags));
}

TOrdner::TOrdner(TOrdner&& andere) noexcept : griff_(std::exchange(andere.griff_, -1)) {}

TOrdner& TOrdner::operator=(TOrdner&& andere) noexcept {
    if (this != &andere) {
        if (Offen()) ::close(griff_);
        griff_ = std::exchange(andere.griff_, -1);
    }
    return *this;
}

TOrdner::~TOrdner() {
    if (Offen()) ::close(griff_);
}

// Walks the path one component at a time, opening each relative to the previous folder without
// following links, so a link at any level stops the walk. An empty path yields the current folder.
// On failure the result is not open, and link, if given, receives the path up to the offending
// link: for "/a/b" with a being a link, that is "/a".
TOrdner TOrdner::Oeffnen(const std::string& pfad, std::string* link) {
    TOrdner ordner(
        ::open(pfad.starts_with('/') ? "/" : ".", O_RDONLY | O_DIRECTORY | OeffnenGrundFlags));
    for (std::size_t anfang = 0; ordner.Offen() && anfang < pfad.size();) {
        std::size_t ende = pfad.find('/', anfang);
        if (ende == std::string::npos) ende = pfad.size();
        const std::string teil = pfad.substr(anfang, ende - anfang);
        // Doubled slashes and "." are skipped, so "a//./b" opens just a and then b. The component
        // ".." is not special and is opened like a name.
        if (!teil.empty() && teil != ".") {
            TOrdner unter = ordner.Unterordner(teil);
            if (!unter.Offen() && link) {
                // Must happen before the assignment below, which closes the parent folder needed
                // for this lookup. The link is left untouched if the component is missing or of
                // another kind.
                const auto info = ordner.EintragInfo(teil);
                if (info && info->Art == TArt::Link) *link = pfad.substr(0, ende);
            }
            ordner = std::move(unter);
        }
        anfang = ende + 1;
    }
    return ordner;
}

TOrdner TOrdner::Unterordner(const std::string& name) const {
    return TOrdner(
        ::openat(griff_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | OeffnenGrundFlags));
}

std::optional<TInfo> TOrdner::Info() const {
    struct stat eintrag {};
    if (::fstat(griff_, &eintrag) != 0) return std::nullopt;
    return AlsInfo(eintrag);
}

std::optional<TInfo> TOrdner::EintragInfo(const std::string& name) const {
    struct stat eintrag {};
    if (::fstatat(griff_, name.c_str(), &eintrag, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return AlsInfo(eintrag);
}

TDatei TOrdner::ZumLesenOeffnen(const std::string& name) const {
    return TDatei(
        ::openat(griff_, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | OeffnenGrundFlags));
}

std::optional<std::vector<TEintrag>> TOrdner::Eintraege() const {
    // Ein eigener Griff: readdir rückt ihn vor, und closedir schließt ihn.
    const int kopie = ::openat(griff_, ".", O_RDONLY | O_DIRECTORY | OeffnenGrundFlags);
    if (kopie < 0) return std::nullopt;
    DIR* const verzeichnis = ::fdopendir(kopie);
    if (!verzeichnis) {
        ::close(kopie);
        return std::nullopt;
    }
    std::vector<TEintrag> eintraege;
    bool fehler = false;
    for (;;) {
        // readdir returns null both at the end and on an error; only errno tells them apart, so it
        // has to be cleared before each call. The lookup further down may also have changed it.
        errno = 0;
        const dirent* e = ::readdir(verzeichnis);
        if (!e) {
            fehler = errno != 0;
            break;
        }
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        TArt art = e->d_type == DT_REG   ? TArt::Datei
                   : e->d_type == DT_DIR ? TArt::Ordner
                   : e->d_type == DT_LNK ? TArt::Link
                                         : TArt::Anderes;
        // Manche Dateisysteme nennen die Art nicht.
        if (e->d_type == DT_UNKNOWN) {
            // Asks for the kind without following links, as d_type would report it. An entry that
            // has vanished meanwhile stays in the list as Anderes.
            const auto info = EintragInfo(std::string(name));
            art = info ? info->Art : TArt::Anderes;
        }
        eintraege.push_back({std::string(name), art});
    }
    ::closedir(verzeichnis);
    // A listing cut short by an error is discarded, so callers don't mistake it for the whole
    // folder.
    if (fehler) return std::nullopt;
    return eintraege;
}

// Without AT_REMOVEDIR this removes files and links, but not folders.
bool TOrdner::Entfernen(const std::string& name) const {
    return ::unlinkat(griff_, name.c_str(), 0) == 0;
}

// Replaces an existing nach in one step, whereas Verknuepfen fails if that name is taken.
bool TOrdner::Umbenennen(const std::string& von, const std::string& nach) const {
    return ::renameat(griff_, von.c_str(), griff_, nach.c_str()) == 0;
}

bool TOrdner::Verknuepfen(const std::string& von, const std::string& nach) const {
    return ::linkat(griff_, von.c_str(), griff_, nach.c_str(), 0) == 0;
}

// Both names must exist; they swap in one step, so neither is missing in between.
bool TOrdner::Tauschen(const std::string& a, const std::string& b) const {
    return ::renameat2(griff_, a.c_str(), griff_, b.c_str(), RENAME_EXCHANGE) == 0;
}

// The first pass merely starts writing out the data of every file, so the disk can work on them
// together; the second waits with fsync, which alone gives the guarantee. An empty list yields
// true.
bool TOrdner::DateienSynchronisieren(const std::vector<std::string>& namen) const {
    // Zweimal geöffnet statt offen gehalten: ein Stapel hat mehr Dateien, als
    // ein Prozess Griffe haben darf.
    const auto oeffnen = [&](const std::string& name) {
        return ::openat(griff_, name.c_str(), O_RDONLY | O_NOFOLLOW | OeffnenGrundFlags);
    };
    for (const std::string& name : namen) {
        const int datei = oeffnen(name);
        if (datei < 0) continue; // fällt unten auf
        ::sync_file_range(datei, 0, 0, SYNC_FILE_RANGE_WRITE);
        ::close(datei);
    }
    bool alle = true;
    for (const std::string& name : namen) {
        const int datei = oeffnen(name);
        // After the first failure the short circuit skips further fsync calls, but the descriptor
        // opened in this round is still closed below.
        alle = alle && datei >= 0 && ::fsync(datei) == 0;
        if (datei >= 0) ::close(datei);
    }
    return alle;
}

// Makes changes to the entries themselves durable, such as a new or renamed name; fsync on a file
// does not guarantee that for its folder.
bool TOrdner::Synchronisieren() const {
    // Manche Dateisysteme können Ordner nicht synchronisieren; das ist kein
    // Fehler des Laufs.
    return ::fsync(griff_) == 0 || errno == EINVAL || errno == EROFS;
}

// Does not wait, and returns false only if the lock is held elsewhere. The lock belongs to this
// open folder, so closing the descriptor releases it; the separate handle opened in Eintraege does
// not affect it.
bool TOrdner::SperreVersuchen() const {
    // Ein Dateisystem ohne Sperren hält niemanden auf; nur eine gehaltene Sperre.
    while (::flock(griff_, LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR) return errno != EWOULDBLOCK;
    return true;
}

void TOrdner::Entsperren() const {
    ::flock(griff_, LOCK_UN);
}

bool IstZwischenname(std::string_view name) {
    // "." + Name der Datei + Marke + 6 Zeichen
    if (name.size() < 1 + ZwischenMarke.size() + 6 || name[0] != '.') return false;
    // The length check above keeps this subtraction from wrapping around.
    const std::string_view zufall = name.substr(name.size() - 6);
    if (name.substr(0, name.size() - 6).ends_with(ZwischenMarke) == false) return false;
    // isalnum is only defined for values of unsigned char and EOF, so bytes above 127 need the
    // cast.
    for (const char c : zufall)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// Tests by really opening for writing, without truncating; the temporary closes the descriptor at
// once. Links and folders yield false.
bool TOrdner::Beschreibbar(const std::string& name) const {
    return TDatei(::openat(griff_, name.c_str(),
                           O_WRONLY | O_NONBLOCK | O_NOFOLLOW | OeffnenGrundFlags))
        .Offen();
}

// Ohne Namen heißt: O_TMPFILE, benannt wird über /proc/self/fd.
TNeueDatei::TNeueDatei(const TOrdner& ordner, const std::string& name, TRechte rechte)
    : ordner_(ordner.griff_), name_(name) {
    // Without /proc an unnamed file could not be given a name later in Benennen, so the file then
    // gets a hidden name from the start. The object uses the descriptor of ordner, which must
    // therefore stay open for as long as this object needs it.
    static const bool procDa = ::access("/proc/self/fd", F_OK) == 0;
    if (procDa) {
        datei_ = TDatei(::openat(ordner_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, rechte));
        // These three errors indicate that O_TMPFILE is not supported here, and the named way
        // below is tried. Any other error, such as missing permission, would recur there, so the
        // file stays closed.
        if (Offen() || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return;
    }
    // Only a name collision leads to another attempt with a fresh random name; O_EXCL ensures that
    // an existing file is never opened instead.
    for (int versuch = 0; !Offen() && versuch < 100; ++versuch) {
        const std::string zwischen = Zufallsname(name_);
        datei_ =
            TDatei(::openat(ordner_, zwischen.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | OeffnenGrundFlags, rechte));
        if (Offen())
            sichtbar_ = zwischen;
        else if (errno != EEXIST)
            return;
    }
}

TNeueDatei::~TNeueDatei() {
    datei_ = TDatei();
    // sichtbar_ is the name this object still has to clean up. It is empty for an unnamed file,
    // which vanishes when closed, and after UmbenennenZu, whose target must remain.
    if (!sichtbar_.empty()) ::unlinkat(ordner_, sichtbar_.c_str(), 0);
}

bool TNeueDatei::EigentuemerSetzen(std::uint32_t benutzer, std::uint32_t gruppe) {
    // Changing the owner can clear setuid and setgid bits, so RechteSetzen belongs after this
    // call.
    return ::fchown(Nummer(datei_.griff_), benutzer, gruppe) == 0;
}

bool TNeueDatei::RechteSetzen(TRechte rechte) {
    return ::fchmod(Nummer(datei_.griff_), rechte) == 0;
}

// Copies what it can and returns false if the list can't be read or a "user." attribute fails.
// Others, such as those under "security.", often need privileges, so their failure is tolerated.
bool TNeueDatei::AttributeUebernehmen(const TDatei& von) {
    const int quelle = Nummer(von.griff_);
    const int ziel = Nummer(datei_.griff_);
    ssize_t laenge = ::flistxattr(quelle, nullptr, 0);
    // A source without support for attributes has nothing to copy, which counts as success.
    if (laenge < 0) return errno == ENOTSUP || errno == ENOSYS;
    if (laenge == 0) return true;
    std::string namen(static_cast<std::size_t>(laenge), '\0');
    laenge = ::flistxattr(quelle, namen.data(), namen.size());
    if (laenge < 0) return false;
    // The list may have become shorter since its size was asked; if it grew, the call above fails
    // instead.
    namen.resize(static_cast<std::size_t>(laenge));
    bool alle = true;
    for (std::size_t p = 0; p < namen.size();) {
        const std::string name = namen.c_str() + p;
        // Names follow each other, each ending in NUL: in "user.a\0user.b\0" the first has 6
        // characters, so the next begins at 7.
        p += name.size() + 1;
        const bool benutzer = name.starts_with("user.");
        const ssize_t groesse = ::fgetxattr(quelle, name.c_str(), nullptr, 0);
        std::string wert(groesse > 0 ? static_cast<std::size_t>(groesse) : 0, '\0');
        const ssize_t gelesen =
            groesse < 0 ? -1 : ::fgetxattr(quelle, name.c_str(), wert.data(), wert.size());
        if (gelesen < 0 ||
            ::fsetxattr(ziel, name.c_str(), wert.data(), static_cast<std::size_t>(gelesen), 0) != 0)
            alle = alle && !benutzer;
    }
    return alle;
}

bool TNeueDatei::Synchronisieren() {
    return ::fsync(Nummer(datei_.griff_)) == 0;
}

// Uses linkat because it never replaces an existing name; a taken one comes back as NameVergeben
// and the file keeps its previous state.
TBenennung TNeueDatei::Benennen(const std::string& name) {
    const auto gescheitert = [] {
        return errno == EEXIST ? TBenennung::NameVergeben : TBenennung::Fehler;
    };
    if (sichtbar_.empty()) {
        const std::string eigene = "/proc/self/fd/" + std::to_string(datei_.griff_);
        // The /proc entry is a symbolic link to the open file, so AT_SYMLINK_FOLLOW is needed to
        // link the file rather than the entry.
        if (::linkat(AT_FDCWD, eigene.c_str(), ordner_, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
            return gescheitert();
    } else {
        if (::linkat(ordner_, sichtbar_.c_str(), ordner_, name.c_str(), 0) != 0)
            return gescheitert();
        // Bliebe der Zwischenname stehen, hätte die Datei zwei; dann lieber
        // keinen neuen.
        if (::unlinkat(ordner_, sichtbar_.c_str(), 0) != 0) {
            ::unlinkat(ordner_, name.c_str(), 0);
            return TBenennung::Fehler;
        }
    }
    // From here on the destructor is responsible for the new name.
    sichtbar_ = name;
    return TBenennung::Gelungen;
}

// Gives an unnamed file a hidden name, because renameat needs a source name; call it before
// UmbenennenZu. A file that already has a name is left as it is.
bool TNeueDatei::Verstecken() {
    if (!sichtbar_.empty()) return true;
    for (int versuch = 0; versuch < 100; ++versuch) {
        switch (Benennen(Zufallsname(name_))) {
        case TBenennung::Gelungen: return true;
        case TBenennung::NameVergeben: continue;
        case TBenennung::Fehler: return false;
        }
    }
    return false;
}

bool TNeueDatei::UmbenennenZu(const std::string& ziel) {
    if (::renameat(ordner_, sichtbar_.c_str(), ordner_, ziel.c_str()) != 0) return false;
    // Reached only after success, so a failed rename still leaves the old name for the destructor
    // to remove.
    sichtbar_.clear();
    return true;
}

void Warten(int millisekunden) {
    // 1500 ms become 1 s and 500000000 ns; the nanosecond part must stay below one second.
    timespec dauer{millisekunden / 1000, static_cast<long>(millisekunden % 1000) * 1000000};
    // nanosleep writes the remaining time back into dauer, so a signal does not shorten the total
    // wait, not even an abort signal.
    while (::nanosleep(&dauer, &dauer) != 0 && errno == EINTR) {
    }
}

namespace {

// 0 means no signal yet, otherwise the signal number. This type may be written in a handler and
// read outside it.
volatile std::sig_atomic_t abbruch = 0;

void BeiAbbruch(int signal) {
    abbruch = signal;
}

} // namespace

void AbbruchAbfangen() {
    abbruch = 0;
    struct sigaction handler {};
    handler.sa_handler = BeiAbbruch;
    // SA_RESETHAND restores the default after the first delivery, so a second Ctrl+C ends the
    // program at once. SA_RESTART lets interrupted reads and writes continue, so long work has to
    // poll AbbruchSignal itself.
    handler.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&handler.sa_mask);
    ::sigaction(SIGINT, &handler, nullptr);
    ::sigaction(SIGTERM, &handler, nullptr);
}

int AbbruchSignal() {
    return abbruch;
}

namespace {

int Deskriptor(TStrom strom) {
    return strom == TStrom::Ausgabe ? STDOUT_FILENO : STDERR_FILENO;
}

} // namespace

bool StromSchreiben(TStrom strom, std::string_view text) {
    return AllesSchreiben(Deskriptor(strom), text);
}

bool IstTerminal(TStrom strom) {
    return ::isatty(Deskriptor(strom)) == 1;
}

std::size_t TerminalBreite(TStrom strom) {
    winsize groesse{};
    // Not a terminal, or no size available: 0 stands for an unknown width.
    if (::ioctl(Deskriptor(strom), TIOCGWINSZ, &groesse) != 0) return 0;
    return groesse.ws_col;
}

namespace {

// Die eingeblendete Datei und was bei SIGBUS darin geschieht; der Handler
// liest nur diese Werte.
struct TEinblendung {
    // Null means that no mapping is active; the handler treats the other values as valid only when
    // this is set.
    std::atomic<const char*> anfang{nullptr};
    std::atomic<std::size_t> groesse{0};
    std::array<char, 512> meldung{};
    std::size_t meldungLaenge = 0;
    int exitCode = 1;
};
TEinblendung einblendung;

// Accessing a mapped page beyond the end of a file that was shortened meanwhile raises SIGBUS. If
// the address lies in the mapped input, the prepared message goes out and the process ends; write
// and _exit are permitted in a handler.
void BeiSigbus(int, siginfo_t* info, void*) {
    const char* anfang = einblendung.anfang.load();
    const auto* adresse = static_cast<const char*>(info->si_addr);
    if (anfang && adresse >= anfang && adresse < anfang + einblendung.groesse.load()) {
        [[maybe_unused]] const ssize_t n =
            ::write(STDERR_FILENO, einblendung.meldung.data(), einblendung.meldungLaenge);
        ::_exit(einblendung.exitCode);
    }
    // Ein anderer Fehler: wie ohne Handler, der Zugriff wiederholt sich und
    // beendet das Programm.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(SIGBUS, &standard, nullptr);
}

// Ab dieser Größe lohnt das Einblenden.
constexpr std::size_t EinblendenAb = std::size_t{1} << 20;

} // namespace

void TEingabe::Freigeben() {
    if (!bereich_) return;
    // The range is withdrawn before unmapping, so the handler does not claim a later mapping at
    // the same address. The members keep their values, so the caller must overwrite them or be the
    // destructor.
    if (einblendung.anfang.load() == bereich_) {
        einblendung.anfang.store(nullptr);
        einblendung.groesse.store(0);
    }
    ::munmap(bereich_, kapazitaet_);
}

// Moving transfers ownership but not the memory, so the address registered for the SIGBUS handler
// remains valid.
TEingabe::TEingabe(TEingabe&& andere) noexcept
    : bereich_(std::exchange(andere.bereich_, nullptr)),
      kapazitaet_(std::exchange(andere.kapazitaet_, 0)),
      versatz_(std::exchange(andere.versatz_, 0)), laenge_(std::exchange(andere.laenge_, 0)) {}

TEingabe& TEingabe::operator=(TEingabe&& andere) noexcept {
    if (this != &andere) {
        Freigeben();
        bereich_ = std::exchange(andere.bereich_, nullptr);
        kapazitaet_ = std::exchange(andere.kapazitaet_, 0);
        versatz_ = std::exchange(andere.versatz_, 0);
        laenge_ = std::exchange(andere.laenge_, 0);
    }
    return *this;
}

TEingabe::~TEingabe() {
    Freigeben();
}

namespace {

void* Bereich(std::size_t groesse) {
    void* b = ::mmap(nullptr, groesse, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap signals failure with MAP_FAILED, not null; callers here test for null.
    if (b == MAP_FAILED) return nullptr;
    GrosseSeitenAnfordern(b, groesse);
    return b;
}

// Verdoppelt den Bereich; unter Linux ohne Kopie.
void* Vergroessern(void* alt, std::size_t groesse, std::size_t belegt) {
#ifdef __linux__
    // The block may move, so pointers into the old range become invalid. If mremap fails, the old
    // range stays mapped and its owner still has to free it.
    void* b = ::mremap(alt, groesse, 2 * groesse, MREMAP_MAYMOVE);
    (void)belegt;
    return b == MAP_FAILED ? nullptr : b;
#else
    void* b = Bereich(2 * groesse);
    if (b) std::memcpy(b, alt, belegt);
    ::munmap(alt, groesse);
    return b;
#endif
}

} // namespace

void GrosseSeitenAnfordern(void* anfang, std::size_t groesse) {
#ifdef MADV_HUGEPAGE
    // Nur ganze große Seiten im Bereich; madvise verlangt einen Anfang an einer Seitengrenze.
    constexpr std::uintptr_t gross = std::uintptr_t{2} << 20;
    const auto a = reinterpret_cast<std::uintptr_t>(anfang);
    // Rounds the start up and the end down to 2 MiB. A range from 1 MiB with 5 MiB length gives 2
    // to 6 MiB, two large pages; with 1 MiB length both bounds are 2 MiB and nothing is requested.
    const std::uintptr_t von = (a + gross - 1) & ~(gross - 1);
    const std::uintptr_t bis = (a + groesse) & ~(gross - 1);
    if (bis > von) ::madvise(reinterpret_cast<void*>(von), bis - von, MADV_HUGEPAGE);
#else
    (void)anfang;
    (void)groesse;
#endif
}

namespace {

// Blendet die ganze Datei hinter der Standardeingabe ein und stellt ihre
// Leseposition ans Ende, wie nach dem Lesen; nullptr, wenn das nicht geht.
void* Einblenden(std::size_t dateigroesse, std::string_view meldung, int exitCode) {
    // Starts at offset 0 because mmap accepts only page-aligned offsets; the caller keeps the
    // actual read position in versatz_.
    void* b = ::mmap(nullptr, dateigroesse, PROT_READ, MAP_PRIVATE | MAP_POPULATE, STDIN_FILENO, 0);
    if (b == MAP_FAILED) return nullptr;
    const std::size_t n = std::min(meldung.size(), einblendung.meldung.size());
    std::copy_n(meldung.data(), n, einblendung.meldung.data());
    einblendung.meldungLaenge = n;
    einblendung.exitCode = exitCode;
    einblendung.groesse.store(dateigroesse);
    // Stored last, since a non-null start tells the handler that message, exit code and size are
    // ready.
    einblendung.anfang.store(static_cast<const char*>(b));
    struct sigaction handler {};
    handler.sa_sigaction = BeiSigbus;
    handler.sa_flags = SA_SIGINFO;
    sigemptyset(&handler.sa_mask);
    ::sigaction(SIGBUS, &handler, nullptr);
    ::lseek(STDIN_FILENO, static_cast<off_t>(dateigroesse), SEEK_SET);
    return b;
}

} // namespace

// Eine kleine gewöhnliche Datei (ohne Meldung jede) wird gelesen; ihre Größe
// steht vorher fest (ein Byte mehr, damit das Ende ohne Vergrößern auffällt).
// Eine Pipe wächst durch Verdoppeln.
std::optional<TEingabe> StandardeingabeLesen(std::string_view meldungBeiKuerzung, int exitCode) {
    std::size_t groesse = std::size_t{1} << 20;
    struct stat info {};
    if (::fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode)) {
        const off_t position = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
        // An earlier reader may have consumed part of the file, so only the rest counts. A
        // position beyond the end falls through to plain reading.
        if (position >= 0 && position <= info.st_size) {
            const auto rest = static_cast<std::size_t>(info.st_size - position);
            const auto dateigroesse = static_cast<std::size_t>(info.st_size);
            // With 3000000 bytes and position 1000 the rest is 2999000, above the limit of
            // 1048576: the whole file is mapped, versatz_ is 1000 and laenge_ 2999000. If mapping
            // fails, the rest is read instead.
            if (!meldungBeiKuerzung.empty() && rest >= EinblendenAb) {
                if (void* b = Einblenden(dateigroesse, meldungBeiKuerzung, exitCode)) {
                    TEingabe eingabe;
                    eingabe.bereich_ = b;
                    eingabe.kapazitaet_ = dateigroesse;
                    eingabe.versatz_ = static_cast<std::size_t>(position);
                    eingabe.laenge_ = rest;
                    return eingabe;
                }
            }
            groesse = std::max(groesse, rest + 1);
        }
    }
    // Owns the range from here on, so the error returns below release it through the destructor.
    TEingabe eingabe;
    eingabe.bereich_ = Bereich(groesse);
    if (!eingabe.bereich_) return std::nullopt;
    eingabe.kapazitaet_ = groesse;
    for (;;) {
        // Must come before the read: a full buffer would ask for 0 bytes, and the resulting 0
        // would look like the end of input. A pipe thus grows from 1 MiB to 2, 4 and so on.
        if (eingabe.laenge_ == eingabe.kapazitaet_) {
            void* neu = Vergroessern(eingabe.bereich_, eingabe.kapazitaet_, eingabe.laenge_);
            if (!neu) return std::nullopt;
            eingabe.bereich_ = neu;
            eingabe.kapazitaet_ *= 2;
        }
        const std::ptrdiff_t n =
            Lesen(STDIN_FILENO, static_cast<char*>(eingabe.bereich_) + eingabe.laenge_,
                  eingabe.kapazitaet_ - eingabe.laenge_);
        // A read error discards what has arrived so far, so a partial input never passes for a
        // complete one.
        if (n < 0) return std::nullopt;
        if (n == 0) return eingabe;
        eingabe.laenge_ += static_cast<std::size_t>(n);
    }
}

} // namespace plattform
