// Anordnung der Text- und e-Mail-Seite bei jeder Fenstergröße und die
// Neuformatierung der beiden Editoren der Textseite.
#include "oberflaeche/hauptform.h"
#include "oberflaeche/richedit.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <memory>

namespace {

// Runs a live main window through Qt Test and compares pixel positions, text formats and timer
// states with fixed expectations. init() shows a fresh window for each test function and data row
// and cleanup() destroys it, so no size, text or running timer carries over. The layout tests set
// the size of a page through Seitengroesse() and then read widget geometry. The formatting tests
// flatten a document with Stuecke() and, once a timer slot has run, judge it with Einheitlich().
struct TFormat {
    QString text;
    QTextCharFormat format;
};

// Alle Stücke gleichen Formats, in Reihenfolge; vor jedem Absatz dessen eigenes
// Format, das die Höhe einer leeren Zeile bestimmt, mit leerem Text.
QList<TFormat> Stuecke(const TRichEdit& editor) {
    QList<TFormat> stuecke;
    for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
        stuecke.append({QString(), block.charFormat()});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            stuecke.append({it.fragment().text(), it.fragment().charFormat()});
        }
    }
    return stuecke;
}

// Block formats are checked along with the fragments, so one blank line in another size is enough
// to fail. A foreground set explicitly fails whatever its colour, because only the presence of the
// property counts.
bool Einheitlich(const TRichEdit& editor) {
    const QList<TFormat> stuecke = Stuecke(editor);
    for (const TFormat& s : stuecke) {
        const QFont schrift = s.format.font();
        // value(0) yields an empty string when no family is set, so such a format fails instead of
        // reading past the end.
        if (schrift.families().value(0) != QStringLiteral("Courier New") ||
            schrift.pointSizeF() != 8.0 || s.format.hasProperty(QTextFormat::ForegroundBrush)) {
            return false;
        }
    }
    // An empty list would pass the loop unchecked, hence it counts as not uniform.
    return !stuecke.isEmpty();
}

} // namespace

// Qt Test calls the private slots by itself, with Textseite_data() supplying the rows for
// Textseite(). Seitengroesse() stays outside that section so that it is not run as a test.
class TLayoutTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    void Textseite_data();
    void Textseite();
    void EMailSeite();
    void VerborgeneSeitenHabenDieGroesseDerVorderen();
    void EingefuegtesWirdEinheitlich();
    void ZweiteAenderungVerschiebtNicht();
    void KonvertierenFormatiertUnten();

  private:
    // Bringt das Fenster auf die Größe, bei der die Seite so groß ist.
    void Seitengroesse(QWidget* seite, int breite, int hoehe);
    std::unique_ptr<THauptForm> form;
};

void TLayoutTest::init() {
    form = std::make_unique<THauptForm>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void TLayoutTest::cleanup() {
    form.reset();
}

// Takes the frame around the page as constant: with a window 20 wider and 40 higher than the page,
// 557 x 351 leads to a window of 577 x 391. The closing comparison catches a size the window did
// not accept.
void TLayoutTest::Seitengroesse(QWidget* seite, int breite, int hoehe) {
    const QSize rand = form->size() - seite->size();
    form->resize(breite + rand.width(), hoehe + rand.height());
    QCOMPARE(seite->size(), QSize(breite, hoehe));
}

void TLayoutTest::Textseite_data() {
    QTest::addColumn<int>("hoehe");
    QTest::addColumn<int>("editorHoehe");
    QTest::addColumn<int>("codeTop");
    QTest::addColumn<int>("labelCodeTop");
    QTest::addColumn<int>("konvertierenTop");
    QTest::addColumn<int>("einfuegenTop");
    QTest::addColumn<int>("kopierenTop");
    // The lower editor ends at the page bottom: 216 + 135 = 351. Its label sits 18 and the copy
    // button 30 above it, while the other two buttons follow the upper editor, which ends at 18 +
    // 135 = 153. At 350 the editors keep their height and the gap between them shrinks from 63 to
    // 62.
    QTest::newRow("351") << 351 << 135 << 216 << 198 << 165 << 158 << 186;
    QTest::newRow("350") << 350 << 135 << 215 << 197 << 165 << 158 << 185;
    QTest::newRow("500") << 500 << 210 << 290 << 272 << 240 << 233 << 260;
}

void TLayoutTest::Textseite() {
    // QFETCH finds a column by name and type, so both must match Textseite_data().
    QFETCH(int, hoehe);
    QFETCH(int, editorHoehe);
    QFETCH(int, codeTop);
    QFETCH(int, labelCodeTop);
    QFETCH(int, konvertierenTop);
    QFETCH(int, einfuegenTop);
    QFETCH(int, kopierenTop);
    // Die Seite liegt dabei nicht vorn: auch dann muss sie stimmen.
    Seitengroesse(form->TabSheetText, 557, hoehe);
    QCOMPARE(form->REdKlar->geometry(), QRect(0, 18, 557, editorHoehe));
    QCOMPARE(form->REdCode->geometry(), QRect(0, codeTop, 557, editorHoehe));
    QCOMPARE(form->LabelCode->y(), labelCodeTop);
    QCOMPARE(form->BTextCodieren->y(), konvertierenTop);
    QCOMPARE(form->BBTextEinfuegen->y(), einfuegenTop);
    QCOMPARE(form->BBTextkopieren->y(), kopierenTop);
    // Rechts verankert: gleicher Abstand zum rechten Rand wie im Entwurf.
    QCOMPARE(form->BBTextkopieren->x(), 557 - 83);
}

void TLayoutTest::EMailSeite() {
    form->PageControl->setCurrentWidget(form->TabSheetEMail);
    Seitengroesse(form->TabSheetEMail, 557, 351);
    // 229 + 122 = 351, so this editor too reaches the page bottom.
    QCOMPARE(form->REdMailcodiert->geometry(), QRect(0, 229, 557, 122));
    QCOMPARE(form->BBMailKopieren->y(), 199);
}

void TLayoutTest::VerborgeneSeitenHabenDieGroesseDerVorderen() {
    form->resize(800, 600);
    const QSize vorn = form->TabSheetDateien->size();
    // A plain QTabWidget lays out just its current page; equal sizes here mean that the hidden
    // pages are resized as well.
    QCOMPARE(form->TabSheetText->size(), vorn);
    QCOMPARE(form->TabSheetEMail->size(), vorn);
    // Der Wechsel nach vorn ordnet nichts neu an.
    const QRect code = form->REdCode->geometry();
    form->PageControl->setCurrentWidget(form->TabSheetText);
    QCOMPARE(form->REdCode->geometry(), code);
    // QRect::bottom() is top + height - 1, hence the added 1.
    QCOMPARE(code.bottom() + 1, vorn.height());
}

// Die Editoren nehmen nur Klartext: eine formatierte Seite kommt ohne
// Schriften, Farben, fett und kursiv an, und die Neuformatierung ändert daran
// nichts mehr.
void TLayoutTest::EingefuegtesWirdEinheitlich() {
    form->PageControl->setCurrentWidget(form->TabSheetText);
    // The clipboard takes ownership in setMimeData(), so there is no delete.
    auto* daten = new QMimeData;
    daten->setHtml(QStringLiteral(
        "<p style=\"font-family:Arial; font-size:20pt; color:#ff0000\">ab<b>cd</b><i>ef</i></p>"
        "<p style=\"font-size:30pt\"><br></p>"));
    QApplication::clipboard()->setMimeData(daten);
    form->BBTextEinfuegen->click();
    QVERIFY(form->TimerKlartext->isActive());
    const QString text = form->REdKlar->toPlainText();
    // Only the start is compared, which leaves open how many lines the blank second paragraph
    // produces.
    QVERIFY2(text.startsWith(QStringLiteral("abcdef\n")), qPrintable(text));
    for (const TFormat& s : Stuecke(*form->REdKlar)) {
        QVERIFY(!s.format.hasProperty(QTextFormat::ForegroundBrush));
        QVERIFY(!s.format.hasProperty(QTextFormat::FontPointSize));
        QVERIFY(s.format.fontWeight() != QFont::Bold);
        QVERIFY(!s.format.fontItalic());
    }
    // Selects "bcd" with the anchor at 1 and the cursor at 4. After formatting the cursor is
    // expected at 1 without a selection, so it collapses to the start and not to the old cursor
    // end.
    QTextCursor cursor = form->REdKlar->textCursor();
    cursor.setPosition(1);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    form->REdKlar->setTextCursor(cursor);

    // Calling the slot directly saves the wait; it must also stop the timer, as checked below.
    form->TimerKlartextTimer();

    QVERIFY(Einheitlich(*form->REdKlar));
    QVERIFY(!form->TimerKlartext->isActive());
    QCOMPARE(form->REdKlar->toPlainText(), text);
    QCOMPARE(form->REdKlar->textCursor().position(), 1);
    QVERIFY(!form->REdKlar->textCursor().hasSelection());
}

// A change during the delay must not restart it. If 1000 ms were left at first, a timer still
// running shows about 900 after the wait, a restarted one 1000 again.
void TLayoutTest::ZweiteAenderungVerschiebtNicht() {
    form->REdKlar->setPlainText(QStringLiteral("a"));
    QVERIFY(form->TimerKlartext->isActive());
    const int ersteRest = form->TimerKlartext->remainingTime();
    QTest::qWait(100);
    form->REdKlar->setPlainText(QStringLiteral("ab"));
    QVERIFY(form->TimerKlartext->isActive());
    QVERIFY(form->TimerKlartext->remainingTime() < ersteRest);
}

void TLayoutTest::KonvertierenFormatiertUnten() {
    // Pins the real delay before the test overrides it.
    QCOMPARE(form->TimerCode->interval(), 2000);
    // Ohne die zwei Sekunden abzuwarten: der Zeitgeber selbst soll feuern.
    form->TimerCode->setInterval(0);
    form->REdKlar->setPlainText(QStringLiteral("<p>x</p>"));
    form->BTextCodieren->click();
    QVERIFY(!form->REdCode->toPlainText().isEmpty());
    // QTRY_VERIFY runs the event loop, which the timer needs in order to fire.
    QTRY_VERIFY(!form->TimerCode->isActive());
    QVERIFY(Einheitlich(*form->REdCode));
}

// Supplies the QApplication that widgets need. The moc include is required because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(TLayoutTest)
#include "tst_layout.moc"
