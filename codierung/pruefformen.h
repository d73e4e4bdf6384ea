// Was die Leser der Prüfung teilen: Zeichen aus Bytetexten lesen und die
// Formen, in denen die Codierer Zeichen schreiben, als Tabellen zum Vergleich
// mit einem 8-Byte-Zugriff.
#pragma once

#include "codierung/zeichensatz.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace pruefung {

// Der Codepunkt eines Zeichens aus zwei UTF-8-Bytes ab s, sonst -1; ab s sind
// verfuegbar Bytes lesbar.
inline int ZweiByteZeichen(const unsigned char* s, std::ptrdiff_t verfuegbar) {
    if (verfuegbar < 2 || s[0] < 0xC2 || s[0] > 0xDF || (s[1] & 0xC0) != 0x80) return -1;
    return (s[0] & 0x1F) << 6 | (s[1] & 0x3F);
}

// Zeichen jedes Windows-1252-Bytes; die fünf undefinierten bleiben ihr Bytewert.
inline constexpr std::array<char16_t, 256> Windows1252 = [] {
    std::array<char16_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const char32_t cp = Windows1252Codepunkt(static_cast<unsigned char>(c));
        t[c] = static_cast<char16_t>(cp != 0 ? cp : static_cast<char32_t>(c));
    }
    return t;
}();

// Eine Zeichenform als Wort in Speicherreihenfolge, mit der Maske ihrer
// Länge: ein 8-Byte-Zugriff vergleicht sie auf einmal. Die Tabellen entstehen
// hier aus den Regeln, nicht aus denen der Codierer, damit ein Fehler dort
// auffällt; und schon beim Übersetzen, damit sie vor jeder Prüfung stehen,
// auch einer in der Initialisierung eines anderen Programmteils.
struct TForm {
    std::uint64_t wort = 0;
    std::uint64_t maske = 0;
    std::size_t laenge = 0;

    constexpr void Dazu(char c) {
        const unsigned schieben = std::endian::native == std::endian::little
                                      ? 8 * static_cast<unsigned>(laenge)
                                      : 56 - 8 * static_cast<unsigned>(laenge);
        wort |= std::uint64_t{static_cast<unsigned char>(c)} << schieben;
        maske |= std::uint64_t{0xFF} << schieben;
        ++laenge;
    }
    constexpr void Dazu(std::string_view text) {
        for (const char c : text)
            Dazu(c);
    }
    constexpr void Dezimal(int c) {
        if (c >= 10) Dezimal(c / 10);
        Dazu(static_cast<char>('0' + c % 10));
    }
    constexpr void Hex(int c) {
        constexpr char ziffern[] = "0123456789ABCDEF";
        Dazu('%');
        Dazu(ziffern[c >> 4]);
        Dazu(ziffern[c & 15]);
    }
};

// Die Form jedes Bytes, Wort, Maske und Länge in eigenen Reihen: so liest die
// Schleife jedes mit einem Zugriff ohne Adressrechnung.
template <std::size_t N = 256> struct TFormen {
    std::array<std::uint64_t, N> wort{};
    std::array<std::uint64_t, N> maske{};
    std::array<unsigned char, N> laenge{};

    bool Passt(std::uint64_t w, unsigned c) const { return ((w ^ wort[c]) & maske[c]) == 0; }
};

template <std::size_t N = 256, class F> constexpr TFormen<N> Formen(F&& bilden) {
    TFormen<N> t;
    for (int c = 0; c < static_cast<int>(N); ++c) {
        TForm f;
        bilden(f, c);
        t.wort[c] = f.wort;
        t.maske[c] = f.maske;
        t.laenge[c] = static_cast<unsigned char>(f.laenge);
    }
    return t;
}

inline std::uint64_t Wort(const void* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// Zwei Lesestellen: im erwarteten Text und im Ergebnis.
struct TStellen {
    const unsigned char* soll;
    const char* ist;
};

// Nächstes Zeichen eines Bytetexts wie AlsUtf16, als Codepunkt.
inline char32_t NaechstesZeichen(const unsigned char*& p, const unsigned char* ende, bool utf8) {
    const unsigned char c = *p;
    if (!utf8) {
        ++p;
        return Windows1252[c];
    }
    char32_t folge;
    if (const int n = c >= 0xC2 ? Utf8Folge(p, ende, folge) : 0; n > 0) {
        p += n;
        return folge;
    }
    if (c < 0x80) {
        ++p;
        return c;
    }
    p += Utf8Ersatzlaenge(p, ende);
    return 0xFFFD;
}

} // namespace pruefung
