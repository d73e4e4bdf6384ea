// Vorlauf beider JavaScript-Codierungen: Kommentare und noscript entfernen.
#pragma once

#include <string>
#include <string_view>

std::string QuelltextBereinigen(std::string_view text);

namespace intern {

class TStufe;

// Gibt die bereinigte Seite blockweise an stufe.
void QuelltextBereinigen(std::string_view text, TStufe& stufe, std::size_t block);

} // namespace intern
