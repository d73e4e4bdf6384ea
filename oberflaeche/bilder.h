// Das Programmsymbol und die Bilder der Knöpfe "Kopieren" und "Einfügen".
#pragma once

#include <QIcon>

// 17 x 17 Pixel, aus dem Symbolthema der Arbeitsumgebung, sonst selbst gezeichnet.
QIcon KopierenBild();
QIcon EinfuegenBild();

// Das Symbol aller Fenster, wie seitenmantel.svg: ein Blatt Quelltext unter
// einem Mantel. Von 16 bis 256 Pixel, die kleinen Größen vereinfacht gezeichnet.
QIcon ProgrammSymbol();
