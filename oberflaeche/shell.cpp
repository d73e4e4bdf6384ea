#include "oberflaeche/shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <utility>

namespace {
std::function<void(const QUrl&)>& Umleitung() {
    static std::function<void(const QUrl&)> f;
    return f;
}
} // namespace

void ShellOeffnen(const QUrl& ziel) {
    if (Umleitung()) {
        Umleitung()(ziel);
        return;
    }
    QDesktopServices::openUrl(ziel);
}

void ShellUmleiten(std::function<void(const QUrl&)> f) {
    Umleitung() = std::move(f);
}

QString LiesmichPfad() {
    // applicationDirPath() folgt unter Linux dem Link in bin/ bis zur echten
    // Programmdatei, neben der die Datei installiert ist.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("liesmich.txt"));
}

void LiesmichOeffnen() {
    ShellOeffnen(QUrl::fromLocalFile(LiesmichPfad()));
}
