#include "oberflaeche/richedit.h"

#include "oberflaeche/formular.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <algorithm>
#include <vector>

namespace {

// Merkmal im Absatzformat: so übersteht es Rückgängig und Wiederholen, die
// Absatzformate mit ihrem Absatz wiederherstellen.
constexpr int Fortsetzung = QTextFormat::UserProperty + 1;

// Rahmen in der Hervorhebungsfarbe über dem Rand des Editors, solange er den
// Eingabefokus hat; die Stile zeichnen bei mehrzeiligen Editoren keinen.
class TFokusRahmen : public QWidget {
  public:
    explicit TFokusRahmen(QWidget* editor) : QWidget(editor) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
        editor->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* ereignis) override {
        switch (ereignis->type()) {
        case QEvent::FocusIn:
            Anpassen();
            show();
            raise();
            break;
        case QEvent::FocusOut:
            // Ein Kontextmenü nimmt den Fokus nur geliehen.
            if (static_cast<QFocusEvent*>(ereignis)->reason() != Qt::PopupFocusReason) hide();
            break;
        case QEvent::Resize: Anpassen(); break;
        default: break;
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter maler(this);
        maler.fillRect(rect(), palette().color(QPalette::Highlight));
    }

  private:
    static constexpr int Breite = 2;

    // Nur der Rand gehört zum Rahmen; was innen neu gezeichnet wird, berührt ihn nicht.
    void Anpassen() {
        const QRect flaeche = parentWidget()->rect();
        setGeometry(flaeche);
        setMask(QRegion(rect()) - QRegion(rect().adjusted(Breite, Breite, -Breite, -Breite)));
    }
};

// Text in Absätzen: jeder Zeilenumbruch (CR LF, CR, LF) beendet einen, und eine
// Zeile über ZeilenAbschnitt Zeichen wird auf Fortsetzungsabsätze verteilt.
struct TAbsaetze {
    std::vector<QStringView> text;
    std::vector<bool> fortsetzung;
};

TAbsaetze Aufteilen(QStringView text) {
    TAbsaetze absaetze;
    const auto anhaengen = [&](QStringView zeile) {
        bool fortsetzung = false;
        while (zeile.size() > TRichEdit::ZeilenAbschnitt) {
            qsizetype schnitt = TRichEdit::ZeilenAbschnitt;
            // Ein Ersatzzeichenpaar bleibt beisammen.
            if (zeile[schnitt].isLowSurrogate()) --schnitt;
            absaetze.text.push_back(zeile.first(schnitt));
            absaetze.fortsetzung.push_back(fortsetzung);
            fortsetzung = true;
            zeile = zeile.sliced(schnitt);
        }
        absaetze.text.push_back(zeile);
        absaetze.fortsetzung.push_back(fortsetzung);
    };
    qsizetype anfang = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar z = text[i];
        if (z != QLatin1Char('\n') && z != QLatin1Char('\r')) continue;
        anhaengen(text.sliced(anfang, i - anfang));
        if (z == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        anfang = i + 1;
    }
    anhaengen(text.sliced(anfang));
    return absaetze;
}

QTextBlockFormat Markiert(QTextBlockFormat format, bool fortsetzung) {
    if (fortsetzung) {
        format.setProperty(Fortsetzung, true);
    } else {
        format.clearProperty(Fortsetzung);
    }
    return format;
}

} // namespace

TRichEdit::TRichEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setFont(EditorSchrift());
    // Tab wechselt das Eingabefeld wie bei den übrigen Elementen.
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    new TFokusRahmen(this);
}

bool TRichEdit::IstFortsetzung(const QTextBlock& absatz) {
    return absatz.blockFormat().boolProperty(Fortsetzung);
}

QString TRichEdit::Auszug(int von, int bis) const {
    QString text;
    for (QTextBlock absatz = document()->findBlock(von);
         absatz.isValid() && absatz.position() <= bis; absatz = absatz.next()) {
        const int anfang = absatz.position();
        if (anfang > von && !IstFortsetzung(absatz)) text += QLatin1Char('\n');
        const int a = std::max(von, anfang) - anfang;
        const int e = std::min(bis, anfang + absatz.length() - 1) - anfang;
        if (e > a) text += QStringView(absatz.text()).sliced(a, e - a);
    }
    // Zeilenumbrüche innerhalb eines eingefügten Absatzes, Rahmenmarken sind kein Text.
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.remove(QChar(0xFDD0));
    text.remove(QChar(0xFDD1));
    return text;
}

QString TRichEdit::Text() const {
    QString text = Auszug(0, document()->characterCount() - 1);
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void TRichEdit::TextSetzen(const QString& text) {
    QTextDocument* dokument = document();
    // Wie beim Setzen des ganzen Textes üblich: kein Rückgängig in den alten Inhalt.
    dokument->setUndoRedoEnabled(false);
    QTextCursor cursor(dokument);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockFormat(QTextBlockFormat());
    setTextCursor(cursor);
    KlartextEinfuegen(text);
    cursor.endEditBlock();
    dokument->setUndoRedoEnabled(true);
    moveCursor(QTextCursor::Start);
}

void TRichEdit::KlartextEinfuegen(const QString& text) {
    const TAbsaetze absaetze = Aufteilen(text);
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // Neue Absätze erben das Format des laufenden; ausdrücklich gesetzt wird es
    // nur, wo das Merkmal wechselt. Dazwischen fügt ein Aufruf viele Zeilen ein.
    bool markiert = IstFortsetzung(cursor.block());
    QString stapel;
    const auto abgeben = [&] {
        cursor.insertText(stapel);
        stapel.clear();
    };
    for (std::size_t i = 0; i < absaetze.text.size(); ++i) {
        if (i > 0) {
            const bool fortsetzung = absaetze.fortsetzung[i];
            if (fortsetzung == markiert) {
                stapel += QLatin1Char('\n');
            } else {
                abgeben();
                cursor.insertBlock(Markiert(cursor.blockFormat(), fortsetzung));
                markiert = fortsetzung;
            }
        }
        stapel += absaetze.text[i];
    }
    abgeben();
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool TRichEdit::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasHtml() || QPlainTextEdit::canInsertFromMimeData(source);
}

// Formatierter Text kommt mit Schriften und Farben an; die Neuformatierung
// des Hauptfensters vereinheitlicht sie später.
void TRichEdit::insertFromMimeData(const QMimeData* source) {
    if (source->hasHtml()) {
        QTextCursor cursor = textCursor();
        cursor.insertFragment(QTextDocumentFragment::fromHtml(source->html(), document()));
        setTextCursor(cursor);
        ensureCursorVisible();
    } else if (source->hasText()) {
        KlartextEinfuegen(source->text());
    }
}

QMimeData* TRichEdit::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* daten = new QMimeData;
    daten->setText(Auszug(cursor.selectionStart(), cursor.selectionEnd()));
    return daten;
}

// An der Grenze zweier Abschnitte wirken Rück- und Entfernentaste auf das
// Zeichen dahinter, nicht auf die unsichtbare Grenze; Enter beginnt eine neue
// Zeile, keine Fortsetzung.
void TRichEdit::keyPressEvent(QKeyEvent* event) {
    QTextCursor cursor = textCursor();
    const bool schlicht = !cursor.hasSelection() && !isReadOnly() &&
                          (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (schlicht && event->key() == Qt::Key_Backspace && cursor.atBlockStart() &&
        IstFortsetzung(cursor.block()) && cursor.block().previous().length() > 1) {
        cursor.setPosition(cursor.position() - 1);
        cursor.deletePreviousChar();
        setTextCursor(cursor);
        return;
    }
    if (schlicht && event->key() == Qt::Key_Delete && cursor.atBlockEnd() &&
        IstFortsetzung(cursor.block().next()) && cursor.block().next().length() > 1) {
        cursor.setPosition(cursor.position() + 1);
        cursor.deleteChar();
        cursor.setPosition(cursor.position() - 1);
        setTextCursor(cursor);
        return;
    }
    if (!isReadOnly() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        cursor.insertBlock(Markiert(cursor.blockFormat(), false));
        setTextCursor(cursor);
        ensureCursorVisible();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
