// Aufruf lesen: Optionen, Hilfe- und Versionstext, Regeln, welche Optionen
// zusammenpassen.
#include "kommandozeile/kommandozeile.h"

#include "codierung/einstellungen.h"
#include "codierung/fremdzeichensatz.h"
#include "codierung/skripttag.h"
#include "codierung/zeichensatz.h"
#include "kommandozeile/namen.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>

using namespace kommandozeile;

namespace {

// A raw string literal, so quotes and line breaks come out as typed here. It is not generated from
// the table Optionen: a new or changed option has to be entered in both places.
constexpr std::string_view Hilfetext =
    R"(Aufruf: seitenmantel-cli [OPTIONEN] [DATEI...]

Schreibt den Quelltext von HTML-Seiten in Escape-Codes um; ein Browser zeigt die
Seite wie zuvor. Das ist kein sicheres Verschlüsselungsverfahren.

Ohne DATEI liest das Programm eine Seite von der Standardeingabe und schreibt die
umgewandelte Seite Byte für Byte, ohne Zusatz, auf die Standardausgabe. Jede
genannte DATEI wird an Ort und Stelle umgewandelt, eine nach der anderen, mit
CR LF als Zeilenende; vorher entsteht eine Sicherungskopie daneben, Byte für
Byte das Original (index.htm -> index.~htm, dann index.~~htm ...). "-" steht für die
Standardeingabe.

Umwandlung:
  -m, --modus MODUS             js (Vorgabe), html, js2 oder mail (nur
                                E-Mail-Adressen codieren, alles andere bleibt);
                                html und mail schreiben kein Skript und
                                funktionieren so unter jeder Content Security
                                Policy
  -n, --jeden N                 in js auch jeden N-ten Buchstaben oder jede
                                N-te Ziffer codieren (Vorgabe 0: keinen)
      --ohne-zeilenumbruch      html: Zeilen mit Leerzeichen verbinden
      --kommentare-loeschen     html: Kommentare entfernen
      --hinweis-link ADRESSE    js, js2: Ziel des Links im Hinweis für Browser
                                ohne JavaScript, etwa die eigene Homepage
      --nonce WERT              js, js2: nonce="WERT" an jedes Skript schreiben,
                                genau wie gegeben, auch als Platzhalter einer
                                Vorlage ("{{ csp_nonce }}", "<?= $nonce ?>"):
                                für Seiten, deren Server eine Content Security
                                Policy mit 'nonce-...' schickt
      --skript-hashes           js, js2: je Skript des Ergebnisses eine Zeile
                                "DATEI<TAB>sha256-..." auf die Standardausgabe,
                                für die Policy im Header des Servers (in
                                Anführungszeichen: 'sha256-...'); ein Ergebnis
                                von der Standardeingabe dann mit --ausgabe DATEI
  -z, --zeichensatz ZS          auto (Vorgabe: wie die Seite ihn angibt, sonst
                                UTF-8 oder Windows-1252) oder eine Bezeichnung
                                wie im Browser: utf-8, windows-1252, iso-8859-15,
                                windows-1251, koi8-r, shift_jis, euc-kr ...

Dateien:
      --keine-sicherung         keine Sicherungskopien anlegen
  -r, --rekursiv                Ordner durchsuchen und alle *.htm und *.html
                                darunter umwandeln (sortiert); versteckte Ordner
                                und Dateien, node_modules und Links werden
                                übergangen
  -e, --endung ENDUNG           mit -r auch Seiten mit dieser Endung umwandeln
                                (etwa .shtml oder .xhtml; mehrfach oder mit
                                Kommas)
  -x, --ausschliessen MUSTER    mit -r Einträge übergehen, deren Name oder Weg
                                unter dem Ordner zum Muster passt ("*.min.htm",
                                "alt/*"); mehrfach möglich
      --versteckte              mit -r auch versteckte Ordner und Dateien und
                                node_modules durchsuchen
      --links-folgen            Links in genannten Pfaden (auch -o) meinen ihr
                                Ziel, einmal vor dem Lauf aufgelöst; Links, die
                                -r findet, bleiben immer unberührt; sonst wird
                                ein Pfad über einen Link abgewiesen
      --erneut                  auch Seiten umwandeln, die schon ein Ergebnis
                                der js-, js2- oder html-Codierung sind; sonst
                                werden sie übersprungen
  -o, --ausgabe DATEI           Ergebnis der einen Eingabe nach DATEI schreiben
                                ("-": Standardausgabe); die Eingabe bleibt
                                unverändert, eine vorhandene DATEI wird vorher
                                gesichert
      --ohne-pruefung           Ergebnisse nicht prüfen; sonst wird jedes vor dem
                                Schreiben zurückgelesen und mit der Seite
                                verglichen, und bei einer Abweichung bleibt die
                                Datei, wie sie war
      --pruefen                 auch das Ergebnis von der Standardeingabe prüfen
      --probelauf               nur auflisten, was geschähe (Datei,
                                Sicherungskopie, Größe vorher und nachher), und
                                nichts schreiben; auch mit --zuruecksetzen

Zurücksetzen (statt umzuwandeln):
      --zuruecksetzen           jede DATEI aus ihrer neuesten Sicherungskopie
                                wiederherstellen und diese entfernen; Ordner mit
                                --rekursiv
      --alle                    aus der ältesten Sicherungskopie wiederherstellen
                                und alle Sicherungskopien der Seite entfernen
      --erzwingen               auch eine Seite zurücksetzen, die nach dem
                                Umwandeln geändert wurde; sie bleibt als weitere
                                Sicherungskopie erhalten, mit --alle auch jeder
                                neuere Stand unter einem neuen Namen (sonst
                                bleibt sie, wie sie ist)

Meldungen:
  -q, --still                   nur Fehler melden und übersprungene Seiten in
                                einer Zeile zählen, keine Zusammenfassung
  -v, --ausfuehrlich            eine Zeile je umgewandelter Datei

Mail-Link (statt eine Seite umzuwandeln):
      --mail ADRESSE            Link auf ADRESSE ausgeben
      --beschreibung TEXT       Linktext (Vorgabe: die Adresse)
      --beschreibung-nicht-codieren
                                den Linktext unverändert übernehmen
      --betreff TEXT            Betreff für die Mail ("?subject=")

  -h, --help                    diese Hilfe anzeigen
  -V, --version                 Programmversion anzeigen

Eine Option, die im gewählten Modus nichts bewirkt, wird mit einer Warnung auf
der Standardfehlerausgabe übergangen.

Content Security Policy: Verbietet ein meta-Tag mit http-equiv=
"Content-Security-Policy" im Kopf der Seite Skripte ohne Nonce oder Hash,
schreiben js und js2 die SHA-256-Hashes ihrer Skripte dazu (jedes andere Token
bleibt) und setzen das Tag vor die Skripte. Lässt sich die Policy nicht sicher
erweitern (etwa script-src 'none'), bleibt die Datei unverändert, mit einer
Meldung. Die Modi html und mail brauchen kein Skript und funktionieren unter
jeder Policy; nur eine Seite, in der html mit --kommentare-loeschen ein Skript
ändert, das die Policy über seinen Hash erlaubt, bleibt ebenso unverändert.

Eine Datei, die scheitert, hält die übrigen nicht auf: alle Fehler stehen am
Ende. Strg+C (SIGINT) oder SIGTERM beenden einen Lauf über Dateien nach der
laufenden Datei; keine bleibt halb. Eine Sicherungskopie, die der Seite gleicht
(ein früherer Lauf endete vor dem Ersetzen), entfernt der nächste Lauf.
Exit-Code: 0 fertig, 1 Datei- oder Ein-/Ausgabefehler (bei mindestens einer
Datei), 2 falscher Aufruf, 130 bzw. 143 nach SIGINT bzw. SIGTERM.
)";

// Wie bei GNU-Programmen: Programm, Paket und Version in der ersten Zeile.
const std::string Versionstext =
    std::string(ProgrammName) + " (Seitenmantel) " + std::string(ProgrammVersion) +
    "\nSeitenmantel-Projekt. Seitenmantel ist Freeware und darf kostenlos benutzt werden;\n"
    "Verkauf und Veränderung des Programms sind nicht gestattet.\n";

// Identifies an option no matter whether it was written long or short. The values are the cases in
// Anwenden and the keys of the set from which Wirkungslose learns what was really on the command
// line.
enum class TOption {
    Modus,
    Jeden,
    OhneZeilenumbruch,
    KommentareLoeschen,
    HinweisLink,
    Nonce,
    SkriptHashes,
    Zeichensatz,
    KeineSicherung,
    Rekursiv,
    Endung,
    Ausschliessen,
    Versteckte,
    LinksFolgen,
    Erneut,
    Erzwingen,
    Still,
    Ausfuehrlich,
    Ausgabe,
    OhnePruefung,
    Pruefen,
    Probelauf,
    Zuruecksetzen,
    Alle,
    Mail,
    Beschreibung,
    BeschreibungNichtCodieren,
    Betreff,
    Hilfe,
    Version,
};

// One row of the option table. MitWert steers the parsing: if true, the rest of a short argument
// or the next argument is consumed as the value; if false, "--name=wert" is rejected.
struct TOptionBeschreibung {
    std::string_view Lang;
    char Kurz; // 0: keine Kurzform
    bool MitWert;
    TOption Option;
};

// Lookups take the first hit, so long names and letters must be unique, while the order of the
// rows does not matter. The array has static storage, so the pointers from LangeOption and
// KurzeOption stay valid for the whole run.
constexpr std::array Optionen = {
    TOptionBeschreibung{"modus", 'm', true, TOption::Modus},
    TOptionBeschreibung{"jeden", 'n', true, TOption::Jeden},
    TOptionBeschreibung{"ohne-zeilenumbruch", 0, false, TOption::OhneZeilenumbruch},
    TOptionBeschreibung{"kommentare-loeschen", 0, false, TOption::KommentareLoeschen},
    TOptionBeschreibung{"hinweis-link", 0, true, TOption::HinweisLink},
    TOptionBeschreibung{"nonce", 0, true, TOption::Nonce},
    TOptionBeschreibung{"skript-hashes", 0, false, TOption::SkriptHashes},
    TOptionBeschreibung{"zeichensatz", 'z', true, TOption::Zeichensatz},
    TOptionBeschreibung{"keine-sicherung", 0, false, TOption::KeineSicherung},
    TOptionBeschreibung{"rekursiv", 'r', false, TOption::Rekursiv},
    TOptionBeschreibung{"endung", 'e', true, TOption::Endung},
    TOptionBeschreibung{"ausschliessen", 'x', true, TOption::Ausschliessen},
    TOptionBeschreibung{"versteckte", 0, false, TOption::Versteckte},
    TOptionBeschreibung{"links-folgen", 0, false, TOption::LinksFolgen},
    TOptionBeschreibung{"erneut", 0, false, TOption::Erneut},
    TOptionBeschreibung{"erzwingen", 0, false, TOption::Erzwingen},
    TOptionBeschreibung{"still", 'q', false, TOption::Still},
    TOptionBeschreibung{"ausfuehrlich", 'v', false, TOption::Ausfuehrlich},
    TOptionBeschreibung{"ausgabe", 'o', true, TOption::Ausgabe},
    TOptionBeschreibung{"ohne-pruefung", 0, false, TOption::OhnePruefung},
    TOptionBeschreibung{"pruefen", 0, false, TOption::Pruefen},
    TOptionBeschreibung{"probelauf", 0, false, TOption::Probelauf},
    TOptionBeschreibung{"zuruecksetzen", 0, false, TOption::Zuruecksetzen},
    TOptionBeschreibung{"alle", 0, false, TOption::Alle},
    TOptionBeschreibung{"mail", 0, true, TOption::Mail},
    TOptionBeschreibung{"beschreibung", 0, true, TOption::Beschreibung},
    TOptionBeschreibung{"beschreibung-nicht-codieren", 0, false,
                        TOption::BeschreibungNichtCodieren},
    TOptionBeschreibung{"betreff", 0, true, TOption::Betreff},
    TOptionBeschreibung{"help", 'h', false, TOption::Hilfe},
    TOptionBeschreibung{"version", 'V', false, TOption::Version},
};

// Compares the full name without its dashes. An abbreviation such as "mod" yields nullptr, which
// the caller reports as an unknown option.
const TOptionBeschreibung* LangeOption(std::string_view name) {
    const auto o = std::find_if(Optionen.begin(), Optionen.end(),
                                [&](const auto& b) { return b.Lang == name; });
    return o == Optionen.end() ? nullptr : &*o;
}

const TOptionBeschreibung* KurzeOption(char kurz) {
    const auto o = std::find_if(Optionen.begin(), Optionen.end(),
                                [&](const auto& b) { return b.Kurz == kurz; });
    return o == Optionen.end() ? nullptr : &*o;
}

std::string Zitat(std::string_view s) {
    return "„" + std::string(s) + "“";
}

// Messages name an option by its long form even when the user typed the letter: -o appears as
// --ausgabe.
std::string OptionName(const TOptionBeschreibung& o) {
    return "--" + std::string(o.Lang);
}

// Übernimmt eine Option in den Aufruf; gibt bei falschem Wert die Meldung zurück.
std::optional<std::string> Anwenden(const TOptionBeschreibung& o, const std::string& wert,
                                    TAufruf& aufruf) {
    // Values are stored right away, so a repeated --modus or --ausgabe keeps the last one, while
    // --endung and --ausschliessen add up. Both std::nullopt and {} mean success. Checked here is
    // what the option shows by itself or against its direct opposite; other combinations wait for
    // Zusammenpassend.
    switch (o.Option) {
    case TOption::Modus:
        if (wert == "js")
            aufruf.Optionen.Codierung = cdJavaScript;
        else if (wert == "html")
            aufruf.Optionen.Codierung = cdHTML;
        else if (wert == "js2")
            aufruf.Optionen.Codierung = cdJavaScriptVer2;
        else if (wert == "mail")
            aufruf.Optionen.Codierung = cdMail;
        else
            return "unbekannter Modus " + Zitat(wert) + " (erlaubt: js, html, js2, mail)";
        return std::nullopt;
    case TOption::Jeden: {
        std::int32_t zahl = 0;
        const char* const ende = wert.data() + wert.size();
        // Ein Pluszeichen wie bei strtol, aber kein "+-5".
        const char* anfang = wert.data();
        // std::from_chars accepts no plus sign, so it is skipped: "+5" is read as "5". In "+-5" it
        // stays, because the "-5" left without it would parse; with it the conversion fails. A
        // lone "+" also stays and fails.
        if (wert.size() > 1 && wert[0] == '+' && wert[1] != '-') ++anfang;
        const auto [rest, fehler] = std::from_chars(anfang, ende, zahl);
        // Tells a number that is too large from text that is no number: "3000000000" ends here,
        // "abc" in the next test.
        if (fehler == std::errc::result_out_of_range)
            return "--jeden: " + Zitat(wert) +
                   " liegt außerhalb des Bereichs von -2147483648 bis 2147483647";
        // rest points behind the last digit read, so "12x" is refused although 12 was parsed.
        // Negative numbers and 0 pass.
        if (fehler != std::errc() || rest != ende || wert.empty())
            return "--jeden verlangt eine ganze Zahl, nicht " + Zitat(wert);
        aufruf.Optionen.WieOft = zahl;
        return std::nullopt;
    }
    case TOption::OhneZeilenumbruch: aufruf.Optionen.ZeilenumbruchBleibt = false; return {};
    case TOption::KommentareLoeschen: aufruf.Optionen.KommentareLoeschen = true; return {};
    case TOption::HinweisLink:
        if (wert.empty()) return "--hinweis-link verlangt eine Adresse, sie ist leer";
        aufruf.Optionen.HinweisLink = wert;
        return std::nullopt;
    case TOption::Nonce:
        if (wert.empty()) return "--nonce verlangt einen Wert, er ist leer";
        if (const std::string fehler = NonceFehler(wert); !fehler.empty())
            return "--nonce: " + fehler;
        aufruf.Optionen.Nonce = wert;
        return std::nullopt;
    case TOption::SkriptHashes: aufruf.SkriptHashes = true; return {};
    case TOption::Zeichensatz:
        if (wert == "auto") {
            aufruf.Optionen.Zeichensatz = zsAutomatisch;
        } else if (const auto wahl = ZeichensatzAufloesen(wert)) {
            // Both parts are kept: for zsFremd the kind alone does not say which charset is meant,
            // and Zusammenpassend needs the name to convert the subject.
            aufruf.Optionen.Zeichensatz = wahl->Art;
            aufruf.Optionen.ZeichensatzName = wahl->Name;
        } else {
            return "unbekannter Zeichensatz " + Zitat(wert) +
                   " (erlaubt: auto oder eine Bezeichnung wie utf-8, windows-1252, iso-8859-15, "
                   "shift_jis)";
        }
        return std::nullopt;
    case TOption::KeineSicherung: aufruf.Sicherungskopien = false; return {};
    case TOption::Rekursiv: aufruf.Rekursiv = true; return {};
    case TOption::Endung: {
        // Splits the value at commas. After the last comma find returns npos, which std::min turns
        // into the end of the string. For ".shtml,xhtml" the first pass cuts at 6 and gives
        // ".shtml"; the second runs from 7 to 12 and gives "xhtml", which then gets its dot.
        std::size_t anfang = 0;
        for (;;) {
            const std::size_t komma = std::min(wert.find(',', anfang), wert.size());
            std::string endung = wert.substr(anfang, komma - anfang);
            if (!endung.empty() && endung[0] != '.') endung.insert(0, 1, '.');
            // An empty part, as after a trailing comma, and a lone dot have fewer than two
            // characters and are refused. A slash is refused because the ending is compared with
            // the name of a single entry, which contains none.
            if (endung.size() < 2 || endung.find('/') != std::string::npos)
                return "--endung verlangt Endungen wie .shtml, nicht " + Zitat(wert);
            // Added to the endings already in the list, not put in their place; the longer list is
            // also how Zusammenpassend notices that --endung was given.
            aufruf.Suche.Endungen.push_back(endung);
            if (komma == wert.size()) return std::nullopt;
            anfang = komma + 1;
        }
    }
    case TOption::Ausschliessen:
        if (wert.empty()) return "--ausschliessen verlangt ein Muster";
        aufruf.Suche.Ausschluesse.push_back(wert);
        return std::nullopt;
    case TOption::Versteckte: aufruf.Suche.Versteckte = true; return {};
    case TOption::LinksFolgen: aufruf.LinksFolgen = true; return {};
    case TOption::Erneut: aufruf.Erneut = true; return {};
    case TOption::Erzwingen: aufruf.Erzwingen = true; return {};
    case TOption::Still:
    case TOption::Ausfuehrlich: {
        const auto gewollt =
            o.Option == TOption::Still ? TAusfuehrlichkeit::Still : TAusfuehrlichkeit::Jede;
        // Giving the same level twice is accepted, only the opposite one is refused. Without this
        // test the later option would silently win.
        if (aufruf.Ausfuehrlichkeit != TAusfuehrlichkeit::Normal &&
            aufruf.Ausfuehrlichkeit != gewollt)
            return "--still und --ausfuehrlich schließen sich aus";
        aufruf.Ausfuehrlichkeit = gewollt;
        return std::nullopt;
    }
    case TOption::Ausgabe:
        if (wert.empty()) return "--ausgabe verlangt einen Dateinamen";
        aufruf.Ausgabe = wert;
        return std::nullopt;
    case TOption::OhnePruefung:
    case TOption::Pruefen: {
        const bool pruefen = o.Option == TOption::Pruefen;
        // Pruefen has three states: unset, on and off. Unset means that neither option was given,
        // so the first one is accepted and a repeated one as well.
        if (aufruf.Pruefen && *aufruf.Pruefen != pruefen)
            return "--pruefen und --ohne-pruefung schließen sich aus";
        aufruf.Pruefen = pruefen;
        return std::nullopt;
    }
    case TOption::Probelauf: aufruf.Probelauf = true; return {};
    // Only a mark at this point: Zusammenpassend reads it and settles the final Art once the
    // inputs are known.
    case TOption::Zuruecksetzen: aufruf.Art = TArt::Zuruecksetzen; return {};
    case TOption::Alle: aufruf.Alle = true; return {};
    case TOption::Mail:
        if (wert.empty()) return "--mail verlangt eine Adresse, sie ist leer";
        aufruf.Mail = wert;
        return std::nullopt;
    case TOption::Beschreibung: aufruf.Beschreibung = wert; return {};
    case TOption::BeschreibungNichtCodieren: aufruf.BeschreibungCodieren = false; return {};
    case TOption::Betreff: aufruf.Betreff = wert; return {};
    // ArgumenteLesen answers these two before it would call this function; the cases are here so
    // that the switch covers each TOption.
    case TOption::Hilfe:
    case TOption::Version: return std::nullopt;
    }
    return std::nullopt;
}

// Passen die Optionen zueinander? Gibt sonst die Meldung zurück.
std::optional<std::string> Zusammenpassend(TAufruf& aufruf) {
    // An empty Mail can stand for "not given" because Anwenden refuses an empty address.
    // Beschreibung and Betreff are optionals instead, so "--betreff=" with nothing behind it still
    // counts as given.
    const bool mail = !aufruf.Mail.empty();
    if (!mail && (aufruf.Beschreibung || !aufruf.BeschreibungCodieren))
        return "--beschreibung und --beschreibung-nicht-codieren gehören zu --mail";
    if (!mail && aufruf.Betreff) return "--betreff gehört zu --mail";
    if (aufruf.Betreff) {
        // Der Betreff steht im Zeichensatz von -z wie die Beschreibung; "?subject="
        // verlangt UTF-8. Ohne -z muss er schon UTF-8 sein.
        std::string& betreff = *aufruf.Betreff;
        // The subject is converted in place, so this function must run only once per call: a
        // second pass would read the UTF-8 bytes as windows-1252 again and garble umlauts.
        switch (aufruf.Optionen.Zeichensatz) {
        case zsAutomatisch:
        case zsUTF8:
            if (!GueltigesUtf8(betreff))
                return "--betreff verlangt UTF-8, " + Zitat(betreff) + " ist keins";
            break;
        case zsWindows1252: betreff = NachUtf8(betreff, "windows-1252"); break;
        case zsFremd: betreff = NachUtf8(betreff, aufruf.Optionen.ZeichensatzName); break;
        }
    }
    if (mail && (!aufruf.Eingaben.empty() || aufruf.Ausgabe || aufruf.Rekursiv))
        return "--mail gibt nur den Link aus und nimmt keine Dateien, kein --ausgabe und kein "
               "--rekursiv";
    if (std::count(aufruf.Eingaben.begin(), aufruf.Eingaben.end(), Standardeingabe) > 1)
        return "\"-\" (Standardeingabe) darf nur einmal vorkommen";
    // Having no input is allowed with --ausgabe; the page then comes from standard input. A folder
    // searched with --rekursiv may hold many pages, which cannot share one output file.
    if (aufruf.Ausgabe && (aufruf.Eingaben.size() > 1 || aufruf.Rekursiv))
        return "--ausgabe nimmt genau eine Eingabe, ohne --rekursiv";
    if (aufruf.Rekursiv && aufruf.Eingaben.empty()) return "--rekursiv verlangt einen Ordner";
    // The list of endings starts out filled, so its length is compared with that of a default
    // TSuchRegeln: two entries mean nothing was added, three or more mean --endung was used.
    if (!aufruf.Rekursiv && (aufruf.Suche.Versteckte || !aufruf.Suche.Ausschluesse.empty() ||
                             aufruf.Suche.Endungen.size() > TSuchRegeln{}.Endungen.size()))
        return "--endung, --ausschliessen und --versteckte gehören zu --rekursiv";

    // Read out here because the assignment to aufruf.Art further down overwrites the mark.
    const bool zuruecksetzen = aufruf.Art == TArt::Zuruecksetzen;
    if (aufruf.Alle && !zuruecksetzen) return "--alle gehört zu --zuruecksetzen";
    if (aufruf.Erzwingen && !zuruecksetzen) return "--erzwingen gehört zu --zuruecksetzen";
    if (aufruf.Erneut && zuruecksetzen)
        return "--erneut gehört zum Umwandeln, nicht zu --zuruecksetzen";
    // Looks for "-" anywhere among the inputs, so that "a.htm -" is refused as well where each
    // input has to be a file or folder.
    const bool standardeingabe = std::find(aufruf.Eingaben.begin(), aufruf.Eingaben.end(),
                                           Standardeingabe) != aufruf.Eingaben.end();
    if (zuruecksetzen && (mail || aufruf.Ausgabe || aufruf.Eingaben.empty() || standardeingabe))
        return "--zuruecksetzen nimmt Dateien oder Ordner, keine Standardeingabe, kein --ausgabe "
               "und kein --mail";
    if (aufruf.Probelauf && (mail || aufruf.Ausgabe || aufruf.Eingaben.empty() || standardeingabe))
        return "--probelauf nimmt Dateien oder Ordner, keine Standardeingabe, kein --ausgabe und "
               "kein --mail";

    if (aufruf.SkriptHashes && (mail || zuruecksetzen))
        return "--skript-hashes gehört zum Umwandeln, nicht zu --mail oder --zuruecksetzen";
    // Die Zeilen gehen auf die Standardausgabe; dort stünde sonst auch die Seite.
    const bool nachStandardausgabe = aufruf.Ausgabe ? *aufruf.Ausgabe == Standardeingabe
                                                    : aufruf.Eingaben.empty() || standardeingabe;
    // With --ausgabe the target alone decides: "-o -" clashes, "-o b.htm" does not. Without it,
    // having no input or a "-" among the inputs sends a page to standard output, so "a.htm -"
    // clashes while "a.htm b.htm" passes.
    if (aufruf.SkriptHashes && nachStandardausgabe)
        return "--skript-hashes schreibt auf die Standardausgabe; das Ergebnis dann mit "
               "--ausgabe in eine Datei";

    const bool nurStandardeingabe =
        aufruf.Eingaben.empty() ||
        (aufruf.Eingaben.size() == 1 && aufruf.Eingaben.front() == Standardeingabe);
    // The order of the cases counts: a mail link has no inputs and would pass for a filter run if
    // it were not tested first. Zuruecksetzen has to come before Dateien, since both come with
    // file names.
    aufruf.Art = mail                 ? TArt::Mail
                 : zuruecksetzen      ? TArt::Zuruecksetzen
                 : nurStandardeingabe ? TArt::Filter
                                      : TArt::Dateien;
    // A lone "-" and no input at all leave here in the same form, with an empty list, so Art alone
    // says that the page comes from standard input.
    if (aufruf.Art == TArt::Filter) aufruf.Eingaben.clear();
    return std::nullopt;
}

// Optionen, die im gewählten Modus (oder beim Mail-Link) nichts bewirken.
std::vector<std::string> Wirkungslose(const TAufruf& aufruf, const std::set<TOption>& gegeben) {
    const TCodierung modus = aufruf.Optionen.Codierung;
    // For a mail link js, html and skript are all false, so a mode option is reported there even
    // if the chosen mode would use it.
    const bool mail = aufruf.Art == TArt::Mail;
    const bool js = !mail && modus == cdJavaScript;
    const bool html = !mail && modus == cdHTML;
    const bool skript = !mail && (modus == cdJavaScript || modus == cdJavaScriptVer2);
    // Each row holds whether an option has an effect in this call and how the warning words its
    // limits. With "-m html -n 3" the row for Jeden has wirkt false, and the user reads "--jeden
    // wirkt nur im Modus js; übergangen".
    const struct {
        TOption option;
        bool wirkt;
        std::string_view wo;
    } regeln[] = {
        {TOption::Jeden, js, "im Modus js"},
        {TOption::OhneZeilenumbruch, html, "im Modus html"},
        {TOption::KommentareLoeschen, html, "im Modus html"},
        {TOption::HinweisLink, skript, "in den Modi js und js2"},
        {TOption::Nonce, skript, "in den Modi js und js2"},
        {TOption::SkriptHashes, skript, "in den Modi js und js2"},
    };
    std::vector<std::string> warnungen;
    for (const auto& regel : regeln) {
        // The set is asked, not the values in aufruf: a "--jeden 0" that merely repeats the
        // default would otherwise go unnoticed.
        if (regel.wirkt || !gegeben.contains(regel.option)) continue;
        const auto o = std::find_if(Optionen.begin(), Optionen.end(),
                                    [&](const auto& b) { return b.Option == regel.option; });
        // The search result is used without a test for end(), so an option entered in regeln needs
        // its row in Optionen.
        warnungen.push_back(OptionName(*o) + " wirkt nur " + std::string(regel.wo) +
                            (mail ? ", nicht beim Mail-Link; übergangen" : "; übergangen"));
    }
    return warnungen;
}

} // namespace

// Works in three stages: take over each option as it comes, check the combination, gather
// warnings. Weiter means the call can run. Otherwise the return value is the exit code and text
// holds what to print: help or version with ExitFertig, an error with ExitAufruf. After such a
// return aufruf may be only half filled.
int ArgumenteLesen(const std::vector<std::string>& argumente, TAufruf& aufruf, std::string& text) {
    bool nurNochEingaben = false;
    std::set<TOption> gegeben;
    for (std::size_t i = 0; i < argumente.size(); ++i) {
        const std::string& arg = argumente[i];
        // Inputs and options may be mixed, as in "a.htm -r". A lone "-" and an empty argument
        // count as inputs. Once "--" has been seen, names with a leading dash do too, and so does
        // a second "--".
        if (nurNochEingaben || arg == Standardeingabe || arg.empty() || arg[0] != '-') {
            aufruf.Eingaben.push_back(arg);
            continue;
        }
        if (arg == "--") {
            nurNochEingaben = true;
            continue;
        }

        // Jede Option dieses Arguments: bei "--name[=wert]" eine, bei "-abc" mehrere.
        const bool lang = arg.starts_with("--");
        // j is the position of the option letter in a bundle and starts behind the dash. Long
        // options and options with a value set it to arg.size(), which ends the loop after the
        // current pass.
        for (std::size_t j = 1; j < arg.size(); ++j) {
            const TOptionBeschreibung* o = nullptr;
            std::optional<std::string> wert;
            if (lang) {
                const auto gleich = arg.find('=');
                // For "--modus=js" gleich is 7 and the length 5, which gives "modus". Without "="
                // gleich is npos, and npos - 2 still lies far beyond the end, so substr takes the
                // whole rest.
                o = LangeOption(std::string_view(arg).substr(2, gleich - 2));
                if (!o) {
                    text = "unbekannte Option " + Zitat(arg.substr(0, gleich));
                    return ExitAufruf;
                }
                if (gleich != std::string::npos) {
                    if (!o->MitWert) {
                        text = "Option " + OptionName(*o) + " nimmt keinen Wert";
                        return ExitAufruf;
                    }
                    // Only the first "=" separates: "--nonce=ab==" has the value "ab==". An empty
                    // value still counts as present, so "--beschreibung=" does not swallow the
                    // next argument.
                    wert = arg.substr(gleich + 1);
                }
                j = arg.size();
            } else {
                o = KurzeOption(arg[j]);
                if (!o) {
                    text = "unbekannte Option " + Zitat(std::string("-") + arg[j]);
                    return ExitAufruf;
                }
                // Der Rest des Arguments ist der Wert: "-mhtml".
                if (o->MitWert && j + 1 < arg.size()) wert = arg.substr(j + 1);
                // An option with a value ends the bundle: in "-rmhtml" r is a switch and m takes
                // "html". In "-rm html" nothing follows the m, so wert is still unset and the next
                // argument supplies it.
                if (o->MitWert) j = arg.size();
            }
            if (o->MitWert && !wert) {
                if (i + 1 == argumente.size()) {
                    text = "Option " + OptionName(*o) + " verlangt einen Wert";
                    return ExitAufruf;
                }
                // The next argument is taken as it stands, even with a leading dash: "-o -" names
                // standard output, "-n -3" gives a negative number. Raising i keeps the outer loop
                // from reading it again as an option or input.
                wert = argumente[++i];
            }
            // Help and version end the reading at once, before the combination is checked, so
            // "--help --alle" prints the help. An error further left has returned earlier:
            // "--falsch --help" reports the unknown option.
            if (o->Option == TOption::Hilfe) {
                text = Hilfetext;
                return ExitFertig;
            }
            if (o->Option == TOption::Version) {
                text = std::string(Versionstext);
                return ExitFertig;
            }
            gegeben.insert(o->Option);
            if (auto meldung = Anwenden(*o, wert.value_or(std::string()), aufruf)) {
                text = *meldung;
                return ExitAufruf;
            }
        }
    }
    // The combination can be judged only when everything has been read; checked earlier, "--alle
    // --zuruecksetzen" would be refused merely for its order.
    if (auto meldung = Zusammenpassend(aufruf)) {
        text = *meldung;
        return ExitAufruf;
    }
    // Has to follow Zusammenpassend, because aufruf.Art becomes TArt::Mail only there. Warnings do
    // not change the return value, so the call goes ahead.
    aufruf.Warnungen = Wirkungslose(aufruf, gegeben);
    return Weiter;
}
