// Die Prüfung je Art des Ergebnisses, für CodierungPruefen: die Skripte von js
// und js2 in skriptpruefung.cpp, die Referenzen von html und mail in
// htmlpruefung.cpp.
#pragma once

#include "codierung/optionen.h"
#include "codierung/skriptseite.h"

#include <string>
#include <string_view>

namespace pruefung {

// Leer, oder was abweicht und wo; vorn steht der Modus ("js: ", "html: " ...).
std::string SkriptePruefen(const TSkriptSeite& seite, const TCodierOptionen& optionen,
                           std::string_view ergebnis);
std::string ReferenzenVergleichen(std::string_view modus, std::string_view seite,
                                  std::string_view klartext, std::string_view ergebnis, bool utf8,
                                  bool bomVorn);
std::string HtmlPruefen(std::string_view text, TCodierOptionen optionen, std::string_view ergebnis);
std::string MailPruefen(std::string_view text, TCodierOptionen optionen, std::string_view ergebnis);

} // namespace pruefung
