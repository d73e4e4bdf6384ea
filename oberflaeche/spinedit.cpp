/*
 * Number field whose only store is its text: Value reads it anew through StrToInt on each call,
 * and SetValue writes it back clamped. Arrow keys and buttons meet in Schritt, which reads, adds
 * and writes. Typing is filtered by character, not by range, so the text may stand outside
 * MinValue..MaxValue until a step or focusOutEvent pulls it in.
 */
#include "oberflaeche/spinedit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace {

// Serves both the text margin and the button geometry; if the two differed, digits could run under
// the buttons.
constexpr int KnopfBreite = 15;

int HexZiffer(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

} // namespace

std::optional<std::int32_t> StrToInt(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negativ = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negativ = text[i] == u'-';
        ++i;
    }
    int basis = 10;
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        basis = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        basis = 16;
        i += 2;
    }
    if (i == n) return std::nullopt; // Vorzeichen oder Präfix ohne Ziffern
    // Betrag bis 2^31, damit auch die kleinste Zahl passt.
    const std::int64_t grenze = negativ ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
    std::int64_t betrag = 0;
    for (; i < n; ++i) {
        // HexZiffer knows all sixteen digits, so the comparison with basis is what rejects "a" in
        // decimal text; a trailing blank gives -1 and fails as well.
        const int ziffer = HexZiffer(text[i]);
        if (ziffer < 0 || ziffer >= basis) return std::nullopt;
        betrag = betrag * basis + ziffer;
        // Checked after each digit, so betrag cannot overflow however long the text is.
        // "2147483648" is refused, "-2147483648" accepted.
        if (betrag > grenze) return std::nullopt;
    }
    return static_cast<std::int32_t>(negativ ? -betrag : betrag);
}

TSpinEdit::TSpinEdit(QWidget* parent)
    : QLineEdit(QStringLiteral("0"), parent), BHoch(new QToolButton(this)),
      BRunter(new QToolButton(this)) {
    // Die Knöpfe nehmen keinen Fokus: ein Klick darauf ist kein Verlassen des Feldes.
    const auto einrichten = [this](QToolButton* knopf, Qt::ArrowType pfeil, std::int32_t richtung) {
        knopf->setArrowType(pfeil);
        knopf->setFocusPolicy(Qt::NoFocus);
        knopf->setCursor(Qt::ArrowCursor);
        knopf->setAutoRepeat(true);
        knopf->setAutoRepeatDelay(400);
        knopf->setAutoRepeatInterval(100);
        // A held button emits clicked repeatedly, so it keeps stepping: the repeats begin after
        // 400 ms and follow every 100 ms.
        connect(knopf, &QToolButton::clicked, this, [this, richtung] { Schritt(richtung); });
    };
    einrichten(BHoch, Qt::UpArrow, 1);
    einrichten(BRunter, Qt::DownArrow, -1);
    setTextMargins(0, 0, KnopfBreite, 0);
}

std::int32_t TSpinEdit::Value() const {
    return StrToInt(text()).value_or(MinValue);
}

void TSpinEdit::SetValue(std::int64_t wert) {
    // std::clamp requires MinValue <= MaxValue.
    setText(QString::number(std::clamp<std::int64_t>(wert, MinValue, MaxValue)));
}

// With the default limits, one step down from 5000 gives 4999 and then 1000; unreadable text
// counts as MinValue, so a step up gives 1.
void TSpinEdit::Schritt(std::int32_t richtung) {
    if (isReadOnly()) {
        QApplication::beep();
        return;
    }
    // In 64 Bit gerechnet: der Text kann jeden 32-Bit-Wert tragen.
    SetValue(std::int64_t{Value()} + std::int64_t{richtung} * Increment);
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up: Schritt(1); return;
    case Qt::Key_Down: Schritt(-1); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Abgewiesen, und nicht an den Dialog weitergereicht, der sonst schlösse.
        QApplication::beep();
        event->accept();
        return;
    default: break;
    }
    const QString zeichen = event->text();
    // Backspace, Delete and shortcuts must reach QLineEdit. Pasting by shortcut also skips the
    // character check, so StrToInt has to cope with arbitrary text.
    const bool steuerung =
        event->modifiers().testAnyFlags(Qt::ControlModifier | Qt::MetaModifier) ||
        zeichen.isEmpty() || zeichen[0].unicode() < 0x20 || zeichen[0].unicode() == 0x7F;
    if (!steuerung) {
        const QChar c = zeichen[0];
        const bool erlaubt = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' ||
                             zeichen == QLocale::system().decimalPoint();
        if (!erlaubt) {
            QApplication::beep();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
    // Nur beim Wechsel zu einem anderen Element; ein Fensterwechsel oder das
    // Schließen des Dialogs lässt den Text stehen.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        const std::int32_t wert = Value();
        // Unreadable text yields MinValue, which is within range, so it stays as typed; 5000 with
        // a maximum of 1000 is rewritten as 1000.
        if (wert < MinValue || wert > MaxValue) SetValue(wert);
    }
    QLineEdit::focusOutEvent(event);
}

void TSpinEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    const int rahmen = 1;
    // An odd pixel goes to the lower button: height 23 gives 10 above and 11 below.
    const int hoehe = (height() - 2 * rahmen) / 2;
    BHoch->setGeometry(width() - KnopfBreite - rahmen, rahmen, KnopfBreite, hoehe);
    BRunter->setGeometry(width() - KnopfBreite - rahmen, rahmen + hoehe, KnopfBreite,
                         height() - 2 * rahmen - hoehe);
}
