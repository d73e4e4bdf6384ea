// Gemeinsamer Vorlauf beider JavaScript-Codierungen.
#pragma once

#include "codierung/intern.h"
#include "codierung/javascript.h"
#include "codierung/optionen.h"
#include "codierung/senke.h"

#include <string>
#include <string_view>

// Die Seite, wie beide Skript-Codierungen sie codieren; die Prüfung vergleicht
// die Skripte mit ihr. Die Ansichten zeigen in bereinigt; darum weder kopier-
// noch verschiebbar.
struct TSkriptSeite {
    TSkriptSeite() = default;
    TSkriptSeite(const TSkriptSeite&) = delete;
    TSkriptSeite& operator=(const TSkriptSeite&) = delete;

    bool utf8 = false;
    std::string_view bom;             // bleibt ganz vorn, wird nicht codiert
    std::string bereinigt;            // Doctype und Rest der bereinigten Seite
    std::string_view doctype;         // führende Dokumenttyp-Deklaration, unverändert
    std::string_view zeichensatzName; // die Angabe, die der Browser findet, oder leer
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
std::string SkriptSeiteVorspann(std::string_view bom, std::string_view doctype,
                                std::string_view zeichensatzName);

// Erste Zeile jedes Skripts beider Codierungen.
inline constexpr std::string_view SkriptOeffnung =
    "<script language=\"JavaScript\" type=\"text/javascript\"><!-- \r\n";

// Codiert die Teile einer Skript-Codierung, auch stückweise: Zähler und
// Zustand laufen über die Stücke eines Teils weiter, Neu() beginnt einen Teil.
class TTeilCodierer {
  public:
    virtual void Neu(bool utf8) = 0;
    // Codiert die Bytes [p, grenze) von sicht. Ein Zeichen aus mehreren Bytes,
    // das vor grenze beginnt, darf bis zum Ende von sicht reichen; zurück kommt,
    // wo das nächste Stück beginnt.
    virtual std::size_t Schreiben(intern::TAusgabe& aus, std::string_view sicht, std::size_t p,
                                  std::size_t grenze) = 0;

  protected:
    ~TTeilCodierer() = default;
};

// Was eine Skript-Codierung um jeden Teil und hinter die Skripte schreibt.
// bytesJeZeichen ist die größte Länge, die ein Eingabebyte im Skript ergibt.
struct TSkriptRahmen {
    std::string_view anfang;
    std::string_view ende;
    std::string_view hinweis;
    std::size_t bytesJeZeichen;
    // Vor anfang: SkriptOeffnung, oder dieselbe mit nonce="..." (SkriptOeffnungMit).
    std::string_view oeffnung;
};

// Die ganze Seite einer Skript-Codierung: Vorspann, ein Skript für den Kopf
// (nur wenn es einen gibt) und eines für den Rest ab "<body", jedes als
// oeffnung + anfang + Teil + ende, zuletzt der noscript-Hinweis. Sie
// entsteht wie blockweise, nur in einen Text; mit seite bekommt die Prüfung
// nebenbei die vorbereitete Seite, ohne ein zweites Bereinigen.
std::string SkriptSeiteBauen(std::string_view text, TZeichensatz gewaehlt,
                             const TSkriptRahmen& rahmen, TTeilCodierer& teil,
                             TSkriptSeite* seite = nullptr);

// Dasselbe Ergebnis blockweise nach senke, ohne die bereinigte Seite oder das
// Ergebnis ganz im Speicher zu halten.
void SkriptSeiteSchreiben(std::string_view text, TZeichensatz gewaehlt,
                          const TSkriptRahmen& rahmen, TTeilCodierer& teil, TSenke& senke,
                          std::size_t block);
