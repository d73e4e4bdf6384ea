// Interne Helfer der Codierer: Leerraum, Tokens finden.
#pragma once

#include "codierung/ausgabe.h"
#include "codierung/textmodell.h"
#include "codierung/vektoren.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace intern {

// Leerraum im Sinn von HTML: Leerzeichen, TAB, LF, FF, CR.
constexpr bool IstLeerraum(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Ohne Leerraum vorn und hinten.
inline std::string_view Getrimmt(std::string_view s) {
    while (!s.empty() && IstLeerraum(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IstLeerraum(s.back()))
        s.remove_suffix(1);
    return s;
}

// Erstes Vorkommen von token (klein geschrieben) ab Index ab, ASCII-Groß/klein egal.
inline std::size_t FindeKlein(std::string_view text, std::size_t ab, std::string_view token) {
    const char erstes = token[0];
    if (erstes >= 'a' && erstes <= 'z') {
        for (; ab + token.size() <= text.size(); ++ab)
            if (TeilIst(text, ab, token, true)) return ab;
        return std::string_view::npos;
    }
    // Beginnt das Token mit einem Nicht-Buchstaben, findet memchr die Kandidaten.
    while (ab + token.size() <= text.size()) {
        const void* treffer = std::memchr(text.data() + ab, erstes, text.size() - ab);
        if (!treffer) break;
        ab = static_cast<std::size_t>(static_cast<const char*>(treffer) - text.data());
        if (TeilIst(text, ab, token, true)) return ab;
        ++ab;
    }
    return std::string_view::npos;
}

// Letztes Vorkommen von token in text, oder npos. rfind vergleicht Byte für
// Byte rückwärts; memrchr sucht das letzte Zeichen des Tokens in Blöcken.
inline std::size_t LetztesVorkommen(std::string_view text, std::string_view token) {
#ifdef __GLIBC__
    const std::size_t rest = token.size() - 1;
    std::size_t n = text.size();
    while (n > rest) {
        const void* t = ::memrchr(text.data() + rest, token.back(), n - rest);
        if (!t) break;
        const auto e = static_cast<std::size_t>(static_cast<const char*>(t) - text.data());
        if (text.compare(e - rest, rest, token.substr(0, rest)) == 0) return e - rest;
        n = e;
    }
    return std::string_view::npos;
#else
    return text.rfind(token);
#endif
}

// Endet ein Tag-Name vor diesem Zeichen? Das Zeilenende zählt als Leerraum.
constexpr bool NamensTrenner(char c) {
    return IstLeerraum(c) || c == '/' || c == '>';
}

// Steht ab p der Name (klein geschrieben) als ganzer Tag-Name, ASCII-Groß/klein egal?
inline bool NameIst(std::string_view zeile, std::size_t p, std::string_view name) {
    const std::size_t e = p + name.size();
    return TeilIst(zeile, p, name, true) && (e == zeile.size() || NamensTrenner(zeile[e]));
}

// Beginnt ab p das End-Tag des Elements: "</script>", "</SCRIPT >", "</script foo>".
inline bool EndTagIst(std::string_view zeile, std::size_t p, std::string_view name) {
    return p + 1 < zeile.size() && zeile[p] == '<' && zeile[p + 1] == '/' &&
           NameIst(zeile, p + 2, name);
}
inline bool SkriptEndTag(std::string_view zeile, std::size_t p) {
    return EndTagIst(zeile, p, "script");
}

// Erstes End-Tag des Elements ab Index ab, oder npos.
inline std::size_t FindeEndTag(std::string_view zeile, std::size_t ab, std::string_view name) {
    for (std::size_t p = ab; (p = FindeKlein(zeile, p, "</")) != std::string_view::npos; ++p)
        if (NameIst(zeile, p + 2, name)) return p;
    return std::string_view::npos;
}

// Ende des Tags ab p ("<" vor einem Buchstaben): hinter seinem ">", Werte in
// Anführungszeichen eingeschlossen; npos, wenn die Seite vorher endet.
inline std::size_t TagEnde(std::string_view text, std::size_t p) {
    bool wert = false; // hinter "=": ein Anführungszeichen beginnt einen Wert
    for (++p; p < text.size(); ++p) {
        const char c = text[p];
        if (c == '>') return p + 1;
        if (wert && (c == '"' || c == '\'')) {
            p = text.find(c, p + 1);
            if (p == std::string_view::npos) return p;
            wert = false;
            continue;
        }
        if (c == '=') {
            wert = true;
        } else if (!IstLeerraum(c)) {
            wert = false;
        }
    }
    return std::string_view::npos;
}

// Die Zustände des Tokenizers in einem Tag hinter "<" und dem ersten Buchstaben
// seines Namens, soweit sie entscheiden, welches ">" das Tag beendet: Nur in
// einem Wert in Anführungszeichen ist ">" Text, und ein Anführungszeichen
// beginnt einen Wert nur hinter "=" eines Attributs. Ende: hinter dem ">".
enum class TTagZustand : std::uint8_t {
    Name,
    VorAttribut,
    Attribut,
    NachAttribut,
    VorWert,
    WertDoppelt,
    WertEinfach,
    WertOhne,
    NachWert,
    Schraeg,
    Ende,
};

// Der Zustand hinter dem Byte c außerhalb eines Werts in Anführungszeichen,
// nach den Regeln des Tokenizers.
constexpr TTagZustand TagRegel(TTagZustand z, char c) {
    using enum TTagZustand;
    if (c == '>') return Ende;
    const bool leer = IstLeerraum(c);
    switch (z) {
    case Name:
    case WertOhne:
        if (leer) return VorAttribut;
        return c == '/' && z == Name ? Schraeg : z;
    case VorAttribut: // auch "=" beginnt hier einen Namen
        return leer ? z : c == '/' ? Schraeg : Attribut;
    case Attribut: return leer ? NachAttribut : c == '/' ? Schraeg : c == '=' ? VorWert : z;
    case NachAttribut: return leer ? z : c == '/' ? Schraeg : c == '=' ? VorWert : Attribut;
    case VorWert: return leer ? z : c == '"' ? WertDoppelt : c == '\'' ? WertEinfach : WertOhne;
    case NachWert:
    case Schraeg: return leer ? VorAttribut : c == '/' ? Schraeg : Attribut;
    default: return z;
    }
}

// Dieselben Regeln als Tabelle je Zustand und Byte: ein Zugriff statt
// Verzweigungen, an jedem Trenner in jedem Tag.
inline constexpr auto TagTabelle = [] {
    constexpr std::size_t zustaende = static_cast<std::size_t>(TTagZustand::Ende) + 1;
    std::array<std::array<TTagZustand, 256>, zustaende> t{};
    for (std::size_t z = 0; z < zustaende; ++z)
        for (int c = 0; c < 256; ++c)
            t[z][static_cast<std::size_t>(c)] =
                TagRegel(static_cast<TTagZustand>(z), static_cast<char>(c));
    return t;
}();

constexpr TTagZustand TagUebergang(TTagZustand z, char c) {
    return TagTabelle[static_cast<std::size_t>(z)][static_cast<unsigned char>(c)];
}

// Bytes, an denen sich der Zustand in einem Tag ändern kann; alle anderen
// gehören zum Namen oder Wert, in dem sie stehen.
inline constexpr std::array<bool, 256> TagTrenner = [] {
    std::array<bool, 256> t{};
    for (const unsigned char c : {' ', '\t', '\n', '\f', '\r', '/', '=', '>', '"', '\''})
        t[c] = true;
    return t;
}();

// Das schließende Anführungszeichen ab i oder n.
inline std::size_t WertEnde(std::string_view zeile, std::size_t i, char ende) {
    const std::size_t n = zeile.size();
    // Byte für Byte: 16 Bytes auf einmal sparten keine 1,5 %.
    while (i < n && zeile[i] != ende)
        ++i;
    return std::min(i, n);
}

// Liest zeile ab i im Zustand z: hinter dem ">", das das Tag beendet (z ist
// dann der Zustand davor), oder npos, wenn die Zeile vorher endet (z hält den
// Zustand am Zeilenende).
inline std::size_t TagLesen(std::string_view zeile, std::size_t i, TTagZustand& z) {
    using enum TTagZustand;
    const std::size_t n = zeile.size();
    for (;; ++i) {
        // Ein Wert in Anführungszeichen am Stück bis zu seinem Ende.
        if (z == WertDoppelt || z == WertEinfach) {
            i = WertEnde(zeile, i, z == WertDoppelt ? '"' : '\'');
            if (i == n) return std::string_view::npos;
            z = NachWert;
            continue;
        }
        // Namen und Werte ohne Anführungszeichen ebenso.
        if (z == Name || z == Attribut || z == WertOhne)
            while (i < n && !TagTrenner[static_cast<unsigned char>(zeile[i])])
                ++i;
        if (i >= n) return std::string_view::npos;
        const TTagZustand neu = TagUebergang(z, zeile[i]);
        if (neu == Ende) return i + 1;
        z = neu;
    }
}

// Was ein Zeilenumbruch in einem Tag bewirkt, das über die Zeile reicht: Er ist
// Leerraum, außer in einem Wert in Anführungszeichen.
inline void TagZeilenumbruch(TTagZustand& z) {
    if (z != TTagZustand::WertDoppelt && z != TTagZustand::WertEinfach) z = TagUebergang(z, '\n');
}

// Wo am Ende von b ein offenes Tag beginnt, das der Browser ganz verwirft,
// sonst b.size(). Vom letzten "<" an zurück über jedes unmittelbar davor
// stehende "<", das ebenfalls ein bis zum Ende offenes Tag beginnt: so fällt
// auch "<p title="a<b" ganz weg, samt offenem Anführungszeichen. Ohne ende
// geht die Seite weiter, und ein "<" oder "</" ohne Namen dahinter zählt mit:
// Was hier vor dem Ergebnis steht, gehört auch am Ende nie zu diesem Tag.
// Höchstens 64 Tags, damit eine lange Kette nicht quadratisch kostet.
inline std::size_t OffenesTagAb(std::string_view b, bool ende) {
    const auto beginntTag = [b, ende](std::size_t k) {
        const std::size_t name = k + 1 < b.size() && b[k + 1] == '/' ? k + 2 : k + 1;
        if (name >= b.size()) return !ende;
        const char c = static_cast<char>(b[name] | 0x20);
        return c >= 'a' && c <= 'z' && TagEnde(b, k) == std::string_view::npos;
    };
    std::size_t k = LetztesVorkommen(b, "<");
    if (k == std::string_view::npos || !beginntTag(k)) return b.size();
    for (int kette = 1; k > 0 && kette < 64; ++kette) {
        const std::size_t davor = b.rfind('<', k - 1);
        if (davor == std::string_view::npos || !beginntTag(davor)) break;
        k = davor;
    }
    return k;
}

} // namespace intern
