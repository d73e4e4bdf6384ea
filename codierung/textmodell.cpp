/*
 * Splits byte texts into lines, joins them with CR LF, and lowercases or searches them. Splitting
 * and normalising share the ZeilenDurchgehen walk, so both cut at the first NUL. Normalising first
 * scans for text already in CR LF form and rebuilds only when that fails.
 */
#include "codierung/textmodell.h"

#include <cstring>
#include <utility>

TZeilenliste TextInZeilen(std::string_view text) {
    TZeilenliste zeilen;
    ZeilenDurchgehen(text, [&zeilen](std::string_view zeile) { zeilen.emplace_back(zeile); });
    return zeilen;
}

std::string ZeilenAlsText(const TZeilenliste& zeilen) {
    std::size_t laenge = 0;
    for (const auto& z : zeilen)
        laenge += z.size() + 2;
    std::string text;
    text.reserve(laenge);
    for (const auto& z : zeilen) {
        text += z;
        text += "\r\n";
    }
    return text;
}

namespace {

// Jedes LF steht hinter einem CR, jedes CR vor einem LF, und kein NUL kommt vor.
bool NurCRLF(std::string_view text) {
    const char* const anfang = text.data();
    const char* const ende = anfang + text.size();
    std::size_t lf = 0;
    for (const char* p = anfang;; ++p) {
        p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(ende - p)));
        if (!p) break;
        // The test against anfang comes first because p[-1] would otherwise read before the text.
        if (p == anfang || p[-1] != '\r') return false;
        ++lf;
    }
    std::size_t cr = 0;
    for (const char* p = anfang;; ++p) {
        p = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(ende - p)));
        if (!p) break;
        ++cr;
    }
    // Each LF has claimed its own CR by now, so equal counts leave no stray CR: "a\r\r\n" gives cr
    // 2, lf 1 and fails.
    return cr == lf && !std::memchr(anfang, '\0', text.size());
}

} // namespace

void ZeilenNormalisieren(std::string& text) {
    if (NurCRLF(text)) {
        // Empty text stays empty, while "a\r\nb" gains its final CR LF.
        if (!text.empty() && text.back() != '\n') text += "\r\n";
        return;
    }
    std::string ergebnis;
    // Genug für Zeilen ab etwa acht Bytes, deren LF zu CR LF wird; sonst wächst
    // der Text beim Anhängen.
    ergebnis.reserve(text.size() + text.size() / 8 + 2);
    ZeilenDurchgehen(
        text, [&ergebnis](std::string_view zeile) { ergebnis.append(zeile).append("\r\n", 2); });
    // The views passed to the lambda point into text, so it is replaced only after the walk.
    text = std::move(ergebnis);
}

std::string KleinASCII(std::string_view text) {
    std::string klein(text);
    for (char& c : klein)
        c = KleinASCII(c);
    return klein;
}

bool RestEnthaelt(std::string_view zeile, std::size_t p, std::string_view token) {
    // An empty token matches even at p == zeile.size().
    return p <= zeile.size() && zeile.find(token, p) != std::string_view::npos;
}
