// Rendert Hauptfenster (jede Seite) und Optionsdialog als PNG, zum Ansehen.
#include "oberflaeche/hauptform.h"
#include "oberflaeche/optionen.h"
#include "oberflaeche/richedit.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication anwendung(argc, argv);
    const QString ziel = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(ziel);

    THauptForm HauptForm;
    TOptionForm* OptionForm = &HauptForm.OptionForm;
    HauptForm.REdKlar->setPlainText(
        QStringLiteral("<html><body>\n<p>Hallo Welt</p>\n</body></html>"));
    HauptForm.show();
    OptionForm->show();

    bool gut = true;
    const auto speichern = [&](QWidget& fenster, const QString& name) {
        const QString pfad = ziel + QLatin1Char('/') + name + QStringLiteral(".png");
        gut = fenster.grab().save(pfad) && gut;
        std::printf("%s\n", qPrintable(pfad));
    };
    QTimer::singleShot(0, [&] {
        const char* namen[] = {"hauptfenster-dateien", "hauptfenster-text", "hauptfenster-email"};
        for (int seite = 0; seite < 3; ++seite) {
            HauptForm.PageControl->setCurrentIndex(seite);
            speichern(HauptForm, QString::fromLatin1(namen[seite]));
        }
        // Kleinste Fenstergröße: nichts darf sich überdecken.
        HauptForm.resize(HauptForm.minimumSizeHint());
        for (int seite = 0; seite < 3; ++seite) {
            HauptForm.PageControl->setCurrentIndex(seite);
            speichern(HauptForm, QString::fromLatin1(namen[seite]) + QStringLiteral("-minimal"));
        }
        speichern(*OptionForm, QStringLiteral("optionen"));
        anwendung.exit(gut ? 0 : 1);
    });
    return anwendung.exec();
}
