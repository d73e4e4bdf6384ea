// Hauptfenster: Umwandeln auf Text- und e-Mail-Seite, Zwischenablage,
// Registerwechsel und die Dateiliste mit ihrem Lauf.
#include "codierung/maillink.h"
#include "codierung/seite.h"
#include "dateien/dateifehler.h"
#include "oberflaeche/bericht.h"
#include "oberflaeche/dateiliste.h"
#include "oberflaeche/hauptform.h"
#include "oberflaeche/optionen.h"
#include "oberflaeche/richedit.h"
#include "oberflaeche/shell.h"
#include "oberflaeche/spinedit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <functional>
#include <map>
#include <memory>
#include <string>

// QTest::addColumn and QFETCH carry values through QVariant, which needs these types registered.
// The macro has to stand outside any namespace and before the first use of the type in a data
// table.
Q_DECLARE_METATYPE(TZeichensatz)
Q_DECLARE_METATYPE(std::string)

namespace {

// Hauptfenster mit vorgegebener Dateiauswahl statt des modalen Dialogs.
class TPruefForm : public THauptForm {
  public:
    // What the next click on the choose button receives. An empty list stands for a cancelled
    // dialog, which is also the state of a fresh form.
    QStringList Auswahl;

    // The qualified call goes past the override below to the real modal dialog. Dateidialog uses
    // it; a plain call would just return Auswahl.
    QStringList EchterDialog() { return THauptForm::OpenDialogExecute(); }

  protected:
    QStringList OpenDialogExecute() override { return Auswahl; }
};

// Snapshot of one message box or report, taken while the window is still open, since the window
// may be gone when the test compares. For a message box the fields from zeilen on keep their
// defaults; for a report they are filled as well.
struct TMeldung {
    QString titel;
    QString text;
    QMessageBox::Icon symbol = QMessageBox::NoIcon;
    bool knopfFrei = false; // Zustand von "&Konvertieren", während die Meldung steht
    QStringList zeilen;     // die Liste eines Berichts
    bool bericht = false;
    QRect rahmen; // Lage auf dem Bildschirm, mit Rahmen
    bool rollbar = false;
    QString kopiert;      // Zwischenablage nach "Kopieren" ohne Auswahl
    QString kopiertStrgC; // nach Strg+C mit der ersten Zeile gewählt
};

// Das Fortschrittsfenster hat genau einen Knopf: "Abbrechen".
QPushButton* AbbrechenKnopf(QDialog& fortschritt) {
    // Returns null as soon as there is a second button or another caption. Fortschritt relies on
    // that to tell the progress window from other dialogs that happen to be visible.
    const auto knoepfe = fortschritt.findChildren<QPushButton*>();
    return knoepfe.size() == 1 && knoepfe.first()->text() == QStringLiteral("Abbrechen")
               ? knoepfe.first()
               : nullptr;
}

// Das Fortschrittsfenster eines Laufs, solange es offen ist; es ist nicht
// modal, damit das Hauptfenster das Schließen annimmt.
QDialog* Fortschritt() {
    // Searches the top-level windows instead of asking for the active modal one, because the
    // progress window is not modal. Hidden dialogs and dialogs without the single cancel button
    // are passed over; null means that no run is showing its progress.
    for (QWidget* fenster : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(fenster);
            dialog && dialog->isVisible() && AbbrechenKnopf(*dialog))
            return dialog;
    return nullptr;
}

// Schließt jeden Meldungskasten und jeden Bericht, sobald er modal erscheint,
// und merkt ihn sich. beimFortschritt läuft einmal, wenn das Fortschrittsfenster
// eines Laufs erscheint.
class TMeldungsfaenger {
  public:
    // The catcher has to exist before the click that opens a modal window, because that click
    // returns only after the window has closed. The button is borrowed and must outlive the
    // catcher; its enabled state is recorded with every message. Without a callback the progress
    // window is left alone.
    explicit TMeldungsfaenger(const QPushButton* knopf,
                              std::function<void(QDialog&)> beimFortschritt = {})
        : knopf_(knopf), beimFortschritt_(std::move(beimFortschritt)) {
        // Runs from whichever event loop is active, including the one of the modal window itself.
        // One firing handles at most one window, with message boxes tested first, then reports,
        // then the progress window, so several messages arrive in Meldungen in the order in which
        // they appeared.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* fenster = QApplication::activeModalWidget();
            if (auto* kasten = qobject_cast<QMessageBox*>(fenster)) {
                TMeldung m;
                m.titel = kasten->windowTitle();
                m.text = kasten->text();
                m.symbol = kasten->icon();
                m.knopfFrei = knopf_->isEnabled();
                Meldungen.append(m);
                // A question is answered through its real button, so the code that asked sees the
                // same result as after a user's click. If the question does not offer Antwort, or
                // the box is no question, done(Ok) closes it; otherwise the test would hang in the
                // modal loop.
                if (QAbstractButton* knopf = kasten->button(Antwort);
                    kasten->icon() == QMessageBox::Question && knopf)
                    knopf->click();
                else
                    kasten->done(QMessageBox::Ok);
            } else if (auto* bericht = qobject_cast<TBerichtForm*>(fenster)) {
                TMeldung m;
                m.titel = bericht->windowTitle();
                m.text = bericht->LText->text();
                m.symbol = bericht->Art();
                m.knopfFrei = knopf_->isEnabled();
                for (int i = 0; i < bericht->LBZeilen->count(); ++i)
                    m.zeilen << bericht->LBZeilen->item(i)->text();
                m.bericht = true;
                m.rahmen = bericht->frameGeometry();
                // A scroll range above 0 means that the list has more lines than fit into its
                // visible height. BerichtPasstAufDenBildschirm depends on this value.
                m.rollbar = bericht->LBZeilen->verticalScrollBar()->maximum() > 0;
                // The order matters: "Kopieren" is pressed while nothing has been selected here,
                // then row 0 is selected and Ctrl+C is sent. The clipboard is read after each
                // step, since the second copy replaces the first. A report with its copy button
                // hidden leaves both texts empty.
                if (bericht->BKopieren->isVisible()) {
                    bericht->BKopieren->click();
                    m.kopiert = QApplication::clipboard()->text();
                    bericht->LBZeilen->setCurrentRow(0);
                    QTest::keyClick(bericht->LBZeilen, Qt::Key_C, Qt::ControlModifier);
                    m.kopiertStrgC = QApplication::clipboard()->text();
                }
                Meldungen.append(m);
                bericht->accept();
            } else if (QDialog* dialog = Fortschritt();
                       dialog && beimFortschritt_ && !fortschrittGesehen_) {
                // Set before the call, so that the callback runs once per catcher although the
                // progress window stays open over many further timer firings.
                fortschrittGesehen_ = true;
                beimFortschritt_(*dialog);
            }
        });
        // Polling every 10 ms needs a running event loop. Tests whose click blocks in a modal
        // window get it from that window; the others must wait with a QTRY macro before they look
        // at Meldungen.
        timer_.start(10);
    }
    QList<TMeldung> Meldungen;
    // Was auf eine Frage geantwortet wird.
    QMessageBox::StandardButton Antwort = QMessageBox::No;

  private:
    const QPushButton* knopf_;
    std::function<void(QDialog&)> beimFortschritt_;
    bool fortschrittGesehen_ = false;
    QTimer timer_;
};

// Wie der Dateimanager: erst über das Ziel ziehen, dann ablegen. Falsch, wenn
// das Ziel das Ziehen nicht annimmt.
bool Hineinziehen(QWidget* ziel, const QStringList& pfade) {
    QMimeData daten;
    QList<QUrl> urls;
    for (const QString& pfad : pfade)
        urls << QUrl::fromLocalFile(pfad);
    // Local paths become file URLs, the form in which a file manager offers them. The events only
    // point to daten; sendEvent delivers at once, so the local object lives long enough.
    daten.setUrls(urls);
    QDragEnterEvent hinein(QPoint(10, 10), Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ziel, &hinein);
    // A real drag that is refused on entry brings no drop either, so the sequence ends here and
    // the caller's QVERIFY reports it.
    if (!hinein.isAccepted()) return false;
    QDragMoveEvent ueber(QPoint(10, 10), Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ziel, &ueber);
    QDropEvent ablegen(QPointF(10, 10), Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ziel, &ablegen);
    // True says that the drag was accepted on entry, not that the drop changed anything.
    // AblegenOhneDoppelte also gets true from a drop that adds no line, so callers check the
    // content themselves.
    return true;
}

// The placeholder keeps a file that cannot be opened apart from an empty one and shows up readably
// in a failed comparison.
QByteArray Lesen(const QString& pfad) {
    QFile datei(pfad);
    return datei.open(QIODevice::ReadOnly) ? datei.readAll() : QByteArray("(fehlt)");
}

void Schreiben(const QString& pfad, const QByteArray& inhalt) {
    QFile datei(pfad);
    // QVERIFY leaves just this helper when the file cannot be opened; the failure is recorded, but
    // the calling test runs on. The content reaches the disk at the latest when datei is destroyed
    // at the end of the function.
    QVERIFY(datei.open(QIODevice::WriteOnly));
    datei.write(inhalt);
}

// The codec works with CRLF while toPlainText() separates lines with a bare LF, so results are
// brought to LF before they are compared. A CR without a following LF is kept and would still show
// as a difference.
QString OhneCR(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace

class THauptFormTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    void Anfangszustand();
    void TextKonvertieren_data();
    void TextKonvertieren();
    void KeineC1Referenzen_data();
    void KeineC1Referenzen();
    void GrosserTextImHintergrund();
    void FehlerImHintergrund();
    void GrossesEinfuegen();
    void MailLink_data();
    void MailLink();
    void BetreffUnterDerAdresse();
    void TextImMailModus();
    void TextUnterRichtlinie_data();
    void TextUnterRichtlinie();
    void Spiegeln_data();
    void Spiegeln();
    void Kopieren_data();
    void Kopieren();
    void Registerwechsel_data();
    void Registerwechsel();
    void AltKNurVordersteSeite();
    void VorschauAusDatei_data();
    void VorschauAusDatei();
    void OeffnenScheitert_data();
    void OeffnenScheitert();
    void OptionenVonDerEMailSeite();
    void ImBrowserAnsehen_data();
    void ImBrowserAnsehen();
    void TastenkuerzelEMail_data();
    void TastenkuerzelEMail();
    void TastenkuerzelEindeutig_data();
    void TastenkuerzelEindeutig();
    void MenueOptionenZeigtEigenenDialog();
    void Dateidialog();
    void DateienWaehlen_data();
    void DateienWaehlen();
    void Entfernen_data();
    void Entfernen();
    void Ablegen();
    void AblegenOhneDoppelte();
    void AblegenImKlartext_data();
    void AblegenImKlartext();
    void EinfuegenNimmtDenText_data();
    void EinfuegenNimmtDenText();
    void LeereListe();
    void DateilaufMitFehler();
    void Zuruecksetzen();
    void BerichtKopieren();
    void ZuruecksetzenMitFehlern();
    void ZuruecksetzenGeaendert_data();
    void ZuruecksetzenGeaendert();
    void FehlerInJedemLauf_data();
    void FehlerInJedemLauf();
    void Dateilauf_data();
    void Dateilauf();
    void BerichtPasstAufDenBildschirm();
    void AbbrechenNachDerLaufendenDatei();
    void ZuruecksetzenAbbrechen();
    void SchliessenWaehrendDesLaufs_data();
    void SchliessenWaehrendDesLaufs();

  private:
    void Zeigen();
    std::unique_ptr<TPruefForm> form;
    TOptionForm* optionen = nullptr;
};

// QtTest calls this before each test and each data row, so no row sees options, list entries or
// editor text of the one before. optionen points into the form and is valid exactly as long as the
// form; ImBrowserAnsehen, which destroys the form early, must not use it afterwards.
void THauptFormTest::init() {
    form = std::make_unique<TPruefForm>();
    optionen = &form->OptionForm;
}

void THauptFormTest::cleanup() {
    form.reset();
}

// Focus, Alt shortcuts and visibility checks need a shown and active window. Tests that merely
// press buttons and read editors can do without it. As in Schreiben, a failed QVERIFY ends this
// helper and not the calling test.
void THauptFormTest::Zeigen() {
    form->show();
    QApplication::setActiveWindow(form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void THauptFormTest::Anfangszustand() {
    Zeigen();
    QCOMPARE(form->PageControl->currentWidget(), form->TabSheetDateien);
    QVERIFY(form->MMOptionen->isEnabled());
    QVERIFY(form->CBSicherungskopien->isChecked());
    QVERIFY(form->CBManuelleBeschreibung->isChecked());
    QVERIFY(form->CBBeschrCodieren->isChecked());
    QVERIFY(!form->TimerKlartext->isActive());
    QVERIFY(!form->TimerCode->isActive());
    // Both delay timers must be idle in a fresh window with their interval of two seconds already
    // set. Later tests take an active timer as the sign that an editor's text has changed.
    QCOMPARE(form->TimerKlartext->interval(), 2000);
    QCOMPARE(form->TimerCode->interval(), 2000);
}

void THauptFormTest::TextKonvertieren_data() {
    QTest::addColumn<bool>("html");
    // The number is the index in CBZeichensatz, not a TZeichensatz. As the row names show, 0 is
    // automatic, 1 UTF-8, 2 Windows-1252 and 8 Shift_JIS; reordering the box means changing these
    // rows as well.
    QTest::addColumn<int>("zeichensatzWahl");
    QTest::addColumn<QString>("klartext");
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<TZeichensatz>("zeichensatz");

    const QString seite = QStringLiteral("<p>Grüße ÿ</p>\n<b>x</b>");
    // The literal is split because a hex escape takes in as many hex digits as follow: written in
    // one piece, the "e" would become part of \xDF. The line ends in CRLF although the editor text
    // above has LF, since the window passes CRLF to the codec.
    const std::string seite1252 = "<p>Gr\xFC\xDF"
                                  "e \xFF</p>\r\n<b>x</b>";
    QTest::newRow("JavaScript") << false << 0 << seite << seite1252 << zsWindows1252;
    QTest::newRow("HTML") << true << 0 << seite << seite1252 << zsWindows1252;
    // With automatic choice the euro sign already leads to UTF-8, although Windows-1252 has a code
    // for it. The umlauts and "ÿ" in the rows above stay with Windows-1252.
    QTest::newRow("Euro automatisch")
        << true << 0 << QStringLiteral("<p>€</p>") << std::string("<p>\xE2\x82\xAC</p>") << zsUTF8;
    QTest::newRow("leerer Editor") << false << 0 << QString() << std::string() << zsWindows1252;
    QTest::newRow("automatisch mit fremdem Zeichen")
        << true << 0 << QStringLiteral("<p>ä→</p>") << std::string("<p>\xC3\xA4\xE2\x86\x92</p>")
        << zsUTF8;
    // The arrow has no byte in Windows-1252. With that charset fixed, the window has to hand it
    // over as the reference &#8594; (U+2192), while the umlaut remains the single byte E4.
    QTest::newRow("Windows-1252 mit fremdem Zeichen")
        << true << 2 << QStringLiteral("<p>ä→</p>") << std::string("<p>\xE4&#8594;</p>")
        << zsWindows1252;
    QTest::newRow("UTF-8 gewählt")
        << false << 1 << QStringLiteral("ä") << std::string("\xC3\xA4") << zsUTF8;
    // Im Editor stehen Zeichen: Shift_JIS codiert dieselben Codepunkte wie UTF-8.
    QTest::newRow("Shift_JIS gewählt") << true << 8 << QStringLiteral("<p>日本</p>")
                                       << std::string("<p>\xE6\x97\xA5\xE6\x9C\xAC</p>") << zsUTF8;
}

void THauptFormTest::TextKonvertieren() {
    QFETCH(bool, html);
    QFETCH(int, zeichensatzWahl);
    QFETCH(QString, klartext);
    QFETCH(std::string, bytes);
    QFETCH(TZeichensatz, zeichensatz);
    if (html) optionen->RBHTMLCodierung->click();
    optionen->CBZeichensatz->setCurrentIndex(zeichensatzWahl);
    optionen->SpEdWieOft->setText(QStringLiteral("3"));
    form->REdKlar->setPlainText(klartext);
    // A known old result, so that a conversion that writes nothing is noticed, also in the row
    // with the empty editor.
    form->REdCode->setPlainText(QStringLiteral("alt"));

    form->BTextCodieren->click();

    // The expected text comes from the codec itself, called with the options as the dialog reports
    // them. Just the charset is replaced by the one from the table, because the automatic choice
    // depends on the text. The test thus checks how the window turns text into bytes and back, not
    // the coding as such.
    TCodierOptionen erwartet = optionen->AktuelleOptionen();
    erwartet.Zeichensatz = zeichensatz;
    const std::string ergebnis = SeiteCodieren(bytes, erwartet);
    // Latin-1 suffices for reading the Windows-1252 results, because the bytes used in these rows
    // (DF, E4, FC, FF) mean the same characters in both charsets. A row with a byte from 80 to 9F
    // would need a real Windows-1252 conversion here.
    const QString text =
        zeichensatz == zsUTF8 ? QString::fromUtf8(ergebnis) : QString::fromLatin1(ergebnis);
    QCOMPARE(form->REdCode->toPlainText(), OhneCR(text));
    QCOMPARE(form->REdKlar->toPlainText(), klartext);
}

void THauptFormTest::KeineC1Referenzen_data() {
    QTest::addColumn<bool>("mail");
    QTest::addColumn<int>("zeichensatzWahl");
    QTest::newRow("Textseite automatisch") << false << 0;
    QTest::newRow("Textseite Windows-1252") << false << 2;
    QTest::newRow("Mail-Link automatisch") << true << 0;
    QTest::newRow("Mail-Link Windows-1252") << true << 2;
}

// Zeichen, die Windows-1252 auf 0x80 bis 0x9F legt, kommen als Referenz ihres
// Codepunkts heraus, wie sie die Kommandozeile für UTF-8 schreibt, nie als
// C1-Referenz ("&#150;"), die Prüfprogramme abweisen.
void THauptFormTest::KeineC1Referenzen() {
    QFETCH(bool, mail);
    QFETCH(int, zeichensatzWahl);
    optionen->RBHTMLCodierung->click();
    // Index 0 is the automatic choice and 2 is Windows-1252. The sample text is the critical one
    // for both, since each of its four special characters has a code between 80 and 9F in
    // Windows-1252.
    optionen->CBZeichensatz->setCurrentIndex(zeichensatzWahl);
    const QString text = QStringLiteral("Preis – 5 € „netto“");
    QString ergebnis;
    if (mail) {
        form->EdEmail->setText(QStringLiteral("a@b.de"));
        form->EdBeschreibungstext->setText(text);
        form->BMailCodieren->click();
        ergebnis = form->REdMailcodiert->Text();
    } else {
        form->REdKlar->TextSetzen(QStringLiteral("<p>") + text + QStringLiteral("</p>"));
        form->BTextCodieren->click();
        ergebnis = form->REdCode->Text();
    }
    // Code points of the en dash, the euro sign and the lower and upper German quotation marks. In
    // Windows-1252 the dash is the byte 0x96, so taking the byte for the code point would give
    // &#150; in place of &#8211;.
    for (const char* referenz : {"&#8211;", "&#8364;", "&#8222;", "&#8220;"})
        QVERIFY2(ergebnis.contains(QLatin1String(referenz)), qPrintable(ergebnis));
    // The pattern covers exactly the decimal numbers 128 to 159: 12[89] matches 128 and 129,
    // 1[3-5][0-9] matches 130 to 159. The semicolon keeps longer numbers such as &#1280; from
    // matching.
    QVERIFY2(!ergebnis.contains(QRegularExpression(QStringLiteral("&#(12[89]|1[3-5][0-9]);"))),
             qPrintable(ergebnis));
}

// Ein großer Text wird neben dem Fenster umgewandelt: derweil stehen ein
// Wartezeiger und ein Hinweis da, der Klartext nimmt nichts an, und das
// Fenster bearbeitet weiter Ereignisse. Das Ergebnis ist dasselbe wie sonst.
void THauptFormTest::GrosserTextImHintergrund() {
    optionen->RBHTMLCodierung->click();
    const QString klartext =
        QStringLiteral("<p>Grüße – aus dem Hintergrund</p>\n").repeated(TRichEdit::GrossAb / 30);
    // One line has 35 characters and is repeated GrossAb / 30 times, which gives about a sixth
    // more than the threshold. The check guards the test itself: with a shorter line the text
    // would be converted directly and the states below would not occur.
    QVERIFY(klartext.size() >= TRichEdit::GrossAb);
    form->REdKlar->TextSetzen(klartext);
    Zeigen();
    form->BTextCodieren->click();

    // Checked right after the click without running the event loop. The result cannot have been
    // delivered yet, so the hint, the lock and the wait cursor must already stand when the click
    // returns.
    QVERIFY(!form->LabelStatus->text().isEmpty());
    QVERIFY(!form->BTextCodieren->isEnabled());
    QVERIFY(form->REdKlar->isReadOnly());
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // Die Ereignisschleife läuft: ein Zeitgeber kommt an, bevor das Ergebnis da ist.
    int ticks = 0;
    QTimer zeitgeber;
    connect(&zeitgeber, &QTimer::timeout, [&] { ++ticks; });
    zeitgeber.start(0);
    // The emptied hint marks the end of the background work. The waiting macro runs the event
    // loop, which delivers both the ticks and the result; the 30 seconds are an upper limit and
    // not a fixed delay.
    QTRY_VERIFY_WITH_TIMEOUT(form->LabelStatus->text().isEmpty(), 30000);
    QVERIFY(ticks > 0);

    QVERIFY(form->BTextCodieren->isEnabled());
    QVERIFY(!form->REdKlar->isReadOnly());
    // An override cursor is kept on a stack in the application, so one that is not taken back
    // would remain beyond this window. Null means that setting and restoring were balanced.
    QVERIFY(!QApplication::overrideCursor());
    TCodierOptionen erwartet = optionen->AktuelleOptionen();
    // UTF-8 is expected since the en dash in the text triggers the automatic choice just as the
    // euro sign does in TextKonvertieren. The bytes are given CRLF line ends, because that is what
    // the window feeds to the codec.
    erwartet.Zeichensatz = zsUTF8;
    const std::string bytes = klartext.toUtf8().replace("\n", "\r\n").toStdString();
    QCOMPARE(OhneCR(form->REdCode->Text()),
             OhneCR(QString::fromUtf8(SeiteCodieren(bytes, erwartet))));
    // The background route must leave the same trace as the direct one: writing the result starts
    // the delay timer of the result editor.
    QVERIFY(form->TimerCode->isActive());
    QCOMPARE(form->REdKlar->Text(), QString(klartext).replace(u'\n', QStringLiteral("\r\n")));
}

// Ein Fehler im Hintergrund kommt als Fehlerkasten an; das Fenster bleibt
// bedienbar und das Ergebnis, wie es war.
void THauptFormTest::FehlerImHintergrund() {
    // Eine Richtlinie, die keinem Skript etwas erlaubt: die Skript-Codierung
    // machte die Seite unbrauchbar.
    const QString klartext = QStringLiteral("<head><meta http-equiv=\"Content-Security-Policy\" "
                                            "content=\"script-src 'none'\"></head>\n") +
                             QStringLiteral("<p>Text</p>\n").repeated(TRichEdit::GrossAb / 10);
    form->REdKlar->TextSetzen(klartext);
    form->REdCode->TextSetzen(QStringLiteral("alt"));
    Zeigen();
    TMeldungsfaenger faenger(form->BTextCodieren);
    form->BTextCodieren->click();
    // The click returns while the work is still going on, so the error box comes later from the
    // event loop and has to be waited for. The other tests with a short text can count the
    // messages directly after the click.
    QTRY_COMPARE_WITH_TIMEOUT(faenger.Meldungen.size(), 1, 30000);
    const TMeldung& m = faenger.Meldungen.first();
    QCOMPARE(m.titel, QStringLiteral("Seiten-Mantel"));
    QCOMPARE(m.symbol, QMessageBox::Critical);
    QVERIFY2(m.text.endsWith(u'.') && m.text.contains(QStringLiteral("script-src")),
             qPrintable(m.text));
    QCOMPARE(form->REdCode->Text(), QStringLiteral("alt"));
    // After an error the same things have to be undone as after a success: hint, button, write
    // protection and cursor. If one of them were reset just on the successful path, the window
    // would stay locked here.
    QVERIFY(form->LabelStatus->text().isEmpty());
    QVERIFY(form->BTextCodieren->isEnabled());
    QVERIFY(!form->REdKlar->isReadOnly());
    QVERIFY(!QApplication::overrideCursor());
}

// Ein großer Text aus der Zwischenablage ersetzt die Auswahl in einem Schritt,
// neben dem Fenster gebaut; die Schreibmarke steht dahinter.
void THauptFormTest::GrossesEinfuegen() {
    form->REdKlar->TextSetzen(QStringLiteral("Anfang|Ende"));
    QTextCursor auswahl = form->REdKlar->textCursor();
    auswahl.setPosition(6);
    // Positions 6 to 7 enclose the "|" between "Anfang" and "Ende". Pasting must replace this one
    // character and keep both words around it.
    auswahl.setPosition(7, QTextCursor::KeepAnchor);
    form->REdKlar->setTextCursor(auswahl);
    // Each repetition has 8 characters, of which 7 remain once the object character is dropped.
    // Dividing by 7 and adding 1 keeps the text above GrossAb even then, so the background route
    // is taken in either way of counting.
    const QString gross = QStringLiteral("Zeile\uFFFC\r\n").repeated(TRichEdit::GrossAb / 7 + 1);
    QApplication::clipboard()->setText(gross);
    Zeigen();
    form->BBTextEinfuegen->click();
    QVERIFY(!form->LabelStatus->text().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(form->LabelStatus->text().isEmpty(), 30000);
    const QString eingefuegt = QString(gross).remove(QChar(0xFFFC));
    QCOMPARE(form->REdKlar->Text(), QStringLiteral("Anfang") + eingefuegt + QStringLiteral("Ende"));
    // characterCount() includes the closing paragraph mark of the document, so minus 1 is the last
    // cursor position, and minus 4 goes back over "Ende". The cursor therefore has to stand
    // directly behind the inserted text.
    QCOMPARE(form->REdKlar->textCursor().position(),
             form->REdKlar->document()->characterCount() - 1 - 4);
    QVERIFY(form->TimerKlartext->isActive());
}

void THauptFormTest::MailLink_data() {
    QTest::addColumn<QString>("adresse");
    QTest::addColumn<QString>("beschreibung");
    QTest::addColumn<bool>("codieren");
    QTest::addColumn<QString>("ergebnis");
    QTest::addColumn<QString>("betreff");

    // Common start of the link targets expected below, written as the references that the
    // conversion produces. The rows append just their own address and, where given, the subject.
    const QString ziel = QStringLiteral("&#109;&#97;&#105;&#108;&#116;&#111;&#58;");
    // "?subject=Gr%C3%BC%C3%9Fe%20%26%20Co" als Referenzen.
    const QString betreff = QStringLiteral(
        "&#63;&#115;&#117;&#98;&#106;&#101;&#99;&#116;&#61;&#71;&#114;&#37;&#67;&#51;&#37;&#66;"
        "&#67;&#37;&#67;&#51;&#37;&#57;&#70;&#101;&#37;&#50;&#48;&#37;&#50;&#54;&#37;&#50;&#48;"
        "&#67;&#111;");
    QTest::newRow("leere Adresse lässt alles stehen") << ""
                                                      << "Text" << true << "vorher" << QString();
    // The check for a missing address looks for an empty text and does not trim it. Three spaces
    // therefore produce a link, and they stand in it as they are, not as references.
    QTest::newRow("nur Leerzeichen wird umgewandelt")
        << "   "
        << "   " << true << "<a href=\"" + ziel + "   \">   </a>" << QString();
    QTest::newRow("Adresse als Beschreibung")
        << "a@b"
        << "a@b" << true << "<a href=\"" + ziel + "&#97;&#64;&#98;\">&#97;&#64;&#98;</a>"
        << QString();
    QTest::newRow("Beschreibung uncodiert")
        << "a@b"
        << "<b>Mail</b>" << false << "<a href=\"" + ziel + "&#97;&#64;&#98;\"><b>Mail</b></a>"
        << QString();
    // The address uses the code point of the character, 228, whatever charset is chosen. The
    // subject in the next row is treated differently: there the UTF-8 bytes are percent-coded
    // first and then turned into references.
    QTest::newRow("Umlaut als Codepunkt")
        << "ä@b"
        << "" << true << "<a href=\"" + ziel + "&#228;&#64;&#98;\"></a>" << QString();
    // Der Betreff geht als UTF-8 prozentcodiert ins Ziel, unabhängig vom Zeichensatz.
    QTest::newRow("Betreff mit Umlauten und &")
        << "a@b"
        << "Mail" << false << "<a href=\"" + ziel + "&#97;&#64;&#98;" + betreff + "\">Mail</a>"
        << QStringLiteral("Grüße & Co");
    QTest::newRow("Betreff ohne Adresse lässt alles stehen")
        << ""
        << "Mail" << false << "vorher" << QStringLiteral("Grüße");
}

void THauptFormTest::MailLink() {
    QFETCH(QString, adresse);
    QFETCH(QString, beschreibung);
    QFETCH(bool, codieren);
    QFETCH(QString, ergebnis);
    QFETCH(QString, betreff);
    // A marker for the rows without an address: the old content must survive there and not be
    // replaced by an empty result.
    form->REdMailcodiert->setPlainText(QStringLiteral("vorher"));
    form->EdEmail->setText(adresse);
    form->EdBetreff->setText(betreff);
    // Set after the address, because a fresh window mirrors the address into the description and
    // could otherwise overwrite the text of this row.
    form->EdBeschreibungstext->setText(beschreibung);
    form->CBBeschrCodieren->setChecked(codieren);
    form->BMailCodieren->click();
    QCOMPARE(form->REdMailcodiert->toPlainText(), ergebnis);
}

// Das Feld steht unter der Adresse, Tab führt von ihr dorthin, Tippen ändert die
// Beschreibung nicht.
void THauptFormTest::BetreffUnterDerAdresse() {
    form->PageControl->setCurrentWidget(form->TabSheetEMail);
    Zeigen();
    QCOMPARE(form->LabelBetreff->text(), QStringLiteral("&Betreff"));
    // The vertical chain address, subject, checkbox is compared by edges, not by fixed numbers, so
    // other fonts and sizes do not break the test. The three are compared through y(), which is
    // relative to their parent.
    QVERIFY(form->EdBetreff->y() > form->EdEmail->y() + form->EdEmail->height());
    QVERIFY(form->EdBetreff->y() + form->EdBetreff->height() < form->CBManuelleBeschreibung->y());
    QCOMPARE(form->EdBetreff->width(), form->EdEmail->width());
    form->EdEmail->setFocus();
    QTest::keyClicks(form->EdEmail, QStringLiteral("a@b"));
    QTest::keyClick(form->EdEmail, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->EdBetreff);
    QTest::keyClicks(form->EdBetreff, QStringLiteral("Ä&"));
    // The description took over the typed address through the mirroring. The subject typed
    // afterwards must not reach it, so it still holds just the address.
    QCOMPARE(form->EdBeschreibungstext->text(), QStringLiteral("a@b"));
    form->BMailCodieren->click();
    // "Ä" is C3 84 in UTF-8 and "&" is 26, so the subject becomes %C3%84%26 and then references.
    // The closing quotation mark in the pattern makes sure that the subject ends the link target.
    QVERIFY(form->REdMailcodiert->toPlainText().contains(
        QStringLiteral("&#37;&#67;&#51;&#37;&#56;&#52;&#37;&#50;&#54;\"")));
}

// Die Text-Seite im vierten Modus: nur die Adresse wird zu Referenzen.
// Eine Seite, die unter ihrer Richtlinie leer bliebe, und eine Nonce, die nicht
// in das Attribut passt, enden im Fehlerkasten; das Ergebnis bleibt, wie es war.
void THauptFormTest::TextUnterRichtlinie_data() {
    // Two rows are meant to fail and two to succeed. The same blocked page appears with both
    // codings: the script coding is refused, the HTML coding goes through because it needs no
    // script.
    QTest::addColumn<bool>("html");
    QTest::addColumn<QString>("nonce");
    QTest::addColumn<QString>("klartext");
    QTest::addColumn<QString>("meldung"); // leer: umgewandelt
    const QString gesperrt = QStringLiteral("<head><meta http-equiv=\"Content-Security-Policy\" "
                                            "content=\"script-src 'none'\"></head>x");
    QTest::newRow("js unter 'none'")
        << false << QString() << gesperrt
        << QStringLiteral("Die Content Security Policy der Seite lässt die Skripte der Codierung "
                          "nicht zu (script-src 'none' verbietet jedes Skript). Ohne Skript "
                          "arbeiten die HTML-Codierung und der Modus „nur E-Mail-Adressen“, unter "
                          "jeder Richtlinie.");
    QTest::newRow("html unter 'none'") << true << QString() << gesperrt << QString();
    QTest::newRow("Nonce mit Anführungszeichen")
        << false << QStringLiteral("a\"b") << QStringLiteral("<p>x</p>")
        << QStringLiteral("Die Nonce darf kein Anführungszeichen (\") enthalten.");
    QTest::newRow("Nonce wie gegeben")
        << false << QStringLiteral("{{ n }}") << QStringLiteral("<p>x</p>") << QString();
}

void THauptFormTest::TextUnterRichtlinie() {
    QFETCH(bool, html);
    QFETCH(QString, nonce);
    QFETCH(QString, klartext);
    QFETCH(QString, meldung);
    if (html) optionen->RBHTMLCodierung->click();
    optionen->EdNonce->setText(nonce);
    form->REdKlar->setPlainText(klartext);
    form->REdCode->setPlainText(QStringLiteral("alt"));
    Zeigen();
    // Has to stand before the click: a short text is converted directly, and an error box then
    // blocks inside click() until the catcher closes it. For the same reason the messages can be
    // counted right afterwards without waiting.
    TMeldungsfaenger faenger(form->BTextCodieren);

    form->BTextCodieren->click();

    if (meldung.isEmpty()) {
        QCOMPARE(faenger.Meldungen.size(), 0);
        QVERIFY(form->REdCode->toPlainText() != QStringLiteral("alt"));
        // The nonce must appear literally between the quotation marks. The template text with
        // braces shows that it is neither checked for a certain alphabet nor escaped.
        if (!nonce.isEmpty())
            QVERIFY(
                form->REdCode->toPlainText().contains(QStringLiteral("nonce=\"") + nonce + u'"'));
        return;
    }
    QCOMPARE(faenger.Meldungen.size(), 1);
    QCOMPARE(faenger.Meldungen.first().titel, QStringLiteral("Seiten-Mantel"));
    QCOMPARE(faenger.Meldungen.first().text, meldung);
    QCOMPARE(faenger.Meldungen.first().symbol, QMessageBox::Critical);
    QCOMPARE(form->REdCode->toPlainText(), QStringLiteral("alt"));
}

void THauptFormTest::TextImMailModus() {
    optionen->RBMailAdressen->click();
    // One address stands in the text and one in an HTML comment. Just the first may turn into
    // references; umlauts, tags and the comment have to come out unchanged.
    form->REdKlar->setPlainText(QStringLiteral("<p>Grüße an a@b.de</p>\n<!-- c@d.de -->"));
    form->BTextCodieren->click();
    QCOMPARE(form->REdCode->toPlainText(),
             QStringLiteral("<p>Grüße an &#97;&#64;&#98;&#46;&#100;&#101;</p>\n<!-- c@d.de -->"));
}

// The third row is the subtle one: switching the mirroring on does not copy at once, so "frei"
// stays. The next key changes the address, and then the whole address "ab" replaces the
// description, not just the new letter.
void THauptFormTest::Spiegeln_data() {
    QTest::addColumn<bool>("anVorher");
    QTest::addColumn<bool>("anNachher");
    QTest::addColumn<QString>("nachUmschalten");
    QTest::addColumn<QString>("nachTaste");
    // Getippt wird "a", dann "frei" in die Beschreibung, dann umgeschaltet, dann "b".
    QTest::newRow("an") << true << true << "frei"
                        << "ab";
    QTest::newRow("aus") << false << false << "frei"
                         << "frei";
    QTest::newRow("wieder an wartet auf die nächste Änderung") << false << true << "frei"
                                                               << "ab";
}

void THauptFormTest::Spiegeln() {
    QFETCH(bool, anVorher);
    QFETCH(bool, anNachher);
    QFETCH(QString, nachUmschalten);
    QFETCH(QString, nachTaste);
    form->CBManuelleBeschreibung->setChecked(anVorher);
    QTest::keyClicks(form->EdEmail, QStringLiteral("a"));
    QCOMPARE(form->EdBeschreibungstext->text(), anVorher ? QStringLiteral("a") : QString());
    // Set by program and not typed, to stand for a description of one's own. It lets both later
    // comparisons tell whether the address has been copied over it.
    form->EdBeschreibungstext->setText(QStringLiteral("frei"));
    form->CBManuelleBeschreibung->setChecked(anNachher);
    QCOMPARE(form->EdBeschreibungstext->text(), nachUmschalten);
    QTest::keyClicks(form->EdEmail, QStringLiteral("b"));
    QCOMPARE(form->EdBeschreibungstext->text(), nachTaste);
}

void THauptFormTest::Kopieren_data() {
    QTest::addColumn<bool>("mail");
    QTest::addColumn<int>("von");
    QTest::addColumn<int>("bis");
    QTest::addColumn<QString>("kopiert");
    QTest::addColumn<QString>("auswahlDanach");
    QTest::newRow("Text mit Auswahl") << false << 2 << 5 << "cde"
                                      << "cde";
    // Equal start and end mean an empty selection: then the whole text is copied and stays
    // selected. The line break appears as LF in the clipboard but as U+2029 in the selection,
    // because selectedText() separates paragraphs with that character.
    QTest::newRow("Text ohne Auswahl") << false << 3 << 3 << "abcdef\nzweite"
                                       << "abcdef\u2029zweite";
    QTest::newRow("Mail mit Auswahl") << true << 0 << 1 << "a"
                                      << "a";
    QTest::newRow("Mail ohne Auswahl") << true << 0 << 0 << "abcdef\nzweite"
                                       << "abcdef\u2029zweite";
}

void THauptFormTest::Kopieren() {
    QFETCH(bool, mail);
    QFETCH(int, von);
    QFETCH(int, bis);
    QFETCH(QString, kopiert);
    QFETCH(QString, auswahlDanach);
    form->PageControl->setCurrentWidget(mail ? form->TabSheetEMail : form->TabSheetText);
    Zeigen();
    TRichEdit* editor = mail ? form->REdMailcodiert : form->REdCode;
    editor->setPlainText(QStringLiteral("abcdef\nzweite"));
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(von);
    cursor.setPosition(bis, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    // Replaces what an earlier row left in the clipboard, so a button that copies nothing cannot
    // pass by accident.
    QApplication::clipboard()->setText(QStringLiteral("leer"));

    (mail ? form->BBMailKopieren : form->BBTextkopieren)->click();

    QCOMPARE(QApplication::clipboard()->text(), kopiert);
    QCOMPARE(editor->textCursor().selectedText(), auswahlDanach);
    // The click would normally leave the focus elsewhere or on the button. Copying must hand it to
    // the editor, where the selection is then visible and can be worked with.
    QVERIFY(editor->hasFocus());
}

void THauptFormTest::Registerwechsel_data() {
    QTest::addColumn<QList<int>>("tasten"); // Alt + Buchstabe, nacheinander
    QTest::addColumn<bool>("optionenFrei");
    QTest::newRow("e-Mail") << QList<int>{Qt::Key_E} << true;
    QTest::newRow("e-Mail, dann Text") << QList<int>{Qt::Key_E, Qt::Key_T} << true;
    QTest::newRow("e-Mail, dann Dateien") << QList<int>{Qt::Key_E, Qt::Key_D} << true;
    QTest::newRow("Text") << QList<int>{Qt::Key_T} << true;
}

void THauptFormTest::Registerwechsel() {
    QFETCH(QList<int>, tasten);
    QFETCH(bool, optionenFrei);
    Zeigen();
    // The keys go to the window, not to a certain widget, so they take the way of a real shortcut.
    // Each press starts from the page on which the one before ended.
    for (const int taste : tasten)
        QTest::keyClick(form.get(), Qt::Key(taste), Qt::AltModifier);
    QCOMPARE(form->MMOptionen->isEnabled(), optionenFrei);
}

void THauptFormTest::AltKNurVordersteSeite() {
    form->PageControl->setCurrentWidget(form->TabSheetText);
    Zeigen();
    // Catches the file run if the shortcut reached the button of the file page as well. That run
    // would end in a message even with an empty list, as LeereListe shows, so no message means
    // that this button was not pressed.
    TMeldungsfaenger faenger(form->BDateienKonvertieren);
    form->REdKlar->setPlainText(QStringLiteral("<p>x</p>"));
    QTest::keyClick(form.get(), Qt::Key_K, Qt::AltModifier);
    // Ein Kürzel drückt den Knopf sichtbar und löst ihn erst danach aus.
    QTRY_VERIFY(!form->REdCode->toPlainText().isEmpty());
    QVERIFY(faenger.Meldungen.isEmpty());
}

void THauptFormTest::ImBrowserAnsehen_data() {
    QTest::addColumn<bool>("menue");
    QTest::newRow("Knopf") << false;
    QTest::newRow("Menü") << true;
}

// Das Ergebnis geht als Datei an den Browser der Arbeitsumgebung (ohne
// Ergebnis wird erst konvertiert); die Dateien verschwinden mit dem Programm.
void THauptFormTest::ImBrowserAnsehen() {
    QFETCH(bool, menue);
    QList<QUrl> geoeffnet;
    // Redirects opening to the list, so no browser starts. The guard below takes the redirection
    // back even when a failed comparison leaves the function early; otherwise later tests would
    // call a lambda whose list no longer exists.
    ShellUmleiten([&](const QUrl& ziel) { geoeffnet.append(ziel); });
    const auto zuruecksetzen = qScopeGuard([] { ShellUmleiten({}); });
    form->REdKlar->setPlainText(QStringLiteral("<p>Grüße</p>"));
    const auto ansehen = [&] {
        if (menue)
            form->MMImBrowserAnsehen->trigger();
        else
            form->BTextAnsehen->click();
    };
    // The result editor is still empty here, so the preview has to convert first. The script at
    // the start of the file and the comparison with REdCode show that the fresh result was written
    // to both places.
    ansehen();
    QCOMPARE(geoeffnet.size(), 1);
    QVERIFY(geoeffnet[0].isLocalFile());
    const QString erste = geoeffnet[0].toLocalFile();
    QVERIFY(erste.endsWith(QStringLiteral(".htm")));
    // UTF-8 mit BOM: jeder Browser liest die Zeichen so, wie sie im Editor stehen.
    QVERIFY(Lesen(erste).startsWith("\xEF\xBB\xBF<script"));
    QCOMPARE(Lesen(erste), "\xEF\xBB\xBF" + form->REdCode->Text().toUtf8());
    // Was im Ergebnis geändert wird, zeigt der nächste Aufruf.
    form->REdCode->TextSetzen(QStringLiteral("<p>geändert</p>"));
    ansehen();
    QCOMPARE(geoeffnet.size(), 2);
    QCOMPARE(Lesen(geoeffnet[1].toLocalFile()), QByteArray("\xEF\xBB\xBF<p>ge\xC3\xA4ndert</p>"));
    // The second preview gets its own file and does not remove the first, which a browser may
    // still be showing.
    QVERIFY(QFile::exists(erste));
    // Destroys the window while the test is still running, to see its preview files go. The later
    // reset in cleanup() finds an empty pointer and does nothing.
    form.reset();
    QVERIFY(!QFile::exists(erste));
    QVERIFY(!QFile::exists(geoeffnet[1].toLocalFile()));
}

void THauptFormTest::VorschauAusDatei_data() {
    QTest::addColumn<QByteArray>("seite");
    QTest::addColumn<QByteArray>("anfang"); // so beginnt die Vorschau nach der BOM
    // The doctype has to stay in front and the base comes directly behind it. A base placed before
    // the doctype would put browsers into quirks mode and change how the page looks.
    QTest::newRow("mit Doctype") << QByteArray("<!DOCTYPE html>\n<link rel=stylesheet href=a.css>")
                                 << QByteArray("<!DOCTYPE html><base href=\"");
    QTest::newRow("ohne Doctype") << QByteArray("<p><img src=bild.png></p>")
                                  << QByteArray("<base href=\"");
    // Die Seite hat ihre eigene Basis; eine zweite davor gälte statt ihrer.
    QTest::newRow("eigene Basis") << QByteArray("<BASE href=\"https://example.org/\"><p>x</p>")
                                  << QByteArray("<");
}

// Kam der Klartext aus einer Datei, löst die Vorschau relative Adressen in
// deren Ordner auf.
void THauptFormTest::VorschauAusDatei() {
    QFETCH(QByteArray, seite);
    QFETCH(QByteArray, anfang);
    QList<QUrl> geoeffnet;
    ShellUmleiten([&](const QUrl& ziel) { geoeffnet.append(ziel); });
    const auto zuruecksetzen = qScopeGuard([] { ShellUmleiten({}); });
    QTemporaryDir ordner;
    QVERIFY(ordner.isValid());
    // The name contains spaces and an ampersand, which must not disturb the reading of the file.
    // The base names just the folder, so the file name itself does not appear in it.
    const QString pfad = ordner.filePath(QStringLiteral("seite mit & im namen.htm"));
    Schreiben(pfad, seite);
    optionen->RBHTMLCodierung->click();
    // Dropping is the way by which the window learns the path of the text. It goes to the viewport
    // because a scrollable editor receives its drag and drop events there.
    QVERIFY(Hineinziehen(form->REdKlar->viewport(), {pfad}));
    form->BTextAnsehen->click();
    QCOMPARE(geoeffnet.size(), 1);
    const QByteArray vorschau = Lesen(geoeffnet[0].toLocalFile()).mid(3);
    QVERIFY2(vorschau.startsWith(anfang), vorschau.constData());
    // The slash at the end matters: without it, a browser would drop the last folder name when it
    // resolves a relative address. The three bytes of the BOM have already been cut off above, so
    // the preview begins with the markup.
    const QByteArray basis =
        "<base href=\"" + QUrl::fromLocalFile(ordner.path() + u'/').toEncoded() + "\">";
    // Counts instead of searching, so a base inserted twice would fail too. The row with a base of
    // its own expects 0, because its expected beginning does not contain the word.
    QCOMPARE(vorschau.count(basis), anfang.contains("base") ? 1 : 0);
    // Ein anderer Text kommt aus keiner Datei.
    form->REdKlar->clear();
    form->REdKlar->TextSetzen(QStringLiteral("<p>neu</p>"));
    form->BTextAnsehen->click();
    QVERIFY(!Lesen(geoeffnet.last().toLocalFile()).contains("<base"));
}

void THauptFormTest::OeffnenScheitert_data() {
    QTest::addColumn<QStringList>("befehl"); // das Ziel kommt als letztes Argument dazu
    QTest::addColumn<int>("was");            // 0 Liesmich, 1 Vorschau, 2 Adresse
    QTest::addColumn<QString>("meldung");    // regulärer Ausdruck; leer: keine Meldung
    // The command line becomes sh -c "exit 3" sh, followed by the target. The second sh fills $0,
    // so the appended target arrives as $1 and is not executed; the exit code alone decides the
    // outcome.
    const QStringList exit3{QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("exit 3"),
                            QStringLiteral("sh")};
    QTest::newRow("Liesmich fehlt")
        << QStringList{QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("exit 2"),
                       QStringLiteral("sh")}
        << 0
        << QRegularExpression::escape(
               QStringLiteral("Datei %1 nicht gefunden.").arg(LiesmichPfad()));
    // xdg-open ohne Browser endet mit 3.
    QTest::newRow("Vorschau ohne Browser")
        << exit3 << 1
        << QStringLiteral("Für die Datei .*vorschau-1\\.htm ließ sich kein Programm zum "
                          "Anzeigen starten\\.");
    // The other kind of failure: here the program cannot even be started, so there is no exit
    // code. The message has to be the same as for an opener that ends with an error.
    QTest::newRow("Vorschau, Öffner fehlt")
        << QStringList{QStringLiteral("/nicht/vorhanden/xdg-open")} << 1
        << QStringLiteral("Für die Datei .*vorschau-1\\.htm ließ sich kein Programm zum "
                          "Anzeigen starten\\.");
    QTest::newRow("Adresse ohne Browser")
        << exit3 << 2
        << QRegularExpression::escape(
               QStringLiteral("Für die Adresse https://example.org/seite ließ sich kein Programm "
                              "starten."));
    QTest::newRow("gelingt") << QStringList{QStringLiteral("true")} << 1 << QString();
}

// Was etwas außerhalb öffnet, meldet, wenn sich nichts starten ließ, mit dem
// Pfad oder der Adresse; das Fenster bleibt bedienbar.
void THauptFormTest::OeffnenScheitert() {
    QFETCH(QStringList, befehl);
    QFETCH(int, was);
    QFETCH(QString, meldung);
    // Replaces the opener by the command of this row. Unlike ShellUmleiten, this starts a real
    // process, so starting and exit code are tested as well; the guard below restores the normal
    // behaviour on each way out.
    ShellBefehlSetzen(befehl);
    const auto zuruecksetzen = qScopeGuard([] { ShellBefehlSetzen({}); });
    Zeigen();
    TMeldungsfaenger faenger(form->BTextCodieren);
    form->REdKlar->TextSetzen(QStringLiteral("<p>x</p>"));
    switch (was) {
    case 0: form->MMLiesmich->trigger(); break;
    case 1: form->BTextAnsehen->click(); break;
    default: ShellOeffnen(QUrl(QStringLiteral("https://example.org/seite"))); break;
    }
    if (meldung.isEmpty()) {
        // The opener ends some time after the click, so an unwanted message could arrive late. The
        // absence of one can be shown just by giving it half a second in the event loop.
        QTest::qWait(500);
        QCOMPARE(faenger.Meldungen.size(), 0);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(faenger.Meldungen.size(), 1, 10000);
    const TMeldung& m = faenger.Meldungen.first();
    QCOMPARE(m.titel, QStringLiteral("Seiten-Mantel"));
    QCOMPARE(m.symbol, QMessageBox::Critical);
    // The pattern is anchored at both ends, since a plain match would also accept extra text
    // around it. A regular expression is needed because the preview stands in a folder whose name
    // is not known beforehand.
    QVERIFY2(
        QRegularExpression(QRegularExpression::anchoredPattern(meldung)).match(m.text).hasMatch(),
        qPrintable(m.text));
    QVERIFY(form->BTextCodieren->isEnabled());
}

// Der Zeichensatz der Optionen gilt auch für den Mail-Link: Alt+O öffnet sie
// auch von der e-Mail-Seite.
void THauptFormTest::OptionenVonDerEMailSeite() {
    Zeigen();
    QTest::keyClick(form.get(), Qt::Key_E, Qt::AltModifier);
    QCOMPARE(form->PageControl->currentWidget(), form->TabSheetEMail);
    QWidget* gezeigt = nullptr;
    // Queued before the key press, because the options dialog is modal and holds the program in
    // its own loop. The timer fires in that loop, notes the window shown and closes it; set up
    // afterwards, it might come too late.
    QTimer::singleShot(0, [&] {
        gezeigt = QApplication::activeModalWidget();
        optionen->BOptionenSchliessen->click();
    });
    QTest::keyClick(form.get(), Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE(gezeigt, static_cast<QWidget*>(&form->OptionForm));
}

void THauptFormTest::TastenkuerzelEMail_data() {
    QTest::addColumn<int>("taste");
    QTest::addColumn<QString>("ziel"); // Objekt, das den Fokus bekommt
    QTest::newRow("Adresse") << int(Qt::Key_M) << "EdEmail";
    QTest::newRow("Betreff") << int(Qt::Key_B) << "EdBetreff";
    QTest::newRow("Beschreibungstext") << int(Qt::Key_S) << "EdBeschreibungstext";
    QTest::newRow("Beschreibung = Mailadresse") << int(Qt::Key_A) << "CBManuelleBeschreibung";
    QTest::newRow("Beschreibung auch codieren") << int(Qt::Key_C) << "CBBeschrCodieren";
    // The shortcut of the copy button is checked through its effect: copying passes the focus to
    // the result editor, so that is the expected target and not the button.
    QTest::newRow("Kopieren") << int(Qt::Key_I) << "REdMailcodiert";
}

// Alt und der unterstrichene Buchstabe: ein Feld bekommt den Fokus, ein
// Schalter wechselt, "Kopieren" kopiert und gibt dem Ergebnis den Fokus.
void THauptFormTest::TastenkuerzelEMail() {
    QFETCH(int, taste);
    QFETCH(QString, ziel);
    const std::map<QString, QWidget*> elemente{
        {"EdEmail", form->EdEmail},
        {"EdBetreff", form->EdBetreff},
        {"EdBeschreibungstext", form->EdBeschreibungstext},
        {"CBManuelleBeschreibung", form->CBManuelleBeschreibung},
        {"CBBeschrCodieren", form->CBBeschrCodieren},
        {"REdMailcodiert", form->REdMailcodiert}};
    form->PageControl->setCurrentWidget(form->TabSheetEMail);
    Zeigen();
    // Null for the rows that aim at a field, in which case the later comparison of the checked
    // state is left out. The old state is read before the key press, so the row holds whatever the
    // default setting is.
    auto* schalter = qobject_cast<QCheckBox*>(elemente.at(ziel));
    const bool vorher = schalter && schalter->isChecked();
    QTest::keyClick(form.get(), Qt::Key(taste), Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget(), elemente.at(ziel));
    // Ein Kürzel drückt den Schalter sichtbar und schaltet ihn erst danach um.
    if (schalter) QTRY_COMPARE(schalter->isChecked(), !vorher);
}

void THauptFormTest::TastenkuerzelEindeutig_data() {
    QTest::addColumn<int>("wo"); // 0 e-Mail-Seite, 1 Textseite, 2 Optionsdialog
    QTest::addColumn<QString>("belegt");
    // The number guards the loop in the test: if a widget lost its caption, it would be skipped
    // silently there, and just the total would reveal it.
    QTest::addColumn<int>("anzahl");        // Beschriftungen und Knöpfe mit Kürzel
    QTest::addColumn<QStringList>("reihe"); // Tab-Reihenfolge, wie die Elemente stehen
    // Registerkarten, Menü und "Pro&grammende" gelten auf jeder Seite.
    QTest::newRow("e-Mail-Seite")
        << 0 << QStringLiteral("DTEPOHG") << 7
        << QStringList{"EdEmail",          "EdBetreff",           "CBManuelleBeschreibung",
                       "CBBeschrCodieren", "EdBeschreibungstext", "BMailCodieren",
                       "BBMailKopieren",   "REdMailcodiert"};
    QTest::newRow("Textseite") << 1 << QStringLiteral("DTEPOHG") << 6
                               << QStringList{"REdKlar",      "BBTextEinfuegen", "BTextCodieren",
                                              "BTextAnsehen", "BBTextkopieren",  "REdCode"};
    QTest::newRow("Optionsdialog") << 2 << QString() << 11
                                   << QStringList{"RBJavaScriptCodierungVer1",
                                                  "SpEdWieOft",
                                                  "RBHTMLCodierung",
                                                  "CBZeilenumbruchBleibt",
                                                  "CBKommentareLoeschen",
                                                  "RBMailAdressen",
                                                  "CBZeichensatz",
                                                  "EdHinweisLink",
                                                  "EdNonce",
                                                  "BOptionenSchliessen"};
}

// Jede Beschriftung, jeder Schalter und Knopf hat einen eigenen Buchstaben,
// der weder eine Registerkarte noch das Menü meint; eine Beschriftung führt
// zu ihrem Feld. Tab geht von oben nach unten und in einer Zeile von links
// nach rechts.
void THauptFormTest::TastenkuerzelEindeutig() {
    QFETCH(int, wo);
    QFETCH(QString, belegt);
    QFETCH(int, anzahl);
    QFETCH(QStringList, reihe);
    // Both pages live in the same window, so the search starts at a container. That way the
    // widgets of the other page are not counted, and their letters may repeat, because just the
    // visible page reacts.
    QWidget* behaelter = wo == 0   ? form->TabSheetEMail
                         : wo == 1 ? form->TabSheetText
                                   : static_cast<QWidget*>(optionen);
    // Reine Hinweise, keine Beschriftung eines Elements.
    const QList<QWidget*> hinweise{form->LabelStatus, optionen->LBuchstaben, optionen->LOhneSkript};
    int gefunden = 0;
    for (QWidget* w : behaelter->findChildren<QWidget*>()) {
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        else if (auto* knopf = qobject_cast<QAbstractButton*>(w))
            text = knopf->text();
        if (text.isEmpty() || hinweise.contains(w)) continue;
        ++gefunden;
        const qsizetype stelle = text.indexOf(u'&');
        // The "&" must exist and be followed by a character. This excludes captions without a
        // shortcut as well as a lone "&" at the end, for which text[stelle + 1] would lie outside
        // the text.
        QVERIFY2(stelle >= 0 && stelle + 1 < text.size(), qPrintable(text));
        const QChar buchstabe = text[stelle + 1].toUpper();
        // "&Konvertieren" gibt es auf jeder Seite einmal; nur die vorderste zählt.
        if (wo != 2 && buchstabe == u'K') continue;
        QVERIFY2(!belegt.contains(buchstabe), qPrintable(text));
        // Each letter found joins the ones already taken, so the next widget with the same letter
        // fails. On the e-mail page the start value DTEPOHG grows by one letter per caption,
        // except for the K that was skipped.
        belegt += buchstabe;
        // A label cannot take the focus itself; its shortcut works through the buddy. Without one
        // the underlined letter would be visible but have no effect.
        if (auto* label = qobject_cast<QLabel*>(w)) QVERIFY2(label->buddy(), qPrintable(text));
    }
    QCOMPARE(gefunden, anzahl);

    // Die Kette des Fokus, auf die benannten Elemente abgebildet.
    const std::map<QString, QWidget*> elemente{
        {"EdEmail", form->EdEmail},
        {"EdBetreff", form->EdBetreff},
        {"CBManuelleBeschreibung", form->CBManuelleBeschreibung},
        {"CBBeschrCodieren", form->CBBeschrCodieren},
        {"EdBeschreibungstext", form->EdBeschreibungstext},
        {"BMailCodieren", form->BMailCodieren},
        {"BBMailKopieren", form->BBMailKopieren},
        {"REdMailcodiert", form->REdMailcodiert},
        {"REdKlar", form->REdKlar},
        {"BBTextEinfuegen", form->BBTextEinfuegen},
        {"BTextCodieren", form->BTextCodieren},
        {"BTextAnsehen", form->BTextAnsehen},
        {"BBTextkopieren", form->BBTextkopieren},
        {"REdCode", form->REdCode},
        {"RBJavaScriptCodierungVer1", optionen->RBJavaScriptCodierungVer1},
        {"SpEdWieOft", optionen->SpEdWieOft},
        {"RBHTMLCodierung", optionen->RBHTMLCodierung},
        {"CBZeilenumbruchBleibt", optionen->CBZeilenumbruchBleibt},
        {"CBKommentareLoeschen", optionen->CBKommentareLoeschen},
        {"RBMailAdressen", optionen->RBMailAdressen},
        {"CBZeichensatz", optionen->CBZeichensatz},
        {"EdHinweisLink", optionen->EdHinweisLink},
        {"EdNonce", optionen->EdNonce},
        {"BOptionenSchliessen", optionen->BOptionenSchliessen}};
    // The focus chain also contains inner widgets, such as the line edit of a spin box. They are
    // assigned to the named element by walking up through the parents; whatever reaches the
    // container or the top without a match yields an empty name and is passed over.
    const auto name = [&](QWidget* w) -> QString {
        for (; w && w != behaelter; w = w->parentWidget())
            for (const QString& n : reihe)
                if (elemente.at(n) == w) return n;
        return {};
    };
    QStringList kette{reihe.first()};
    QWidget* w = elemente.at(reihe.first());
    // The focus chain is a ring without an end. The 200 steps stop the loop if an element is
    // missing; the shorter chain then fails in the comparison instead of hanging the test.
    for (int schritte = 0; schritte < 200 && kette.size() < reihe.size(); ++schritte) {
        w = w->nextInFocusChain();
        const QString n = name(w);
        // An element can appear several times through its inner widgets. Just the first meeting
        // counts, so its place in the chain is that of its first link.
        if (!n.isEmpty() && !kette.contains(n)) kette << n;
    }
    QCOMPARE(kette, reihe);
}

// Der Dialog des Menüs ist der, dessen Einstellungen die Umwandlung liest.
void THauptFormTest::MenueOptionenZeigtEigenenDialog() {
    Zeigen();
    QWidget* gezeigt = nullptr;
    // The option is changed while the dialog is open, as a user would do it. trigger() returns
    // after the dialog has closed, so the conversion below already has to see the new setting.
    QTimer::singleShot(0, [&] {
        gezeigt = QApplication::activeModalWidget();
        optionen->RBHTMLCodierung->click();
        optionen->BOptionenSchliessen->click();
    });
    form->MMOptionen->trigger();
    QCOMPARE(gezeigt, static_cast<QWidget*>(&form->OptionForm));
    QVERIFY(optionen->isHidden());
    form->REdKlar->setPlainText(QStringLiteral("<p>ä</p>"));
    form->BTextCodieren->click();
    // The umlaut as a reference directly behind an unchanged tag is proof of the HTML coding. With
    // the script coding that is preset, the result would start differently.
    QVERIFY2(form->REdCode->toPlainText().startsWith(QStringLiteral("<p>&#228;</p>")),
             qPrintable(form->REdCode->toPlainText()));
}

void THauptFormTest::Dateidialog() {
    QString titel, endung;
    QStringList filter;
    QFileDialog::FileMode modus = QFileDialog::AnyFile;
    // The dialog blocks in EchterDialog(), so it is examined from its own event loop. A failed
    // QVERIFY in here leaves just the lambda; titel and the other variables then keep their start
    // values and the comparisons at the end fail.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        titel = dialog->windowTitle();
        filter = dialog->nameFilters();
        endung = dialog->defaultSuffix();
        modus = dialog->fileMode();
        QCOMPARE(dialog->selectedNameFilter(), filter.value(0));
        dialog->reject();
    });
    // Cancelling must give an empty list, the same value that DateienWaehlen uses for the
    // cancelled case. The call also opens the dialog that the lambda above examines.
    QVERIFY(form->EchterDialog().isEmpty());
    QCOMPARE(titel, QStringLiteral("HTML-Dateien wählen (Mehrfachauswahl mit Strg/Shift möglich)"));
    QCOMPARE(filter, (QStringList{"HTML-Dateien (*.htm *.html)", "alle Dateien (*)"}));
    QCOMPARE(endung, QStringLiteral("htm"));
    QCOMPARE(modus, QFileDialog::ExistingFiles);
}

void THauptFormTest::DateienWaehlen_data() {
    QTest::addColumn<QStringList>("auswahl");
    QTest::addColumn<QStringList>("liste");
    QTest::newRow("zwei Dateien hinten angehängt")
        << QStringList{"/d/b.htm", "/d/c.html"} << QStringList{"/d/a.htm", "/d/b.htm", "/d/c.html"};
    QTest::newRow("abgebrochen") << QStringList{} << QStringList{"/d/a.htm"};
    // Files chosen in the dialog are appended as they are, even when they already stand in the
    // list. Pages from a dropped folder behave differently, as AblegenOhneDoppelte shows.
    QTest::newRow("gleiche Datei noch einmal")
        << QStringList{"/d/a.htm"} << QStringList{"/d/a.htm", "/d/a.htm"};
}

void THauptFormTest::DateienWaehlen() {
    QFETCH(QStringList, auswahl);
    QFETCH(QStringList, liste);
    form->LBDateien->addItem(QStringLiteral("/d/a.htm"));
    form->Auswahl = auswahl;
    form->BDateienWaehlen->click();
    QStringList eintraege;
    for (int i = 0; i < form->LBDateien->count(); ++i)
        eintraege << form->LBDateien->item(i)->text();
    QCOMPARE(eintraege, liste);
}

void THauptFormTest::Entfernen_data() {
    QTest::addColumn<QList<int>>("gewaehlt");
    QTest::addColumn<int>("taste");
    QTest::addColumn<int>("umschalter");
    QTest::addColumn<QStringList>("bleiben");
    const QStringList alle{"0", "1", "2", "3", "4"};
    // Removing several lines shifts the ones behind them. If 1, 3 and 4 were deleted upwards
    // without regard to that, wrong lines would go; exactly "0" and "2" have to remain.
    QTest::newRow("Entf mit drei gewählten") << QList<int>{1, 3, 4} << int(Qt::Key_Delete)
                                             << int(Qt::NoModifier) << QStringList{"0", "2"};
    QTest::newRow("Umschalt+Entf") << QList<int>{0, 4} << int(Qt::Key_Delete)
                                   << int(Qt::ShiftModifier) << QStringList{"1", "2", "3"};
    // Delete works with Shift and with Ctrl as well. The last row is the counterpart: Backspace
    // leaves the selected line in place.
    QTest::newRow("Strg+Entf") << QList<int>{2} << int(Qt::Key_Delete) << int(Qt::ControlModifier)
                               << QStringList{"0", "1", "3", "4"};
    QTest::newRow("alle") << QList<int>{0, 1, 2, 3, 4} << int(Qt::Key_Delete) << int(Qt::NoModifier)
                          << QStringList{};
    QTest::newRow("nichts gewählt")
        << QList<int>{} << int(Qt::Key_Delete) << int(Qt::NoModifier) << alle;
    QTest::newRow("andere Taste") << QList<int>{1} << int(Qt::Key_Backspace) << int(Qt::NoModifier)
                                  << alle;
}

void THauptFormTest::Entfernen() {
    QFETCH(QList<int>, gewaehlt);
    QFETCH(int, taste);
    QFETCH(int, umschalter);
    QFETCH(QStringList, bleiben);
    form->LBDateien->addItems({"0", "1", "2", "3", "4"});
    // Makes sure that the selection consists of the rows of the table and nothing else, which the
    // row without a selection depends on.
    form->LBDateien->clearSelection();
    for (const int i : gewaehlt)
        form->LBDateien->item(i)->setSelected(true);
    QTest::keyClick(form->LBDateien, Qt::Key(taste), Qt::KeyboardModifiers(umschalter));
    QStringList eintraege;
    for (int i = 0; i < form->LBDateien->count(); ++i)
        eintraege << form->LBDateien->item(i)->text();
    QCOMPARE(eintraege, bleiben);
}

// Dateien wie gewählt; ein Ordner mit seinen Seiten nach den Regeln von
// "seitenmantel-cli -r", und was dabei übergangen wurde, in einem Bericht.
void THauptFormTest::Ablegen() {
    QTemporaryDir ordner;
    QVERIFY(ordner.isValid());
    QDir wurzel(ordner.path());
    for (const char* unter : {"web/sub", "web/.git", "web/node_modules"})
        QVERIFY(wurzel.mkpath(QString::fromLatin1(unter)));
    const QString a = ordner.filePath(QStringLiteral("a.htm"));
    const QString b = ordner.filePath(QStringLiteral("b.txt"));
    Schreiben(a, "x");
    Schreiben(b, "y");
    for (const char* datei : {"web/z.html", "web/sub/y.HTM", "web/.git/x.htm",
                              "web/node_modules/w.htm", "web/notiz.txt"})
        Schreiben(ordner.filePath(QString::fromLatin1(datei)), "<p>x</p>");
    // A symbolic link to a page that is also dropped directly. If the search followed it, the same
    // file would be in the list twice under two names and would be converted through both.
    QVERIFY(QFile::link(a, ordner.filePath(QStringLiteral("web/link.htm"))));
    const QString web = ordner.filePath(QStringLiteral("web"));
    Zeigen();
    TMeldungsfaenger faenger(form->BDateienKonvertieren);
    QMimeData daten;
    // Mixes a file, a folder, a web address and a file with another extension. The web address
    // adds nothing and is not reported either; b.txt is taken because it was named directly, while
    // notiz.txt in the folder is not.
    daten.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(web),
                   QUrl(QStringLiteral("https://example.org/c.htm")), QUrl::fromLocalFile(b)});
    QVERIFY(form->LBDateien->Ablegen(&daten));
    QStringList eintraege;
    for (int i = 0; i < form->LBDateien->count(); ++i)
        eintraege << form->LBDateien->item(i)->text();
    // The pages of the folder stand where the folder was in the drop, between a and b. Among
    // themselves they are ordered by path, with the subfolder before z.html, and the extension
    // counts regardless of case.
    QCOMPARE(eintraege, (QStringList{a, web + QStringLiteral("/sub/y.HTM"),
                                     web + QStringLiteral("/z.html"), b}));
    QTRY_COMPARE(faenger.Meldungen.size(), 1);
    QCOMPARE(faenger.Meldungen[0].text, QStringLiteral("Beim Ablegen übergangen:"));
    // Just the link is reported. The skipped folders and the text file are passed over without a
    // line, so the report stays limited to what a user might miss.
    QCOMPARE(faenger.Meldungen[0].zeilen,
             QStringList{QStringLiteral("Link %1/link.htm übersprungen").arg(web)});

    // Ein Ordner ohne Seiten wird nicht stillschweigend übergangen.
    const QString leer = ordner.filePath(QStringLiteral("web/sub/leer"));
    QVERIFY(wurzel.mkpath(leer));
    QMimeData nurOrdner;
    nurOrdner.setUrls({QUrl::fromLocalFile(leer)});
    // The return value tells whether something was added. The report comes afterwards through the
    // event loop, so it is waited for, while the unchanged count of 4 can be checked at once.
    QVERIFY(!form->LBDateien->Ablegen(&nurOrdner));
    QCOMPARE(form->LBDateien->count(), 4);
    QTRY_COMPARE(faenger.Meldungen.size(), 2);
    QCOMPARE(
        faenger.Meldungen[1].zeilen,
        QStringList{QStringLiteral("Ordner %1: keine Seiten (*.htm, *.html) darin").arg(leer)});
}

// Ein Ordner, der zweimal abgelegt wird, bringt nur Seiten, die noch nicht
// in der Liste stehen; über der Liste steht, wie viele es sind.
void THauptFormTest::AblegenOhneDoppelte() {
    QTemporaryDir ordner;
    QVERIFY(ordner.isValid());
    QVERIFY(QDir(ordner.path()).mkpath(QStringLiteral("web")));
    const QString web = ordner.filePath(QStringLiteral("web"));
    for (const char* datei : {"web/a.htm", "web/b.htm"})
        Schreiben(ordner.filePath(QString::fromLatin1(datei)), "<p>x</p>");
    QCOMPARE(form->Label5->text(), QStringLiteral("gewählte Dateien"));
    // Eine Seite steht schon da, in anderer Schreibweise.
    form->LBDateien->addItem(web + QStringLiteral("/./a.htm"));
    Zeigen();
    QVERIFY(Hineinziehen(form->LBDateien->viewport(), {web}));
    // The folder holds a.htm and b.htm. The entry with "/./" names the same file as a.htm, so the
    // comparison has to work on cleaned paths: one old line plus b.htm makes 2.
    QCOMPARE(form->LBDateien->count(), 2);
    QCOMPARE(form->LBDateien->item(1)->text(), web + QStringLiteral("/b.htm"));
    Schreiben(ordner.filePath(QStringLiteral("web/c.htm")), "<p>x</p>");
    QVERIFY(Hineinziehen(form->LBDateien->viewport(), {web}));
    // The first drop after c.htm was written adds that page, this second one adds nothing,
    // although c.htm is named twice in it: through the folder and directly. The count therefore
    // ends at 3.
    QVERIFY(Hineinziehen(form->LBDateien->viewport(), {web, web + QStringLiteral("/c.htm")}));
    QCOMPARE(form->LBDateien->count(), 3);
    QCOMPARE(form->LBDateien->item(2)->text(), web + QStringLiteral("/c.htm"));
    QCOMPARE(form->Label5->text(), QStringLiteral("gewählte Dateien (3)"));
    // The number makes the caption longer than the text with which the label was laid out. If its
    // width did not follow, the end would be cut off.
    QVERIFY(form->Label5->width() >= form->Label5->sizeHint().width());
    form->LBDateien->selectAll();
    QTest::keyClick(form->LBDateien, Qt::Key_Delete);
    // At zero the brackets disappear altogether, so the caption is the same as in a fresh window
    // and not "(0)".
    QCOMPARE(form->Label5->text(), QStringLiteral("gewählte Dateien"));
}

void THauptFormTest::AblegenImKlartext_data() {
    QTest::addColumn<QString>("vorher");
    QTest::addColumn<bool>("ja");
    QTest::addColumn<QByteArray>("datei");
    QTest::addColumn<QString>("nachher");
    QTest::addColumn<int>("fragen");
    const QString gruesse = QStringLiteral("<p>Grüße</p>\r\n<p>x</p>");
    // The three rows for an empty editor also cover three line endings: LF here, a lone CR in the
    // next, and none with the BOM. The editor's Text() returns CRLF for both kinds. The literal is
    // split so that the "e" does not join the hex escape.
    QTest::newRow("leer, UTF-8") << "" << false
                                 << QByteArray("<p>Gr\xC3\xBC\xC3\x9F"
                                               "e</p>\n<p>x</p>")
                                 << gruesse << 0;
    // The bytes FC DF do not form valid UTF-8, so the file has to be read as Windows-1252. The
    // text must come out the same as in the row before.
    QTest::newRow("leer, Windows-1252") << "" << false
                                        << QByteArray("<p>Gr\xFC\xDF"
                                                      "e</p>\r<p>x</p>")
                                        << gruesse << 0;
    QTest::newRow("leer, BOM") << "" << false << QByteArray("\xEF\xBB\xBFx") << "x" << 0;
    // A question is expected just where text would be lost. With "Nein" the editor keeps "alt";
    // with "Ja" the next row gets "neu". Both count exactly one question.
    QTest::newRow("voll, Nein") << "alt" << false << QByteArray("neu") << "alt" << 1;
    QTest::newRow("voll, Ja") << "alt" << true << QByteArray("neu") << "neu" << 1;
}

// Eine Seite aus dem Dateimanager auf dem Klartext: ihr Text statt einer
// Zeile "file:///...", und was dort steht, wird nur nach Rückfrage ersetzt.
void THauptFormTest::AblegenImKlartext() {
    QFETCH(QString, vorher);
    QFETCH(bool, ja);
    QFETCH(QByteArray, datei);
    QFETCH(QString, nachher);
    QFETCH(int, fragen);
    QTemporaryDir ordner;
    QVERIFY(ordner.isValid());
    const QString pfad = ordner.filePath(QStringLiteral("seite.htm"));
    Schreiben(pfad, datei);
    form->PageControl->setCurrentWidget(form->TabSheetText);
    form->REdKlar->TextSetzen(vorher);
    Zeigen();
    TMeldungsfaenger faenger(form->BTextCodieren);
    // The answer has to be set before the drop, since the question is asked and answered inside
    // Hineinziehen. When that returns, the count and the text are final.
    faenger.Antwort = ja ? QMessageBox::Yes : QMessageBox::No;
    QVERIFY(Hineinziehen(form->REdKlar->viewport(), {pfad}));
    QCOMPARE(faenger.Meldungen.size(), fragen);
    QCOMPARE(form->REdKlar->Text(), nachher);
}

void THauptFormTest::EinfuegenNimmtDenText_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text"); // leer: die Zwischenablage hat nur HTML
    QTest::addColumn<QString>("ergebnis");
    // Aus dem Browser kommt eine Seite als HTML und als Text; der Editor nimmt den Text.
    QTest::newRow("HTML und Text")
        << QStringLiteral("<b style=\"color:red\">fett</b>") << QStringLiteral("<b>fett</b>")
        << QStringLiteral("<b>fett</b>");
    // Ein Bild steht im Text als U+FFFC; in die Seite gehört es nicht.
    QTest::newRow("nur HTML mit Bild")
        << QStringLiteral("<p>vor <img src=\"a.png\"> nach</p><p><img src=\"b.png\"></p>")
        << QString() << QStringLiteral("vor  nach\r\n");
    // The plain text itself can contain object characters, when an application writes its images
    // that way. They are removed and the letters on both sides move together, so "ab" remains.
    QTest::newRow("Text mit Objektzeichen")
        << QStringLiteral("<p>x</p>") << QStringLiteral("a\uFFFCb\uFFFC") << QStringLiteral("ab");
}

void THauptFormTest::EinfuegenNimmtDenText() {
    QFETCH(QString, html);
    QFETCH(QString, text);
    QFETCH(QString, ergebnis);
    auto* daten = new QMimeData;
    daten->setHtml(html);
    if (!text.isEmpty()) daten->setText(text);
    // The clipboard takes ownership of the data, so it comes from new and is not deleted here. The
    // object must not be used after this call.
    QApplication::clipboard()->setMimeData(daten);
    form->BBTextEinfuegen->click();
    QCOMPARE(form->REdKlar->Text(), ergebnis);
    // Comparing the text alone would miss formatting that came along. The first row brings red
    // text in its HTML; the character format must not have a foreground colour after pasting.
    QVERIFY(
        !form->REdKlar->document()->begin().charFormat().hasProperty(QTextFormat::ForegroundBrush));
}

void THauptFormTest::LeereListe() {
    TMeldungsfaenger faenger(form->BDateienKonvertieren);
    form->BDateienKonvertieren->click();
    QCOMPARE(faenger.Meldungen.size(), 1);
    const TMeldung& m = faenger.Meldungen.first();
    QCOMPARE(m.titel, QStringLiteral("Information"));
    QCOMPARE(m.text, QStringLiteral("Fertig! Die Konvertierung ist abgeschlossen!"));
    QCOMPARE(m.symbol, QMessageBox::Information);
    // The value was recorded while the message was open: the button is locked until the message
    // has been closed, so no second run can start behind it. An empty list otherwise counts as a
    // successful run without figures.
    QVERIFY(!m.knopfFrei);
    QVERIFY(form->BDateienKonvertieren->isEnabled());
}

void THauptFormTest::DateilaufMitFehler() {
    QTemporaryDir ordner;
    QVERIFY(ordner.isValid());
    const QString a = ordner.filePath(QStringLiteral("a.htm"));
    const QString fehlt = ordner.filePath(QStringLiteral("fehlt.htm"));
    const QString c = ordner.filePath(QStringLiteral("c.htm"));
    Schreiben(a, "<p>a</p>\r\n");
    Schreiben(c, "<p>c</p>\r\n");
    // The missing file stands in the middle on purpose: a shows what was finished before the
    // error, c what is left over after it.
    form->LBDateien->addItems({a, fehlt, c});
    Zeigen();
    TMeldungsfaenger faenger(form->BDateienKonvertieren);

    form->BDateienKonvertieren->click();

    QCOMPARE(faenger.Meldungen.size(), 1);
    const TMeldung& m = faenger.Meldungen.first();
    QCOMPARE(m.titel, QStringLiteral("Seiten-Mantel"));
    // Der erste Fehler beendet den Lauf; der Bericht sagt, wie weit er kam
    // und welche Dateien übrig sind.
    QCOMPARE(m.text, QStringLiteral("Datei %1 kann nicht geöffnet werden.\n\n"
                                    "Konvertiert: 1, übersprungen: 0, Fehler: 1, "
                                    "nicht bearbeitet: 1")
                         .arg(fehlt));
    // The report is sorted by importance and not by list order: first the error, then the files
    // not reached, and last the converted one, although a was processed first.
    QCOMPARE(m.zeilen.mid(0, 2),
             (QStringList{QStringLiteral("Datei %1 kann nicht geöffnet werden.").arg(fehlt),
                          QStringLiteral("Datei %1: nicht bearbeitet").arg(c)}));
    QCOMPARE(m.zeilen.size(), 3);
    // "<p>a</p>" has 8 bytes and CRLF adds 2, hence the 10. The new size is left open, because it
    // depends on the coding; the backup is named at the end of the line with its full path.
    QVERIFY2(m.zeilen[2].startsWith(QStringLiteral("Datei %1: 10 -> ").arg(a)) &&
                 m.zeilen[2].endsWith(QStringLiteral(" Bytes, Sicherungskopie %1")
                                          .arg(ordner.filePath(QStringLiteral("a.~htm")))),
             qPrintable(m.zeilen[2]));
    QCOMPARE(m.symbol, QMessageBox::Critical);
    QVERIFY(form->BDateienKonvertieren->isEnabled());
    // An error does not roll back what was already done. The page a stays converted with its
    // backup beside it, c is neither changed nor given a backup, and the list keeps all three
    // entries for another attempt.
    QVERIFY(Lesen(a) != "<p>a</p>\r\n");
    QCOMPARE(Lesen(ordner.filePath(QStringLiteral("a.~htm"))), QByteArray("<p>a</p>\r\n"));
    QCOMPARE(Lesen(c), QByteArray("<p>c</p>\r\n"));
    QVERIFY(!QFile::exists(ordner.filePath(QStringLiteral("c.~htm"))));
    QCOMPARE(form->LBDateien->count(), 3);
}

void THauptFormTest::FehlerInJedemLauf_data() {
    QTest::addColumn<int>("lauf"); // 0 Konvertieren, 1 Zurücksetzen
    QTest::addColumn<bool>("nonce");
    QTest::addColumn<QString>("anfang"); // so beginnt die Meldung
    // In this row b.htm is never written, so the run converts a and then meets the missing file.
    // In the nonce row b is missing as well, but the message there begins with the nonce, so the
    // run ends before it gets to b.
    QTest::newRow("Konvertieren, Datei fehlt") << 0 << false << QStringLiteral("Datei ");
    QTest::newRow("Zurücksetzen, Kopie ist ein Ordner")
        << 1 << false << QStringLiteral("1 von 2 Dateien konnte nicht zurückgesetzt werden.");
    // Kein Dateifehler, sondern einer, den die Behandlung wirft.
    QTest::newRow("Konvertieren, Nonce ungültig")
        << 0 << true << QStringLiteral("Die Nonce darf kein Anführungszeichen");
}

// Ein Fehler in einem Lauf endet als Fehlerkasten "Seiten-Mantel" mit einem
// Punkt am Ende; danach ist das Fenster ganz bedienbar.
void THauptFormTest::FehlerInJedemLauf() {
    QFETCH(int, lauf);
    QFETCH(bool, nonce);
    QFETCH(QString, anfang);
    QTemporaryDir ordner;
    QVERIFY(ordner.isValid());
    const QString a = ordner.filePath(QStringLiteral("a.htm"));
    const QString b = ordner.filePath(QStringLiteral("b.htm"));
    Schreiben(a, "<p>a</p>\r\n");
    if (lauf == 1) {
        Schreiben(b, "<p>b</p>\r\n");
        // A folder under the name of the backup for b. It exists but cannot be used as a backup,
        // which makes it an error; a has no backup at all and is merely reported as having nothing
        // to reset.
        QVERIFY(QDir(ordner.path()).mkdir(QStringLiteral("b.~htm")));
    }
    form->LBDateien->addItems({a, b});
    if (nonce) optionen->EdNonce->setText(QStringLiteral("a\"b"));
    Zeigen();
    QPushButton* knopf = lauf == 0 ? form->BDateienKonvertieren : form->BDateienZuruecksetzen;
    TMeldungsfaenger faenger(knopf);
    knopf->click();
    QTRY_COMPARE(faenger.Meldungen.size(), 1);
    const TMeldung& m = faenger.Meldungen.first();
    QCOMPARE(m.titel, QStringLiteral("Seiten-Mantel"));
    QCOMPARE(m.symbol, QMessageBox::Critical);
    QVERIFY2(m.text.startsWith(anfang), qPrintable(m.text));
    // Just the first line is checked for the full stop, since the figures of the run follow below
    // it and end without one.
    QVERIFY2(m.text.section(u'\n', 0, 0).endsWith(u'.'), qPrintable(m.text));

    QVERIFY(knopf->isEnabled());
    QVERIFY(form->PageControl->isEnabled());
    QVERIFY(form->MMOptionen->isEnabled());
    QVERIFY(form->MMImBrowserAnsehen->isEnabled());
    // The invalid nonce would make the following text conversion fail too. It is removed, so that
    // the rest shows whether the run itself left something locked.
    optionen->EdNonce->clear();
    form->PageControl->setCurrentWidget(form->TabSheetText);
    form->REdKlar->TextSetzen(QStringLiteral("<p>weiter</p>"));
    form->BTextCodieren->click();
    QVERIFY(form->REdCode->Text().startsWith(QStringLiteral("<script")));
}

void THauptFormTest::Dateilauf_data() {
    QTest::addColumn<bool>("html");
    QTest::addColumn<bool>("sicherung");
    QTest::addColumn<int>("zeichensatzWahl");
    // The file holds the single byte E4. As a Windows-1252 character it becomes the reference
    // &#228; in the HTML coding and %E4 inside the script of the JavaScript coding.
    QTest::addColumn<QByteArray>("kennzeichen"); // so steht das Byte 0xE4 im Ergebnis
    QTest::newRow("HTML ohne Sicherung") << true << false << 0 << QByteArray("&#228;");
    QTest::newRow("JavaScript mit Sicherung") << false << true << 0 << QByteArray("%E4");
    // In einer Datei sind es Bytes: KOI8-R liest 0xE4 als "Д".
    QTest::newRow("KOI8-R gewählt") << true << false << 7 << QByteArray("&#1044;");
}

void THauptFormTest::Dateilauf() {
    QFETCH(bool, html);
    QFETCH(bool, sicherung);
    QFETCH(int, zeichensatzWahl);
    QFETCH(QByteArray, kennzeichen);
    QTemporaryDir ordner;
    QVERIFY(ordner.isValid());
    const QString a = ordner.filePath(QStringLiteral("a.htm"));
    const QByteArray vorher("<p>\xE4</p>\r\n");
    Schreiben(a, vorher);
    form->LBDateien->addItem(a);
    form->CBSicherungskopien->setChecked(sicherung);
    if (html) optionen->RBHTMLCodierung->click();
    optionen->CBZeichensatz->setCurrentIndex(zeichensatzWahl);
    TMeldungsfaenger faenger(form->BDateienKonvertieren);

    form->BDateienKonvertieren->click();

    QCOMPARE(faenger.Meldungen.size(), 1);
    QCOMPARE(faenger.Meldungen.first().titel, QStringLiteral("Information"));
    QVERIFY2(Lesen(a).contains(kennzeichen), Lesen(a).constData());
    const QString kopie = ordner.filePath(QStringLiteral("a.~htm"));
    // The checkbox decides in both directions: without it no backup may appear, with it the backup
    // must equal the old content byte for byte.
    QCOMPARE(QFile::exists(kopie), sicherung);
    if (sicherung) QCOMPARE(Lesen(kopie), vorher);
    QVERIFY(form->BDateienKonvertieren->isEnabled());
}

// Konvertieren und Zurücksetzen über die Knöpfe: zurück kommt, was die
// Sicherungskopie hält, und die Kopie ist weg.
void THauptFormTest::Zuruecksetzen() {
    QTemporaryDir ordner;
    QVERIFY(ordner.isValid());
    const QString a = ordner.filePath(QStringLiteral("a.htm"));
    Schreiben(a, "<p>\xE4</p>\n");
    form->LBDateien->addItem(a);
    TMeldungsfaenger faenger(form->BDateienZuruecksetzen);
    form->BDateienKonvertieren->click();
    // Ein zweiter Lauf codiert die Seite nicht noch einmal; der Bericht nennt sie.
    form->BDateienKonvertieren->click();
    // If the second run had converted the page again, it would have needed another backup beside
    // the first. The missing second file shows that the page was left alone and the original in
    // a.~htm stayed untouched.
    QVERIFY(!QFile::exists(ordner.filePath(QStringLiteral("a.~~htm"))));

    form->BDateienZuruecksetzen->click();
    QCOMPARE(Lesen(a), QByteArray("<p>\xE4</p>\n"));
    QVERIFY(!QFile::exists(ordner.filePath(QStringLiteral("a.~htm"))));

    // Ein zweites Zurücksetzen findet keine Kopie mehr: nichts zu tun, kein Fehler.
    form->BDateienZuruecksetzen->click();
    QCOMPARE(Lesen(a), QByteArray("<p>\xE4</p>\n"));

    // Four clicks, four messages, in the order of the clicks: converted, skipped, reset, nothing
    // to reset. The indexes below rely on this order.
    QCOMPARE(faenger.Meldungen.size(), 4);
    QCOMPARE(faenger.Meldungen[0].text,
             QStringLiteral("Fertig! Die Konvertierung ist abgeschlossen!\n"
                            "Konvertiert: 1, übersprungen: 0, Fehler: 0"));
    QCOMPARE(faenger.Meldungen[1].text,
             QStringLiteral("Fertig! Die Konvertierung ist abgeschlossen!\n"
                            "Konvertiert: 0, übersprungen: 1, Fehler: 0"));
    QCOMPARE(faenger.Meldungen[1].zeilen,
             QStringList{QStringLiteral("Datei %1 ist schon ein Ergebnis der JavaScript-Codierung; "
                                        "übersprungen")
                             .arg(a)});
    const TMeldung& m = faenger.Meldungen[2];
    QCOMPARE(m.titel, QStringLiteral("Information"));
    QCOMPARE(m.text, QStringLiteral("Fertig! Das Zurücksetzen ist abgeschlossen!\n"
                                    "Zurückgesetzt: 1, nichts zurückzusetzen: 0, Fehler: 0"));
    // The catcher watches the reset button, so this value says that it was locked while the report
    // of its own run was open. Messages 0 and 1 belong to the other button.
    QVERIFY(!m.knopfFrei);
    const TMeldung& zweites = faenger.Meldungen[3];
    QCOMPARE(zweites.titel, QStringLiteral("Information"));
    QCOMPARE(zweites.symbol, QMessageBox::Information);
    QCOMPARE(zweites.text, QStringLiteral("Fertig! Das Zurücksetzen ist abgeschlossen!\n"
                                          "Zurückgesetzt: 0, nichts zurückzusetzen: 1, Fehler: 0"));
    QCOMPARE(
        zweites.zeilen,
        QStringList{
            QStringLiteral("Datei %1 hat keine Sicherungskopie; nichts zurückzusetzen").arg(a)});
    QVERIFY(form->BDateienZuruecksetzen->isEnabled());
}

// Jeder Bericht gibt seine Liste heraus: "Kopieren" ohne Auswahl alle Zeilen,
// Strg+C die gewählten.
void THauptFormTest::BerichtKopieren() {
    QTemporaryDir ordner;
    QVERIFY(ordner.isValid());
    const QString a = ordner.filePath(QStringLiteral("a.htm"));
    const QString b = ordner.filePath(QStringLiteral("b.htm"));
    Schreiben(a, "<p>a</p>\n");
    Schreiben(b, "<p>b</p>\n");
    form->LBDateien->addItems({a, b});
    TMeldungsfaenger faenger(form->BDateienZuruecksetzen);
    form->BDateienZuruecksetzen->click();
    QCOMPARE(faenger.Meldungen.size(), 1);
    const TMeldung& m = faenger.Meldungen.first();
    QCOMPARE(m.zeilen.size(), 2);
    // Each copied line ends with a line feed, the last one included, so it can be pasted below
    // other text. The catcher took both copies while the report was open.
    QCOMPARE(m.kopiert, m.zeilen.join(u'\n') + u'\n');
    QCOMPARE(m.kopiertStrgC, m.zeilen.first() + u'\n');
}

// Eine Datei mit einem Ordner als Kopie wird als Fehler gemeldet, eine ohne
// Kopie grau als nichts zurückzusetzen; beide bleiben, die anderen werden
// trotzdem zurückgesetzt.
void THauptFormTest::ZuruecksetzenMitFehlern() {
    QTemporaryDir ordner;
    QVERIFY(ordner.isValid());
    const QString a = ordner.filePath(QStringLiteral("a.htm"));
    const QString b = ordner.filePath(QStringLiteral("b.htm"));
    const QString c = ordner.filePath(QStringLiteral("c.htm"));
    // The page must be exactly what the coding makes of its backup. Otherwise the window would
    // take it for edited and ask first, as ZuruecksetzenGeaendert shows, and the single message
    // expected here would no longer fit.
    Schreiben(a, QByteArray::fromStdString(SeiteCodieren("alt a\r\n", TCodierOptionen{})));
    Schreiben(ordner.filePath(QStringLiteral("a.~htm")), "alt a\r\n");
    Schreiben(b, "neu b");
    Schreiben(c, "neu c");
    QVERIFY(QDir(ordner.path()).mkdir(QStringLiteral("c.~htm")));
    // The order of the list differs from that of the report: b, a, c goes in, and c as the error,
    // a as reset and b without a backup come out. A report in list order would fail.
    form->LBDateien->addItems({b, a, c});
    Zeigen();
    TMeldungsfaenger faenger(form->BDateienZuruecksetzen);

    form->BDateienZuruecksetzen->click();

    QCOMPARE(faenger.Meldungen.size(), 1);
    const TMeldung& m = faenger.Meldungen.first();
    QCOMPARE(m.titel, QStringLiteral("Seiten-Mantel"));
    QCOMPARE(m.text, QStringLiteral("1 von 3 Dateien konnte nicht zurückgesetzt werden.\n"
                                    "Zurückgesetzt: 1, nichts zurückzusetzen: 1, Fehler: 1"));
    QCOMPARE(m.zeilen.size(), 3);
    QCOMPARE(m.zeilen[0], QStringLiteral("Sicherungskopie %1 ist keine Datei.")
                              .arg(ordner.filePath(QStringLiteral("c.~htm"))));
    QVERIFY2(m.zeilen[1].startsWith(QStringLiteral("Datei %1: ").arg(a)), qPrintable(m.zeilen[1]));
    QCOMPARE(m.zeilen[2],
             QStringLiteral("Datei %1 hat keine Sicherungskopie; nichts zurückzusetzen").arg(b));
    QCOMPARE(m.symbol, QMessageBox::Critical);
    QCOMPARE(Lesen(a), QByteArray("alt a\r\n"));
    QCOMPARE(Lesen(b), QByteArray("neu b"));
    QCOMPARE(Lesen(c), QByteArray("neu c"));
    QVERIFY(!QFile::exists(ordner.filePath(QStringLiteral("a.~htm"))));
    QVERIFY(form->BDateienZuruecksetzen->isEnabled());
}

void THauptFormTest::ZuruecksetzenGeaendert_data() {
    QTest::addColumn<bool>("trotzdem");
    QTest::newRow("Nein") << false;
    QTest::newRow("Ja") << true;
}

// Eine nach dem Umwandeln bearbeitete Seite setzt das Fenster nur nach einer
// Rückfrage zurück; dann bleibt die bearbeitete Fassung als Kopie, sonst
// bleibt alles, wie es ist, und der Bericht nennt die Seite.
void THauptFormTest::ZuruecksetzenGeaendert() {
    QFETCH(bool, trotzdem);
    QTemporaryDir ordner;
    QVERIFY(ordner.isValid());
    const QString a = ordner.filePath(QStringLiteral("a.htm"));
    const QString kopie = ordner.filePath(QStringLiteral("a.~htm"));
    Schreiben(a, "<p>Original</p>\n");
    form->LBDateien->addItem(a);
    TMeldungsfaenger faenger(form->BDateienZuruecksetzen);
    faenger.Antwort = trotzdem ? QMessageBox::Yes : QMessageBox::No;
    form->BDateienKonvertieren->click();
    // The edit happens after the conversion, so the page no longer matches what its backup would
    // yield. The content has no trace of a coding left, which makes the difference plain.
    Schreiben(a, "<p>bearbeitet</p>\n");

    form->BDateienZuruecksetzen->click();

    // Message 0 is the report of the conversion, 1 is the question and 2 the report of the reset.
    // The answer is preset before all of this; it does not affect the reports, because it is used
    // just for questions.
    QCOMPARE(faenger.Meldungen.size(), 3);
    const TMeldung& frage = faenger.Meldungen[1];
    QCOMPARE(frage.symbol, QMessageBox::Question);
    QVERIFY2(frage.text.contains(a), qPrintable(frage.text));
    const TMeldung& bericht = faenger.Meldungen[2];
    if (trotzdem) {
        QCOMPARE(Lesen(a), QByteArray("<p>Original</p>\n"));
        // Page and backup have changed places: nothing is lost, and the edited text can still be
        // found under the backup's name.
        QCOMPARE(Lesen(kopie), QByteArray("<p>bearbeitet</p>\n"));
        QCOMPARE(bericht.symbol, QMessageBox::Information);
        QCOMPARE(bericht.zeilen.size(), 1);
        QVERIFY2(bericht.zeilen[0].contains(
                     QStringLiteral("die geänderte Seite steht in %1").arg(kopie)),
                 qPrintable(bericht.zeilen[0]));
    } else {
        QCOMPARE(Lesen(a), QByteArray("<p>bearbeitet</p>\n"));
        QCOMPARE(Lesen(kopie), QByteArray("<p>Original</p>\n"));
        QCOMPARE(bericht.symbol, QMessageBox::Critical);
        QCOMPARE(bericht.text,
                 QStringLiteral("1 von 1 Dateien konnte nicht zurückgesetzt werden.\n"
                                "Zurückgesetzt: 0, nichts zurückzusetzen: 0, Fehler: 1"));
        // The expected line is built with the function that also belongs to the file layer, plus
        // the full stop that the window adds. encodeName turns the path into the byte form in
        // which that function takes it.
        QCOMPARE(bericht.zeilen, QStringList{QString::fromStdString(MeldungNachUmwandelnGeaendert(
                                                 QFile::encodeName(a).toStdString())) +
                                             u'.'});
    }
}

// Zurücksetzen über 300 Dateien ohne Sicherungskopie: ein Bericht ohne
// Fehler, dessen Liste scrollt, nie höher als der Bildschirm.
void THauptFormTest::BerichtPasstAufDenBildschirm() {
    QTemporaryDir ordner;
    QVERIFY(ordner.isValid());
    QStringList pfade;
    // The files are not created at all. Resetting starts from the backup, and a missing one is no
    // error, so 300 names suffice for a long report without errors.
    for (int i = 0; i < 300; ++i)
        pfade << ordner.filePath(QStringLiteral("s%1.htm").arg(i));
    form->LBDateien->addItems(pfade);
    Zeigen();
    TMeldungsfaenger faenger(form->BDateienZuruecksetzen);

    form->BDateienZuruecksetzen->click();

    QCOMPARE(faenger.Meldungen.size(), 1);
    const TMeldung& m = faenger.Meldungen.first();
    QVERIFY(m.bericht);
    QCOMPARE(m.text, QStringLiteral("Fertig! Das Zurücksetzen ist abgeschlossen!\n"
                                    "Zurückgesetzt: 0, nichts zurückzusetzen: 300, Fehler: 0"));
    QCOMPARE(m.symbol, QMessageBox::Information);
    QCOMPARE(m.zeilen.size(), 300);
    QCOMPARE(m.zeilen.last(),
             QStringLiteral("Datei %1 hat keine Sicherungskopie; nichts zurückzusetzen")
                 .arg(pfade.last()));
    QVERIFY(m.rollbar);
    const QRect bildschirm = form->screen()->availableGeometry();
    // frameGeometry includes the title bar and border, so the whole window has to fit into the
    // area that panels leave free, not just its content.
    QVERIFY2(bildschirm.contains(m.rahmen),
             qPrintable(QStringLiteral("%1x%2").arg(m.rahmen.width()).arg(m.rahmen.height())));
}

namespace {

// Seiten, die lange genug brauchen, dass "Abbrechen" mitten im Lauf ankommt.
QStringList GrosseSeiten(const QTemporaryDir& ordner, int anzahl, const QByteArray& inhalt) {
    QStringList pfade;
    for (int i = 0; i < anzahl; ++i) {
        // Numbers are padded to three digits, from s000.htm on, and larger ones simply become
        // longer. The paths are returned in the order of creation, which is also the order of the
        // list and of the run.
        pfade << ordner.filePath(QStringLiteral("s%1.htm").arg(i, 3, 10, QLatin1Char('0')));
        Schreiben(pfade.last(), inhalt);
    }
    return pfade;
}

// The lines are built in list order, so comparing with the report also proves that the files left
// over are named in that order and without gaps.
QStringList NichtBearbeitet(const QStringList& pfade) {
    QStringList zeilen;
    for (const QString& pfad : pfade)
        zeilen << QStringLiteral("Datei %1: nicht bearbeitet").arg(pfad);
    return zeilen;
}

// One line has 27 bytes, so a page is 540,000 bytes long. The content also serves as the mark for
// "not yet converted": the tests compare files with it byte for byte.
const QByteArray GrosserInhalt = QByteArray("<p>Gr\xFC\xDF"
                                            "e aus dem Lauf</p>\r\n")
                                     .repeated(20000);

} // namespace

// "Abbrechen" hält den Lauf nach der laufenden Datei an: jede Datei davor ist
// ganz umgewandelt, mit Sicherungskopie, jede danach unberührt, und der
// Bericht nennt genau die übrigen.
void THauptFormTest::AbbrechenNachDerLaufendenDatei() {
    QTemporaryDir ordner;
    QVERIFY(ordner.isValid());
    const QStringList pfade = GrosseSeiten(ordner, 40, GrosserInhalt);
    form->LBDateien->addItems(pfade);
    Zeigen();
    bool knopfGefunden = false;
    // Runs from the event loop while files are being processed. The callback just notes whether
    // the button was found; a QVERIFY in here would leave the lambda and not the test.
    TMeldungsfaenger faenger(form->BDateienKonvertieren, [&](QDialog& fortschritt) {
        QPushButton* abbrechen = AbbrechenKnopf(fortschritt);
        knopfGefunden = abbrechen != nullptr;
        if (abbrechen) abbrechen->click();
    });

    form->BDateienKonvertieren->click();

    QVERIFY(knopfGefunden);
    QCOMPARE(faenger.Meldungen.size(), 1);
    const TMeldung& m = faenger.Meldungen.first();
    int fertig = 0;
    // Finds how far the run got from the files themselves: the first page with its old content is
    // the first one not processed. The count depends on the speed of the machine, so the expected
    // figures are derived from it and not fixed.
    while (fertig < pfade.size() && Lesen(pfade[fertig]) != GrosserInhalt)
        ++fertig;
    QVERIFY2(fertig < pfade.size(), "Der Lauf hätte vor dem Ende anhalten sollen");
    for (int i = 0; i < pfade.size(); ++i) {
        const QString kopie =
            QString(pfade[i]).replace(QStringLiteral(".htm"), QStringLiteral(".~htm"));
        if (i < fertig) {
            QVERIFY(Lesen(pfade[i]).startsWith("<script"));
            // Backups exist exactly for the converted files. An interruption in the middle of a
            // file would show here, either as half a page or as a backup beside an unchanged page.
            QCOMPARE(Lesen(kopie), GrosserInhalt);
        } else {
            QCOMPARE(Lesen(pfade[i]), GrosserInhalt);
            QVERIFY(!QFile::exists(kopie));
        }
    }
    QCOMPARE(m.titel, QStringLiteral("Information"));
    QCOMPARE(m.text, QStringLiteral("Abgebrochen.\nKonvertiert: %1, übersprungen: 0, Fehler: 0, "
                                    "nicht bearbeitet: %2")
                         .arg(fertig)
                         .arg(40 - fertig));
    // The files left over come first, followed by a line for each converted one. With 3 finished
    // files that is 37 lines plus 3, so the total is 40 wherever the run stopped.
    QCOMPARE(m.zeilen.mid(0, 40 - fertig), NichtBearbeitet(pfade.mid(fertig)));
    QCOMPARE(m.zeilen.size(), 40);
    QVERIFY(form->BDateienKonvertieren->isEnabled());
}

void THauptFormTest::ZuruecksetzenAbbrechen() {
    QTemporaryDir ordner;
    QVERIFY(ordner.isValid());
    // Jede Seite das Ergebnis ihrer Kopie, sonst bliebe sie als geändert stehen.
    const QStringList pfade = GrosseSeiten(
        ordner, 1500, QByteArray::fromStdString(SeiteCodieren("alt\r\n", TCodierOptionen{})));
    for (const QString& pfad : pfade)
        Schreiben(QString(pfad).replace(QStringLiteral(".htm"), QStringLiteral(".~htm")),
                  "alt\r\n");
    form->LBDateien->addItems(pfade);
    Zeigen();
    TMeldungsfaenger faenger(form->BDateienZuruecksetzen, [](QDialog& fortschritt) {
        if (QPushButton* abbrechen = AbbrechenKnopf(fortschritt)) abbrechen->click();
    });

    form->BDateienZuruecksetzen->click();

    QCOMPARE(faenger.Meldungen.size(), 1);
    int fertig = 0;
    // The counterpart to the conversion test: a page counts as finished once it holds the content
    // of its backup again. The loop ends at the first page that is still coded, and all later ones
    // must be coded as well.
    while (fertig < pfade.size() && Lesen(pfade[fertig]) == "alt\r\n")
        ++fertig;
    QVERIFY(fertig < pfade.size());
    for (int i = fertig; i < pfade.size(); ++i)
        QVERIFY(Lesen(pfade[i]).startsWith("<script"));
    const TMeldung& m = faenger.Meldungen.first();
    // The first placeholder occurs twice in the text, and a single arg() fills both places. The
    // number of finished files therefore appears in the first line and again in the figures.
    QCOMPARE(m.text, QStringLiteral("Abgebrochen nach %1 von 1500 Dateien.\nZurückgesetzt: %1, "
                                    "nichts zurückzusetzen: 0, Fehler: 0, nicht bearbeitet: %2")
                         .arg(fertig)
                         .arg(1500 - fertig));
    QCOMPARE(m.zeilen.mid(0, pfade.size() - fertig), NichtBearbeitet(pfade.mid(fertig)));
    QCOMPARE(m.zeilen.size(), pfade.size());
}

void THauptFormTest::SchliessenWaehrendDesLaufs_data() {
    QTest::addColumn<int>("weg");
    QTest::addColumn<bool>("beenden");
    const char* wege[] = {"Schließfeld", "Menü", "Programmende"};
    // The index of the name is at the same time the number that the switch in the test evaluates,
    // so the order of both has to agree. Each way gets one row with "Ja" and one with "Nein".
    for (int weg = 0; weg < 3; ++weg) {
        QTest::addRow("%s, Ja: nach der laufenden Datei", wege[weg]) << weg << true;
        QTest::addRow("%s, Nein: der Lauf geht weiter", wege[weg]) << weg << false;
    }
}

// Das Fenster zu schließen fragt erst, auf jedem Weg, auch über das
// Schließfeld, das der Fenstermanager meldet; mit Ja endet der Lauf nach der
// laufenden Datei und danach ohne weiteren Bericht das Programm, mit Nein
// läuft alles weiter.
void THauptFormTest::SchliessenWaehrendDesLaufs() {
    QFETCH(int, weg);
    QFETCH(bool, beenden);
    QTemporaryDir ordner;
    QVERIFY(ordner.isValid());
    // With "Ja" there must be files left over when the run stops, hence 40. With "Nein" the run
    // goes to its end, so 3 are enough and save time.
    const QStringList pfade = GrosseSeiten(ordner, beenden ? 40 : 3, GrosserInhalt);
    form->LBDateien->addItems(pfade);
    Zeigen();
    TMeldungsfaenger faenger(form->BDateienKonvertieren, [this, weg](QDialog&) {
        // Deferred, so that the catcher's timer handler has returned before the question opens.
        // Opened from inside that handler, the modal question would keep it busy, and nobody would
        // be there to answer.
        QTimer::singleShot(0, form.get(), [this, weg] {
            switch (weg) {
            // Wie der Fenstermanager: über das Fenster der Plattform, das Qt
            // sperrt, solange ein modales Fenster offen ist.
            case 0: form->windowHandle()->close(); break;
            case 1: form->MMBeenden->trigger(); break;
            default: form->BProgrammende->click(); break;
            }
        });
    });
    faenger.Antwort = beenden ? QMessageBox::Yes : QMessageBox::No;

    form->BDateienKonvertieren->click();

    QVERIFY(!faenger.Meldungen.isEmpty());
    QCOMPARE(faenger.Meldungen.first().symbol, QMessageBox::Question);
    QCOMPARE(
        faenger.Meldungen.first().text,
        QStringLiteral("Die Dateien werden noch bearbeitet. Nach der laufenden Datei abbrechen "
                       "und das Programm beenden?"));
    if (beenden) {
        // The question is the single message: a report after "Ja" would hold up the end of the
        // program. The window closes a little later, when the run has wound up, so its
        // disappearance is waited for.
        QCOMPARE(faenger.Meldungen.size(), 1);
        QTRY_VERIFY(!form->isVisible());
        // Jede Datei ganz oder gar nicht, und nicht alle.
        int umgewandelt = 0;
        for (const QString& pfad : pfade) {
            const QByteArray inhalt = Lesen(pfad);
            QVERIFY(inhalt == GrosserInhalt || inhalt.startsWith("<script"));
            // The comparison counts as 1 for a converted page and 0 for an untouched one. Any
            // mixture inside a page has already been excluded by the check above.
            umgewandelt += inhalt != GrosserInhalt;
        }
        QVERIFY(umgewandelt < pfade.size());
    } else {
        QCOMPARE(faenger.Meldungen.size(), 2);
        QVERIFY(faenger.Meldungen.last().text.startsWith(
            QStringLiteral("Fertig! Die Konvertierung ist abgeschlossen!")));
        for (const QString& pfad : pfade)
            QVERIFY(Lesen(pfad).startsWith("<script"));
        // Gives a close request that was merely postponed the chance to take effect. Without the
        // pause the window would still be visible even if it were about to close.
        QTest::qWait(50);
        QVERIFY(form->isVisible());
    }
}

// Creates a plain QApplication and runs the slots in their declared order. These tests thus work
// without the TAnwendung object on which tst_anwendung.cpp is built.
QTEST_MAIN(THauptFormTest)
#include "tst_hauptform.moc"
