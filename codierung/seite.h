// Verteilung einer Seite auf den Codierer des gewählten Modus.
#pragma once

#include "codierung/optionen.h"

#include <string>
#include <string_view>

std::string SeiteCodieren(std::string_view text, TCodierOptionen optionen);

// Der Zeichensatz, aus dem SeiteCodieren die Seite erst nach UTF-8 liest: bei
// "automatisch" der, den die Seite angibt, bei zsFremd der gewählte; sonst leer.
std::string FremderZeichensatzFuer(std::string_view text, const TCodierOptionen& optionen);
