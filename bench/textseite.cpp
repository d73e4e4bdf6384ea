// Messung der Textseite des Hauptfensters mit einer großen Seite, ohne Bildschirm.
// Je Schritt: die Zeit vom Auslösen, bis die Arbeit fertig und das Fenster
// gezeichnet ist (auch Arbeit neben dem Fenster), und die längste Pause der
// Ereignisschleife vom Auslösen bis eine halbe Sekunde danach, in der Qt
// aufgeschobenes Layout nachholt. Die Pause misst ein Zeitgeber, der alle
// 10 ms antworten soll, wie ein Fenstermanager mit _NET_WM_PING fragt, ob ein
// Fenster noch antwortet; über 300 ms merkt der Benutzer sie als Stocken.
//
// Aufruf: messung_textseite [MB] [js|html]; bench/textseite.sh baut und ruft sie
// auf und stellt die Kommandozeile mit derselben Seite daneben.
#include "codierung/seite.h"
#include "oberflaeche/hauptform.h"
#include "oberflaeche/optionen.h"
#include "oberflaeche/richedit.h"
#include "oberflaeche/zeichensatz.h"
#include "seiten.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

namespace {

constexpr int Nachlauf = 500; // ms
constexpr int Ping = 10;      // ms

// Rechenzeit des Prozesses (alle Fäden): auf einer geteilten Maschine weniger
// verrauscht als die Uhr.
double Rechenzeit() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void Warten(int ms) {
    QEventLoop schleife;
    QTimer::singleShot(ms, &schleife, &QEventLoop::quit);
    schleife.exec();
}

void Messen(THauptForm& form, const char* schritt, const std::function<void()>& aktion) {
    QCoreApplication::processEvents();
    QElapsedTimer uhr;
    uhr.start();
    const double rechenAnfang = Rechenzeit();
    qint64 letzte = 0;
    qint64 pause = 0;
    QTimer ping;
    ping.setInterval(Ping);
    QObject::connect(&ping, &QTimer::timeout, [&] {
        const qint64 jetzt = uhr.nsecsElapsed();
        pause = std::max(pause, jetzt - letzte);
        letzte = jetzt;
    });
    ping.start();
    aktion();
    // Arbeit neben dem Fenster ist fertig, wenn ihr Hinweis verschwindet.
    while (!form.LabelStatus->text().isEmpty())
        Warten(5);
    form.repaint();
    const double dauer = static_cast<double>(uhr.nsecsElapsed()) / 1e6;
    const double rechnen = Rechenzeit() - rechenAnfang;
    Warten(Nachlauf);
    pause = std::max(pause, uhr.nsecsElapsed() - letzte);
    std::printf("%-32s %7.0f ms (CPU %7.0f ms)   längste Pause %6.0f ms\n", schritt, dauer, rechnen,
                static_cast<double>(pause) / 1e6);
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
    {
        // Die Engine allein mit demselben Text, wie ihn die Textseite übergibt.
        TCodierOptionen optionen = form.OptionForm.AktuelleOptionen();
        const QString klartext = form.REdKlar->Text();
        optionen.Zeichensatz = ZeichensatzFuer({klartext}, optionen.Zeichensatz);
        const std::string bytes = TextAlsBytes(klartext, optionen.Zeichensatz);
        QElapsedTimer uhr;
        uhr.start();
        const std::string ergebnis = SeiteCodieren(bytes, optionen);
        std::printf("%-32s %7.0f ms (%zu Bytes)\n", "Engine allein",
                    static_cast<double>(uhr.nsecsElapsed()) / 1e6, ergebnis.size());
    }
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
