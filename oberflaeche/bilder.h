// Bilder der Knöpfe "Kopieren" und "Einfügen", 17 x 17 Pixel.
#pragma once

#include <QIcon>

// Aus dem Symbolthema der Arbeitsumgebung, sonst selbst gezeichnet.
QIcon KopierenBild();
QIcon EinfuegenBild();
