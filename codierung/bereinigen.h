// Vorlauf beider JavaScript-Codierungen: Kommentare und noscript entfernen.
#pragma once

#include <string>
#include <string_view>

std::string QuelltextBereinigen(std::string_view text);
