#include "codierung/zeichensatz.h"

#include "codierung/intern.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

enum class TTextArt { NurASCII, Utf8, Anders };

// Ein Durchgang für beide Fragen der Erkennung. ASCII-Strecken, der größte Teil
// jeder Seite, werden 32 (ohne SSE2 acht) Bytes auf einmal übersprungen.
TTextArt TextArt(std::string_view text) {
    auto p = reinterpret_cast<const unsigned char*>(text.data());
    const auto ende = p + text.size();
    bool hoch = false;
    while (p < ende) {
#ifdef __SSE2__
        if (ende - p >= 32) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
            if (_mm_movemask_epi8(_mm_or_si128(a, b)) == 0) {
                p += 32;
                continue;
            }
        }
#endif
        if (ende - p >= 8) {
            std::uint64_t acht;
            std::memcpy(&acht, p, 8);
            if ((acht & 0x8080808080808080u) == 0) {
                p += 8;
                continue;
            }
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        char32_t cp;
        const int n = Utf8Folge(p, ende, cp);
        if (n == 0) return TTextArt::Anders;
        hoch = true;
        p += n;
    }
    return hoch ? TTextArt::Utf8 : TTextArt::NurASCII;
}

using intern::IstLeerraum;

bool IstNamenszeichen(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == ':';
}

// Nur meta-Tags, deren "<" vor tagBeginntVor steht; gelesen wird das Tag ganz.
std::string_view MetaZeichensatz(std::string_view text, std::size_t tagBeginntVor) {
    constexpr std::string_view meta = "<meta";
    const std::string_view suche =
        text.substr(0, std::min(text.size(), std::max(tagBeginntVor, tagBeginntVor + meta.size())));
    std::size_t p = 0;
    while ((p = intern::FindeKlein(suche, p, meta)) != std::string_view::npos &&
           p < tagBeginntVor) {
        std::size_t ende = text.find('>', p);
        if (ende == std::string_view::npos) ende = text.size();
        const std::string_view name = ZeichensatzImTag(text.substr(p, ende - p));
        if (!name.empty()) return name;
        p = ende;
    }
    return {};
}

} // namespace

std::string_view ZeichensatzImTag(std::string_view tag) {
    std::size_t q = 0;
    while ((q = intern::FindeKlein(tag, q, "charset")) != std::string_view::npos) {
        q += 7;
        std::size_t r = q;
        while (r < tag.size() && IstLeerraum(tag[r]))
            ++r;
        if (r < tag.size() && tag[r] == '=') {
            ++r;
            while (r < tag.size() && (IstLeerraum(tag[r]) || tag[r] == '"' || tag[r] == '\''))
                ++r;
            std::size_t e = r;
            while (e < tag.size() && IstNamenszeichen(tag[e]))
                ++e;
            if (e > r) return tag.substr(r, e - r);
        }
    }
    return {};
}

std::string_view DeklarierterZeichensatz(std::string_view text) {
    return MetaZeichensatz(text, std::string_view::npos);
}

std::string_view SichtbarerZeichensatz(std::string_view text) {
    return MetaZeichensatz(text.substr(0, text.find('\0')), 1024);
}

namespace {

bool MetaCharsetUtf8(std::string_view text) {
    const std::string name = KleinASCII(DeklarierterZeichensatz(text));
    return name == "utf-8" || name == "utf8";
}

} // namespace

bool GueltigesUtf8(std::string_view text) {
    return TextArt(text) != TTextArt::Anders;
}

TZeichensatz ZeichensatzErmitteln(std::string_view text, TZeichensatz gewaehlt) {
    if (gewaehlt != zsAutomatisch) return gewaehlt;
    if (text.substr(0, Utf8BOM.size()) == Utf8BOM) return zsUTF8;
    switch (TextArt(text)) {
    case TTextArt::NurASCII: return MetaCharsetUtf8(text) ? zsUTF8 : zsWindows1252;
    case TTextArt::Utf8: return zsUTF8;
    case TTextArt::Anders: break;
    }
    return zsWindows1252;
}

// Browser suchen die Zeichensatz-Angabe nur in den ersten 1024 Bytes. Schieben
// die Referenzen sie dahinter, kommt eine Angabe nach vorn, hinter einen
// Doctype, wie bei den Skript-Codierungen.
void ZeichensatzVornHalten(std::string_view original, std::string& ergebnis) {
    const std::string_view name = SichtbarerZeichensatz(original);
    if (name.empty()) return;
    if (const auto stelle = ZeichensatzAngabeStelle(ergebnis))
        ergebnis.insert(*stelle, ZeichensatzAngabe(name));
}

std::string ZeichensatzAngabe(std::string_view name) {
    return "<meta charset=\"" + std::string(name) + "\">";
}

std::optional<std::size_t> ZeichensatzAngabeStelle(std::string_view anfang) {
    if (!SichtbarerZeichensatz(anfang).empty()) return std::nullopt;
    const std::size_t doctype = intern::FindeKlein(anfang, 0, "<!doctype");
    if (doctype == std::string_view::npos) return 0;
    const std::size_t ende = anfang.find('>', doctype);
    // Ein Doctype jenseits der Sichtweite bleibt vorn, die Angabe hilft dann nicht.
    if (ende == std::string_view::npos || ende >= ZeichensatzSichtweite) return std::nullopt;
    return ende + 1;
}
