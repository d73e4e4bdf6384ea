// Die Prüfung liest jede Ausgabe mit einem Leser, der nur kennt, was die
// Codierer schreiben dürfen, und vergleicht Einheit für Einheit, ohne das
// Zurückgelesene erst aufzubauen: sie läuft vor jedem Schreiben einer Datei.
#include "codierung/pruefung.h"

#include "codierung/fremdzeichensatz.h"
#include "codierung/pruefschritte.h"
#include "codierung/seite.h"
#include "codierung/skriptseite.h"
#include "codierung/zeichensatz.h"

using namespace pruefung;

namespace {

std::string NachModusPruefen(std::string_view text, TCodierOptionen optionen,
                             std::string_view ergebnis) {
    if (optionen.Codierung == cdHTML) return HtmlPruefen(text, optionen, ergebnis);
    TSkriptSeite seite;
    SkriptSeiteVorbereiten(text, optionen.Zeichensatz, seite);
    return SkriptePruefen(seite, optionen, ergebnis);
}

} // namespace

std::string CodierungPruefen(std::string_view text, TCodierOptionen optionen,
                             std::string_view ergebnis) {
    // Wie SeiteCodieren: eine Seite in einem anderen Zeichensatz wird als UTF-8
    // codiert, was die HTML-Codierung kopiert, geht in ihren Zeichensatz zurück.
    if (optionen.Codierung == cdMail) return MailPruefen(text, optionen, ergebnis);
    const std::string fremd = FremderZeichensatzFuer(text, optionen);
    if (fremd.empty()) return NachModusPruefen(text, optionen, ergebnis);
    optionen.Zeichensatz = zsUTF8;
    const std::string utf8 = NachUtf8(text, fremd);
    if (optionen.Codierung == cdHTML) return HtmlPruefen(utf8, optionen, NachUtf8(ergebnis, fremd));
    return NachModusPruefen(utf8, optionen, ergebnis);
}

std::string CodierungPruefen(std::string_view text, const TCodierOptionen& optionen,
                             std::string_view ergebnis, const TErwartung& erwartung) {
    using enum TErwartung::TArt;
    const bool html = optionen.Codierung == cdHTML;
    const bool skript =
        optionen.Codierung == cdJavaScript || optionen.Codierung == cdJavaScriptVer2;
    if (erwartung.art == Skript && skript)
        return SkriptePruefen(erwartung.skriptSeite, optionen, ergebnis);
    if (erwartung.art == Html && html)
        return ReferenzenVergleichen("html: ", text, erwartung.klartext, ergebnis, erwartung.utf8,
                                     erwartung.utf8 && text.starts_with(Utf8BOM));
    return CodierungPruefen(text, optionen, ergebnis);
}
