#include "kommandozeile/kommandozeile.h"

#include "codierung/einstellungen.h"
#include "codierung/fremdzeichensatz.h"
#include "codierung/maillink.h"
#include "codierung/pruefung.h"
#include "codierung/textmodell.h"
#include "codierung/zeichensatz.h"
#include "dateien/dateien.h"
#include "dateien/dateizugriff.h"
#include "dateien/plattform.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <new>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view ProgrammName = "seitenmantel-cli";
constexpr std::string_view Standardeingabe = "-";

constexpr std::string_view Hilfetext =
    R"(Aufruf: seitenmantel-cli [OPTIONEN] [DATEI...]

Schreibt den Quelltext von HTML-Seiten in Escape-Codes um; ein Browser zeigt die
Seite wie zuvor. Das ist kein sicheres Verschlüsselungsverfahren.

Ohne DATEI liest das Programm eine Seite von der Standardeingabe und schreibt die
umgewandelte Seite Byte für Byte, ohne Zusatz, auf die Standardausgabe. Jede
genannte DATEI wird an Ort und Stelle umgewandelt, eine nach der anderen, mit
CR LF als Zeilenende; vorher entsteht eine Sicherungskopie daneben
(index.htm -> index.~htm, dann index.~~htm ...). "-" steht für die
Standardeingabe.

Umwandlung:
  -m, --modus MODUS             js (Vorgabe), html, js2 oder mail (nur
                                E-Mail-Adressen codieren, alles andere bleibt)
  -n, --jeden N                 in js auch jeden N-ten Buchstaben oder jede
                                N-te Ziffer codieren (Vorgabe 0: keinen)
      --ohne-zeilenumbruch      html: Zeilen mit Leerzeichen verbinden
      --kommentare-loeschen     html: Kommentare entfernen
  -z, --zeichensatz ZS          auto (Vorgabe: wie die Seite ihn angibt, sonst
                                UTF-8 oder Windows-1252) oder eine Bezeichnung
                                wie im Browser: utf-8, windows-1252, iso-8859-15,
                                windows-1251, koi8-r, shift_jis, euc-kr ...

Dateien:
      --keine-sicherung         keine Sicherungskopien anlegen
  -r, --rekursiv                Ordner durchsuchen und alle *.htm und *.html
                                darunter umwandeln (sortiert; Links auf Ordner
                                werden nicht verfolgt)
  -o, --ausgabe DATEI           Ergebnis der einen Eingabe nach DATEI schreiben;
                                die Eingabe bleibt unverändert, eine vorhandene
                                DATEI wird vorher gesichert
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

Mail-Link (statt eine Seite umzuwandeln):
      --mail ADRESSE            Link auf ADRESSE ausgeben
      --beschreibung TEXT       Linktext (Vorgabe: die Adresse)
      --beschreibung-nicht-codieren
                                den Linktext unverändert übernehmen
      --betreff TEXT            Betreff für die Mail ("?subject=")

  -h, --help                    diese Hilfe anzeigen
      --version                 Programmversion anzeigen

Exit-Code: 0 fertig, 1 Datei- oder Ein-/Ausgabefehler, 2 falscher Aufruf.
)";

enum class TOption {
    Modus,
    Jeden,
    OhneZeilenumbruch,
    KommentareLoeschen,
    Zeichensatz,
    KeineSicherung,
    Rekursiv,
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

struct TOptionBeschreibung {
    std::string_view Lang;
    char Kurz; // 0: keine Kurzform
    bool MitWert;
    TOption Option;
};

constexpr std::array Optionen = {
    TOptionBeschreibung{"modus", 'm', true, TOption::Modus},
    TOptionBeschreibung{"jeden", 'n', true, TOption::Jeden},
    TOptionBeschreibung{"ohne-zeilenumbruch", 0, false, TOption::OhneZeilenumbruch},
    TOptionBeschreibung{"kommentare-loeschen", 0, false, TOption::KommentareLoeschen},
    TOptionBeschreibung{"zeichensatz", 'z', true, TOption::Zeichensatz},
    TOptionBeschreibung{"keine-sicherung", 0, false, TOption::KeineSicherung},
    TOptionBeschreibung{"rekursiv", 'r', false, TOption::Rekursiv},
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
    TOptionBeschreibung{"version", 0, false, TOption::Version},
};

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

std::string OptionName(const TOptionBeschreibung& o) {
    return "--" + std::string(o.Lang);
}

// Übernimmt eine Option in den Aufruf; gibt bei falschem Wert die Meldung zurück.
std::optional<std::string> Anwenden(const TOptionBeschreibung& o, const std::string& wert,
                                    TAufruf& aufruf) {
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
        if (wert.size() > 1 && wert[0] == '+' && wert[1] != '-') ++anfang;
        const auto [rest, fehler] = std::from_chars(anfang, ende, zahl);
        if (fehler == std::errc::result_out_of_range)
            return "--jeden: " + Zitat(wert) +
                   " liegt außerhalb des Bereichs von -2147483648 bis 2147483647";
        if (fehler != std::errc() || rest != ende || wert.empty())
            return "--jeden verlangt eine ganze Zahl, nicht " + Zitat(wert);
        aufruf.Optionen.WieOft = zahl;
        return std::nullopt;
    }
    case TOption::OhneZeilenumbruch: aufruf.Optionen.ZeilenumbruchBleibt = false; return {};
    case TOption::KommentareLoeschen: aufruf.Optionen.KommentareLoeschen = true; return {};
    case TOption::Zeichensatz:
        if (wert == "auto") {
            aufruf.Optionen.Zeichensatz = zsAutomatisch;
        } else if (const auto wahl = ZeichensatzAufloesen(wert)) {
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
    case TOption::Ausgabe:
        if (wert.empty()) return "--ausgabe verlangt einen Dateinamen";
        aufruf.Ausgabe = wert;
        return std::nullopt;
    case TOption::OhnePruefung:
    case TOption::Pruefen: {
        const bool pruefen = o.Option == TOption::Pruefen;
        if (aufruf.Pruefen && *aufruf.Pruefen != pruefen)
            return "--pruefen und --ohne-pruefung schließen sich aus";
        aufruf.Pruefen = pruefen;
        return std::nullopt;
    }
    case TOption::Probelauf: aufruf.Probelauf = true; return {};
    case TOption::Zuruecksetzen: aufruf.Art = TArt::Zuruecksetzen; return {};
    case TOption::Alle: aufruf.Alle = true; return {};
    case TOption::Mail:
        if (wert.empty()) return "--mail verlangt eine Adresse, sie ist leer";
        aufruf.Mail = wert;
        return std::nullopt;
    case TOption::Beschreibung: aufruf.Beschreibung = wert; return {};
    case TOption::BeschreibungNichtCodieren: aufruf.BeschreibungCodieren = false; return {};
    case TOption::Betreff: aufruf.Betreff = wert; return {};
    case TOption::Hilfe:
    case TOption::Version: return std::nullopt;
    }
    return std::nullopt;
}

// Passen die Optionen zueinander? Gibt sonst die Meldung zurück.
std::optional<std::string> Zusammenpassend(TAufruf& aufruf) {
    const bool mail = !aufruf.Mail.empty();
    if (!mail && (aufruf.Beschreibung || !aufruf.BeschreibungCodieren))
        return "--beschreibung und --beschreibung-nicht-codieren gehören zu --mail";
    if (!mail && aufruf.Betreff) return "--betreff gehört zu --mail";
    if (aufruf.Betreff) {
        // Der Betreff steht im Zeichensatz von -z wie die Beschreibung; "?subject="
        // verlangt UTF-8. Ohne -z muss er schon UTF-8 sein.
        std::string& betreff = *aufruf.Betreff;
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
    if (aufruf.Ausgabe && (aufruf.Eingaben.size() > 1 || aufruf.Rekursiv))
        return "--ausgabe nimmt genau eine Eingabe, ohne --rekursiv";
    if (aufruf.Rekursiv && aufruf.Eingaben.empty()) return "--rekursiv verlangt einen Ordner";

    const bool zuruecksetzen = aufruf.Art == TArt::Zuruecksetzen;
    if (aufruf.Alle && !zuruecksetzen) return "--alle gehört zu --zuruecksetzen";
    const bool standardeingabe = std::find(aufruf.Eingaben.begin(), aufruf.Eingaben.end(),
                                           Standardeingabe) != aufruf.Eingaben.end();
    if (zuruecksetzen && (mail || aufruf.Ausgabe || aufruf.Eingaben.empty() || standardeingabe))
        return "--zuruecksetzen nimmt Dateien oder Ordner, keine Standardeingabe, kein --ausgabe "
               "und kein --mail";
    if (aufruf.Probelauf && (mail || aufruf.Ausgabe || aufruf.Eingaben.empty() || standardeingabe))
        return "--probelauf nimmt Dateien oder Ordner, keine Standardeingabe, kein --ausgabe und "
               "kein --mail";

    const bool nurStandardeingabe =
        aufruf.Eingaben.empty() ||
        (aufruf.Eingaben.size() == 1 && aufruf.Eingaben.front() == Standardeingabe);
    aufruf.Art = mail                 ? TArt::Mail
                 : zuruecksetzen      ? TArt::Zuruecksetzen
                 : nurStandardeingabe ? TArt::Filter
                                      : TArt::Dateien;
    if (aufruf.Art == TArt::Filter) aufruf.Eingaben.clear();
    return std::nullopt;
}

constexpr std::string_view NameStandardausgabe = "Standardausgabe";
constexpr std::string_view NameStandardeingabe = "Standardeingabe";

void Standardausgabe(std::string_view text) {
    if (!plattform::StromSchreiben(plattform::TStrom::Ausgabe, text))
        throw EDateiPfadFehler(MeldungSchreibfehler, std::string(NameStandardausgabe));
}

// Die Standardeingabe als Bytes; mit NUL-Byte (auch UTF-16) abgewiesen wie
// eine Datei, denn die Zeilenregeln schnitten alles dahinter ab.
plattform::TEingabe StandardeingabeLesen() {
    // Eine eingeblendete Datei, die jemand während des Umwandelns kürzt.
    const std::string gekuerzt = std::string(ProgrammName) + ": " +
                                 std::string(NameStandardeingabe) +
                                 " wurde beim Umwandeln gekürzt; die Ausgabe ist unvollständig\n";
    std::optional<plattform::TEingabe> eingabe =
        plattform::StandardeingabeLesen(gekuerzt, ExitDateifehler);
    if (!eingabe)
        throw EDateiPfadFehler("Standardeingabe kann nicht gelesen werden",
                               std::string(NameStandardeingabe));
    if (eingabe->Text().find('\0') != std::string_view::npos)
        throw EDateiPfadFehler(MeldungNulByteStandardeingabe(), std::string(NameStandardeingabe));
    return std::move(*eingabe);
}

// Nimmt das Ergebnis blockweise, solange die Seite noch im Cache ist, und
// prüft jeden Block wie ErgebnisPruefen ein ganzes Ergebnis.
class TStandardausgabe final : public TSenke {
  public:
    void Schreiben(std::string_view block) override {
        ErgebnisPruefen(block, std::string(NameStandardausgabe));
        Standardausgabe(block);
    }
};

// Schreibt ein Ergebnis nach --ausgabe; eine dort vorhandene Datei bekommt
// vorher wie jede umgeschriebene Datei ihre Sicherungskopie, Byte für Byte.
void ZielSchreiben(const std::string& ziel, std::string_view inhalt, bool sicherungskopie) {
    if (sicherungskopie && DateiExistiert(ziel)) {
        plattform::TRechte rechte = 0;
        const std::string alt = DateiInhaltLesen(ziel, &rechte);
        SicherungskopieAnlegen(ziel, alt, rechte);
    }
    DateiErsetzen(ziel, inhalt);
}

bool DateienPruefen(const TAufruf& aufruf) {
    return aufruf.Pruefen.value_or(true);
}

// Eine Datei mit --ausgabe: dieselben Regeln wie beim Umwandeln an Ort und Stelle.
void DateiNachAusgabe(const std::string& quelle, const TAufruf& aufruf) {
    const std::string& ziel = *aufruf.Ausgabe;
    ZielSchreiben(ziel,
                  SeitentextCodieren(SeitentextLesen(quelle), aufruf.Optionen, ziel,
                                     aufruf.Codierer, DateienPruefen(aufruf)),
                  aufruf.Sicherungskopien);
}

void StandardeingabeUmwandeln(const TAufruf& aufruf) {
    const plattform::TEingabe eingabe = StandardeingabeLesen();
    const std::string_view text = eingabe.Text();
    const bool pruefen = aufruf.Pruefen.value_or(false);
    // Ohne --ausgabe und ohne Prüfung geht das Ergebnis blockweise hinaus. Die
    // Prüfung braucht es ganz, und ein eingesetzter Codierer (eine Prüfstelle
    // der Tests) liefert es am Stück.
    if (!aufruf.Ausgabe && !pruefen && aufruf.Codierer == static_cast<TCodierer>(SeiteCodieren)) {
        TStandardausgabe ausgabe;
        SeiteCodieren(text, aufruf.Optionen, ausgabe);
        return;
    }
    TErwartung erwartung;
    erwartung.ermitteln = pruefen;
    const std::string ergebnis = aufruf.Codierer(text, aufruf.Optionen, erwartung);
    const std::string ziel = aufruf.Ausgabe.value_or(std::string(NameStandardausgabe));
    ErgebnisPruefen(ergebnis, ziel);
    if (pruefen) {
        if (const std::string grund = CodierungPruefen(text, aufruf.Optionen, ergebnis, erwartung);
            !grund.empty())
            throw EDateiPfadFehler(MeldungPruefungFehlgeschlagenStandardeingabe(grund),
                                   std::string(NameStandardeingabe));
    }
    if (aufruf.Ausgabe)
        ZielSchreiben(*aufruf.Ausgabe, ergebnis, aufruf.Sicherungskopien);
    else
        Standardausgabe(ergebnis);
}

// Ein Name, der nur aus der Endung besteht (".htm"), ist eine versteckte
// Datei, keine Seite.
bool IstSeite(const std::string& pfad) {
    const TPfadTeile teile = PfadZerlegen(pfad);
    if (teile.Endung.size() == teile.Name.size()) return false;
    const std::string endung = KleinASCII(teile.Endung);
    return endung == ".htm" || endung == ".html";
}

// Ordner für Ordner, damit eine Meldung genau den nennt, der nicht lesbar ist.
// Ein Link auf einen Ordner wird nicht betreten, ein Link auf eine Seite zählt.
void SeitenSammeln(const fs::path& ordner, std::vector<std::string>& seiten) {
    std::error_code fehler;
    fs::directory_iterator it(ordner, fehler);
    for (; !fehler && it != fs::directory_iterator(); it.increment(fehler)) {
        std::error_code artFehler;
        if (!it->is_symlink(artFehler) && it->is_directory(artFehler))
            SeitenSammeln(it->path(), seiten);
        else if (it->is_regular_file(artFehler) && IstSeite(it->path().string()))
            seiten.push_back(it->path().string());
    }
    if (fehler)
        throw EDateiPfadFehler("Ordner " + ordner.string() + " kann nicht gelesen werden",
                               ordner.string());
}

// Die Eingaben als Liste der umzuwandelnden Dateien, bevor die erste umgewandelt
// wird: ein Fehler hier lässt alles unberührt.
std::vector<std::string> DateienSammeln(const TAufruf& aufruf) {
    std::vector<std::string> dateien;
    // Links in den Ordnern können auf dieselbe Seite zeigen; sie wird nur
    // einmal umgewandelt, sonst stünde sie doppelt codiert da.
    std::set<std::pair<std::uint64_t, std::uint64_t>> gefunden;
    for (const std::string& eingabe : aufruf.Eingaben) {
        std::error_code fehler;
        if (eingabe == Standardeingabe || !fs::is_directory(eingabe, fehler)) {
            dateien.push_back(eingabe);
            continue;
        }
        if (!aufruf.Rekursiv)
            throw EDateiPfadFehler("Datei " + eingabe +
                                       " ist ein Ordner; Ordner nur mit --rekursiv umwandeln",
                                   eingabe);
        for (std::string& seite : SeitenImOrdner(eingabe)) {
            const auto info = plattform::ZielInfo(seite);
            if (info && !gefunden.emplace(info->Geraet, info->Nummer).second) continue;
            dateien.push_back(std::move(seite));
        }
    }
    return dateien;
}

// Meldungen nennen den vollen Pfad; der Arbeitsordner wird einmal erfragt.
std::string VollerPfad(const fs::path& arbeitsordner, const std::string& pfad) {
    const fs::path p(pfad);
    return p.is_absolute() || arbeitsordner.empty() ? pfad : (arbeitsordner / p).string();
}

void DateienUmwandeln(const TAufruf& aufruf, const TFortschritt& fortschritt,
                      std::size_t& umgewandelt) {
    const std::vector<std::string> dateien = DateienSammeln(aufruf);
    std::error_code fehler;
    const fs::path arbeitsordner = fs::current_path(fehler);
    const bool nurDateien = !aufruf.Ausgabe && std::find(dateien.begin(), dateien.end(),
                                                         Standardeingabe) == dateien.end();
    if (nurDateien) {
        std::vector<std::string> pfade;
        pfade.reserve(dateien.size());
        for (const std::string& datei : dateien)
            pfade.push_back(VollerPfad(arbeitsordner, datei));
        DateilisteKonvertieren(
            pfade, aufruf.Sicherungskopien, aufruf.Optionen,
            [&](std::size_t i) {
                if (fortschritt) fortschritt(i + 1, dateien.size(), dateien[i]);
            },
            [&](std::size_t) { ++umgewandelt; }, aufruf.Codierer, DateienPruefen(aufruf));
        return;
    }
    for (std::size_t i = 0; i < dateien.size(); ++i) {
        if (fortschritt) fortschritt(i + 1, dateien.size(), dateien[i]);
        if (dateien[i] == Standardeingabe)
            StandardeingabeUmwandeln(aufruf);
        else if (aufruf.Ausgabe)
            DateiNachAusgabe(VollerPfad(arbeitsordner, dateien[i]), aufruf);
        else
            DateiKonvertieren(VollerPfad(arbeitsordner, dateien[i]), aufruf.Sicherungskopien,
                              aufruf.Optionen, aufruf.Codierer, DateienPruefen(aufruf));
        ++umgewandelt;
    }
}

std::string Groessen(std::uint64_t vorher, std::uint64_t nachher) {
    return std::to_string(vorher) + " -> " + std::to_string(nachher) + " Bytes";
}

// Was die Umwandlung einer Datei täte: gelesen, codiert und geprüft wie sonst,
// aber nichts geschrieben.
std::string UmwandlungPlanen(const std::string& pfad, const TAufruf& aufruf) {
    const std::string text = SeitentextLesen(pfad);
    const std::string ergebnis =
        SeitentextCodieren(text, aufruf.Optionen, pfad, aufruf.Codierer, DateienPruefen(aufruf));
    const auto info = plattform::ZielInfo(pfad);
    return "Datei " + pfad + ": " + Groessen(info ? info->Groesse : 0, ergebnis.size()) +
           (aufruf.Sicherungskopien ? ", Sicherungskopie " + SicherungskopieName(pfad)
                                    : std::string(", ohne Sicherungskopie"));
}

std::string Zuruecksetzen(const std::string& pfad, const TAufruf& aufruf) {
    return ZuruecksetzenBeschreiben(pfad, DateiZuruecksetzen(pfad, aufruf.Alle, aufruf.Probelauf));
}

// Zurücksetzen und Probelauf: eine Zeile je Datei auf die Standardausgabe. Eine
// Datei, die scheitert, wird gemeldet und bleibt, wie sie war; die nächste
// kommt trotzdem dran.
bool JeDateiAuflisten(const TAufruf& aufruf, std::size_t& gezaehlt,
                      const TFehlerMelden& fehlerMelden) {
    std::error_code fehler;
    const fs::path arbeitsordner = fs::current_path(fehler);
    bool alleGelungen = true;
    for (const std::string& datei : DateienSammeln(aufruf)) {
        const std::string pfad = VollerPfad(arbeitsordner, datei);
        std::string zeile;
        try {
            zeile = aufruf.Art == TArt::Zuruecksetzen ? Zuruecksetzen(pfad, aufruf)
                                                      : UmwandlungPlanen(pfad, aufruf);
        } catch (const EDateiFehler&) {
            if (fehlerMelden) fehlerMelden();
            alleGelungen = false;
            continue;
        }
        Standardausgabe(zeile + "\n");
        ++gezaehlt;
    }
    return alleGelungen;
}

// Eine Zeile des Fortschritts, nur auf einem Terminal; \r und "Zeile löschen"
// überschreiben die vorige.
void FortschrittZeigen(std::size_t n, std::size_t m, const std::string& pfad) {
    const std::string zeile =
        "\r\033[KDatei " + std::to_string(n) + " von " + std::to_string(m) + ": " + pfad;
    plattform::StromSchreiben(plattform::TStrom::Fehler, zeile);
}

void FortschrittLoeschen() {
    plattform::StromSchreiben(plattform::TStrom::Fehler, "\r\033[K");
}

// Stückweise, ohne neuen Speicher: auch bei erschöpftem Speicher kommt die
// Meldung an.
void Fehler(std::initializer_list<std::string_view> teile) {
    plattform::StromSchreiben(plattform::TStrom::Fehler, ProgrammName);
    plattform::StromSchreiben(plattform::TStrom::Fehler, ": ");
    for (const std::string_view teil : teile)
        plattform::StromSchreiben(plattform::TStrom::Fehler, teil);
    plattform::StromSchreiben(plattform::TStrom::Fehler, "\n");
}

// Meldet die gerade behandelte Ausnahme, welche es auch sei.
void AusnahmeMelden() {
    try {
        throw;
    } catch (const EDateiPfadFehler& e) {
        const std::string_view meldung = e.what();
        if (meldung.find(e.Pfad()) == std::string_view::npos)
            Fehler({meldung, " (", e.Pfad(), ")"});
        else
            Fehler({meldung});
    } catch (const EDateiFehler& e) {
        Fehler({e.what()});
    } catch (const std::bad_alloc&) {
        Fehler({"zu wenig Arbeitsspeicher"});
    } catch (const std::exception& e) {
        Fehler({"unerwarteter Fehler (", e.what(), ")"});
    } catch (...) {
        Fehler({"unerwarteter Fehler"});
    }
}

std::string Anzahl(const TAufruf& aufruf, std::size_t n) {
    const std::string dateien = std::to_string(n) + (n == 1 ? " Datei " : " Dateien ");
    const bool zurueck = aufruf.Art == TArt::Zuruecksetzen;
    if (aufruf.Probelauf)
        return "Probelauf: " + dateien + (n == 1 ? "würde " : "würden ") +
               (zurueck ? "zurückgesetzt" : "umgewandelt") + ", nichts geschrieben\n";
    return dateien + (zurueck ? "zurückgesetzt\n" : "umgewandelt\n");
}

} // namespace

int ArgumenteLesen(const std::vector<std::string>& argumente, TAufruf& aufruf, std::string& text) {
    bool nurNochEingaben = false;
    for (std::size_t i = 0; i < argumente.size(); ++i) {
        const std::string& arg = argumente[i];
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
        for (std::size_t j = 1; j < arg.size(); ++j) {
            const TOptionBeschreibung* o = nullptr;
            std::optional<std::string> wert;
            if (lang) {
                const auto gleich = arg.find('=');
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
                if (o->MitWert) j = arg.size();
            }
            if (o->MitWert && !wert) {
                if (i + 1 == argumente.size()) {
                    text = "Option " + OptionName(*o) + " verlangt einen Wert";
                    return ExitAufruf;
                }
                wert = argumente[++i];
            }
            if (o->Option == TOption::Hilfe) {
                text = Hilfetext;
                return ExitFertig;
            }
            if (o->Option == TOption::Version) {
                text = "Seitenmantel " + std::string(ProgrammVersion) + "\n";
                return ExitFertig;
            }
            if (auto meldung = Anwenden(*o, wert.value_or(std::string()), aufruf)) {
                text = *meldung;
                return ExitAufruf;
            }
        }
    }
    if (auto meldung = Zusammenpassend(aufruf)) {
        text = *meldung;
        return ExitAufruf;
    }
    return Weiter;
}

std::vector<std::string> SeitenImOrdner(const std::string& ordner) {
    std::vector<std::string> seiten;
    SeitenSammeln(ordner, seiten);
    std::sort(seiten.begin(), seiten.end());
    return seiten;
}

bool Ausfuehren(const TAufruf& aufruf, const TFortschritt& fortschritt, std::size_t& umgewandelt,
                const TFehlerMelden& fehlerMelden) {
    switch (aufruf.Art) {
    case TArt::Mail: {
        std::string link = MailLinkCodieren(aufruf.Mail, aufruf.Beschreibung.value_or(aufruf.Mail),
                                            aufruf.BeschreibungCodieren, aufruf.Optionen,
                                            aufruf.Betreff.value_or(std::string()));
        // Auf dem Terminal endet die Ausgabe mit einem Zeilenumbruch, in einer
        // Pipe steht genau der Link.
        if (plattform::IstTerminal(plattform::TStrom::Ausgabe)) link += '\n';
        Standardausgabe(link);
        return true;
    }
    case TArt::Filter: StandardeingabeUmwandeln(aufruf); return true;
    case TArt::Dateien:
        if (aufruf.Probelauf) return JeDateiAuflisten(aufruf, umgewandelt, fehlerMelden);
        DateienUmwandeln(aufruf, fortschritt, umgewandelt);
        return true;
    case TArt::Zuruecksetzen: return JeDateiAuflisten(aufruf, umgewandelt, fehlerMelden);
    }
    return true;
}

namespace {

int Starten(int argc, char** argv, TCodierer codierer) {
    const std::vector<std::string> argumente(argv + std::min(argc, 1), argv + argc);
    TAufruf aufruf;
    aufruf.Codierer = codierer;
    std::string text;
    const int ergebnis = ArgumenteLesen(argumente, aufruf, text);
    if (ergebnis == ExitFertig) {
        if (plattform::StromSchreiben(plattform::TStrom::Ausgabe, text)) return ExitFertig;
        Fehler({MeldungSchreibfehler, " (", NameStandardausgabe, ")"});
        return ExitDateifehler;
    }
    if (ergebnis != Weiter) {
        Fehler({text, " (Hilfe: seitenmantel-cli --help)"});
        return ergebnis;
    }

    const bool terminal = plattform::IstTerminal(plattform::TStrom::Fehler);
    bool fortschrittGezeigt = false;
    const TFortschritt fortschritt = [&](std::size_t n, std::size_t m, const std::string& pfad) {
        if (!terminal || m < 2) return;
        FortschrittZeigen(n, m, pfad);
        fortschrittGezeigt = true;
    };
    std::size_t umgewandelt = 0;
    int exitCode = ExitFertig;
    try {
        if (!Ausfuehren(aufruf, fortschritt, umgewandelt, AusnahmeMelden))
            exitCode = ExitDateifehler;
    } catch (...) {
        if (fortschrittGezeigt) FortschrittLoeschen();
        fortschrittGezeigt = false;
        AusnahmeMelden();
        exitCode = ExitDateifehler;
    }
    if (fortschrittGezeigt) FortschrittLoeschen();
    if (aufruf.Art == TArt::Dateien || aufruf.Art == TArt::Zuruecksetzen)
        plattform::StromSchreiben(plattform::TStrom::Fehler, Anzahl(aufruf, umgewandelt));
    return exitCode;
}

} // namespace

// Außerhalb der Arbeit steht keine Fortschrittszeile, die zu löschen wäre.
int Hauptprogramm(int argc, char** argv, TCodierer codierer) {
    try {
        return Starten(argc, argv, codierer);
    } catch (...) {
        AusnahmeMelden();
        return ExitDateifehler;
    }
}
