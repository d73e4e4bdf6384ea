// JavaScript-Escape-Codierung (Version 1).
#pragma once

#include "codierung/optionen.h"

#include <string>
#include <string_view>
#include <utility>

// "%" und zwei Hex-Ziffern, groß.
std::string ZeichenAlsHex(unsigned char c);

// Kopf- und Rumpfteil, geteilt am ersten "<body" (ASCII-Groß/klein egal).
std::pair<std::string_view, std::string_view> AmBodyTeilen(std::string_view text);

// Hinweis für Browser ohne JavaScript.
// Mit zsUTF8 steht das "ü" als UTF-8 darin, sonst als Windows-1252-Byte 252.
const std::string& NoscriptHinweis(TZeichensatz zeichensatz = zsWindows1252);

std::string JavaScriptCodieren(std::string_view text, TCodierOptionen optionen);
