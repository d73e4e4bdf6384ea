/*
 * Wraps a script encoder or checker, handed in as a function pointer, in the handling of a page's
 * policy. The entry points share one path: find the policy, pass the page straight through unless
 * its state is Erweitern, otherwise work on the text from OhneRichtlinien. The tags carry hashes
 * of the encoded scripts, so they can only be built after encoding. Checking runs backwards:
 * compare the tags, cut them out, check the rest.
 */
#include "codierung/richtlinienseite.h"

#include "codierung/angabe.h"
#include "codierung/pruefung.h"
#include "codierung/richtlinie.h"
#include "codierung/skripthash.h"

#include <algorithm>

namespace {

// The entry points all start here, so encoding and checking derive the tags from the same policy
// if given the same text.
TRichtlinie RichtlinieMitSeitenskripten(std::string_view text) {
    TRichtlinie r = RichtlinieFinden(text);
    if (r.lage == TRichtlinienLage::Erweitern) SeitenskripteErgaenzen(text, r);
    return r;
}

// Fügt vor dem ersten Skript die Tags der Richtlinie mit den Hashes ein.
void TagsEinfuegen(std::string& ergebnis, const TRichtlinie& r) {
    TSkriptHashSenke hashes;
    hashes.Schreiben(ergebnis);
    // ErstesSkript can be npos; min turns that into the end of the text, since insert throws for a
    // position past it.
    ergebnis.insert(std::min(hashes.ErstesSkript(), ergebnis.size()),
                    RichtlinienVorspann(r, hashes.Hashes()));
}

std::string Modus(const TCodierOptionen& optionen) {
    return optionen.Codierung == cdJavaScript ? "js: " : "js2: ";
}

// Das Ergebnis ohne die Tags der Richtlinie vor dem ersten Skript; passen sie
// nicht zu den Skripten, die Abweichung.
std::string TagsAbziehen(const TRichtlinie& r, const TCodierOptionen& optionen,
                         std::string_view ergebnis, std::string& ohne) {
    TSkriptHashSenke hashes;
    hashes.Schreiben(ergebnis);
    const std::string tags = RichtlinienVorspann(r, hashes.Hashes());
    const std::size_t skript = hashes.ErstesSkript();
    // The size test must precede the subtraction, which would wrap around. With 120 bytes of tags
    // and the first script at 500, bytes 380 to 499 are compared, and ohne becomes bytes 0 to 379
    // plus everything from 500.
    if (skript == std::string::npos || skript < tags.size() ||
        ergebnis.substr(skript - tags.size(), tags.size()) != tags)
        return Modus(optionen) + "Richtlinie vor den Skripten weicht ab";
    ohne.assign(ergebnis.substr(0, skript - tags.size()));
    ohne.append(ergebnis.substr(skript));
    return {};
}

} // namespace

std::string MitRichtlinieCodieren(std::string_view text, const TCodierOptionen& optionen,
                                  TSkriptCodierer codieren) {
    const TRichtlinie r = RichtlinieMitSeitenskripten(text);
    if (r.lage != TRichtlinienLage::Erweitern) return codieren(text, optionen);
    std::string ergebnis = codieren(OhneRichtlinien(text, r), optionen);
    TagsEinfuegen(ergebnis, r);
    return ergebnis;
}

void MitRichtlinieSchreiben(std::string_view text, const TCodierOptionen& optionen, TSenke& senke,
                            std::size_t block, TSkriptSchreiber schreiben) {
    const TRichtlinie r = RichtlinieMitSeitenskripten(text);
    if (r.lage != TRichtlinienLage::Erweitern) {
        schreiben(text, optionen, senke, block);
        return;
    }
    const std::string ohne = OhneRichtlinien(text, r);
    TSkriptHashSenke hashes;
    schreiben(ohne, optionen, hashes, block);
    const std::string tags = RichtlinienVorspann(r, hashes.Hashes());
    intern::TEinfuegen einfuegen(senke, hashes.ErstesSkript(), tags);
    // This run must yield the same bytes as the first, from which tags and insert position were
    // taken; hence the same text, options and block.
    schreiben(ohne, optionen, einfuegen, block);
}

std::string MitRichtlinieErwarten(std::string_view text, TCodierOptionen optionen,
                                  TErwartung& erwartung, TSkriptErwarter erwarten) {
    const TRichtlinie r = RichtlinieMitSeitenskripten(text);
    if (r.lage != TRichtlinienLage::Erweitern) return erwarten(text, optionen, erwartung);
    // Kept in erwartung, so the text actually encoded is still at hand after the return. erwarten
    // also reads it as its text and must not overwrite it meanwhile.
    erwartung.codierterText = OhneRichtlinien(text, r);
    std::string ergebnis = erwarten(erwartung.codierterText, optionen, erwartung);
    TagsEinfuegen(ergebnis, r);
    return ergebnis;
}

std::string MitRichtliniePruefen(std::string_view text, const TCodierOptionen& optionen,
                                 std::string_view ergebnis, TSkriptPruefer pruefen) {
    const TRichtlinie r = RichtlinieMitSeitenskripten(text);
    if (r.lage != TRichtlinienLage::Erweitern) return pruefen(text, optionen, ergebnis);
    std::string ohne;
    // An empty string means the tags match; only then is ohne filled.
    if (std::string fehler = TagsAbziehen(r, optionen, ergebnis, ohne); !fehler.empty())
        return fehler;
    return pruefen(OhneRichtlinien(text, r), optionen, ohne);
}

std::string MitRichtliniePruefen(std::string_view text, const TCodierOptionen& optionen,
                                 std::string_view ergebnis, const TErwartung& erwartung,
                                 TSkriptErwartungPruefer pruefen) {
    const TRichtlinie r = RichtlinieMitSeitenskripten(text);
    if (r.lage != TRichtlinienLage::Erweitern) return pruefen(text, optionen, ergebnis, erwartung);
    std::string ohne;
    if (std::string fehler = TagsAbziehen(r, optionen, ergebnis, ohne); !fehler.empty())
        return fehler;
    // erwartung describes the result before the tags went in, so it is held against ohne.
    return pruefen(OhneRichtlinien(text, r), optionen, ohne, erwartung);
}
