/*
 * Turns the inputs of a call into one flat list of places and then handles one list entry per
 * call, converting or resetting it. EingabenSammeln runs first and finishes the list before a page
 * is written, so a page created by the run is not picked up again. Failures while collecting go
 * into the caller's lists and the next input follows, while a failing entry leaves Umwandeln or
 * Zuruecksetzen as an exception. Both add to the same report and hand their pages to the same
 * stack, whose late failures the caller has to fetch.
 */
#include "kommandozeile/dateilauf.h"

#include "dateien/dateien.h"
#include "kommandozeile/filter.h"
#include "kommandozeile/namen.h"
#include "plattform/plattform.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

using namespace kommandozeile;

namespace {

// Converting and resetting get the same rules. Pruefen goes through DateienPruefen, so an unset
// option counts as true for files.
TDateiRegeln Regeln(const TAufruf& aufruf) {
    TDateiRegeln regeln;
    regeln.Sicherungskopie = aufruf.Sicherungskopien;
    regeln.Pruefen = DateienPruefen(aufruf);
    regeln.Erneut = aufruf.Erneut;
    regeln.Erzwingen = aufruf.Erzwingen;
    regeln.Probelauf = aufruf.Probelauf;
    regeln.SkriptHashes = aufruf.SkriptHashes;
    return regeln;
}

// Meldungen nennen den vollen Pfad; der Arbeitsordner wird einmal erfragt.
std::string VollerPfad(const fs::path& arbeitsordner, const std::string& pfad) {
    // With the working folder /a, "b.html" becomes "/a/b.html" and "/c.html" stays as it is. An
    // empty working folder leaves relative paths unchanged.
    const fs::path p(pfad);
    return p.is_absolute() || arbeitsordner.empty() ? pfad : (arbeitsordner / p).string();
}

std::string Groessen(std::uint64_t vorher, std::uint64_t nachher) {
    return std::to_string(vorher) + " -> " + std::to_string(nachher) + " Bytes";
}

} // namespace

namespace kommandozeile {

// Die Eingaben als Liste, bevor die erste umgewandelt wird. Was sich nicht
// sammeln lässt (ein unlesbarer Ordner, ein Ordner ohne --rekursiv), steht in
// fehler; übersprungene Links in hinweise.
std::vector<TEingabeOrt> EingabenSammeln(const TAufruf& aufruf, std::vector<std::string>& fehler,
                                         std::vector<std::string>& hinweise) {
    // With an error code current_path does not throw; on failure it returns an empty path, which
    // VollerPfad accepts.
    std::error_code fehlerCode;
    const fs::path arbeitsordner = fs::current_path(fehlerCode);
    std::vector<TEingabeOrt> eingaben;
    // Dieselbe Datei unter zwei Wegen (ein Ordner zweimal genannt) nur einmal.
    std::set<std::pair<std::uint64_t, std::uint64_t>> gefunden;
    for (const std::string& eingabe : aufruf.Eingaben) {
        if (eingabe == Standardeingabe) {
            eingaben.push_back({true, {}, eingabe});
            continue;
        }
        // --links-folgen gilt genannten Pfaden, einmal hier aufgelöst; geöffnet
        // wird danach jeder Teil ohne Links.
        const TSeitenOrt ort = aufruf.LinksFolgen
                                   ? OrtAufgeloest(VollerPfad(arbeitsordner, eingabe))
                                   : OrtVonPfad(VollerPfad(arbeitsordner, eingabe));
        const std::string voll = ort.Pfad();
        const auto eintrag = plattform::EintragInfo(voll);
        // A path without an entry is listed like a file, so its error arises when its turn comes
        // and counts against that entry.
        if (!eintrag || eintrag->Art != plattform::TArt::Ordner) {
            eingaben.push_back({false, ort, eingabe});
            continue;
        }
        if (!aufruf.Rekursiv) {
            fehler.push_back("Datei " + eingabe +
                             " ist ein Ordner; Ordner nur mit --rekursiv umwandeln");
            continue;
        }
        TSuchErgebnis suche;
        TSuchRegeln regeln = aufruf.Suche;
        // Following links ends with the named path, which is resolved above; the search inside the
        // folder runs without it.
        regeln.LinksFolgen = false;
        try {
            suche = SeitenSuchen(voll, regeln);
        } catch (const EDateiFehler& e) {
            fehler.push_back(e.what());
            continue;
        }
        // A search can report errors and still deliver pages, so both are taken over.
        fehler.insert(fehler.end(), suche.Fehler.begin(), suche.Fehler.end());
        hinweise.insert(hinweise.end(), suche.Hinweise.begin(), suche.Hinweise.end());
        for (TSeitenOrt& seite : suche.Seiten) {
            const auto info = plattform::EintragInfo(seite.Pfad());
            // The second page with the same device and number fails to insert and is dropped. A
            // page without info stays in the list, as there is nothing to compare.
            if (info && !gefunden.emplace(info->Geraet, info->Nummer).second) continue;
            // The path is copied first, because the initializer list below moves seite before it
            // reaches its last element.
            std::string genannt = seite.Pfad();
            eingaben.push_back({false, std::move(seite), std::move(genannt)});
        }
    }
    return eingaben;
}

// Was eine Seite der Liste ergab, als Zeile für -v bzw. den Probelauf.
std::string Umwandeln(const TEingabeOrt& e, const TAufruf& aufruf, TLaufBericht& bericht,
                      std::vector<std::string>& hashZeilen, TStapel& stapel) {
    // This entry has an empty Ort, so it must be handled before the path is read.
    if (e.Standardeingabe) {
        hashZeilen =
            HashZeilen(aufruf.Ausgabe.value_or(e.Genannt), StandardeingabeUmwandeln(aufruf));
        ++bericht.Erledigt;
        return {};
    }
    const std::string pfad = e.Ort.Pfad();
    if (aufruf.Ausgabe) {
        hashZeilen = HashZeilen(*aufruf.Ausgabe, DateiNachAusgabe(e.Ort, aufruf));
        ++bericht.Erledigt;
        return {};
    }
    const TUmgewandelt u =
        SeiteUmwandeln(e.Ort, aufruf.Optionen, Regeln(aufruf), aufruf.Codierer.AmStueck, &stapel);
    hashZeilen = HashZeilen(pfad, u.SkriptHashes);
    for (const std::string& kopie : u.Veraltet)
        bericht.Hinweise.push_back("Datei " + pfad + ": veraltete Sicherungskopie " + kopie +
                                   " entfernt (sie glich der Seite: ein früherer Lauf endete "
                                   "vor dem Ersetzen)");
    // The empty return value keeps the caller from printing a line; the hint takes its place.
    if (u.Art != TUmwandlung::Umgewandelt) {
        ++bericht.Uebersprungen;
        bericht.Hinweise.push_back(
            UebersprungenBeschreiben(pfad, u) +
            (u.Art == TUmwandlung::BereitsUmgewandelt ? " (noch einmal umwandeln: --erneut)" : ""));
        return {};
    }
    // Counted although the page may still wait in the stack; the caller takes the count back if
    // completing it fails.
    ++bericht.Erledigt;
    return "Datei " + pfad + ": " + Groessen(u.GroesseVorher, u.GroesseNachher) +
           (aufruf.Sicherungskopien ? ", Sicherungskopie " + u.Kopie
                                    : std::string(", ohne Sicherungskopie"));
}

std::string Zuruecksetzen(const TEingabeOrt& e, const TAufruf& aufruf, TLaufBericht& bericht,
                          TStapel& stapel) {
    const std::string pfad = e.Ort.Pfad();
    const TZuruecksetzen z = SeiteZuruecksetzen(e.Ort, aufruf.Alle, Regeln(aufruf), &stapel);
    // Reached only if the reset did not throw, so a failed page is not counted.
    ++bericht.Erledigt;
    return ZuruecksetzenBeschreiben(pfad, z);
}

} // namespace kommandozeile
