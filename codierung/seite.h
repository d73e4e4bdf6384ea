// Verteilung einer Seite auf den Codierer des gewählten Modus.
#pragma once

#include "codierung/optionen.h"

#include <string>
#include <string_view>

std::string SeiteCodieren(std::string_view text, TCodierOptionen optionen);
