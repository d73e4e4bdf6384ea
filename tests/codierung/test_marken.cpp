#include "codierung/marken.h"
#include "codierung/vektoren.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using intern::TMarkenKern;
using intern::TMarkenklasse;

// Eine Klasse als Zeile der Tabelle: Name, ihre Bytes, und dieselbe Menge
// unabhängig von TMarkenklasse als bitset, gegen das jeder Kern antritt.
struct TMenge {
    const char* name;
    std::string bytes;
};

std::string Bereich(int von, int bis, int schritt = 1) {
    std::string s;
    for (int c = von; c <= bis; c += schritt)
        s += static_cast<char>(c);
    return s;
}

std::string Zufallsmenge(unsigned saat, std::size_t groesse) {
    std::mt19937 zufall(saat);
    std::string s;
    for (std::size_t i = 0; i < groesse; ++i)
        s += static_cast<char>(zufall() % 256);
    return s;
}

const std::vector<TMenge>& Mengen() {
    static const std::vector<TMenge> mengen = {
        {"Wechselbytes",
         std::string(intern::WechselbyteListe, sizeof intern::WechselbyteListe - 1)},
        {"Leer", ""},
        {"Kleiner", "<"},
        {"Nul", std::string(1, '\0')},
        {"Leerraum", " \t\n\f\r"},
        {"Alle", Bereich(0, 255)},
        // Gleiche untere Halbbytes in jeder Zeile, oben und unten von 128.
        {"SpalteC", Bereich(0x0C, 0xFC, 16)},
        {"Zeile7", Bereich(0x70, 0x7F)},
        {"NurHoch", "\x80\xBC\xFF\xE4\xC3"},
        {"GemischtMitNul", std::string("\0\x80<\xFF\x3C\xBC\x7F", 7)},
        {"Zufall40", Zufallsmenge(1, 40)},
        {"Zufall128", Zufallsmenge(2, 128)},
        {"Zufall200", Zufallsmenge(3, 200)},
    };
    return mengen;
}

std::bitset<256> Bits(const std::string& bytes) {
    std::bitset<256> b;
    for (const char c : bytes)
        b.set(static_cast<unsigned char>(c));
    return b;
}

// Die Marken von n ≤ 64 Bytes Bit für Bit.
std::uint64_t Erwartet(const std::bitset<256>& menge, const unsigned char* z, std::size_t n) {
    std::uint64_t m = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (menge.test(z[i])) m |= std::uint64_t{1} << i;
    return m;
}

// Ein Block in genau passendem Speicher: der AddressSanitizer meldet jedes
// Lesen dahinter.
std::unique_ptr<unsigned char[]> Puffer(const std::vector<unsigned char>& bytes) {
    auto p = std::make_unique<unsigned char[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), p.get());
    return p;
}

// Zufällige Bytes, etwa jedes zweite aus der Menge, sonst irgendeins.
std::vector<unsigned char> Zufallsbytes(std::mt19937& zufall, const std::string& menge,
                                        std::size_t n) {
    std::vector<unsigned char> v(n);
    for (auto& c : v)
        c = !menge.empty() && zufall() % 2 == 0
                ? static_cast<unsigned char>(menge[zufall() % menge.size()])
                : static_cast<unsigned char>(zufall() % 256);
    return v;
}

TEST(Markenklasse, WechselbytesSindDieDesIssues) {
    const std::string erwartet = std::string("<>&;\"'=/*-!@{}\\`\r\n") + '\0';
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(intern::Wechselbytes.Enthaelt(static_cast<unsigned char>(c)),
                  erwartet.find(static_cast<char>(c)) != std::string::npos)
            << "Byte " << c;
    EXPECT_EQ(intern::Wechselbytes.anzahl, erwartet.size());
    EXPECT_TRUE(intern::Wechselbytes.nurAscii);
}

// Jeder Kern, den Bau und Prozessor zulassen, ist in der Liste: sonst
// prüfte die Tabelle unten ihn stillschweigend nicht.
TEST(MarkenKerne, AlleVerfuegbarenVomPortablenAn) {
    std::vector<std::string> erwartet = {"portabel"};
#ifdef SEITENMANTEL_SSE2
    erwartet.push_back("sse2");
#endif
#ifdef SEITENMANTEL_SSSE3
    if (__builtin_cpu_supports("ssse3")) erwartet.push_back("ssse3");
    if (__builtin_cpu_supports("avx2")) erwartet.push_back("avx2");
#endif
    std::vector<std::string> namen;
    for (const TMarkenKern* k : intern::MarkenKerne())
        namen.push_back(k->name);
    EXPECT_EQ(namen, erwartet);
    EXPECT_EQ(&intern::GewaehlterMarkenKern(), intern::MarkenKerne().back());
}

class MarkenTabelle : public testing::TestWithParam<std::tuple<const TMarkenKern*, TMenge>> {
  protected:
    const TMarkenKern& kern = *std::get<0>(GetParam());
    const std::string& bytes = std::get<1>(GetParam()).bytes;
    const TMarkenklasse klasse = intern::Markenklasse(bytes);
    const std::bitset<256> menge = Bits(bytes);
};

// Jeder Bytewert an jeder Stelle eines Blocks: Block j trägt an Stelle i das
// Byte (j + 97 i) mod 256, also jeden Wert einmal je Stelle.
TEST_P(MarkenTabelle, JederWertAnJederStelle) {
    const auto z = std::make_unique<unsigned char[]>(64);
    for (int j = 0; j < 256; ++j) {
        for (int i = 0; i < 64; ++i)
            z[i] = static_cast<unsigned char>(j + 97 * i);
        EXPECT_EQ(kern.block(z.get(), klasse), Erwartet(menge, z.get(), 64)) << "Block " << j;
        EXPECT_EQ(intern::Marken(kern, z.get(), 64, klasse), Erwartet(menge, z.get(), 64));
    }
}

// Ein einzelnes Byte vor einem gleichförmigen Grund (feste Gründe, dazu das
// erste Byte aus der Menge und das erste nicht darin): kein Kern darf es auf
// Nachbarn oder eine andere Hälfte übertragen.
TEST_P(MarkenTabelle, EinzelnesByteVorGleichemGrund) {
    std::vector<int> gruende = {0x00, 0x20, 0x3C, 0x80, 0xFF};
    for (const bool drin : {true, false})
        for (int c = 0; c < 256; ++c)
            if (menge.test(c) == drin) {
                if (std::find(gruende.begin(), gruende.end(), c) == gruende.end())
                    gruende.push_back(c);
                break;
            }
    const auto z = std::make_unique<unsigned char[]>(64);
    for (const int grund : gruende)
        for (int c = 0; c < 256; ++c)
            for (int i = 0; i < 64; ++i) {
                std::fill_n(z.get(), 64, static_cast<unsigned char>(grund));
                z[i] = static_cast<unsigned char>(c);
                ASSERT_EQ(kern.block(z.get(), klasse), Erwartet(menge, z.get(), 64))
                    << "Grund " << grund << ", Byte " << c << " an Stelle " << i;
            }
}

TEST_P(MarkenTabelle, ZufallsBloecke) {
    std::mt19937 zufall(11);
    for (int runde = 0; runde < 2000; ++runde) {
        const auto z = Puffer(Zufallsbytes(zufall, bytes, 64));
        ASSERT_EQ(kern.block(z.get(), klasse), Erwartet(menge, z.get(), 64)) << "Runde " << runde;
    }
}

// Reste jeder Länge am Ende des Speichers: Bits ab n bleiben leer.
TEST_P(MarkenTabelle, ResteJederLaenge) {
    std::mt19937 zufall(13);
    for (std::size_t n = 0; n < 64; ++n)
        for (int runde = 0; runde < 20; ++runde) {
            const auto daten = Zufallsbytes(zufall, bytes, n);
            const auto z = Puffer(daten);
            ASSERT_EQ(intern::Marken(kern, z.get(), n, klasse), Erwartet(menge, z.get(), n))
                << "Länge " << n << ", Runde " << runde;
        }
}

// Markieren über Bereiche mit jedem Anfang innerhalb eines Blocks (nicht
// ausgerichtet) und Längen um die Blockgrenzen, in genau passendem Speicher.
TEST_P(MarkenTabelle, BereicheMitJedemAnfang) {
    std::mt19937 zufall(17);
    for (std::size_t anfang = 0; anfang < 64; ++anfang)
        for (const std::size_t n : {0, 1, 63, 64, 65, 127, 128, 129, 200, 640, 1000}) {
            const auto daten = Zufallsbytes(zufall, bytes, anfang + n);
            const auto p = Puffer(daten);
            const unsigned char* z = p.get() + anfang;
            const std::size_t woerter = (n + 63) / 64;
            // Ein Wort mehr als nötig: Markieren darf es nicht anfassen.
            std::vector<std::uint64_t> masken(woerter + 1, 0x5A5A5A5A5A5A5A5AULL);
            intern::Markieren(kern, z, n, klasse, masken.data());
            for (std::size_t w = 0; w < woerter; ++w)
                ASSERT_EQ(masken[w],
                          Erwartet(menge, z + 64 * w, std::min<std::size_t>(64, n - 64 * w)))
                    << "Anfang " << anfang << ", Länge " << n << ", Wort " << w;
            EXPECT_EQ(masken[woerter], 0x5A5A5A5A5A5A5A5AULL);
        }
}

std::string ZeilenName(const testing::TestParamInfo<std::tuple<const TMarkenKern*, TMenge>>& info) {
    return std::string(std::get<0>(info.param)->name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(JederKernJedeMenge, MarkenTabelle,
                         testing::Combine(testing::ValuesIn(intern::MarkenKerne().begin(),
                                                            intern::MarkenKerne().end()),
                                          testing::ValuesIn(Mengen())),
                         ZeilenName);

} // namespace
