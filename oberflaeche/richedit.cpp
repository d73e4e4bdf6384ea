#include "oberflaeche/richedit.h"

#include "oberflaeche/anwendung.h"
#include "oberflaeche/formular.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace {

// Eigenschaft eines Dokuments aus DokumentBauen: sein Text wie Auszug.
constexpr const char* GanzerText = "seitenmantelGanzerText";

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

// Text in Absätzen, durch LF getrennt: jeder Zeilenumbruch (CR LF, CR, LF)
// beendet einen, und eine Zeile über ZeilenAbschnitt Zeichen wird auf
// Fortsetzungsabsätze verteilt. Zeilenweise kopiert, nicht Zeichen für Zeichen:
// Ergebnisse haben leicht viele Megabyte.
struct TAbsaetze {
    QString text;
    // Stellen der LF, hinter denen eine Fortsetzung beginnt, aufsteigend.
    std::vector<qsizetype> fortsetzungen;
};

TAbsaetze Aufteilen(QStringView eingabe) {
    constexpr qsizetype N = TRichEdit::ZeilenAbschnitt;
    TAbsaetze absaetze;
    absaetze.text.reserve(eingabe.size() + eingabe.size() / (N - 1) + 1);
    const auto naechstes = [&](char zeichen, qsizetype ab) {
        const qsizetype stelle = eingabe.indexOf(QLatin1Char(zeichen), ab);
        return stelle < 0 ? eingabe.size() : stelle;
    };
    qsizetype cr = naechstes('\r', 0);
    qsizetype lf = naechstes('\n', 0);
    qsizetype anfang = 0;
    while (true) {
        const qsizetype ende = std::min(cr, lf);
        QStringView zeile = eingabe.sliced(anfang, ende - anfang);
        while (zeile.size() > N) {
            // Ein Ersatzzeichenpaar bleibt beisammen.
            const qsizetype schnitt = zeile[N - 1].isHighSurrogate() ? N - 1 : N;
            absaetze.text += zeile.first(schnitt);
            absaetze.fortsetzungen.push_back(absaetze.text.size());
            absaetze.text += QLatin1Char('\n');
            zeile = zeile.sliced(schnitt);
        }
        absaetze.text += zeile;
        if (ende == eingabe.size()) break;
        absaetze.text += QLatin1Char('\n');
        anfang = ende + (ende == cr && lf == cr + 1 ? 2 : 1);
        if (cr < anfang) cr = naechstes('\r', anfang);
        if (lf < anfang) lf = naechstes('\n', anfang);
    }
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

QString AuszugAus(const QTextDocument& dokument, int von, int bis) {
    // Der Text des ganzen Dokuments in einem Zug, Stelle für Stelle wie die
    // Positionen: ein Absatz nach dem anderen einzeln geholt kostete bei
    // Seiten von Megabytes spürbar.
    const QString roh = dokument.toRawText();
    QString text;
    text.reserve(bis - von);
    for (QTextBlock absatz = dokument.findBlock(von); absatz.isValid() && absatz.position() <= bis;
         absatz = absatz.next()) {
        const int anfang = absatz.position();
        if (anfang > von && !TRichEdit::IstFortsetzung(absatz)) text += QLatin1Char('\n');
        const int a = std::max(von, anfang);
        const int e = std::min({bis, anfang + absatz.length() - 1, int(roh.size())});
        if (e > a) text += QStringView(roh).sliced(a, e - a);
    }
    // Zeilenumbrüche innerhalb eines eingefügten Absatzes, Rahmenmarken sind kein Text.
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.remove(QChar(0xFDD0));
    text.remove(QChar(0xFDD1));
    return text;
}

} // namespace

TRichEdit::TRichEdit(QWidget* parent) : QPlainTextEdit(parent) {
    // Jede Änderung, auch Rückgängig, macht den gemerkten Text ungültig; nur
    // die eigene Neuformatierung ändert keinen Text.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!nurFormat_) ganz_.reset();
    });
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
    if (ganz_ && von == 0 && bis == document()->characterCount() - 1) return *ganz_;
    return AuszugAus(*document(), von, bis);
}

QString TRichEdit::Text() const {
    QString text = Auszug(0, document()->characterCount() - 1);
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

QTextCharFormat TRichEdit::Vereinheitlicht(QTextCharFormat format) {
    format.clearProperty(QTextFormat::FontFamily);
    format.clearProperty(QTextFormat::FontPixelSize);
    format.clearProperty(QTextFormat::FontSizeAdjustment);
    format.setFontFamilies(EditorSchrift().families());
    format.setFontStyleHint(QFont::TypeWriter);
    format.setFontFixedPitch(true);
    format.setFontPointSize(8);
    format.clearForeground();
    return format;
}

std::unique_ptr<QTextDocument> TRichEdit::DokumentBauen(const QString& text, const QFont& schrift,
                                                        QThread* ziel) {
    const TAbsaetze absaetze = Aufteilen(text);
    auto dokument = std::make_unique<QTextDocument>();
    dokument->setDocumentLayout(new QPlainTextDocumentLayout(dokument.get()));
    dokument->setDefaultFont(schrift);
    dokument->setUndoRedoEnabled(false);
    QTextCursor cursor(dokument.get());
    cursor.beginEditBlock();
    // Gleich im einheitlichen Format: so findet die Neuformatierung nichts mehr
    // zu tun, und neue Absätze erben es vom ersten.
    const QTextCharFormat einheitlich = Vereinheitlicht(QTextCharFormat());
    cursor.setBlockCharFormat(einheitlich);
    cursor.insertText(absaetze.text, einheitlich);
    for (const qsizetype lf : absaetze.fortsetzungen) {
        cursor.setPosition(static_cast<int>(lf + 1));
        cursor.setBlockFormat(Markiert(cursor.blockFormat(), true));
    }
    cursor.endEditBlock();
    dokument->setUndoRedoEnabled(true);
    // Hier gelesen, nicht im Fenster: Umwandeln und Kopieren brauchen ihn gleich.
    dokument->setProperty(GanzerText, AuszugAus(*dokument, 0, dokument->characterCount() - 1));
    dokument->moveToThread(ziel);
    return dokument;
}

qsizetype TRichEdit::Dokumentlaenge(QStringView text) {
    return Aufteilen(text).text.size();
}

void TRichEdit::DokumentSetzen(std::unique_ptr<QTextDocument> dokument) {
    // Als Kind des Editors wird es mit dem nächsten Dokument gelöscht.
    QTextDocument* neu = dokument.release();
    neu->setParent(this);
    setDocument(neu);
    emit textChanged();
    if (const QVariant text = neu->property(GanzerText); text.isValid()) {
        ganz_ = text.toString();
        neu->setProperty(GanzerText, QVariant());
    }
}

void TRichEdit::NurFormatieren(const std::function<void()>& aenderung) {
    nurFormat_ = true;
    const auto zurueck = qScopeGuard([this] { nurFormat_ = false; });
    aenderung();
}

void TRichEdit::TextSetzen(const QString& text) {
    const TAbsaetze absaetze = Aufteilen(text);
    // setPlainText ist Qts schneller Weg für einen ganzen Text; danach werden nur
    // die Fortsetzungen markiert, ohne Rückgängig in den Zustand dazwischen.
    setPlainText(absaetze.text);
    if (absaetze.fortsetzungen.empty()) return;
    QTextDocument* dokument = document();
    dokument->setUndoRedoEnabled(false);
    QTextCursor cursor(dokument);
    cursor.beginEditBlock();
    for (const qsizetype lf : absaetze.fortsetzungen) {
        cursor.setPosition(static_cast<int>(lf + 1));
        cursor.setBlockFormat(Markiert(cursor.blockFormat(), true));
    }
    cursor.endEditBlock();
    dokument->setUndoRedoEnabled(true);
}

QTextCursor TRichEdit::KlartextEinfuegen(QTextCursor cursor, const QString& text) {
    const TAbsaetze absaetze = Aufteilen(text);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // Neue Absätze erben das Format des laufenden; ausdrücklich gesetzt wird es
    // nur, wo das Merkmal wechselt. Dazwischen fügt ein Aufruf viele Zeilen ein.
    bool markiert = IstFortsetzung(cursor.block());
    qsizetype offen = 0;
    auto naechsteFortsetzung = absaetze.fortsetzungen.begin();
    for (qsizetype lf = absaetze.text.indexOf(QLatin1Char('\n')); lf >= 0;
         lf = absaetze.text.indexOf(QLatin1Char('\n'), lf + 1)) {
        const bool fortsetzung =
            naechsteFortsetzung != absaetze.fortsetzungen.end() && *naechsteFortsetzung == lf;
        if (fortsetzung) ++naechsteFortsetzung;
        if (fortsetzung == markiert) continue;
        cursor.insertText(absaetze.text.sliced(offen, lf - offen));
        cursor.insertBlock(Markiert(cursor.blockFormat(), fortsetzung));
        markiert = fortsetzung;
        offen = lf + 1;
    }
    cursor.insertText(absaetze.text.sliced(offen));
    cursor.endEditBlock();
    return cursor;
}

bool TRichEdit::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText() || source->hasHtml() || source->hasUrls();
}

// Nur der Text: Schriften und Farben einer formatierten Seite brauchen die
// Editoren nicht, und sie anzulegen hielte das Fenster bei großen Seiten
// sekundenlang fest. Eine Datei aus dem Dateimanager kommt als Datei, nicht
// als Zeile "file:///...".
void TRichEdit::insertFromMimeData(const QMimeData* source) {
    // Ein sehr großer Text kann den Speicher sprengen; das meldet der Fehlerkasten.
    Abgesichert([&] {
        QStringList dateien;
        if (source->hasUrls()) {
            for (const QUrl& url : source->urls()) {
                if (url.isLocalFile()) dateien << url.toLocalFile();
            }
        }
        if (!dateien.isEmpty()) {
            emit DateienAbgelegt(dateien);
            return;
        }
        QString text = source->hasText()
                           ? source->text()
                           : QTextDocumentFragment::fromHtml(source->html()).toPlainText();
        // Bilder und andere eingebettete Objekte stehen im Text als Platzhalterzeichen;
        // in einer Seite wären sie sichtbarer Unrat.
        text.remove(QChar::ObjectReplacementCharacter);
        if (text.size() >= GrossAb) {
            emit GrossesEinfuegen(text);
            return;
        }
        setTextCursor(KlartextEinfuegen(textCursor(), text));
        ensureCursorVisible();
    });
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
