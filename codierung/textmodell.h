// Textmodell der Engine: Bytetexte, Zeilenregeln, Positionstests.
//
// Ein Bytetext ist ein std::string (jedes Byte, auch NUL). Positionen zählen
// im Code ab 0; wo die Regeln von "Position 1" sprechen, ist das Index 0.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using TZeilenliste = std::vector<std::string>;

// Zerlegt nach den Zeilenregeln: CR LF, einzelnes CR oder einzelnes LF beenden
// eine Zeile; ein Umbruch ganz am Ende beginnt keine weitere Zeile; das erste
// NUL beendet den Text.
TZeilenliste TextInZeilen(std::string_view text);

// Das erste CR oder LF in den höchstens 256 Bytes ab p vor ende, sonst nullptr.
// Die meisten Zeilen einer Seite sind kurz: so ohne zwei Aufrufe von memchr.
inline const char* NahesZeilenende(const char* p, const char* ende) {
    const char* const bis = ende - p > 256 ? p + 256 : ende;
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; bis - p >= 16; p += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int maske =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, lf)));
        if (maske != 0) return p + __builtin_ctz(static_cast<unsigned>(maske));
    }
#endif
    for (; p < bis; ++p)
        if (*p == '\r' || *p == '\n') return p;
    return bis == ende ? ende : nullptr;
}

// Ruft f(zeile) für jede Zeile nach den Zeilenregeln auf, ohne sie zu
// kopieren. Hinter den ersten 256 Bytes einer Zeile werden nächstes CR und
// nächstes LF getrennt mit memchr gesucht: lange Zeilen kosten so kaum mehr als
// ein Kopieren.
template <class F> void ZeilenDurchgehen(std::string_view text, F&& f) {
    if (text.empty()) return;
    const char* p = text.data();
    const void* nul = std::memchr(p, '\0', text.size());
    const char* const ende = nul ? static_cast<const char*>(nul) : p + text.size();
    const auto suchen = [ende](const char* ab, char c) {
        const void* fund = std::memchr(ab, c, static_cast<std::size_t>(ende - ab));
        return fund ? static_cast<const char*>(fund) : ende;
    };
    // Gemerkte Funde gelten, solange sie nicht vor p liegen.
    const char* cr = nullptr;
    const char* lf = nullptr;
    while (p < ende) {
        const char* z = NahesZeilenende(p, ende);
        if (z == nullptr) {
            if (cr == nullptr || cr < p) cr = suchen(p, '\r');
            if (lf == nullptr || lf < p) lf = suchen(p, '\n');
            z = cr < lf ? cr : lf;
        }
        f(std::string_view(p, static_cast<std::size_t>(z - p)));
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
