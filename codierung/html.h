// HTML-Entity-Codierung.
#pragma once

#include "codierung/optionen.h"

#include <string>
#include <string_view>

// Leerzeichen bleibt Leerzeichen, sonst "&#N;" mit dem Bytewert.
std::string ZeichenAlsEntity(unsigned char c);

std::string HTMLCodieren(std::string_view text, TCodierOptionen optionen);
