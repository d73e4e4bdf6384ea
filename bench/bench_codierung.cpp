// Durchsatz der Codierer in Bytes je Sekunde, mit memcpy gleicher Größe als
// Maßstab im selben Lauf; jeder Codierer am Stück (Ergebnis als Text) und
// blockweise in eine Senke (…Strom).
#include "seiten.h"

#include "codierung/codierung.h"
#include "codierung/pruefung.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>

namespace {

// The values travel as plain integers: Eingaben registers them as benchmark arguments and Eingabe
// casts them back. The number also shows up in the benchmark's name, so HTML/3/real_time is the
// run over Einzeilig10MB.
enum TEingabe {
    Realistisch1MB,
    Realistisch2MB,
    Einzeilig5MB,
    Einzeilig10MB,
    Text10MB,
    Realistisch1MBUtf8
};

// Builds an input on its first use and keeps it for the rest of the process, so the benchmarks
// share the same bytes. The returned reference stays valid because later insertions into a
// std::map do not move existing entries. The cache has no lock, so calls must come from one thread
// at a time.
const std::string& Eingabe(TEingabe e) {
    static std::map<TEingabe, std::string> cache;
    auto it = cache.find(e);
    if (it != cache.end()) return it->second;
    constexpr std::size_t MB = 1 << 20;
    std::string s;
    // There is no default: an enumerator without a case here would be cached as an empty string.
    switch (e) {
    case Realistisch1MB: s = RealistischeSeite(1 * MB); break;
    case Realistisch2MB: s = RealistischeSeite(2 * MB); break;
    case Einzeilig5MB: s = EinzeiligesSkript(5 * MB); break;
    case Einzeilig10MB: s = EinzeiligesSkript(10 * MB); break;
    case Text10MB: s = Fliesstext(10 * MB); break;
    case Realistisch1MBUtf8: s = RealistischeSeiteUtf8(1 * MB); break;
    }
    return cache.emplace(e, std::move(s)).first->second;
}

// The input is fetched before the loop, so generating it is not timed. The result is created and
// destroyed inside the loop, so its allocation and release count towards the time.
template <class F> void Messen(benchmark::State& state, F&& codierer) {
    const std::string& text = Eingabe(static_cast<TEingabe>(state.range(0)));
    for (auto _ : state) {
        std::string ergebnis = codierer(text);
        benchmark::DoNotOptimize(ergebnis.data());
    }
    // Counts input bytes, not output bytes, so that encoders which expand the text differently
    // stay comparable with each other and with Memcpy: 10 iterations over 1 MB give 10,485,760
    // bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Das Ergebnis blockweise in eine Senke, die es verwirft: so arbeitet der
// Filter, ohne das Ergebnis je ganz im Speicher zu haben.
class TVerwerfen final : public TSenke {
  public:
    void Schreiben(std::string_view block) override { benchmark::DoNotOptimize(block.data()); }
};

template <class F> void StromMessen(benchmark::State& state, F&& codierer) {
    const std::string& text = Eingabe(static_cast<TEingabe>(state.range(0)));
    TVerwerfen senke;
    for (auto _ : state)
        codierer(text, senke);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void Memcpy(benchmark::State& state) {
    const std::string& text = Eingabe(static_cast<TEingabe>(state.range(0)));
    // Allocated and zero-filled before the loop, so the timed copies write to memory that has
    // already been touched; Messen, by contrast, receives a new string in each iteration.
    std::string ziel(text.size(), '\0');
    for (auto _ : state) {
        std::memcpy(ziel.data(), text.data(), text.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

TCodierOptionen Optionen(bool loeschen) {
    TCodierOptionen o;
    o.KommentareLoeschen = loeschen;
    o.Zeichensatz = zsAutomatisch;
    return o;
}

void HTML(benchmark::State& s) {
    Messen(s, [](const std::string& t) { return HTMLCodieren(t, Optionen(false)); });
}
void HTMLLoeschen(benchmark::State& s) {
    Messen(s, [](const std::string& t) { return HTMLCodieren(t, Optionen(true)); });
}
void Bereinigen(benchmark::State& s) {
    Messen(s, [](const std::string& t) { return QuelltextBereinigen(t); });
}
void JavaScript(benchmark::State& s) {
    Messen(s, [](const std::string& t) {
        TCodierOptionen o;
        o.WieOft = 3;
        return JavaScriptCodieren(t, o);
    });
}
void JavaScriptVer2(benchmark::State& s) {
    Messen(s, [](const std::string& t) { return JavaScriptCodierenVer2(t); });
}

void Mail(benchmark::State& s) {
    Messen(s, [](const std::string& t) { return MailAdressenCodieren(t, TCodierOptionen{}); });
}
void HTMLStrom(benchmark::State& s) {
    StromMessen(
        s, [](const std::string& t, TSenke& senke) { HTMLCodieren(t, Optionen(false), senke); });
}
void HTMLLoeschenStrom(benchmark::State& s) {
    StromMessen(
        s, [](const std::string& t, TSenke& senke) { HTMLCodieren(t, Optionen(true), senke); });
}
void JavaScriptStrom(benchmark::State& s) {
    StromMessen(s, [](const std::string& t, TSenke& senke) {
        TCodierOptionen o;
        // Same value as in JavaScript, so that the two measurements differ only in how the result
        // is delivered.
        o.WieOft = 3;
        JavaScriptCodieren(t, o, senke);
    });
}
void JavaScriptVer2Strom(benchmark::State& s) {
    StromMessen(s, [](const std::string& t, TSenke& senke) {
        JavaScriptCodierenVer2(t, zsAutomatisch, senke);
    });
}

// Die Prüfung vor dem Schreiben einer Datei, am fertigen Ergebnis und wie beim
// Umwandeln von Dateien mit dem, was das Codieren dafür ermittelt hat: was sie
// zur Codierung dazu kostet.
template <TCodierung Modus> void Pruefen(benchmark::State& s) {
    TCodierOptionen o;
    o.Codierung = Modus;
    TErwartung erwartung;
    // Encoding runs once, before the timed loop, and fills erwartung along with the result. The
    // loop therefore measures CodierungPruefen alone, while the rate still refers to the size of
    // the original input.
    const std::string ergebnis =
        SeiteCodieren(Eingabe(static_cast<TEingabe>(s.range(0))), o, erwartung);
    Messen(s, [&](const std::string& t) { return CodierungPruefen(t, o, ergebnis, erwartung); });
}

void Eingaben(benchmark::internal::Benchmark* b) {
    // Needs consecutive enumerators and yields the arguments 0 to 5. One added after
    // Realistisch1MBUtf8 is not measured until the upper bound moves with it.
    for (int e = Realistisch1MB; e <= Realistisch1MBUtf8; ++e)
        b->Arg(e);
    // Wanduhr statt Rechenzeit: große Seiten bereinigt ein zweiter Faden, dessen
    // Zeit die Rechenzeit des messenden Fadens nicht enthielte.
    b->UseRealTime();
    b->Unit(benchmark::kMillisecond);
}

} // namespace

// Fifteen registrations with six arguments each make 90 measurements.
BENCHMARK(Memcpy)->Apply(Eingaben);
BENCHMARK(HTML)->Apply(Eingaben);
BENCHMARK(HTMLLoeschen)->Apply(Eingaben);
BENCHMARK(Bereinigen)->Apply(Eingaben);
BENCHMARK(JavaScript)->Apply(Eingaben);
BENCHMARK(JavaScriptVer2)->Apply(Eingaben);
BENCHMARK(Mail)->Apply(Eingaben);
BENCHMARK(Pruefen<cdHTML>)->Apply(Eingaben);
BENCHMARK(Pruefen<cdJavaScript>)->Apply(Eingaben);
BENCHMARK(Pruefen<cdJavaScriptVer2>)->Apply(Eingaben);
BENCHMARK(Pruefen<cdMail>)->Apply(Eingaben);
BENCHMARK(HTMLStrom)->Apply(Eingaben);
BENCHMARK(HTMLLoeschenStrom)->Apply(Eingaben);
BENCHMARK(JavaScriptStrom)->Apply(Eingaben);
BENCHMARK(JavaScriptVer2Strom)->Apply(Eingaben);

BENCHMARK_MAIN();
