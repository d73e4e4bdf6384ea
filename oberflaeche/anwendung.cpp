#include "oberflaeche/anwendung.h"

#include "oberflaeche/bilder.h"
#include "oberflaeche/formular.h"

#include <QLibraryInfo>
#include <QMessageBox>

void FehlerMelden(const QString& meldung) {
    QMessageBox::critical(QApplication::activeWindow(), AnwendungsTitel,
                          meldung + QLatin1Char('.'));
}

TAnwendung::TAnwendung(int& argc, char** argv) : QApplication(argc, argv) {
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

bool TAnwendung::notify(QObject* empfaenger, QEvent* ereignis) {
    bool ergebnis = false;
    Abgesichert([&] { ergebnis = QApplication::notify(empfaenger, ereignis); });
    return ergebnis;
}
