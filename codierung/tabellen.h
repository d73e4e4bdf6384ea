// Tabellen und Zeichenformen, die mehrere Codierer teilen.
#pragma once

#include <array>
#include <string_view>

namespace intern {

inline constexpr char HexZiffer[] = "0123456789ABCDEF";

// Für jedes Byte ein Text von höchstens 8 Zeichen, auf 8 aufgefüllt, damit ein
// einziger 8-Byte-Zugriff ihn schreibt (TAusgabe::Acht).
struct TZeichenTabelle {
    std::array<std::array<char, 8>, 256> text{};
    std::array<unsigned char, 256> laenge{};
};

// vor, der Bytewert dezimal (ohne führende Nullen), nach: "&#65;", "y[65]".
constexpr TZeichenTabelle DezimalTabelle(std::string_view vor, std::string_view nach) {
    TZeichenTabelle t;
    for (int c = 0; c < 256; ++c) {
        auto& z = t.text[c];
        std::size_t n = 0;
        for (char v : vor)
            z[n++] = v;
        if (c >= 100) z[n++] = static_cast<char>('0' + c / 100);
        if (c >= 10) z[n++] = static_cast<char>('0' + c / 10 % 10);
        z[n++] = static_cast<char>('0' + c % 10);
        for (char v : nach)
            z[n++] = v;
        t.laenge[c] = static_cast<unsigned char>(n);
    }
    return t;
}

// JavaScript kennt nur UTF-16-Einheiten: über U+FFFF ein Surrogatpaar.
template <class F> constexpr void Utf16Einheiten(char32_t cp, F&& einheit) {
    if (cp > 0xFFFF) {
        cp -= 0x10000;
        einheit(static_cast<char32_t>(0xD800 + (cp >> 10)));
        einheit(static_cast<char32_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        einheit(cp);
    }
}

// Vier Hexziffern einer UTF-16-Einheit, groß geschrieben.
constexpr char* VierHexziffern(char* w, char32_t e) {
    *w++ = HexZiffer[e >> 12 & 15];
    *w++ = HexZiffer[e >> 8 & 15];
    *w++ = HexZiffer[e >> 4 & 15];
    *w++ = HexZiffer[e & 15];
    return w;
}

} // namespace intern
