#include "codierung/seite.h"

#include "codierung/fremdzeichensatz.h"
#include "codierung/modi.h"
#include "codierung/zeichensatz.h"

std::string FremderZeichensatzFuer(std::string_view text, const TCodierOptionen& optionen) {
    if (optionen.Zeichensatz == zsAutomatisch) return FremderZeichensatz(text);
    if (optionen.Zeichensatz == zsFremd) return optionen.ZeichensatzName;
    return {};
}

// Eine Seite in einem anderen deklarierten Zeichensatz wird als UTF-8 codiert:
// jedes Zeichen mit seinem Codepunkt. Was die HTML-Codierung unverändert
// kopiert (Tags, Skripte), geht danach in den Zeichensatz der Seite zurück; die
// Skript-Codierungen schreiben ohnehin nur ASCII.
// Bei "automatisch" entscheidet die Angabe der Seite, sonst die Wahl.
std::string SeiteCodieren(std::string_view text, TCodierOptionen optionen) {
    const TModus& modus = ModusVon(optionen.Codierung);
    const std::string fremd = modus.alsUtf8 ? FremderZeichensatzFuer(text, optionen) : "";
    if (fremd.empty()) return modus.codieren(text, optionen);
    optionen.Zeichensatz = zsUTF8;
    std::string ergebnis = modus.codieren(NachUtf8(text, fremd), optionen);
    return modus.zurueck ? AusUtf8(ergebnis, fremd) : ergebnis;
}

// Bereinigte Seite und Klartext entstehen einmal, für Codierer und Prüfung.
std::string SeiteCodieren(std::string_view text, TCodierOptionen optionen, TErwartung& erwartung) {
    erwartung.art = TErwartung::TArt::Keine;
    const TModus& modus = ModusVon(optionen.Codierung);
    if (!erwartung.ermitteln || !modus.mitErwartung ||
        !FremderZeichensatzFuer(text, optionen).empty())
        return SeiteCodieren(text, optionen);
    return modus.mitErwartung(text, optionen, erwartung);
}

void SeiteCodieren(std::string_view text, TCodierOptionen optionen, TSenke& senke,
                   std::size_t block) {
    const TModus& modus = ModusVon(optionen.Codierung);
    // Ein fremder Zeichensatz wird ganz übersetzt; das Ergebnis geht in einem Block.
    if (modus.alsUtf8 && !FremderZeichensatzFuer(text, optionen).empty()) {
        const std::string ergebnis = SeiteCodieren(text, optionen);
        if (!ergebnis.empty()) senke.Schreiben(ergebnis);
        return;
    }
    modus.blockweise(text, optionen, senke, block);
}
