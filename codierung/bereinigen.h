// Vorlauf beider JavaScript-Codierungen: Kommentare und noscript entfernen.
#pragma once

#include <string>
#include <string_view>

std::string QuelltextBereinigen(std::string_view text);

namespace intern {

class TStufe;

// Gibt die bereinigte Seite blockweise an stufe.
void QuelltextBereinigen(std::string_view text, TStufe& stufe, std::size_t block);

// Dasselbe auf zwei Kernen: ein eigener Faden bereinigt, stufe nimmt die Blöcke
// im Aufrufer, während der Faden weiterliest. Stückweise nennt der Faden nur
// die Stücke der Seite, die bleiben, und der Aufrufer setzt sie zusammen: das
// lohnt, wenn stufe weniger zu tun hat als das Bereinigen.
void QuelltextBereinigenNebenlaeufig(std::string_view text, TStufe& stufe, std::size_t block,
                                     bool stueckweise);

} // namespace intern
