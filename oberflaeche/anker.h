// Anker: welche Kanten des Elternfensters ein Steuerelement im gleichen Abstand
// hält, wenn sich dessen Größe ändert. Die Abstände gelten gegenüber der
// Entwurfsgröße des Elternfensters, auf die sich die Lagen im Entwurf beziehen.
#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

enum TAnker : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

class TAnkerliste {
  public:
    TAnkerliste(QWidget* eltern, QSize entwurf);

    // Merkt sich die jetzige Lage des Elements als Entwurfslage.
    void Setzen(QWidget* element, unsigned anker);
    // Richtet alle Elemente nach der jetzigen Größe des Elternfensters aus.
    // Läuft nur auf Aufruf, nicht bei jedem Größenereignis: eine verborgene
    // Seite bekäme ihr Ereignis sonst erst beim Zeigen und würde eine danach
    // berechnete Lage wieder überschreiben.
    void Anwenden() const;

  private:
    struct TEintrag {
        QPointer<QWidget> element;
        unsigned anker;
        QRect entwurf;
    };
    QWidget* eltern_;
    QSize entwurf_;
    std::vector<TEintrag> eintraege_;
};
