// Das Programmsymbol und die Bilder der Knöpfe "Kopieren" und "Einfügen".
#pragma once

#include <QIcon>
#include <QImage>

#include <array>

// 17 x 17 Pixel, aus dem Symbolthema der Arbeitsumgebung, sonst selbst gezeichnet.
QIcon KopierenBild();
QIcon EinfuegenBild();

// Das Symbol aller Fenster, wie seitenmantel.svg: ein Blatt Quelltext unter
// einem Mantel, für jede Größe eigens gezeichnet: 16 und 24 Pixel auf ganzen
// Pixeln ohne Kantenglättung, ab 48 mit Schrift auf dem Mantel. Dieselben
// Bilder installiert der Bau als PNG ins Symbolthema hicolor.
extern const std::array<int, 7> SymbolGroessen;
QImage SymbolBild(int groesse);
QIcon ProgrammSymbol();
