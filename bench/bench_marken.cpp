// Durchsatz der ersten Stufe (Marken) je Kern in Bytes je Sekunde, mit memcpy
// gleicher Größe als Maßstab im selben Lauf: über eine realistische Seite von
// 2 MB und dieselbe in UTF-8, mit den Wechselbytes und einer Klasse mit Bytes
// über 127 (der längere Weg der Halbbyte-Kerne). Je Kern am Stück (Markieren,
// ein Aufruf für alle Blöcke) und Block für Block über den Zeiger des Kerns,
// wie eine zweite Stufe ihn ruft, die die Klasse je Zustand wechselt.
#include "seiten.h"

#include "codierung/marken.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t MB = 1 << 20;

const std::string& Seite(bool utf8) {
    static const std::string seite = RealistischeSeite(2 * MB);
    static const std::string seiteUtf8 = RealistischeSeiteUtf8(2 * MB);
    return utf8 ? seiteUtf8 : seite;
}

// Dieselben Wechselbytes und dazu die Anfänge von UTF-8-Folgen aus zwei Bytes.
constexpr char MitHohenListe[] = "<>&;\"'=/*-!@{}\\`\r\n\0\xC2\xC3\xC4\xC5";
constexpr intern::TMarkenklasse MitHohen =
    intern::Markenklasse(std::string_view(MitHohenListe, sizeof MitHohenListe - 1));

const intern::TMarkenklasse& Klasse(bool hohe) {
    return hohe ? MitHohen : intern::Wechselbytes;
}

void Memcpy(benchmark::State& state) {
    const std::string& text = Seite(state.range(0) != 0);
    std::string ziel(text.size(), '\0');
    for (auto _ : state) {
        std::memcpy(ziel.data(), text.data(), text.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void Markieren(benchmark::State& state, const intern::TMarkenKern* kern) {
    const std::string& text = Seite(state.range(0) != 0);
    const auto& klasse = Klasse(state.range(1) != 0);
    const auto* z = reinterpret_cast<const unsigned char*>(text.data());
    std::vector<std::uint64_t> masken((text.size() + 63) / 64);
    for (auto _ : state) {
        intern::Markieren(*kern, z, text.size(), klasse, masken.data());
        benchmark::DoNotOptimize(masken.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Ein Aufruf je Block, die Marken gleich verbraucht (gezählt), wie eine zweite
// Stufe sie liest: was der Aufruf je Block gegenüber Markieren kostet.
void JeBlock(benchmark::State& state, const intern::TMarkenKern* kern) {
    const std::string& text = Seite(state.range(0) != 0);
    const auto& klasse = Klasse(state.range(1) != 0);
    const auto* z = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t bloecke = text.size() / 64;
    for (auto _ : state) {
        std::size_t marken = 0;
        for (std::size_t b = 0; b < bloecke; ++b)
            marken +=
                static_cast<std::size_t>(__builtin_popcountll(kern->block(z + 64 * b, klasse)));
        benchmark::DoNotOptimize(marken);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bloecke * 64));
}

// Argumente: Seite (0 Windows-1252, 1 UTF-8), Klasse (0 Wechselbytes, 1 mit Bytes über 127).
void Eingaben(benchmark::internal::Benchmark* b) {
    b->ArgNames({"utf8", "hoch"});
    b->Args({0, 0})->Args({1, 0})->Args({1, 1});
    b->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Eingaben(benchmark::RegisterBenchmark("Memcpy", Memcpy));
    for (const intern::TMarkenKern* kern : intern::MarkenKerne()) {
        Eingaben(benchmark::RegisterBenchmark((std::string("Markieren/") + kern->name).c_str(),
                                              Markieren, kern));
        Eingaben(benchmark::RegisterBenchmark((std::string("JeBlock/") + kern->name).c_str(),
                                              JeBlock, kern));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
