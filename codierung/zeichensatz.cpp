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

#ifdef __SSE2__
// Bits der 32 Bytes in a und b, die vor dem Byte grenze liegen: vorzeichenbehaftet
// verglichen sind das für eine Grenze ab 0x80 die hohen Bytes von 0x80 bis grenze - 1.
std::uint32_t Unter(__m128i a, __m128i b, unsigned char grenze) {
    const __m128i g = _mm_set1_epi8(static_cast<char>(grenze));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(a, g))) |
           static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(b, g))) << 16;
}

std::uint32_t Gleich(__m128i a, __m128i b, unsigned char wert) {
    const __m128i w = _mm_set1_epi8(static_cast<char>(wert));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, w))) |
           static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, w))) << 16;
}

// Prüft UTF-8 je 32 Bytes als Bitmasken: Folgebytes (0x80 bis 0xBF) stehen
// genau dort, wo die Startbytes davor sie verlangen. Deutscher Text hat alle
// paar Bytes einen Umlaut; Byte für Byte kostete die Erkennung so viel wie ein
// Codierer. Was ein Startbyte über den Block hinaus verlangt, trägt offen_
// in den nächsten.
class TUtf8Bloecke {
  public:
    // Falsch, wenn die 32 Bytes ab p kein UTF-8 fortsetzen.
    bool Pruefen(const unsigned char* p) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const auto hoch = static_cast<std::uint32_t>(_mm_movemask_epi8(a)) |
                          static_cast<std::uint32_t>(_mm_movemask_epi8(b)) << 16;
        if ((hoch | offen_) == 0) return true;
        hoch_ = true;
        const std::uint32_t folge = Unter(a, b, 0xC0);
        const std::uint32_t ab2 = hoch & ~folge;
        const std::uint32_t ab3 = hoch & ~Unter(a, b, 0xE0);
        // C0 und C1 ergäben nur überlange Formen.
        std::uint32_t fehler = Unter(a, b, 0xC2) & ~folge;
        std::uint64_t verlangt = std::uint64_t{ab2} << 1 | offen_;
        // Deutscher Text kommt meist mit Folgen aus zwei Bytes aus.
        if ((ab3 | zweites_) != 0) {
            const std::uint32_t ab4 = hoch & ~Unter(a, b, 0xF0);
            // Ab F5 läge alles über U+10FFFF.
            fehler |= hoch & ~Unter(a, b, 0xF5);
            verlangt |= std::uint64_t{ab3} << 2 | std::uint64_t{ab4} << 3;
            if (!ZweitesByteGueltig(a, b)) return false;
        }
        offen_ = verlangt >> 32;
        return fehler == 0 && static_cast<std::uint32_t>(verlangt) == folge;
    }

    // Eine Folge, die über den letzten Block hinausgeht, ist noch nicht geprüft.
    bool Offen() const { return offen_ != 0; }
    bool Hoch() const { return hoch_; }

  private:
    // Hinter E0 und F0 stünden sonst überlange Formen, hinter ED Surrogate,
    // hinter F4 Werte über U+10FFFF.
    bool ZweitesByteGueltig(__m128i a, __m128i b) {
        const std::uint64_t e0 = std::uint64_t{Gleich(a, b, 0xE0)} << 1 | (zweites_ & 1);
        const std::uint64_t ed = std::uint64_t{Gleich(a, b, 0xED)} << 1 | (zweites_ >> 1 & 1);
        const std::uint64_t f0 = std::uint64_t{Gleich(a, b, 0xF0)} << 1 | (zweites_ >> 2 & 1);
        const std::uint64_t f4 = std::uint64_t{Gleich(a, b, 0xF4)} << 1 | (zweites_ >> 3 & 1);
        zweites_ = (e0 >> 32) | (ed >> 32) << 1 | (f0 >> 32) << 2 | (f4 >> 32) << 3;
        const std::uint32_t unterA0 = Unter(a, b, 0xA0);
        const std::uint32_t unter90 = Unter(a, b, 0x90);
        const std::uint64_t fehler =
            (e0 & unterA0) | (ed & ~unterA0) | (f0 & unter90) | (f4 & ~unter90);
        return static_cast<std::uint32_t>(fehler) == 0;
    }

    std::uint64_t offen_ = 0;
    std::uint32_t zweites_ = 0;
    bool hoch_ = false;
};
#endif

// Ein Durchgang für beide Fragen der Erkennung.
TTextArt TextArt(std::string_view text) {
    auto p = reinterpret_cast<const unsigned char*>(text.data());
    const auto ende = p + text.size();
    bool hoch = false;
#ifdef __SSE2__
    TUtf8Bloecke bloecke;
    for (; ende - p >= 32; p += 32)
        if (!bloecke.Pruefen(p)) return TTextArt::Anders;
    // Den Rest liest die Schleife unten ab dem Startbyte einer offenen Folge.
    if (bloecke.Offen())
        while ((*--p & 0xC0) == 0x80) {
        }
    hoch = bloecke.Hoch();
#endif
    while (p < ende) {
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
    // Nur bis zum Ende des letzten Tags, das vor 1024 beginnt, zählt, wo das
    // erste NUL die Seite abschneidet. Steht hinter dem letzten "<" in Sicht
    // ein ">", endet es in Sicht; sonst spätestens am ersten ">" ab 1024. Eine
    // minifizierte Seite hat oft bis zum Schluss keins mehr.
    const std::string_view sicht = text.substr(0, ZeichensatzSichtweite);
    const std::size_t letztes = sicht.rfind('<');
    std::size_t gelesen = sicht.size();
    if (letztes != std::string_view::npos && sicht.find('>', letztes) == std::string_view::npos) {
        const std::size_t schluss = text.find('>', ZeichensatzSichtweite);
        gelesen = schluss == std::string_view::npos ? text.size() : schluss + 1;
    }
    const std::size_t nul = text.substr(0, gelesen).find('\0');
    return MetaZeichensatz(text.substr(0, nul), ZeichensatzSichtweite);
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
