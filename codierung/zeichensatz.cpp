#include "codierung/zeichensatz.h"

#include "codierung/fremdzeichensatz.h"
#include "codierung/intern.h"
#include "codierung/vektoren.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {

enum class TTextArt { NurASCII, Utf8, Anders };

#ifdef SEITENMANTEL_SSE2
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
#ifdef SEITENMANTEL_SSE2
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

// "charset=x" im Wert von content: x ohne Anführungszeichen, bis ";" oder Leerraum.
std::string_view CharsetImContent(std::string_view wert) {
    for (std::size_t q = 0;
         (q = intern::FindeKlein(wert, q, "charset")) != std::string_view::npos;) {
        q += 7;
        while (q < wert.size() && IstLeerraum(wert[q]))
            ++q;
        if (q >= wert.size() || wert[q] != '=') continue;
        ++q;
        while (q < wert.size() && IstLeerraum(wert[q]))
            ++q;
        if (q < wert.size() && (wert[q] == '"' || wert[q] == '\'')) {
            const std::size_t schluss = wert.find(wert[q], q + 1);
            if (schluss == std::string_view::npos) return {};
            return wert.substr(q + 1, schluss - q - 1);
        }
        std::size_t e = q;
        while (e < wert.size() && !IstLeerraum(wert[e]) && wert[e] != ';')
            ++e;
        return wert.substr(q, e - q);
    }
    return {};
}

bool NameIn(std::string_view name, std::initializer_list<std::string_view> liste) {
    for (const std::string_view n : liste)
        if (name.size() == n.size() && TeilIst(name, 0, n, true)) return true;
    return false;
}

// Die Angabe, wie Chromium sie vor dem Lesen sucht: Der Tokenizer liest die
// Seite, Kommentare und den Inhalt von Skripten, Stilen und Rohtext überspringt
// er; noscript liest er wie ohne Skripte, als Markup. Ein meta-Tag zählt, solange der Kopf läuft,
// dahinter nur, bis 1024 Bytes gelesen sind. Den Kopf beendet jedes Tag, das nicht hineingehört.
// Mit kopfZaehlt false nur in den ersten 1024 Bytes: so weit sieht jeder
// Browser, auch wenn der Kopf weitergeht.
std::string_view BrowserAngabe(std::string_view text, bool kopfZaehlt) {
    constexpr std::size_t npos = std::string_view::npos;
    bool imKopf = kopfZaehlt;
    std::size_t p = 0;
    for (;;) {
        const std::size_t q = text.find('<', p);
        if (q == npos || (!imKopf && q >= ZeichensatzSichtweite)) return {};
        const char n = q + 1 < text.size() ? text[q + 1] : '\0';
        const bool buchstabe = ((n | 0x20) >= 'a' && (n | 0x20) <= 'z');
        const bool endTag = n == '/' && q + 2 < text.size() && (text[q + 2] | 0x20) >= 'a' &&
                            (text[q + 2] | 0x20) <= 'z';
        std::size_t ende;
        if (TeilIst(text, q, "<!--", false)) {
            if (q + 4 < text.size() && text[q + 4] == '>')
                ende = q + 5;
            else if (TeilIst(text, q + 4, "->", false))
                ende = q + 6;
            else {
                const std::size_t a = text.find("-->", q + 4);
                const std::size_t b = text.find("--!>", q + 4);
                const std::size_t e = std::min(a, b);
                if (e == npos) return {};
                ende = e + (e == a ? 3 : 4);
            }
        } else if (n == '!' || n == '?' || (n == '/' && !endTag && q + 2 < text.size())) {
            const std::size_t gt = text.find('>', q + 2);
            if (gt == npos) return {};
            ende = gt + 1;
        } else if (buchstabe || endTag) {
            ende = intern::TagEnde(text, q);
            if (ende == npos) return {};
            const std::size_t a = q + (endTag ? 2 : 1);
            std::size_t e = a;
            while (e < ende - 1 && !IstLeerraum(text[e]) && text[e] != '/' && text[e] != '>')
                ++e;
            const std::string_view name = text.substr(a, e - a);
            if (!endTag && NameIn(name, {"meta"})) {
                const std::string_view angabe = ZeichensatzImTag(text.substr(q, ende - q));
                if (!angabe.empty()) return angabe;
            }
            if (!NameIn(name, {"script", "noscript", "style", "link", "meta", "object", "title",
                               "base"}) &&
                (endTag || !NameIn(name, {"html", "head"})))
                imKopf = false;
            if (!endTag && NameIn(name, {"plaintext"})) return {};
            if (!endTag && NameIn(name, {"script", "style", "xmp", "iframe", "noembed", "noframes",
                                         "title", "textarea"})) {
                const std::size_t schluss = intern::FindeEndTag(text, ende, name);
                if (schluss == npos) return {};
                ende = schluss;
            }
        } else {
            ende = q + 1;
        }
        if (!imKopf && ende >= ZeichensatzSichtweite) return {};
        p = ende;
    }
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

// Wie der Browser ein meta-Tag liest: charset zählt, content nur neben
// http-equiv="content-type"; der erste Wert von beiden entscheidet.
std::string_view ZeichensatzImTag(std::string_view tag) {
    std::string_view charset;
    bool ausCharset = false;
    bool pragma = false;
    std::size_t p = 0;
    while (p < tag.size() && !IstLeerraum(tag[p]) && tag[p] != '/' && tag[p] != '>')
        ++p;
    for (;;) {
        while (p < tag.size() && (IstLeerraum(tag[p]) || tag[p] == '/'))
            ++p;
        if (p >= tag.size() || tag[p] == '>') break;
        const std::size_t name = p;
        ++p; // auch ein "=" am Anfang gehört zum Namen
        while (p < tag.size() && !IstLeerraum(tag[p]) && tag[p] != '/' && tag[p] != '>' &&
               tag[p] != '=')
            ++p;
        const std::string_view attribut = tag.substr(name, p - name);
        while (p < tag.size() && IstLeerraum(tag[p]))
            ++p;
        std::string_view wert;
        if (p < tag.size() && tag[p] == '=') {
            ++p;
            while (p < tag.size() && IstLeerraum(tag[p]))
                ++p;
            if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
                const std::size_t schluss = tag.find(tag[p], p + 1);
                const std::size_t e = schluss == std::string_view::npos ? tag.size() : schluss;
                wert = tag.substr(p + 1, e - p - 1);
                p = e + 1;
            } else {
                const std::size_t a = p;
                while (p < tag.size() && !IstLeerraum(tag[p]) && tag[p] != '>')
                    ++p;
                wert = tag.substr(a, p - a);
            }
        }
        if (TeilIst(attribut, 0, "http-equiv", true) && attribut.size() == 10) {
            pragma = pragma || (KleinASCII(intern::Getrimmt(wert)) == "content-type");
        } else if (charset.empty() && TeilIst(attribut, 0, "charset", true) &&
                   attribut.size() == 7) {
            charset = intern::Getrimmt(wert);
            ausCharset = true;
        } else if (charset.empty() && TeilIst(attribut, 0, "content", true) &&
                   attribut.size() == 7) {
            charset = CharsetImContent(wert);
        }
    }
    // Bekannte Namen bestehen nur aus diesen Zeichen; so bleibt auch die
    // Angabe, die vorn eingefügt wird, ein Tag.
    if (!std::all_of(charset.begin(), charset.end(), IstNamenszeichen)) return {};
    return ausCharset || pragma ? charset : std::string_view();
}

std::string_view DeklarierterZeichensatz(std::string_view text) {
    return MetaZeichensatz(text, std::string_view::npos);
}

std::string_view SichtbarerZeichensatz(std::string_view text) {
    // Hinter einem NUL endet die Seite nach den Zeilenregeln.
    return BrowserAngabe(text.substr(0, text.find('\0')), true);
}

std::string_view ZeichensatzInSicht(std::string_view text) {
    return BrowserAngabe(text.substr(0, text.find('\0')), false);
}

namespace {

// Die Art der Angabe, die der Browser findet: zsAutomatisch, wenn keine da
// ist oder er sie nicht kennt; UTF-16 liest er bei ASCII-Bytes als UTF-8.
TZeichensatz DeklarierteArt(std::string_view text) {
    const std::string_view angabe = SichtbarerZeichensatz(text);
    if (angabe.empty()) return zsAutomatisch;
    if (const auto wahl = ZeichensatzAufloesen(angabe)) return wahl->Art;
    const std::string klein = KleinASCII(intern::Getrimmt(angabe));
    return klein.starts_with("utf-16") || klein == "unicode" || klein == "ucs-2" ? zsUTF8
                                                                                 : zsAutomatisch;
}

} // namespace

bool GueltigesUtf8(std::string_view text) {
    return TextArt(text) != TTextArt::Anders;
}

TZeichensatz ZeichensatzErmitteln(std::string_view text, TZeichensatz gewaehlt) {
    if (gewaehlt != zsAutomatisch) return gewaehlt;
    if (text.substr(0, Utf8BOM.size()) == Utf8BOM) return zsUTF8;
    // Eine Angabe entscheidet wie im Browser, auch wenn Bytes nicht zu ihr passen.
    const TZeichensatz deklariert = DeklarierteArt(text);
    if (deklariert == zsUTF8 || deklariert == zsWindows1252) return deklariert;
    return TextArt(text) == TTextArt::Utf8 ? zsUTF8 : zsWindows1252;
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
    if (!ZeichensatzInSicht(anfang).empty()) return std::nullopt;
    const std::size_t doctype = intern::FindeKlein(anfang, 0, "<!doctype");
    if (doctype == std::string_view::npos) return 0;
    const std::size_t ende = anfang.find('>', doctype);
    // Ein Doctype jenseits der Sichtweite bleibt vorn, die Angabe hilft dann nicht.
    if (ende == std::string_view::npos || ende >= ZeichensatzSichtweite) return std::nullopt;
    return ende + 1;
}
