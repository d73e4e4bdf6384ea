/*
 * Recomputes the geometry of registered widgets from their recorded design rectangles and the
 * parent's present size, handling the horizontal and the vertical axis through the same helper. A
 * pass starts from the design values, not from the last result, so repeated calls pile up no
 * rounding errors. A widget must have its design position before it is registered.
 */
#include "oberflaeche/anker.h"

#include <algorithm>

namespace {

// Eine Achse: Anfang und Länge nach den Ankern der beiden Kanten.
void Achse(bool anfang, bool ende, int entwurfAnfang, int entwurfLaenge, int entwurfEltern,
           int eltern, int& neuAnfang, int& neuLaenge) {
    const int abstandEnde = entwurfEltern - entwurfAnfang - entwurfLaenge;
    neuAnfang = entwurfAnfang;
    neuLaenge = entwurfLaenge;
    if (anfang && ende) {
        // Parent designed 400 wide, element at 300 with width 80, so the end gap is 20: at 500 the
        // width becomes 500 - 300 - 20 = 180.
        neuLaenge = eltern - entwurfAnfang - abstandEnde;
    } else if (ende) {
        // With the same numbers the element keeps its width and moves to 500 - 20 - 80 = 400.
        neuAnfang = eltern - abstandEnde - entwurfLaenge;
    } else if (!anfang) {
        // Ohne Anker an beiden Kanten wandert die Mitte mit.
        neuAnfang =
            (entwurfAnfang + entwurfLaenge / 2) * eltern / entwurfEltern - entwurfLaenge / 2;
    }
}

} // namespace

TAnkerliste::TAnkerliste(QWidget* eltern, QSize entwurf) : eltern_(eltern), entwurf_(entwurf) {}

void TAnkerliste::Setzen(QWidget* element, unsigned anker) {
    eintraege_.push_back({element, anker, element->geometry()});
}

void TAnkerliste::Anwenden() const {
    const QSize jetzt = eltern_->size();
    for (const TEintrag& e : eintraege_) {
        if (!e.element) continue;
        int x = 0, y = 0, b = 0, h = 0;
        Achse(e.anker & akLeft, e.anker & akRight, e.entwurf.x(), e.entwurf.width(),
              entwurf_.width(), jetzt.width(), x, b);
        Achse(e.anker & akTop, e.anker & akBottom, e.entwurf.y(), e.entwurf.height(),
              entwurf_.height(), jetzt.height(), y, h);
        // A parent smaller than the two fixed gaps together gives a negative length, which is cut
        // to 0.
        e.element->setGeometry(x, y, std::max(b, 0), std::max(h, 0));
    }
}
