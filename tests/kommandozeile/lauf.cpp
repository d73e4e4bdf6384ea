/*
 * Runs the command-line program in a child process and returns its exit code together with what it
 * wrote. Laufen passes input and output through files in a temporary folder; the child either
 * starts the built program or, given a TCodierwerk, calls Hauptprogramm in its own copy of the
 * test process. StartenMitTerminal instead puts standard error on a pseudo-terminal and reads it
 * while the child runs.
 */
#include "lauf.h"

#include "hilfen.h"

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testhilfen {

namespace {

// Führt das Programm im Kindprozess aus, mit den Codierern ohne neues
// Programm; nur dort aufrufen.
[[noreturn]] void Ausfuehren(const std::vector<std::string>& argumente, const fs::path& ordner,
                             const TCodierwerk* werk = nullptr) {
    std::vector<char*> argv;
    std::string programm = SEITENMANTEL_CLI;
    argv.push_back(programm.data());
    // argv needs writable strings that live until the call. All copies exist before the first
    // pointer is taken, so none moves afterwards.
    std::vector<std::string> kopie = argumente;
    for (auto& a : kopie)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::chdir(ordner.c_str()) != 0) ::_exit(127);
    // _exit skips the exit handlers and stdio buffers the child inherited from the test process;
    // exit would run and write them a second time. The closing null pointer is not counted in
    // argc.
    if (werk) ::_exit(Hauptprogramm(static_cast<int>(argv.size() - 1), argv.data(), *werk));
    ::execv(programm.c_str(), argv.data());
    ::_exit(127);
}

int Warten(pid_t kind) {
    int status = 0;
    while (::waitpid(kind, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal gives 128 plus the signal number, as in a shell: SIGSEGV, 11 on
    // Linux, becomes 139.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int Oeffnen(const fs::path& pfad, int flags) {
    // O_CLOEXEC closes this descriptor at execv; the copies dup2 makes on 0 to 2 lack the flag and
    // survive.
    const int fd = ::open(pfad.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("open " + pfad.string());
    return fd;
}

TLauf Laufen(const std::vector<std::string>& argumente, const std::string& eingabe,
             const fs::path& ordner, const fs::path& ausgabeNach, const TCodierwerk* werk) {
    // Über Dateien statt Pipes: keine Verklemmung bei großen Ausgaben.
    TTempOrdner puffer;
    Schreiben(puffer / "ein", eingabe);
    const pid_t kind = ::fork();
    if (kind < 0) throw std::runtime_error("fork");
    if (kind == 0) {
        const int ein = Oeffnen(puffer / "ein", O_RDONLY);
        // Opened before Ausfuehren changes the folder, so a relative ausgabeNach counts from the
        // caller's folder, not from ordner.
        const int aus = Oeffnen(ausgabeNach.empty() ? fs::path(puffer / "aus") : ausgabeNach,
                                O_WRONLY | O_CREAT | O_TRUNC);
        const int fehler = Oeffnen(puffer / "fehler", O_WRONLY | O_CREAT | O_TRUNC);
        if (::dup2(ein, 0) < 0 || ::dup2(aus, 1) < 0 || ::dup2(fehler, 2) < 0) ::_exit(127);
        Ausfuehren(argumente, ordner, werk);
    }
    TLauf lauf;
    // The output files are complete only once the child has ended, so they are read after this.
    lauf.exitCode = Warten(kind);
    if (ausgabeNach.empty()) lauf.ausgabe = Lesen(puffer / "aus");
    lauf.fehler = Lesen(puffer / "fehler");
    return lauf;
}

} // namespace

TLauf Starten(const std::vector<std::string>& argumente, const std::string& eingabe,
              const fs::path& ordner, const fs::path& ausgabeNach) {
    return Laufen(argumente, eingabe, ordner, ausgabeNach, nullptr);
}

TLauf StartenMitCodierwerk(const TCodierwerk& werk, const std::vector<std::string>& argumente,
                           const std::string& eingabe, const fs::path& ordner) {
    return Laufen(argumente, eingabe, ordner, {}, &werk);
}

TLauf StartenMitCodierer(TCodierer codierer, const std::vector<std::string>& argumente,
                         const std::string& eingabe, const fs::path& ordner) {
    TCodierwerk werk;
    werk.AmStueck = codierer;
    werk.Blockweise = [codierer](std::string_view text, const TCodierOptionen& optionen,
                                 TSenke& senke) {
        TErwartung erwartung;
        erwartung.ermitteln = false;
        const std::string ergebnis = codierer(text, optionen, erwartung);
        if (!ergebnis.empty()) senke.Schreiben(ergebnis);
    };
    return StartenMitCodierwerk(werk, argumente, eingabe, ordner);
}

TLauf StartenMitTerminal(const std::vector<std::string>& argumente, const fs::path& ordner) {
    int terminal = -1;
    int geraet = -1;
    if (::openpty(&terminal, &geraet, nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty");
    const pid_t kind = ::fork();
    if (kind < 0) throw std::runtime_error("fork");
    if (kind == 0) {
        const int leer = Oeffnen("/dev/null", O_RDWR);
        if (::dup2(leer, 0) < 0 || ::dup2(leer, 1) < 0 || ::dup2(geraet, 2) < 0) ::_exit(127);
        Ausfuehren(argumente, ordner);
    }
    ::close(geraet);
    // The parent's copy of geraet is closed by now; while it was open, read would keep waiting
    // after the child's end.
    TLauf lauf;
    char block[4096];
    // Nach dem Ende des Kindes liefert read auf der Terminal-Seite EIO.
    for (ssize_t n; (n = ::read(terminal, block, sizeof block)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        lauf.fehler.append(block, static_cast<std::size_t>(n));
    }
    ::close(terminal);
    // Waiting comes after reading: a child that fills the terminal buffer blocks until someone
    // reads, so waiting first might never end.
    lauf.exitCode = Warten(kind);
    return lauf;
}

} // namespace testhilfen
