#include "codierung/seite.h"

#include "codierung/fremdzeichensatz.h"
#include "codierung/html.h"
#include "codierung/javascript.h"
#include "codierung/javascript2.h"
#include "codierung/mailadressen.h"
#include "codierung/pruefung.h"
#include "codierung/zeichensatz.h"

namespace {

std::string NachModus(std::string_view text, TCodierOptionen optionen) {
    if (optionen.Codierung == cdHTML) return HTMLCodieren(text, optionen);
    if (optionen.Codierung == cdJavaScript) return JavaScriptCodieren(text, optionen);
    return JavaScriptCodierenVer2(text, optionen.Zeichensatz, NoscriptHinweis(optionen));
}

} // namespace

std::string FremderZeichensatzFuer(std::string_view text, const TCodierOptionen& optionen) {
    if (optionen.Zeichensatz == zsAutomatisch) return FremderZeichensatz(text);
    if (optionen.Zeichensatz == zsFremd) return optionen.ZeichensatzName;
    return {};
}

// Eine Seite in einem anderen deklarierten Zeichensatz wird als UTF-8 codiert:
// jedes Zeichen mit seinem Codepunkt. Was die HTML-Codierung unverändert
// kopiert (Tags, Skripte), geht danach in den Zeichensatz der Seite zurück; die
// Skript-Codierungen schreiben ohnehin nur ASCII.
// Bei "automatisch" entscheidet die Angabe der Seite, sonst die Wahl. Der
// Mail-Modus lässt die Seite in ihrem Zeichensatz: Adressen sind ASCII.
std::string SeiteCodieren(std::string_view text, TCodierOptionen optionen) {
    if (optionen.Codierung == cdMail) return MailAdressenCodieren(text, optionen);
    const std::string fremd = FremderZeichensatzFuer(text, optionen);
    if (fremd.empty()) return NachModus(text, optionen);
    optionen.Zeichensatz = zsUTF8;
    std::string ergebnis = NachModus(NachUtf8(text, fremd), optionen);
    if (optionen.Codierung == cdHTML) return AusUtf8(ergebnis, fremd);
    return ergebnis;
}

// Bereinigte Seite und Klartext entstehen einmal, für Codierer und Prüfung.
std::string SeiteCodieren(std::string_view text, TCodierOptionen optionen, TErwartung& erwartung) {
    using enum TErwartung::TArt;
    erwartung.art = Keine;
    if (!erwartung.ermitteln || optionen.Codierung == cdMail ||
        !FremderZeichensatzFuer(text, optionen).empty())
        return SeiteCodieren(text, optionen);
    if (optionen.Codierung == cdHTML) {
        // Einmal ermittelt genügt; die Prüfung braucht es auch.
        erwartung.utf8 = ZeichensatzErmitteln(text, optionen.Zeichensatz) == zsUTF8;
        optionen.Zeichensatz = erwartung.utf8 ? zsUTF8 : zsWindows1252;
        std::string ergebnis = HTMLCodieren(text, optionen, erwartung.klartext);
        erwartung.art = Html;
        return ergebnis;
    }
    SkriptSeiteVorbereiten(text, optionen.Zeichensatz, erwartung.skriptSeite);
    erwartung.art = Skript;
    if (optionen.Codierung == cdJavaScript)
        return JavaScriptCodieren(erwartung.skriptSeite, optionen);
    return JavaScriptCodierenVer2(erwartung.skriptSeite, NoscriptHinweis(optionen));
}

void SeiteCodieren(std::string_view text, TCodierOptionen optionen, TSenke& senke,
                   std::size_t block) {
    if (optionen.Codierung == cdMail) {
        MailAdressenCodieren(text, optionen, senke, block);
        return;
    }
    // Ein fremder Zeichensatz wird ganz übersetzt; das Ergebnis geht in einem Block.
    if (!FremderZeichensatzFuer(text, optionen).empty()) {
        const std::string ergebnis = SeiteCodieren(text, optionen);
        if (!ergebnis.empty()) senke.Schreiben(ergebnis);
        return;
    }
    if (optionen.Codierung == cdHTML)
        HTMLCodieren(text, optionen, senke, block);
    else if (optionen.Codierung == cdJavaScript)
        JavaScriptCodieren(text, optionen, senke, block);
    else
        JavaScriptCodierenVer2(text, optionen.Zeichensatz, senke, block, NoscriptHinweis(optionen));
}
