// Die Prüfung liest jede Ausgabe mit einem Leser, der nur kennt, was die
// Codierer schreiben dürfen, und vergleicht Einheit für Einheit, ohne das
// Zurückgelesene erst aufzubauen: sie läuft vor jedem Schreiben einer Datei.
// Welcher Leser zu welchem Modus gehört, steht in modi.cpp.
#include "codierung/pruefung.h"

#include "codierung/fremdzeichensatz.h"
#include "codierung/modi.h"
#include "codierung/seite.h"

std::string CodierungPruefen(std::string_view text, TCodierOptionen optionen,
                             std::string_view ergebnis) {
    // Wie SeiteCodieren: eine Seite in einem anderen Zeichensatz wird als UTF-8
    // codiert, was die HTML-Codierung kopiert, geht in ihren Zeichensatz zurück.
    const TModus& modus = ModusVon(optionen.Codierung);
    const std::string fremd = modus.alsUtf8 ? FremderZeichensatzFuer(text, optionen) : "";
    if (fremd.empty()) return modus.pruefen(text, optionen, ergebnis);
    optionen.Zeichensatz = zsUTF8;
    const std::string utf8 = NachUtf8(text, fremd);
    if (modus.zurueck) return modus.pruefen(utf8, optionen, NachUtf8(ergebnis, fremd));
    return modus.pruefen(utf8, optionen, ergebnis);
}

std::string CodierungPruefen(std::string_view text, const TCodierOptionen& optionen,
                             std::string_view ergebnis, const TErwartung& erwartung) {
    const TModus& modus = ModusVon(optionen.Codierung);
    if (modus.erwartungPruefen && erwartung.art == modus.erwartet)
        return modus.erwartungPruefen(text, optionen, ergebnis, erwartung);
    return CodierungPruefen(text, optionen, ergebnis);
}
