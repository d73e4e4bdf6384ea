#include "codierung/zeichensatz.h"

#include "codierung/intern.h"

#include <array>

int Utf8Folge(const unsigned char* p, const unsigned char* ende, char32_t& codepunkt) {
    const unsigned char c = *p;
    int laenge;
    char32_t cp;
    char32_t minimum;
    if (c >= 0xC2 && c <= 0xDF) {
        laenge = 2;
        cp = c & 0x1F;
        minimum = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        laenge = 3;
        cp = c & 0x0F;
        minimum = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        laenge = 4;
        cp = c & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (ende - p < laenge) return 0;
    for (int i = 1; i < laenge; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Überlange Formen, Surrogate und Werte über U+10FFFF sind ungültig.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    codepunkt = cp;
    return laenge;
}

bool IstGueltigesUtf8(std::string_view text) {
    auto p = reinterpret_cast<const unsigned char*>(text.data());
    const auto ende = p + text.size();
    while (p < ende) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        char32_t cp;
        const int n = Utf8Folge(p, ende, cp);
        if (n == 0) return false;
        p += n;
    }
    return true;
}

namespace {

bool NurASCII(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool IstLeerraum(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool IstNamenszeichen(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == ':';
}

} // namespace

std::string_view DeklarierterZeichensatz(std::string_view text) {
    std::size_t p = 0;
    while ((p = intern::FindeKlein(text, p, "<meta")) != std::string_view::npos) {
        std::size_t ende = text.find('>', p);
        if (ende == std::string_view::npos) ende = text.size();
        const std::string_view tag = text.substr(p, ende - p);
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
        p = ende;
    }
    return {};
}

namespace {

bool MetaCharsetUtf8(std::string_view text) {
    const std::string_view name = DeklarierterZeichensatz(text);
    return KleinASCII(name) == "utf-8" || KleinASCII(name) == "utf8";
}

} // namespace

TZeichensatz ZeichensatzErmitteln(std::string_view text, TZeichensatz gewaehlt) {
    if (gewaehlt != zsAutomatisch) return gewaehlt;
    if (text.substr(0, Utf8BOM.size()) == Utf8BOM) return zsUTF8;
    if (NurASCII(text)) return MetaCharsetUtf8(text) ? zsUTF8 : zsWindows1252;
    return IstGueltigesUtf8(text) ? zsUTF8 : zsWindows1252;
}
