// Der Ablauf eines Aufrufs: Argumente lesen, die Arbeit tun, am Ende melden.
#include "kommandozeile/kommandozeile.h"

#include "codierung/maillink.h"
#include "dateien/dateifehler.h"
#include "dateien/dateizugriff.h"
#include "kommandozeile/dateilauf.h"
#include "kommandozeile/filter.h"
#include "kommandozeile/meldungen.h"
#include "kommandozeile/namen.h"
#include "plattform/plattform.h"

#include <algorithm>
#include <csignal>
#include <new>
#include <string>

using namespace kommandozeile;

namespace {

// With Erledigt 1, Uebersprungen 2 and a trial run of a conversion this gives "Probelauf: 1 Datei
// würde umgewandelt, 2 übersprungen, nichts geschrieben".
std::string Anzahl(const TAufruf& aufruf, const TLaufBericht& bericht) {
    const std::size_t n = bericht.Erledigt;
    const std::string dateien = std::to_string(n) + (n == 1 ? " Datei " : " Dateien ");
    const bool zurueck = aufruf.Art == TArt::Zuruecksetzen;
    std::string zeile;
    if (aufruf.Probelauf)
        zeile = "Probelauf: " + dateien + (n == 1 ? "würde " : "würden ") +
                (zurueck ? "zurückgesetzt" : "umgewandelt");
    else
        zeile = dateien + (zurueck ? "zurückgesetzt" : "umgewandelt");
    if (bericht.Uebersprungen > 0)
        zeile += ", " + std::to_string(bericht.Uebersprungen) + " übersprungen";
    if (aufruf.Probelauf) zeile += ", nichts geschrieben";
    return zeile + "\n";
}

} // namespace

// Mail and filter calls return from the switch and leave the report untouched; file runs go on to
// collecting, the loop and the final completion of the stack.
bool Ausfuehren(const TAufruf& aufruf, const TFortschritt& fortschritt, TLaufBericht& bericht,
                const TZeileMelden& zeileMelden, const TZeileMelden& hashMelden) {
    const auto hashesMelden = [&](const std::vector<std::string>& zeilen) {
        for (const std::string& z : zeilen)
            if (hashMelden)
                hashMelden(z);
            else
                Standardausgabe(z + "\n");
    };
    switch (aufruf.Art) {
    case TArt::Mail: {
        // Without a description the address itself becomes the link text, and a missing subject is
        // passed as an empty string.
        std::string link = MailLinkCodieren(aufruf.Mail, aufruf.Beschreibung.value_or(aufruf.Mail),
                                            aufruf.BeschreibungCodieren, aufruf.Optionen,
                                            aufruf.Betreff.value_or(std::string()));
        // Auf dem Terminal endet die Ausgabe mit einem Zeilenumbruch, in einer
        // Pipe steht genau der Link.
        if (plattform::IstTerminal(plattform::TStrom::Ausgabe)) link += '\n';
        Standardausgabe(link);
        return true;
    }
    case TArt::Filter:
        // The conversion runs as an argument, so the page is written before the first hash line.
        // Without SkriptHashes the list is empty and nothing follows.
        hashesMelden(HashZeilen(aufruf.Ausgabe.value_or(std::string(Standardeingabe)),
                                StandardeingabeUmwandeln(aufruf)));
        return true;
    case TArt::Dateien:
    case TArt::Zuruecksetzen: break;
    }
    // Eine Datei, die scheitert, hält die übrigen nicht auf; gemeldet wird am Ende.
    const std::vector<TEingabeOrt> eingaben =
        EingabenSammeln(aufruf, bericht.Fehler, bericht.Hinweise);
    // -q schweigt auch beim Zurücksetzen; der Probelauf ist selbst die Antwort.
    const bool zeilen =
        aufruf.Probelauf || aufruf.Ausfuehrlichkeit == TAusfuehrlichkeit::Jede ||
        (aufruf.Art == TArt::Zuruecksetzen && aufruf.Ausfuehrlichkeit != TAusfuehrlichkeit::Still);
    // Counts only what was collected; inputs that failed before are already in Fehler.
    bericht.Gesamt = eingaben.size();
    TStapel stapel;
    // Was beim Abschließen scheiterte, zählt als Fehler statt als erledigt.
    const auto stapelFehler = [&] {
        // Three pages done and one late failure become two done and one error. The test for zero
        // keeps the unsigned counter from wrapping around.
        for (const auto& [nummer, meldung] : stapel.FehlerAbholen()) {
            bericht.Fehler.push_back(meldung);
            if (bericht.Erledigt > 0) --bericht.Erledigt;
        }
    };
    for (std::size_t i = 0; i < eingaben.size(); ++i) {
        // Ein Signal beendet den Lauf zwischen zwei Dateien: keine bleibt halb.
        if ((bericht.Abbruch = plattform::AbbruchSignal()) != 0) break;
        // Set after the signal check, so a signal seen before the fourth of ten files reports 3 of
        // 10.
        bericht.Bearbeitet = i + 1;
        if (fortschritt) fortschritt(i + 1, eingaben.size(), eingaben[i].Genannt);
        std::string zeile;
        std::vector<std::string> hashZeilen;
        stapel.Naechste(i);
        try {
            // Only a conversion fills hashZeilen; after a reset the list stays empty.
            zeile = aufruf.Art == TArt::Zuruecksetzen
                        ? Zuruecksetzen(eingaben[i], aufruf, bericht, stapel)
                        : Umwandeln(eingaben[i], aufruf, bericht, hashZeilen, stapel);
        } catch (const std::bad_alloc&) {
            // Running out of memory ends the whole run instead of being booked as one file's
            // failure. This handler must stand before the general one.
            throw;
        } catch (...) {
            bericht.Fehler.push_back(AusnahmeText());
            // Completing earlier pages may have failed before this one threw, so their errors are
            // fetched on this path too.
            stapelFehler();
            continue;
        }
        stapelFehler();
        if (zeilen && !zeile.empty() && zeileMelden) zeileMelden(zeile);
        hashesMelden(hashZeilen);
    }
    // Also runs after a signal, so pages already handed to the stack are completed. The errors
    // must be fetched once more afterwards, or the last ones would be lost.
    stapel.Abschliessen();
    stapelFehler();
    // Catches a signal that came during the last file or the completion; one already noted is
    // kept.
    if (bericht.Abbruch == 0) bericht.Abbruch = plattform::AbbruchSignal();
    // Skipped pages do not make the result false.
    return bericht.Fehler.empty() && bericht.Abbruch == 0;
}

namespace {

// Ends early for help, version and bad arguments; otherwise it runs the call and then reports
// hints, errors, the summary and an interruption, in that order.
int Starten(int argc, char** argv, const TCodierwerk& codierer) {
    // With argc 3 the range covers the two entries after the program name; with argc 0 it is empty
    // instead of running backwards.
    const std::vector<std::string> argumente(argv + std::min(argc, 1), argv + argc);
    TAufruf aufruf;
    aufruf.Codierer = codierer;
    std::string text;
    const int ergebnis = ArgumenteLesen(argumente, aufruf, text);
    if (ergebnis == ExitFertig) {
        // Help that could not be written is a failure, so the exit code changes from 0 to 1.
        if (plattform::StromSchreiben(plattform::TStrom::Ausgabe, text)) return ExitFertig;
        Fehler({MeldungSchreibfehler, " (", NameStandardausgabe, ")"});
        return ExitDateifehler;
    }
    if (ergebnis != Weiter) {
        Fehler({text, " (Hilfe: seitenmantel-cli --help)"});
        return ergebnis;
    }
    for (const std::string& warnung : aufruf.Warnungen)
        Fehler({"Warnung: ", warnung});

    const bool terminal = plattform::IstTerminal(plattform::TStrom::Fehler);
    TFortschrittszeile zeile;
    const TFortschritt fortschritt = [&](std::size_t n, std::size_t m, const std::string& pfad) {
        // A single file gets no progress line, and neither does a redirected error stream.
        if (terminal && m >= 2 && aufruf.Ausfuehrlichkeit != TAusfuehrlichkeit::Still)
            zeile.Zeigen(n, m, pfad);
    };
    const TZeileMelden melden = [&](const std::string& text) {
        // The progress line goes first, so that it does not mix with the output on a terminal.
        zeile.Loeschen();
        Standardausgabe(Sichtbar(text) + "\n");
    };
    const TZeileMelden hashMelden = [&](const std::string& text) {
        zeile.Loeschen();
        // HashZeilen has already made the name visible; doing it again here would also affect the
        // TAB before the hash.
        Standardausgabe(text + "\n");
    };
    // Lives outside the try block, so what was gathered before an exception is still reported
    // below.
    TLaufBericht bericht;
    // Must come before the run, whose loop asks for the signal between files; filter and mail
    // calls do not install this.
    if (aufruf.Art == TArt::Dateien || aufruf.Art == TArt::Zuruecksetzen)
        plattform::AbbruchAbfangen();
    int exitCode = ExitFertig;
    try {
        if (!Ausfuehren(aufruf, fortschritt, bericht, melden, hashMelden))
            exitCode = ExitDateifehler;
    } catch (...) {
        zeile.Loeschen();
        AusnahmeMelden();
        exitCode = ExitDateifehler;
    }
    zeile.Loeschen();
    if (aufruf.Art != TArt::Dateien && aufruf.Art != TArt::Zuruecksetzen) return exitCode;
    // The else below belongs to this condition, since the loop between them is a single statement.
    if (aufruf.Ausfuehrlichkeit != TAusfuehrlichkeit::Still)
        for (const std::string& hinweis : bericht.Hinweise)
            Fehler({Sichtbar(hinweis)});
    else if (bericht.Uebersprungen > 0)
        // Auch still: eine übersprungene Seite bleibt lesbar, das muss man wissen.
        Fehler({std::to_string(bericht.Uebersprungen),
                bericht.Uebersprungen == 1 ? " Datei übersprungen" : " Dateien übersprungen",
                " (schon umgewandelt oder nichts umzuwandeln; die Liste ohne -q)"});
    // Jeder Fehler am Ende, beisammen: in einem langen Lauf ginge er sonst unter.
    for (const std::string& fehler : bericht.Fehler)
        Fehler({Sichtbar(fehler)});
    if (aufruf.Ausfuehrlichkeit != TAusfuehrlichkeit::Still)
        plattform::StromSchreiben(plattform::TStrom::Fehler, Anzahl(aufruf, bericht));
    // A signal outranks the other exit codes: SIGINT gives 128 + 2 = 130 even if files failed as
    // well.
    if (bericht.Abbruch != 0) {
        Fehler({"abgebrochen (", bericht.Abbruch == SIGINT ? "SIGINT" : "SIGTERM", ") nach ",
                std::to_string(bericht.Bearbeitet), " von ", std::to_string(bericht.Gesamt),
                " Dateien; die übrigen sind unberührt"});
        return ExitSignal + bericht.Abbruch;
    }
    return exitCode;
}

} // namespace

// Außerhalb der Arbeit steht keine Fortschrittszeile, die zu löschen wäre.
int Hauptprogramm(int argc, char** argv, const TCodierwerk& codierer) {
    try {
        // Starten handles exceptions of the work itself; those from reading arguments or from the
        // final messages end up here.
        return Starten(argc, argv, codierer);
    } catch (...) {
        AusnahmeMelden();
        return ExitDateifehler;
    }
}
