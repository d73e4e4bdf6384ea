// JavaScript-Array-Codierung (Version 2).
#pragma once

#include <string>
#include <string_view>

// Buchstabe, "[", Bytewert dezimal, "]".
std::string ZeichenAlsArrayElement(unsigned char c, char buchstabe);

std::string JavaScriptCodierenVer2(std::string_view text);
