// Was alle Fenster des Programms gemeinsam haben: Schriften, Beschriftungen,
// Platzierung. Maße sind Pixel bei 96 dpi wie im Formularentwurf.
#pragma once

#include <QFont>
#include <QLabel>
#include <QRect>
#include <QString>

inline const QString AnwendungsTitel = QStringLiteral("Seiten-Mantel");

// "MS Sans Serif", Höhe 11 Pixel; ohne diese Schrift eine maßgleiche serifenlose.
QFont FormularSchrift();
// "Courier New", Höhe 11 Pixel; sonst eine nichtproportionale.
QFont EditorSchrift();

// Beschriftungen wachsen mit ihrem Text (nie schmaler als im Entwurf), damit eine
// etwas breitere Ersatzschrift nichts abschneidet.
void AnTextAnpassen(QWidget& element, const QRect& lage);

QLabel* Beschriftung(QWidget* eltern, const QString& text, const QRect& lage);

// Kontrollkästchen und Optionsfelder.
template <class Knopf> Knopf* Knopfart(QWidget* eltern, const QString& text, const QRect& lage) {
    auto* knopf = new Knopf(text, eltern);
    AnTextAnpassen(*knopf, lage);
    return knopf;
}

// Mitte des Bildschirms, auf dem das Fenster liegt.
void AufBildschirmMitte(QWidget& fenster);
