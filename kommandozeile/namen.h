// Namen, die Aufruf, Meldungen sowie Ein- und Ausgabe der Kommandozeile teilen.
#pragma once

#include <string_view>

namespace kommandozeile {

inline constexpr std::string_view ProgrammName = "seitenmantel-cli";
inline constexpr std::string_view Standardeingabe = "-";
inline constexpr std::string_view NameStandardausgabe = "Standardausgabe";
inline constexpr std::string_view NameStandardeingabe = "Standardeingabe";

} // namespace kommandozeile
