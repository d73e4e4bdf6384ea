/*
 * Supplies the program's two pixel-sized fonts and the helpers that fit design rectangles to real
 * text widths and centre a window.
 */
#include "oberflaeche/formular.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#include <algorithm>

QFont FormularSchrift() {
    QFont schrift;
    // Ersatz mit ähnlichen Maßen; Qt löst nur den ersten Namen über die Aliase
    // von fontconfig auf, daher steht Liberation Sans ausdrücklich da.
    schrift.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"),
                         QStringLiteral("Liberation Sans")});
    schrift.setStyleHint(QFont::SansSerif);
    schrift.setPixelSize(11);
    return schrift;
}

QFont EditorSchrift() {
    QFont schrift;
    schrift.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                         QStringLiteral("monospace")});
    schrift.setStyleHint(QFont::TypeWriter);
    schrift.setFixedPitch(true);
    schrift.setPixelSize(11);
    return schrift;
}

void AnTextAnpassen(QWidget& element, const QRect& lage) {
    // The hint depends on the current text and font, so both must be set before this call.
    const QSize noetig = element.sizeHint();
    // Only the width can grow: a design width of 83 with a hint of 90 gives 90, with a hint of 70
    // it stays 83.
    element.setGeometry(lage.x(), lage.y(), std::max(lage.width(), noetig.width()), lage.height());
}

QLabel* Beschriftung(QWidget* eltern, const QString& text, const QRect& lage) {
    auto* label = new QLabel(text, eltern);
    AnTextAnpassen(*label, lage);
    return label;
}

void AufBildschirmMitte(QWidget& fenster) {
    const QScreen* bildschirm =
        fenster.screen() ? fenster.screen() : QGuiApplication::primaryScreen();
    if (!bildschirm) return;
    // The frame includes the title bar, and move() also positions the frame's corner, so both
    // refer to the same rectangle.
    QRect rahmen = fenster.frameGeometry();
    rahmen.moveCenter(bildschirm->availableGeometry().center());
    fenster.move(rahmen.topLeft());
}
