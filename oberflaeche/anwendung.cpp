#include "oberflaeche/anwendung.h"

#include "oberflaeche/formular.h"

#include <QMessageBox>

void FehlerMelden(const QString& meldung) {
    QMessageBox::critical(QApplication::activeWindow(), AnwendungsTitel,
                          meldung + QLatin1Char('.'));
}

TAnwendung::TAnwendung(int& argc, char** argv) : QApplication(argc, argv) {
    // Nur der Name, nicht der Anzeigename: der hinge sich an jeden Fenstertitel.
    setApplicationName(AnwendungsTitel);
}

bool TAnwendung::notify(QObject* empfaenger, QEvent* ereignis) {
    bool ergebnis = false;
    Abgesichert([&] { ergebnis = QApplication::notify(empfaenger, ereignis); });
    return ergebnis;
}
