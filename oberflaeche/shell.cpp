/*
 * Opens a file or address with the program the desktop provides and reports a failure to the user.
 * A redirect, if set, receives the target and ends the call. Otherwise Windows and macOS answer at
 * once through Qt, while other systems start a child process whose failure arrives by signal after
 * ShellOeffnen has returned. Redirect and command are shared by the whole program and affect only
 * later calls.
 */
#include "oberflaeche/shell.h"

#include "oberflaeche/anwendung.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

std::function<void(const QUrl&)>& Umleitung() {
    static std::function<void(const QUrl&)> f;
    return f;
}

QStringList& Befehl() {
    static QStringList befehl;
    return befehl;
}

// Manche Arbeitsumgebungen lassen xdg-open auf den Browser warten; was so
// lange läuft, hat ein Programm gestartet.
constexpr int GestartetNach = 10000; // ms

QString Anzeige(const QUrl& ziel) {
    return ziel.isLocalFile() ? QDir::toNativeSeparators(ziel.toLocalFile())
                              : ziel.toDisplayString();
}

void Scheitern(const QUrl& ziel) {
    // Checked only after opening has failed, to tell a missing file from a missing program.
    if (ziel.isLocalFile() && !QFileInfo::exists(ziel.toLocalFile())) {
        FehlerMelden(QStringLiteral("Datei %1 nicht gefunden").arg(Anzeige(ziel)));
        return;
    }
    FehlerMelden(ziel.isLocalFile()
                     ? QStringLiteral("Für die Datei %1 ließ sich kein Programm zum Anzeigen "
                                      "starten")
                           .arg(Anzeige(ziel))
                     : QStringLiteral("Für die Adresse %1 ließ sich kein Programm starten")
                           .arg(Anzeige(ziel)));
}

} // namespace

void ShellOeffnen(const QUrl& ziel) {
    if (Umleitung()) {
        Umleitung()(ziel);
        return;
    }
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    if (!QDesktopServices::openUrl(ziel)) Scheitern(ziel);
#else
    // QDesktopServices startet xdg-open nur und erfährt so nie, dass es scheitert.
    QStringList befehl = Befehl().isEmpty() ? QStringList{QStringLiteral("xdg-open")} : Befehl();
    // Ohne Eltern: beim Programmende bleibt ein Browser, den xdg-open noch hält, offen.
    auto* prozess = new QProcess;
    // takeFirst also removes the program from this local copy, so what remains is its arguments
    // and the target goes last; the order of these two calls matters.
    prozess->setProgram(befehl.takeFirst());
    prozess->setArguments(befehl << (ziel.isLocalFile() ? ziel.toLocalFile()
                                                        : QString::fromLatin1(ziel.toEncoded())));
    prozess->setProcessChannelMode(QProcess::ForwardedChannels);
    prozess->setStandardInputFile(QProcess::nullDevice());
    // Shared by the callbacks, which outlive this call; true while a failure still counts and
    // nothing has been reported.
    auto beobachtet = std::make_shared<bool>(true);
    const auto melden = [ziel, beobachtet] {
        if (!std::exchange(*beobachtet, false)) return;
        Abgesichert([&] { Scheitern(ziel); });
    };
    QObject::connect(prozess, &QProcess::errorOccurred, prozess,
                     [prozess, melden](QProcess::ProcessError fehler) {
                         // Only a failed start comes without finished, so it must report and
                         // delete here; after a crash, finished does both.
                         if (fehler != QProcess::FailedToStart) return;
                         melden();
                         prozess->deleteLater();
                     });
    QObject::connect(prozess, &QProcess::finished, prozess,
                     [prozess, melden](int code, QProcess::ExitStatus art) {
                         if (art != QProcess::NormalExit || code != 0) melden();
                         prozess->deleteLater();
                     });
    // Exit code 3 after 2 seconds is reported, after 12 seconds it is not. With prozess as
    // context, the timer lapses if the process object is deleted first.
    QTimer::singleShot(GestartetNach, prozess, [beobachtet] { *beobachtet = false; });
    prozess->start();
#endif
}

void ShellUmleiten(std::function<void(const QUrl&)> f) {
    Umleitung() = std::move(f);
}

// The first entry is the program, the rest its leading arguments; an empty list brings back
// xdg-open.
void ShellBefehlSetzen(QStringList befehl) {
    Befehl() = std::move(befehl);
}

QString LiesmichPfad() {
    // applicationDirPath() folgt unter Linux dem Link in bin/ bis zur echten
    // Programmdatei, neben der die Datei installiert ist.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("liesmich.txt"));
}

void LiesmichOeffnen() {
    ShellOeffnen(QUrl::fromLocalFile(LiesmichPfad()));
}
