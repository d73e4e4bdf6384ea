// Messung der Textseite des Hauptfensters mit einer großen Seite, ohne Bildschirm.
// Je Schritt: die Zeit vom Auslösen bis zum fertig gezeichneten Fenster und die
// längste Pause der Ereignisschleife in der halben Sekunde danach, in der Qt
// aufgeschobenes Layout nachholt; beides zusammen ist, was der Benutzer als
// Stocken merkt.
//
// Aufruf: messung_textseite [MB] [js|html]; bench/textseite.sh baut und ruft sie auf.
#include "oberflaeche/hauptform.h"
#include "oberflaeche/optionen.h"
#include "oberflaeche/richedit.h"
#include "oberflaeche/zeichensatz.h"
#include "seiten.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

namespace {

constexpr int Nachlauf = 500; // ms

// Rechenzeit des Prozesses: auf einer geteilten Maschine weniger verrauscht als die Uhr.
double Rechenzeit() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void Messen(QWidget& fenster, const char* schritt, const std::function<void()>& aktion) {
    QCoreApplication::processEvents();
    QElapsedTimer uhr;
    uhr.start();
    const double rechenAnfang = Rechenzeit();
    aktion();
    fenster.repaint();
    const double dauer = static_cast<double>(uhr.nsecsElapsed()) / 1e6;
    const double rechnen = Rechenzeit() - rechenAnfang;

    QElapsedTimer nach;
    nach.start();
    qint64 letzte = 0;
    qint64 pause = 0;
    while (nach.elapsed() < Nachlauf) {
        QCoreApplication::processEvents();
        const qint64 jetzt = nach.nsecsElapsed();
        pause = std::max(pause, jetzt - letzte);
        letzte = jetzt;
        QThread::usleep(500);
    }
    std::printf("%-32s %7.0f ms (CPU %7.0f ms)   danach längste Pause %6.0f ms\n", schritt, dauer,
                rechnen, static_cast<double>(pause) / 1e6);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QApplication anwendung(argc, argv);
    const double mb = argc > 1 ? std::atof(argv[1]) : 5.0;
    const bool html = argc > 2 && std::strcmp(argv[2], "html") == 0;

    THauptForm form;
    if (html) form.OptionForm.RBHTMLCodierung->setChecked(true);
    form.show();
    form.PageControl->setCurrentWidget(form.TabSheetText);
    Messen(form, "Fenster zeigen", [] {});

    const QString seite =
        BytesAlsText(RealistischeSeite(static_cast<std::size_t>(mb * 1024 * 1024)), zsWindows1252);
    // Wie aus dem Browser kopiert: die Seite formatiert als HTML und als Text.
    auto* daten = new QMimeData;
    QString formatiert = QStringLiteral("<html><body style=\"font-family:Arial; color:#333\">");
    for (const QString& zeile : seite.split(QLatin1Char('\n')))
        formatiert += QStringLiteral("<p><span style=\"font-size:12pt\">") + zeile.toHtmlEscaped() +
                      QStringLiteral("</span></p>");
    formatiert += QStringLiteral("</body></html>");
    daten->setHtml(formatiert);
    daten->setText(seite);
    QApplication::clipboard()->setMimeData(daten);
    std::printf("Seite: %.1f MB, %lld Zeichen, Modus %s\n", mb,
                static_cast<long long>(seite.size()), html ? "HTML" : "JavaScript");

    Messen(form, "Einfügen (HTML und Text)", [&] { form.BBTextEinfuegen->click(); });
    Messen(form, "Neuformatierung Klartext", [&] { form.TimerKlartextTimer(); });
    Messen(form, "Konvertieren", [&] { form.BTextCodieren->click(); });
    std::printf("Ergebnis: %lld Zeichen\n",
                static_cast<long long>(form.REdCode->document()->characterCount()));
    Messen(form, "Neuformatierung Code", [&] { form.TimerCodeTimer(); });
    Messen(form, "Kopieren (alles)", [&] { form.BBTextkopieren->click(); });
    Messen(form, "Größe ändern, Textseite vorn", [&] { form.resize(900, 700); });
    Messen(form, "Wechsel zur Seite Dateien",
           [&] { form.PageControl->setCurrentWidget(form.TabSheetDateien); });
    Messen(form, "Größe ändern, Dateien vorn", [&] { form.resize(700, 520); });
    Messen(form, "Wechsel zur Textseite",
           [&] { form.PageControl->setCurrentWidget(form.TabSheetText); });
    Messen(form, "Wechsel zu e-Mail",
           [&] { form.PageControl->setCurrentWidget(form.TabSheetEMail); });
    Messen(form, "Wechsel zur Textseite",
           [&] { form.PageControl->setCurrentWidget(form.TabSheetText); });
    return 0;
}
