#include "oberflaeche/bilder.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr int Groesse = 17;

// Ein Blatt mit Eselsohr und drei Textzeilen.
void Blatt(QPainter& maler, int x, int y, int breite, int hoehe) {
    const QPolygon umriss({{x, y},
                           {x + breite - 4, y},
                           {x + breite, y + 4},
                           {x + breite, y + hoehe},
                           {x, y + hoehe}});
    maler.setPen(QColor(64, 64, 64));
    maler.setBrush(Qt::white);
    maler.drawPolygon(umriss);
    maler.setPen(QColor(40, 90, 170));
    for (int zeile = y + 4; zeile < y + hoehe - 1; zeile += 2) {
        maler.drawLine(x + 2, zeile, x + breite - 3, zeile);
    }
}

QPixmap Leer() {
    QPixmap bild(Groesse, Groesse);
    bild.fill(Qt::transparent);
    return bild;
}

} // namespace

QIcon KopierenBild() {
    QPixmap bild = Leer();
    QPainter maler(&bild);
    Blatt(maler, 1, 1, 9, 11);
    Blatt(maler, 6, 4, 9, 11);
    maler.end();
    return QIcon::fromTheme(QStringLiteral("edit-copy"), QIcon(bild));
}

QIcon EinfuegenBild() {
    QPixmap bild = Leer();
    QPainter maler(&bild);
    // Klemmbrett mit Klammer, darauf ein Blatt.
    maler.setPen(QColor(90, 60, 20));
    maler.setBrush(QColor(190, 140, 70));
    maler.drawRect(1, 2, 11, 13);
    maler.setBrush(QColor(150, 150, 150));
    maler.drawRect(4, 1, 5, 3);
    Blatt(maler, 6, 6, 9, 10);
    maler.end();
    return QIcon::fromTheme(QStringLiteral("edit-paste"), QIcon(bild));
}
