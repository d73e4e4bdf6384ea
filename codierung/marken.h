// Die erste Stufe des Lesens einer Seite: Marken. Für jeden Block von 64 Bytes
// ein Wort, in dem Bit i steht, wenn Byte i zu einer Klasse gehört (etwa den
// Bytes, die einen Zustand des Scanners ändern können). Zwischen zwei Marken
// ändert sich kein Zustand; die zweite Stufe springt von Marke zu Marke.
//
// Konventionen: Eine Klasse ist eine Tabelle über alle 256 Bytes, einmal
// constexpr gebaut; jeder Kern liest sie, keiner kennt eigene Klassen. Es gibt
// einen Kern je Vektorstufe (portabel, SSE2, SSSE3, AVX2), alle mit demselben
// Ergebnis; welche der Bau übersetzt, wählt SEITENMANTEL_VEKTOR_STUFE, welchen
// das Programm nimmt, der Prozessor beim ersten Aufruf. Gelesen wird nur, was
// übergeben wird: ein Rest unter 64 Bytes nie über sein Ende hinaus.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace intern {

// Eine Klasse von Marken-Bytes mit allem, was die Kerne daraus brauchen.
struct TMarkenklasse {
    // 1 für jedes Byte der Klasse: die Tabelle des portablen Kerns.
    std::array<std::uint8_t, 256> drin{};
    // Die Bytes der Klasse aufsteigend, für die Vergleiche des SSE2-Kerns.
    std::array<std::uint8_t, 256> bytes{};
    std::size_t anzahl = 0;
    // Je unterem Halbbyte ein Bit für jedes obere Halbbyte 0..7 (ascii) oder
    // 8..15 (hoch), bei dem das Byte zur Klasse gehört; für pshufb.
    alignas(16) std::array<std::uint8_t, 16> ascii{};
    alignas(16) std::array<std::uint8_t, 16> hoch{};
    // Ohne Bytes über 127 genügt den Vektorkernen die Tabelle ascii.
    bool nurAscii = true;

    constexpr bool Enthaelt(unsigned char c) const { return drin[c] != 0; }
};

// Die Klasse der Bytes in bytes (auch NUL: mit "..."sv oder Länge angeben).
constexpr TMarkenklasse Markenklasse(std::string_view bytes) {
    TMarkenklasse k;
    for (const char c : bytes)
        k.drin[static_cast<unsigned char>(c)] = 1;
    for (int c = 0; c < 256; ++c) {
        if (k.drin[c] == 0) continue;
        k.bytes[k.anzahl++] = static_cast<std::uint8_t>(c);
        auto& halbbytes = c < 128 ? k.ascii : k.hoch;
        halbbytes[c & 15] |= static_cast<std::uint8_t>(1 << ((c >> 4) & 7));
        k.nurAscii = k.nurAscii && c < 128;
    }
    return k;
}

// Alle Bytes, an denen ein Zustand des HTML-Lesens wechseln kann (Issue 37).
inline constexpr char WechselbyteListe[] = "<>&;\"'=/*-!@{}\\`\r\n\0";
inline constexpr TMarkenklasse Wechselbytes =
    Markenklasse(std::string_view(WechselbyteListe, sizeof WechselbyteListe - 1));

// Ein Kern: Marken eines ganzen Blocks von 64 Bytes, und vieler Blöcke am Stück.
// Block für Block über den Zeiger erreicht SSSE3 etwa zwei Drittel, AVX2 ein
// Drittel des Durchsatzes von Markieren (bench_marken): wer viele Blöcke mit
// derselben Klasse liest, markiert ein Stück (etwa 4 KiB) und liest die Wörter.
struct TMarkenKern {
    const char* name;
    std::uint64_t (*block)(const unsigned char* z, const TMarkenklasse& k);
    void (*bloecke)(const unsigned char* z, std::size_t anzahl, const TMarkenklasse& k,
                    std::uint64_t* masken);
};

// Die Kerne, die dieser Bau auf diesem Prozessor ausführen kann, vom
// portablen aufwärts; der letzte ist der, den Marken und Markieren nehmen.
std::span<const TMarkenKern* const> MarkenKerne();
const TMarkenKern& GewaehlterMarkenKern();

// Bit i für z[i] in der Klasse, für i < n ≤ 64; liest genau n Bytes.
std::uint64_t Marken(const TMarkenKern& kern, const unsigned char* z, std::size_t n,
                     const TMarkenklasse& k);
inline std::uint64_t Marken(const unsigned char* z, std::size_t n, const TMarkenklasse& k) {
    return Marken(GewaehlterMarkenKern(), z, n, k);
}

// Die Marken von [z, z + n) nach masken[0 .. (n + 63) / 64), das letzte Wort
// für den Rest; liest genau n Bytes.
void Markieren(const TMarkenKern& kern, const unsigned char* z, std::size_t n,
               const TMarkenklasse& k, std::uint64_t* masken);
inline void Markieren(const unsigned char* z, std::size_t n, const TMarkenklasse& k,
                      std::uint64_t* masken) {
    Markieren(GewaehlterMarkenKern(), z, n, k, masken);
}

} // namespace intern
