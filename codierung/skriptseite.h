// Gemeinsamer Vorlauf beider JavaScript-Codierungen.
#pragma once

#include "codierung/intern.h"
#include "codierung/javascript.h"
#include "codierung/optionen.h"

#include <string>
#include <string_view>

// Die Ansichten zeigen in bereinigt; darum weder kopier- noch verschiebbar.
struct TSkriptSeite {
    TSkriptSeite() = default;
    TSkriptSeite(const TSkriptSeite&) = delete;
    TSkriptSeite& operator=(const TSkriptSeite&) = delete;

    bool utf8 = false;
    std::string_view bom;             // bleibt ganz vorn, wird nicht codiert
    std::string bereinigt;            // die bereinigte Seite ohne BOM
    std::string_view doctype;         // führende Dokumenttyp-Deklaration, unverändert
    std::string_view zeichensatzName; // im Kopf deklarierter Zeichensatz, oder leer
    std::string_view rest;            // was codiert wird
    std::string_view kopf;            // rest bis vor "<body", oder leer
    std::string_view rumpf;           // rest ab "<body"
};

// Zeichensatz bestimmen, BOM abtrennen, bereinigen und eine führende
// "<!doctype ...>" abtrennen, mit einer XML-Deklaration davor: Ein Browser liest
// sie nur vor allem anderen; von einem Skript geschrieben, fiele die Seite in
// den Quirks-Modus.
void SkriptSeiteVorbereiten(std::string_view text, TZeichensatz gewaehlt, TSkriptSeite& seite);

// BOM, Doctype und Zeichensatz-Angabe, die vor den Skripten stehen bleiben. Ein
// meta-Tag, das ein Skript schreibt, kommt zu spät: Der Browser hat den
// Zeichensatz dann schon gewählt, und Links und Formulare mit Umlauten würden
// anders codiert.
std::string SkriptSeiteVorspann(const TSkriptSeite& seite);

// Erste Zeile jedes Skripts beider Codierungen.
inline constexpr std::string_view SkriptOeffnung =
    "<script language=\"JavaScript\" type=\"text/javascript\"><!-- \r\n";

// Die ganze Seite einer Skript-Codierung: Vorspann, ein Skript für den Kopf
// (nur wenn es einen gibt) und eines für den Rest ab "<body", jedes als
// SkriptOeffnung + anfang + teilSchreiben(aus, teil, utf8) + ende, zuletzt der
// noscript-Hinweis.
// bytesJeZeichen ist die größte Länge, die ein Eingabebyte im Skript ergibt.
template <class F>
std::string SkriptSeiteBauen(std::string_view text, TZeichensatz gewaehlt, std::string_view anfang,
                             std::string_view ende, std::size_t bytesJeZeichen, F&& teilSchreiben) {
    TSkriptSeite seite;
    SkriptSeiteVorbereiten(text, gewaehlt, seite);
    const std::string& hinweis = NoscriptHinweis();

    const std::string vorspann = SkriptSeiteVorspann(seite);
    intern::TAusgabe aus(vorspann.size() + seite.rest.size() * bytesJeZeichen +
                         2 * (SkriptOeffnung.size() + anfang.size() + ende.size()) +
                         hinweis.size());
    aus.Text(vorspann);
    if (!seite.kopf.empty()) {
        aus.Text(SkriptOeffnung);
        aus.Text(anfang);
        teilSchreiben(aus, seite.kopf, seite.utf8);
        aus.Text(ende);
    }
    aus.Text(SkriptOeffnung);
    aus.Text(anfang);
    teilSchreiben(aus, seite.rumpf, seite.utf8);
    aus.Text(ende);
    aus.Text(hinweis);
    return std::move(aus).Fertig();
}
