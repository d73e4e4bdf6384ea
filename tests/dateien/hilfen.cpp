/*
 * Gives the file tests a throwaway directory, byte-exact reading and writing, and a way to run an
 * action in a forked child without root rights. The child reports through a pipe with one marker
 * character plus text, which the parent turns into an empty optional, a message or an exception.
 * As root, the tree changes owner before the fork and goes back to root once the child has ended.
 */
#include "hilfen.h"

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testhilfen {

namespace {

constexpr uid_t Nobody = 65534;

// Alles wieder beschreibbar machen, damit das Aufräumen nicht an den Rechten
// eines Tests scheitert.
void Freigeben(const fs::path& baum) {
    std::error_code f;
    // The root comes first: without read and execute rights on it, an ordinary user could not list
    // it below.
    fs::permissions(baum, fs::perms::owner_all, fs::perm_options::add, f);
    for (auto it = fs::recursive_directory_iterator(baum, f); !f && it != fs::end(it);
         it.increment(f)) {
        // permissions follows symlinks, so a link could otherwise change a target outside the
        // tree.
        if (!it->is_symlink(f))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, f);
    }
}

void Uebergeben(const fs::path& baum, uid_t benutzer) {
    // The iterator does not yield the root itself; lchown changes a link rather than its target.
    if (::lchown(baum.c_str(), benutzer, benutzer) != 0) throw std::runtime_error("lchown");
    for (const auto& e : fs::recursive_directory_iterator(baum))
        if (::lchown(e.path().c_str(), benutzer, benutzer) != 0) throw std::runtime_error("lchown");
}

} // namespace

TTempOrdner::TTempOrdner() {
    std::string vorlage = (fs::temp_directory_path() / "seitenmantel-test.XXXXXX").string();
    // mkdtemp fills in the X characters in place, so the path is taken over only afterwards.
    if (!::mkdtemp(vorlage.data())) throw std::runtime_error("mkdtemp");
    pfad_ = vorlage;
    // Für nobody betretbar, falls ein Test die Rechte abgibt.
    fs::permissions(pfad_, fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
}

TTempOrdner::~TTempOrdner() {
    Freigeben(pfad_);
    std::error_code f;
    fs::remove_all(pfad_, f);
}

void Schreiben(const std::string& pfad, const std::string& inhalt) {
    std::ofstream aus(pfad, std::ios::binary | std::ios::trunc);
    aus << inhalt;
    // The destructor of the stream would swallow a failed write; flushing here makes it visible.
    if (!aus.flush()) throw std::runtime_error("Schreiben: " + pfad);
}

std::string Lesen(const std::string& pfad) {
    std::ifstream ein(pfad, std::ios::binary);
    if (!ein) throw std::runtime_error("Lesen: " + pfad);
    return std::string(std::istreambuf_iterator<char>(ein), {});
}

std::set<std::string> Eintraege(const fs::path& ordner) {
    std::set<std::string> namen;
    for (const auto& e : fs::directory_iterator(ordner))
        namen.insert(e.path().filename());
    return namen;
}

TMeldung ImKindprozess(const fs::path& baum, const std::function<void()>& aktion,
                       const std::function<void()>& vorher) {
    const bool root = ::geteuid() == 0;
    if (root) Uebergeben(baum, Nobody);

    int rohr[2];
    if (::pipe(rohr) != 0) throw std::runtime_error("pipe");
    const pid_t kind = ::fork();
    if (kind < 0) throw std::runtime_error("fork");
    if (kind == 0) {
        ::close(rohr[0]);
        // Antwort: "0" für Erfolg, "1" und die Meldung für einen Fehler, "2" und
        // der Grund, wenn der Kindprozess selbst nicht richtig lief.
        std::string antwort;
        try {
            if (vorher) vorher();
            // Groups go before the user ID: after setresuid the process may no longer change them.
            if (root && (::setgroups(0, nullptr) != 0 || ::setresgid(Nobody, Nobody, Nobody) != 0 ||
                         ::setresuid(Nobody, Nobody, Nobody) != 0 || ::geteuid() == 0))
                antwort = "2Rechte abgeben ging nicht";
            else {
                aktion();
                antwort.assign(1, '0'); // "= \"0\"" gibt in g++ 12 eine falsche -Wrestrict-Warnung
            }
        } catch (const std::exception& e) {
            antwort = std::string("1") + e.what();
        }
        // _exit runs no destructors, so the child cannot delete the parent's temporary directory.
        const ssize_t n = ::write(rohr[1], antwort.data(), antwort.size());
        ::_exit(n == static_cast<ssize_t>(antwort.size()) ? 0 : 3);
    }
    ::close(rohr[1]);
    std::string antwort;
    char puffer[4096];
    // read returns 0 only when no write end is open, hence the close above. Reading before waitpid
    // keeps a child with a long message from blocking on a full pipe.
    for (ssize_t n; (n = ::read(rohr[0], puffer, sizeof puffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        antwort.append(puffer, static_cast<std::size_t>(n));
    }
    ::close(rohr[0]);
    int status = 0;
    ::waitpid(kind, &status, 0);
    if (root) Uebergeben(baum, 0);
    // A child killed by a signal or a short write (exit code 3) also ends here.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || antwort.empty() || antwort[0] == '2')
        throw std::runtime_error("Kindprozess gescheitert: " + antwort);
    if (antwort[0] == '0') return std::nullopt;
    return antwort.substr(1);
}

} // namespace testhilfen
