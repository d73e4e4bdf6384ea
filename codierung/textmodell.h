// Textmodell der Engine: Bytetexte, Zeilenregeln, Positionstests.
//
// Ein Bytetext ist ein std::string (jedes Byte, auch NUL). Positionen zählen
// im Code ab 0; wo die Regeln von "Position 1" sprechen, ist das Index 0.
#pragma once

#include "codierung/vektoren.h"

#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

using TZeilenliste = std::vector<std::string>;

// Zerlegt nach den Zeilenregeln: CR LF, einzelnes CR oder einzelnes LF beenden
// eine Zeile; ein Umbruch ganz am Ende beginnt keine weitere Zeile; das erste
// NUL beendet den Text.
TZeilenliste TextInZeilen(std::string_view text);

// Das erste CR, LF oder NUL ab p vor ende, sonst ende. Ein Durchgang für alle
// drei: eine minifizierte Seite ist oft eine einzige Zeile, und getrennte
// Suchen nach NUL, CR und LF läsen sie dreimal.
inline const char* Zeilenende(const char* p, const char* ende) {
#ifdef SEITENMANTEL_SSE2
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    const auto treffer = [&](const char* q) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, lf)),
                            _mm_cmpeq_epi8(x, nul));
    };
    // Je 64 Bytes. (Vorher je 16 Bytes für kurze Zeilen sparte nichts.)
    for (; ende - p >= 64; p += 64) {
        const __m128i a = treffer(p), b = treffer(p + 16), c = treffer(p + 32), d = treffer(p + 48);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) continue;
        const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(a)) |
                           static_cast<unsigned>(_mm_movemask_epi8(b)) << 16;
        if (m != 0) return p + __builtin_ctz(m);
        const unsigned n = static_cast<unsigned>(_mm_movemask_epi8(c)) |
                           static_cast<unsigned>(_mm_movemask_epi8(d)) << 16;
        return p + 32 + __builtin_ctz(n);
    }
#endif
    for (; p < ende; ++p)
        if (*p == '\r' || *p == '\n' || *p == '\0') return p;
    return ende;
}

// Ruft f(zeile) für jede Zeile nach den Zeilenregeln auf, ohne sie zu
// kopieren. Das erste NUL beendet den Text dort, wo die Zeilensuche es trifft.
template <class F> void ZeilenDurchgehen(std::string_view text, F&& f) {
    const char* p = text.data();
    const char* const ende = p + text.size();
    while (p < ende && *p != '\0') {
        const char* z = Zeilenende(p, ende);
        const std::string_view zeile(p, static_cast<std::size_t>(z - p));
        // Gibt f einen Wahrheitswert zurück, heißt false: keine Zeile mehr.
        if constexpr (std::is_same_v<std::invoke_result_t<F&, std::string_view>, bool>) {
            if (!f(zeile)) return;
        } else {
            f(zeile);
        }
        if (z < ende && *z == '\r') ++z;
        if (z < ende && *z == '\n') ++z;
        p = z;
    }
}

// Jede Zeile gefolgt von CR LF, die letzte eingeschlossen.
std::string ZeilenAlsText(const TZeilenliste& zeilen);

// Macht aus text ZeilenAlsText(TextInZeilen(text)), ohne Zeilenliste. Steht
// schon jede Zeile mit CR LF da (etwa in jedem Ergebnis der
// Skript-Codierungen), fehlt höchstens das letzte CR LF, und der Text wird
// nicht kopiert.
void ZeilenNormalisieren(std::string& text);

// Nur A-Z werden zu a-z; keine Locale, keine Codepage.
constexpr char KleinASCII(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}
std::string KleinASCII(std::string_view text);

// Beginnt bei Index p in zeile genau token? Mit klein wird das Stück vorher
// ASCII-klein gemacht (token ist dann klein geschrieben). Inline, weil die
// Scanner es an vielen Positionen aufrufen.
inline bool TeilIst(std::string_view zeile, std::size_t p, std::string_view token, bool klein) {
    if (p > zeile.size() || zeile.size() - p < token.size()) return false;
    for (std::size_t i = 0; i < token.size(); ++i) {
        const char c = klein ? KleinASCII(zeile[p + i]) : zeile[p + i];
        if (c != token[i]) return false;
    }
    return true;
}

// Kommt token irgendwo in zeile ab Index p vor?
bool RestEnthaelt(std::string_view zeile, std::size_t p, std::string_view token);
