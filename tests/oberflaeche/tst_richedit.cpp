// Der Editor der Textseite: lange Zeilen in Abschnitten, nach außen unverändert;
// Zwischenablage, Rückgängig und Tasten an den Grenzen; Fokusrahmen.
#include "oberflaeche/richedit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

constexpr int N = TRichEdit::ZeilenAbschnitt;

// Overwrites every seventh character with a letter that runs from a to z: index 0 gets a, 7 gets
// b, 175 gets z and 182 starts again at a.
QString Zeile(qsizetype laenge, QChar zeichen = QLatin1Char('x')) {
    QString text(laenge, zeichen);
    // Verschiedene Zeichen, damit ein verschobenes oder verlorenes auffällt.
    for (qsizetype i = 0; i < laenge; i += 7)
        text[i] = QChar(static_cast<char16_t>(u'a' + (i / 7) % 26));
    return text;
}

// The pair \r\n must go first; if the single \r were replaced before it, one line break would
// become two.
QString MitLF(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Reduces to \n first, so a text that already has \r\n does not end up with \r\r\n. This is the
// form Text() is compared with.
QString MitCRLF(const QString& text) {
    return MitLF(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

} // namespace

class TRichEditTest : public QObject {
    Q_OBJECT
  private slots:
    void Texte_data();
    // Three tests share one table, because setting a text, building it beside the window and
    // pasting it must treat the same input alike.
    void TextSetzen_data() { Texte_data(); }
    void TextSetzen();
    void DokumentBauen_data() { Texte_data(); }
    void DokumentBauen();
    void Einfuegen_data() { Texte_data(); }
    void Einfuegen();
    void AuswahlUeberGrenzen();
    void RueckgaengigBehaeltZeilen();
    void TastenAnDerGrenze_data();
    void TastenAnDerGrenze();
    void FokusRahmen();
};

void TRichEditTest::Texte_data() {
    QTest::addColumn<QString>("text");
    // Counts blocks of the document, not lines: a line longer than N takes one block per started N
    // characters.
    QTest::addColumn<int>("absaetze");
    QTest::newRow("leer") << QString() << 1;
    QTest::newRow("kurz, alle Umbrüche") << QStringLiteral("a\r\nb\rc\nd") << 4;
    QTest::newRow("Umbruch am Ende") << QStringLiteral("a\r\n") << 2;
    QTest::newRow("geschütztes Leerzeichen") << QStringLiteral("a\u00A0b") << 1;
    QTest::newRow("genau ein Abschnitt") << Zeile(N) << 1;
    QTest::newRow("ein Zeichen mehr") << Zeile(N + 1) << 2;
    // One block for the short first line, four for 3 * N + 5 characters, one for the empty line
    // and one for the last word make 7.
    QTest::newRow("lange Zeile zwischen kurzen")
        << QStringLiteral("<p>\r\n") + Zeile(3 * N + 5) + QStringLiteral("\r\n\r\nEnde") << 7;
    QTest::newRow("zwei lange Zeilen")
        << Zeile(2 * N) + QStringLiteral("\n") + Zeile(2 * N + 1) << 5;
    // Ein Zeichen außerhalb der Grundebene auf der Grenze bleibt ganz.
    QTest::newRow("Ersatzzeichenpaar auf der Grenze")
        << Zeile(N - 1) + QStringLiteral("\U0001F600") + Zeile(10) << 2;
}

void TRichEditTest::TextSetzen() {
    QFETCH(QString, text);
    QFETCH(int, absaetze);
    TRichEdit editor;
    // Old content first, so that a call which only adds or does nothing is noticed.
    editor.setPlainText(QStringLiteral("alt"));
    editor.TextSetzen(text);
    QCOMPARE(editor.Text(), MitCRLF(text));
    QCOMPARE(editor.document()->blockCount(), absaetze);
    // length() of a block counts its separator too, hence the - 1.
    for (QTextBlock b = editor.document()->begin(); b.isValid(); b = b.next())
        QVERIFY(b.length() - 1 <= N);
    QCOMPARE(editor.textCursor().position(), 0);

    editor.selectAll();
    editor.copy();
    QCOMPARE(QApplication::clipboard()->text(), MitLF(text));
}

// Ein Dokument, neben dem Fenster gebaut, zeigt denselben Text wie
// TextSetzen; den gemerkten Text ersetzt jede Änderung, auch eine gleich
// lange und Rückgängig, nicht aber eine, die nur formatiert.
void TRichEditTest::DokumentBauen() {
    QFETCH(QString, text);
    QFETCH(int, absaetze);
    TRichEdit editor;
    editor.setPlainText(QStringLiteral("alt"));
    int aenderungen = 0;
    connect(&editor, &QPlainTextEdit::textChanged, [&] { ++aenderungen; });
    // The document is built apart from the widget, with the editor's font and thread, and then set
    // in one step; the editor must still report the change through textChanged.
    editor.DokumentSetzen(TRichEdit::DokumentBauen(text, editor.font(), editor.thread()));
    QVERIFY(aenderungen > 0);
    QCOMPARE(editor.Text(), MitCRLF(text));
    QCOMPARE(editor.document()->blockCount(), absaetze);
    for (QTextBlock b = editor.document()->begin(); b.isValid(); b = b.next())
        QVERIFY(b.length() - 1 <= N);

    editor.NurFormatieren([&] {
        QTextCursor alles(editor.document());
        alles.select(QTextCursor::Document);
        QTextCharFormat fett;
        fett.setFontWeight(QFont::Bold);
        alles.mergeCharFormat(fett);
    });
    QCOMPARE(editor.Text(), MitCRLF(text));

    // Replaces the first character by another one, so the length stays the same and a remembered
    // text checked by length alone would go stale. With the empty text position 1 does not exist,
    // the selection stays empty and the sign is simply inserted.
    QTextCursor cursor(editor.document());
    cursor.setPosition(0);
    cursor.setPosition(1, QTextCursor::KeepAnchor);
    cursor.insertText(QStringLiteral("#"));
    QCOMPARE(editor.Text(), QStringLiteral("#") + MitCRLF(text).mid(1));
    editor.undo();
    QCOMPARE(editor.Text(), MitCRLF(text));
    // Ohne Text kopiert Kopieren nichts.
    QApplication::clipboard()->setText(QStringLiteral("vorher"));
    editor.selectAll();
    editor.copy();
    QCOMPARE(QApplication::clipboard()->text(),
             text.isEmpty() ? QStringLiteral("vorher") : MitLF(text));
}

void TRichEditTest::Einfuegen() {
    QFETCH(QString, text);
    TRichEdit editor;
    editor.TextSetzen(QStringLiteral("vorne\nhinten"));
    QTextCursor cursor = editor.textCursor();
    // Position 3 splits the first word into vor and ne, so text stands on both sides of what is
    // pasted.
    cursor.setPosition(3);
    editor.setTextCursor(cursor);
    QApplication::clipboard()->setText(text);
    editor.paste();
    QCOMPARE(editor.Text(), MitCRLF(QStringLiteral("vor") + text + QStringLiteral("ne\nhinten")));
    // Die Schreibmarke steht hinter dem Eingefügten.
    QCOMPARE(editor.Auszug(0, editor.textCursor().position()), QStringLiteral("vor") + MitLF(text));
}

void TRichEditTest::AuswahlUeberGrenzen() {
    TRichEdit editor;
    const QString lang = Zeile(2 * N + 10);
    editor.TextSetzen(QStringLiteral("a\n") + lang + QStringLiteral("\nb"));
    // Von der Mitte des ersten Abschnitts bis hinter die zweite Grenze: die
    // Positionen zählen die Grenzen mit, der kopierte Text nicht.
    const int von = 2 + N / 2;
    // 2 positions for the first line, 2 * N characters, 2 section borders of one position each and
    // 5 characters of the third section. The copied text leaves the borders out and so has 2 * N +
    // 5 - N / 2 characters.
    const int bis = 2 + 2 * N + 2 + 5;
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(von);
    cursor.setPosition(bis, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    editor.copy();
    QCOMPARE(QApplication::clipboard()->text(), lang.mid(N / 2, 2 * N + 5 - N / 2));
}

void TRichEditTest::RueckgaengigBehaeltZeilen() {
    TRichEdit editor;
    const QString lang = Zeile(3 * N);
    editor.TextSetzen(lang);
    // Ein Stück über eine Grenze löschen, zurücknehmen, wiederholen.
    QTextCursor cursor = editor.textCursor();
    // From N - 3 to N + 4 lie 7 positions: three characters, the border, three characters. So 6
    // characters disappear, and the rest continues at index N + 3.
    cursor.setPosition(N - 3);
    cursor.setPosition(N + 4, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    const QString geloescht = lang.left(N - 3) + lang.mid(N + 3);
    QCOMPARE(editor.Text(), geloescht);
    editor.undo();
    QCOMPARE(editor.Text(), lang);
    editor.redo();
    QCOMPARE(editor.Text(), geloescht);
    editor.undo();
    QCOMPARE(editor.Text(), lang);
}

// The border between sections is no character: Backspace and Delete at it must remove the
// neighbouring character, and Enter must make a real line break there.
void TRichEditTest::TastenAnDerGrenze_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("taste");
    QTest::addColumn<QString>("erwartet");
    const QString lang = Zeile(N + 4);
    // Position N + 1 ist der Anfang des zweiten Abschnitts, N das Ende des ersten.
    QTest::newRow("Rücktaste") << N + 1 << int(Qt::Key_Backspace) << lang.left(N - 1) + lang.mid(N);
    QTest::newRow("Entfernen") << N << int(Qt::Key_Delete) << lang.left(N) + lang.mid(N + 1);
    QTest::newRow("Enter am Abschnittsende")
        << N << int(Qt::Key_Return) << lang.left(N) + QStringLiteral("\r\n") + lang.mid(N);
    // Position N + 2 is text index N + 1, since the border has used up one position.
    QTest::newRow("Enter mitten im Abschnitt")
        << N + 2 << int(Qt::Key_Return)
        << lang.left(N + 1) + QStringLiteral("\r\n") + lang.mid(N + 1);
    QTest::newRow("Zeichen am Abschnittsanfang")
        << N + 1 << int(Qt::Key_Q) << lang.left(N) + QStringLiteral("q") + lang.mid(N);
}

void TRichEditTest::TastenAnDerGrenze() {
    QFETCH(int, position);
    QFETCH(int, taste);
    QFETCH(QString, erwartet);
    TRichEdit editor;
    editor.TextSetzen(Zeile(N + 4));
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(position);
    editor.setTextCursor(cursor);
    QTest::keyClick(&editor, Qt::Key(taste));
    QCOMPARE(editor.Text(), erwartet);
    // One undo must take back the whole keystroke, including any shift of the section borders it
    // caused.
    editor.undo();
    QCOMPARE(editor.Text(), Zeile(N + 4));
}

void TRichEditTest::FokusRahmen() {
    QWidget fenster;
    auto* anordnung = new QVBoxLayout(&fenster);
    auto* editor = new TRichEdit;
    auto* feld = new QLineEdit;
    anordnung->addWidget(editor);
    anordnung->addWidget(feld);
    fenster.show();
    QApplication::setActiveWindow(&fenster);
    QVERIFY(QTest::qWaitForWindowActive(&fenster));
    const QColor hervorhebung = editor->palette().color(QPalette::Highlight);
    // Reads the frame colour from a picture of the editor: leftmost column, at half height.
    const auto randfarbe = [&] {
        const QImage bild = editor->grab().toImage();
        return QColor(bild.pixel(0, bild.height() / 2));
    };

    // The focus goes elsewhere first, so the editor is seen without its frame colour; QTRY_VERIFY
    // keeps processing events until the focus has moved.
    feld->setFocus();
    QTRY_VERIFY(feld->hasFocus());
    QVERIFY(randfarbe() != hervorhebung);
    editor->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(editor->hasFocus());
    QCOMPARE(randfarbe(), hervorhebung);
    feld->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(feld->hasFocus());
    QVERIFY(randfarbe() != hervorhebung);
}

QTEST_MAIN(TRichEditTest)
#include "tst_richedit.moc"
