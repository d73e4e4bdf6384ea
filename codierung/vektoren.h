// Welche Vektorbefehle die Engine nutzt. Die Stufe wählt der Bau
// (SEITENMANTEL_VEKTOREN: portabel, sse2, ssse3); SSSE3 prüft dazu das
// Programm beim Start. Jeder Vektorweg hat einen portablen Weg daneben, den
// der Bau "portabel" allein übersetzt: so laufen die Tests auch über ihn.
#pragma once

#ifndef SEITENMANTEL_VEKTOR_STUFE
#define SEITENMANTEL_VEKTOR_STUFE 2
#endif

#if defined(__SSE2__) && SEITENMANTEL_VEKTOR_STUFE >= 1
#define SEITENMANTEL_SSE2 1
#include <emmintrin.h>
#endif

#if defined(SEITENMANTEL_SSE2) && defined(__x86_64__) && defined(__GNUC__) &&                      \
    SEITENMANTEL_VEKTOR_STUFE >= 2
#define SEITENMANTEL_SSSE3 1
#include <tmmintrin.h>
#endif

#ifndef SEITENMANTEL_SCHNELLWEGE
#define SEITENMANTEL_SCHNELLWEGE 1
#endif

namespace intern {

// Die schnellen Wege ohne Vektorbefehle: Code und Fließtext am Stück, kurze
// Kopien. Ohne sie (Bau mit SEITENMANTEL_SCHNELLWEGE=OFF) geht alles über die
// Tests des Scanners; die Ergebnisse müssen dieselben sein.
inline constexpr bool Schnellwege = SEITENMANTEL_SCHNELLWEGE != 0;

// Was der Prozessor über SSE2 hinaus kann; einmal vor main erkannt.
struct TProzessor {
    bool ssse3 = false;
    bool popcnt = false;
};
extern const TProzessor Prozessor;

} // namespace intern
