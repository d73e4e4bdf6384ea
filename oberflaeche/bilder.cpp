/*
 * Draws the program symbol and the fallback pictures for the copy and paste buttons in code,
 * without loading image files. SymbolBild picks one of three drawings by size: two fixed pixel
 * layouts for the small ones and a scalable one on a 64-unit grid for the rest; ProgrammSymbol
 * collects the results for the sizes in SymbolGroessen into one icon. The button pictures are
 * composed from the shared sheet helper and are used when the icon theme has no matching entry.
 * The shapes overlap on purpose, so the drawing order decides what lies in front.
 */
#include "oberflaeche/bilder.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <utility>

namespace {

// Leaves room for the outlines: a one-pixel pen also covers the end coordinate, so the sheet at y
// = 6 with height 10 reaches down to row 16, the last one.
constexpr int Groesse = 17;

// Ein Blatt mit Eselsohr und drei Textzeilen.
void Blatt(QPainter& maler, int x, int y, int breite, int hoehe) {
    // The top right corner is cut by 4 pixels: for x = 1, y = 1, width 9 the edge runs from (6, 1)
    // to (10, 5).
    const QPolygon umriss({{x, y},
                           {x + breite - 4, y},
                           {x + breite, y + 4},
                           {x + breite, y + hoehe},
                           {x, y + hoehe}});
    maler.setPen(QColor(64, 64, 64));
    maler.setBrush(Qt::white);
    maler.drawPolygon(umriss);
    maler.setPen(QColor(40, 90, 170));
    // For y = 1 and height 11 this gives rows 5, 7 and 9; row 11 is left out because it would
    // touch the lower edge.
    for (int zeile = y + 4; zeile < y + hoehe - 1; zeile += 2) {
        maler.drawLine(x + 2, zeile, x + breite - 3, zeile);
    }
}

QPixmap Leer() {
    QPixmap bild(Groesse, Groesse);
    // A new QPixmap has undefined content, so it must be cleared before anything is drawn.
    bild.fill(Qt::transparent);
    return bild;
}

// Farben aus seitenmantel.svg.
const QColor Umriss(0x4a, 0x55, 0x60);
const QColor Ecke(0xdf, 0xe4, 0xe8);
const QColor Code(0x7d, 0x8a, 0x96);
const QColor Mantel(0x2a, 0x5d, 0x9f);
const QColor MantelRand(0x1b, 0x3f, 0x6e);

// Das Symbol im Raster von 64 Einheiten, wie die SVG-Datei; Schrift auf dem
// Mantel erst, wenn sie lesbar ist.
void SymbolGross(QPainter& maler, int groesse) {
    maler.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates and pen widths are in grid units: at 32 pixels a 2-unit line is one
    // pixel wide, at 256 it is 8.
    maler.scale(groesse / 64.0, groesse / 64.0);
    const auto stift = [&](const QColor& farbe, double breite) {
        QPen p(farbe, breite, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        maler.setPen(p);
    };
    stift(Umriss, 2);
    maler.setBrush(Qt::white);
    maler.drawPolygon(QPolygonF({{14, 4}, {40, 4}, {52, 16}, {52, 60}, {14, 60}}));
    maler.setBrush(Ecke);
    maler.drawPolygon(QPolygonF({{40, 4}, {40, 16}, {52, 16}}));
    stift(Code, 2.5);
    // The strokes form "<", ">" and the slash between them. A polyline is not filled, so the brush
    // left over from the corner does no harm.
    maler.drawPolyline(QPolygonF({{24, 14}, {19, 19}, {24, 24}}));
    maler.drawPolyline(QPolygonF({{34, 14}, {39, 19}, {34, 24}}));
    maler.drawLine(QPointF(31, 12), QPointF(27, 26));
    // Two curves meet at the highest point (32, 25), where the middle line drawn later starts. The
    // shape reaches from 8 to 56, beyond the sheet on both sides, and hides its lower part.
    QPainterPath mantel(QPointF(8, 30));
    mantel.cubicTo(16, 26, 24, 25, 32, 25);
    mantel.cubicTo(40, 25, 48, 26, 56, 30);
    mantel.lineTo(53, 60);
    mantel.lineTo(11, 60);
    mantel.closeSubpath();
    stift(MantelRand, 2);
    maler.setBrush(Mantel);
    maler.drawPath(mantel);
    maler.drawLine(QPointF(32, 25), QPointF(32, 60));
    // The font height of 9 units is 6.75 pixels at size 48, but would be only 4.5 at 32.
    if (groesse >= 48) {
        QFont schrift(QStringLiteral("DejaVu Sans Mono"));
        schrift.setStyleHint(QFont::TypeWriter);
        schrift.setPixelSize(9);
        schrift.setBold(true);
        maler.setFont(schrift);
        maler.setPen(Qt::white);
        maler.drawText(QPointF(14, 42), QStringLiteral("%3C"));
        maler.drawText(QPointF(36, 42), QStringLiteral("%3E"));
        maler.drawText(QPointF(14, 54), QStringLiteral("&#"));
        maler.drawText(QPointF(36, 54), QStringLiteral("%2F"));
    } else {
        // Plain bars stand in for the text, two on either side of the middle line at x = 32.
        stift(Qt::white, 3);
        for (const double y : {40.0, 50.0}) {
            maler.drawLine(QPointF(16, y), QPointF(27, y));
            maler.drawLine(QPointF(37, y), QPointF(48, y));
        }
    }
}

// Flächen und einzelne Pixel auf ganzen Koordinaten, für die kleinen Symbole.
struct TPixelMaler {
    // Only a reference: the painter must outlive this helper.
    QPainter& maler;
    // Expects the pen to be off. Then a polygon from x = 3 to 13 fills the pixels 3 to 12, so
    // corners mark pixel edges, while Punkte names the pixels themselves.
    void Flaeche(const QColor& farbe, const QPolygon& form) const {
        maler.setBrush(farbe);
        maler.drawPolygon(form);
    }
    void Punkte(const QColor& farbe, std::initializer_list<QPoint> liste) const {
        for (const QPoint& p : liste)
            maler.fillRect(QRect(p, QSize(1, 1)), farbe);
    }
};

// 16 Pixel, auf ganze Pixel gesetzt und ohne Kantenglättung: Blatt, Zeichen
// "<>" und Mantel bleiben so als Formen erkennbar statt zu verschwimmen.
void SymbolKlein(QPainter& maler) {
    maler.setPen(Qt::NoPen);
    const TPixelMaler pixel{maler};
    // Blatt mit Eselsohr oben rechts.
    pixel.Flaeche(Umriss, QPolygon({{3, 0}, {10, 0}, {13, 3}, {13, 16}, {3, 16}}));
    // One pixel smaller all round than the dark shape beneath it, which thereby shows as an
    // outline without a pen. The Mantel shape uses the same method.
    pixel.Flaeche(Qt::white, QPolygon({{4, 1}, {10, 1}, {12, 3}, {12, 15}, {4, 15}}));
    pixel.Flaeche(Ecke, QPolygon({{10, 1}, {10, 3}, {12, 3}}));
    pixel.Punkte(Code, {{6, 2}, {5, 3}, {6, 4}, {9, 2}, {10, 3}, {9, 4}});
    // Mantel über der unteren Hälfte, oben leicht gewölbt.
    pixel.Flaeche(MantelRand, QPolygon({{1, 8}, {4, 7}, {12, 7}, {15, 8}, {14, 16}, {2, 16}}));
    pixel.Flaeche(Mantel, QPolygon({{2, 9}, {4, 8}, {12, 8}, {14, 9}, {13, 15}, {3, 15}}));
    pixel.Punkte(MantelRand, {{8, 8}, {8, 9}, {8, 10}, {8, 11}, {8, 12}, {8, 13}, {8, 14}});
    // Row 11 has three pixels on either side of the line at x = 8 (4 to 6 and 10 to 12), row 13
    // has two.
    pixel.Punkte(Qt::white, {{4, 11},
                             {5, 11},
                             {6, 11},
                             {10, 11},
                             {11, 11},
                             {4, 13},
                             {5, 13},
                             {10, 13},
                             {11, 13},
                             {12, 11}});
}

// 24 Pixel wie 16 auf ganzen Pixeln, mit Platz für beide Code-Zeichen und
// zwei Zeilen auf dem Mantel.
void SymbolMittel(QPainter& maler) {
    maler.setPen(Qt::NoPen);
    const TPixelMaler pixel{maler};
    pixel.Flaeche(Umriss, QPolygon({{4, 0}, {15, 0}, {20, 5}, {20, 24}, {4, 24}}));
    pixel.Flaeche(Qt::white, QPolygon({{5, 1}, {15, 1}, {19, 5}, {19, 23}, {5, 23}}));
    pixel.Flaeche(Ecke, QPolygon({{15, 1}, {15, 5}, {19, 5}}));
    pixel.Punkte(Code, {{9, 3},
                        {8, 4},
                        {7, 5},
                        {8, 6},
                        {9, 7},
                        {12, 3},
                        {13, 4},
                        {14, 5},
                        {13, 6},
                        {12, 7},
                        {11, 3},
                        {11, 4},
                        {10, 5},
                        {10, 6},
                        {10, 7}});
    pixel.Flaeche(MantelRand, QPolygon({{1, 12}, {6, 10}, {18, 10}, {23, 12}, {22, 24}, {2, 24}}));
    pixel.Flaeche(Mantel, QPolygon({{2, 13}, {6, 11}, {18, 11}, {22, 13}, {21, 23}, {3, 23}}));
    maler.fillRect(QRect(12, 11, 1, 13), MantelRand);
    // Pairs of row and length: row 16 fills 5 to 9 and 15 to 19, row 19 is one pixel shorter on
    // both sides of the line at x = 12.
    for (const auto& [y, laenge] : {std::pair{16, 5}, std::pair{19, 4}}) {
        maler.fillRect(QRect(5, y, laenge, 1), Qt::white);
        maler.fillRect(QRect(15, y, laenge, 1), Qt::white);
    }
}

} // namespace

const std::array<int, 7> SymbolGroessen = {16, 24, 32, 48, 64, 128, 256};

// The two small drawings have fixed coordinates and fill the image exactly only at 16 and 24; from
// 32 on the drawing scales to any size. From 48 on it draws text, which needs an existing
// QGuiApplication.
QImage SymbolBild(int groesse) {
    QImage bild(groesse, groesse, QImage::Format_ARGB32_Premultiplied);
    bild.fill(Qt::transparent);
    QPainter maler(&bild);
    if (groesse < 24) {
        SymbolKlein(maler);
    } else if (groesse < 32) {
        SymbolMittel(maler);
    } else {
        SymbolGross(maler, groesse);
    }
    // The painter must let go of the image before it is handed out.
    maler.end();
    return bild;
}

QIcon ProgrammSymbol() {
    QIcon symbol;
    for (const int groesse : SymbolGroessen)
        symbol.addPixmap(QPixmap::fromImage(SymbolBild(groesse)));
    return symbol;
}

QIcon KopierenBild() {
    QPixmap bild = Leer();
    QPainter maler(&bild);
    Blatt(maler, 1, 1, 9, 11);
    // Drawn second and shifted by 5 and 3 pixels, so this sheet lies in front of the first.
    Blatt(maler, 6, 4, 9, 11);
    maler.end();
    // The fallback is an ordinary argument, so it is drawn in any case, even if the theme supplies
    // the icon.
    return QIcon::fromTheme(QStringLiteral("edit-copy"), QIcon(bild));
}

QIcon EinfuegenBild() {
    QPixmap bild = Leer();
    QPainter maler(&bild);
    // Klemmbrett mit Klammer, darauf ein Blatt.
    maler.setPen(QColor(90, 60, 20));
    maler.setBrush(QColor(190, 140, 70));
    maler.drawRect(1, 2, 11, 13);
    // Only the brush changes; the clip keeps the brown outline of the board. Blatt sets its own
    // pen and brush afterwards.
    maler.setBrush(QColor(150, 150, 150));
    maler.drawRect(4, 1, 5, 3);
    Blatt(maler, 6, 6, 9, 10);
    maler.end();
    return QIcon::fromTheme(QStringLiteral("edit-paste"), QIcon(bild));
}
