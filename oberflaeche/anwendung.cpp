#include "oberflaeche/anwendung.h"

#include "oberflaeche/bilder.h"
#include "oberflaeche/formular.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>

#include <clocale>

void FehlerMelden(const QString& meldung) {
    QMessageBox::critical(QApplication::activeWindow(), AnwendungsTitel,
                          meldung + QLatin1Char('.'));
}

namespace {
constexpr const char* AlleKategorien = "LC_ALL";
}

TDeutscheUmgebung::TDeutscheUmgebung()
    : hatte_(qEnvironmentVariableIsSet(AlleKategorien)), alt_(qgetenv(AlleKategorien)) {
    qputenv(AlleKategorien, "de_DE.UTF-8");
}

void TDeutscheUmgebung::Zuruecksetzen() {
    if (hatte_)
        qputenv(AlleKategorien, alt_);
    else
        qunsetenv(AlleKategorien);
    // Die C-Bibliothek wieder wie die Umgebung des Benutzers: die deutsche
    // Einstellung ist oft gar nicht installiert.
    std::setlocale(LC_ALL, "");
}

TAnwendung::TAnwendung(int& argc, char** argv) : QApplication(argc, argv) {
    // Spätestens hier liest Qt die Umgebung; die Sprache bleibt danach.
    QLocale::system();
    Zuruecksetzen();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Nur der Name, nicht der Anzeigename: der hinge sich an jeden Fenstertitel.
    setApplicationName(AnwendungsTitel);
    setDesktopFileName(DesktopName);
    setWindowIcon(ProgrammSymbol());
    // Fenster erben die Schrift ihres Elternfensters nicht; Menüs, Meldungen und
    // Dialoge nehmen die der Anwendung.
    setFont(FormularSchrift());
    // Qts eigene Texte deutsch, wie immer das System eingestellt ist. Fehlt die
    // Übersetzung (Paket qt6-translations-l10n), bleiben sie englisch.
    if (qtUebersetzung_.load(QStringLiteral("qtbase_de"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&qtUebersetzung_);
}
