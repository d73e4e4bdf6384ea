// Der Filter: die Standardeingabe umwandeln, blockweise auf die
// Standardausgabe oder geprüft nach --ausgabe; dorthin auch eine einzelne Datei.
#include "kommandozeile/filter.h"

#include "codierung/pruefung.h"
#include "codierung/richtlinie.h"
#include "codierung/skripthash.h"
#include "dateien/dateien.h"
#include "dateien/dateifehler.h"
#include "dateien/dateizugriff.h"
#include "kommandozeile/meldungen.h"
#include "kommandozeile/namen.h"
#include "plattform/plattform.h"

#include <optional>
#include <utility>

using namespace kommandozeile;

namespace {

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

bool NachStandardausgabe(const TAufruf& aufruf) {
    return !aufruf.Ausgabe || *aufruf.Ausgabe == Standardeingabe;
}

// Schreibt ein Ergebnis nach --ausgabe ("-": die Standardausgabe).
void ZielSchreiben(const TAufruf& aufruf, std::string_view inhalt) {
    if (NachStandardausgabe(aufruf))
        Standardausgabe(inhalt);
    else
        DateiSchreiben(*aufruf.Ausgabe, inhalt, aufruf.Sicherungskopien, aufruf.LinksFolgen);
}

} // namespace

namespace kommandozeile {

void Standardausgabe(std::string_view text) {
    if (!plattform::StromSchreiben(plattform::TStrom::Ausgabe, text))
        throw EDateiPfadFehler(MeldungSchreibfehler, std::string(NameStandardausgabe));
}

bool DateienPruefen(const TAufruf& aufruf) {
    return aufruf.Pruefen.value_or(true);
}

std::vector<std::string> HashZeilen(const std::string& name,
                                    const std::vector<std::string>& hashes) {
    std::vector<std::string> zeilen;
    for (const std::string& hash : hashes)
        zeilen.push_back(Sichtbar(name) + "\t" + hash);
    return zeilen;
}

// Eine Datei mit --ausgabe: dieselben Regeln wie beim Umwandeln an Ort und Stelle.
std::vector<std::string> DateiNachAusgabe(const TSeitenOrt& quelle, const TAufruf& aufruf) {
    const std::string ziel =
        NachStandardausgabe(aufruf) ? std::string(NameStandardausgabe) : *aufruf.Ausgabe;
    const std::string ergebnis =
        SeitentextCodieren(SeitentextLesen(quelle), aufruf.Optionen, ziel, aufruf.Codierer.AmStueck,
                           DateienPruefen(aufruf));
    ZielSchreiben(aufruf, ergebnis);
    return aufruf.SkriptHashes ? SkriptHashes(ergebnis) : std::vector<std::string>{};
}

std::vector<std::string> StandardeingabeUmwandeln(const TAufruf& aufruf) {
    const plattform::TEingabe eingabe = StandardeingabeLesen();
    const std::string_view text = eingabe.Text();
    // Nichts hinaus, auch nicht blockweise: Die Seite bliebe unter ihrer Richtlinie leer.
    if (const std::string grund = RichtlinieVerbietet(text, aufruf.Optionen); !grund.empty())
        throw EDateiPfadFehler(MeldungRichtlinieVerbietet(std::string(NameStandardeingabe), grund),
                               std::string(NameStandardeingabe));
    const bool pruefen = aufruf.Pruefen.value_or(false);
    // Ohne Ziel-Datei und ohne Prüfung geht das Ergebnis blockweise hinaus; die
    // Prüfung braucht es ganz.
    if (NachStandardausgabe(aufruf) && !pruefen) {
        TStandardausgabe ausgabe;
        aufruf.Codierer.Blockweise(text, aufruf.Optionen, ausgabe);
        return {};
    }
    TErwartung erwartung;
    erwartung.ermitteln = pruefen;
    const std::string ergebnis = aufruf.Codierer.AmStueck(text, aufruf.Optionen, erwartung);
    const std::string ziel =
        NachStandardausgabe(aufruf) ? std::string(NameStandardausgabe) : *aufruf.Ausgabe;
    ErgebnisPruefen(ergebnis, ziel);
    if (pruefen) {
        if (const std::string grund = CodierungPruefen(text, aufruf.Optionen, ergebnis, erwartung);
            !grund.empty())
            throw EDateiPfadFehler(MeldungPruefungFehlgeschlagenStandardeingabe(grund),
                                   std::string(NameStandardeingabe));
    }
    ZielSchreiben(aufruf, ergebnis);
    return aufruf.SkriptHashes ? SkriptHashes(ergebnis) : std::vector<std::string>{};
}

} // namespace kommandozeile
