#include "codierung/modi.h"

#include "codierung/html.h"
#include "codierung/javascript.h"
#include "codierung/javascript2.h"
#include "codierung/mailadressen.h"
#include "codierung/pruefschritte.h"
#include "codierung/skriptseite.h"
#include "codierung/zeichensatz.h"

namespace {

using namespace pruefung;
using enum TErwartung::TArt;

// Die Skript-Codierungen codieren und prüfen dieselbe vorbereitete Seite.
std::string SkriptSeitePruefen(std::string_view text, const TCodierOptionen& optionen,
                               std::string_view ergebnis) {
    TSkriptSeite seite;
    SkriptSeiteVorbereiten(text, optionen.Zeichensatz, seite);
    return SkriptePruefen(seite, optionen, ergebnis);
}

std::string SkriptErwartungPruefen(std::string_view, const TCodierOptionen& optionen,
                                   std::string_view ergebnis, const TErwartung& erwartung) {
    return SkriptePruefen(erwartung.skriptSeite, optionen, ergebnis);
}

const TModus HtmlModus{
    .alsUtf8 = true,
    .zurueck = true,
    .codieren = [](std::string_view text,
                   const TCodierOptionen& optionen) { return HTMLCodieren(text, optionen); },
    .blockweise = [](std::string_view text, const TCodierOptionen& optionen, TSenke& senke,
                     std::size_t block) { HTMLCodieren(text, optionen, senke, block); },
    .erwartet = Html,
    .mitErwartung =
        [](std::string_view text, TCodierOptionen optionen, TErwartung& erwartung) {
            // Einmal ermittelt genügt; die Prüfung braucht es auch.
            erwartung.utf8 = ZeichensatzErmitteln(text, optionen.Zeichensatz) == zsUTF8;
            optionen.Zeichensatz = erwartung.utf8 ? zsUTF8 : zsWindows1252;
            std::string ergebnis = HTMLCodieren(text, optionen, erwartung.klartext);
            erwartung.art = Html;
            return ergebnis;
        },
    .pruefen = [](std::string_view text, const TCodierOptionen& optionen,
                  std::string_view ergebnis) { return HtmlPruefen(text, optionen, ergebnis); },
    .erwartungPruefen =
        [](std::string_view text, const TCodierOptionen&, std::string_view ergebnis,
           const TErwartung& erwartung) {
            return ReferenzenVergleichen("html: ", text, erwartung.klartext, ergebnis,
                                         erwartung.utf8,
                                         erwartung.utf8 && text.starts_with(Utf8BOM));
        },
};

const TModus JsModus{
    .alsUtf8 = true,
    .zurueck = false,
    .codieren = [](std::string_view text,
                   const TCodierOptionen& optionen) { return JavaScriptCodieren(text, optionen); },
    .blockweise = [](std::string_view text, const TCodierOptionen& optionen, TSenke& senke,
                     std::size_t block) { JavaScriptCodieren(text, optionen, senke, block); },
    .erwartet = Skript,
    .mitErwartung =
        [](std::string_view text, TCodierOptionen optionen, TErwartung& erwartung) {
            erwartung.art = Skript;
            return JavaScriptCodieren(text, optionen, erwartung.skriptSeite);
        },
    .pruefen = SkriptSeitePruefen,
    .erwartungPruefen = SkriptErwartungPruefen,
};

const TModus Js2Modus{
    .alsUtf8 = true,
    .zurueck = false,
    .codieren =
        [](std::string_view text, const TCodierOptionen& optionen) {
            return JavaScriptCodierenVer2(text, optionen.Zeichensatz, NoscriptHinweis(optionen));
        },
    .blockweise =
        [](std::string_view text, const TCodierOptionen& optionen, TSenke& senke,
           std::size_t block) {
            JavaScriptCodierenVer2(text, optionen.Zeichensatz, senke, block,
                                   NoscriptHinweis(optionen));
        },
    .erwartet = Skript,
    .mitErwartung =
        [](std::string_view text, TCodierOptionen optionen, TErwartung& erwartung) {
            erwartung.art = Skript;
            return JavaScriptCodierenVer2(text, optionen.Zeichensatz, NoscriptHinweis(optionen),
                                          erwartung.skriptSeite);
        },
    .pruefen = SkriptSeitePruefen,
    .erwartungPruefen = SkriptErwartungPruefen,
};

// Der Mail-Modus lässt die Seite in ihrem Zeichensatz: Adressen sind ASCII.
const TModus MailModus{
    .alsUtf8 = false,
    .zurueck = false,
    .codieren =
        [](std::string_view text, const TCodierOptionen& optionen) {
            return MailAdressenCodieren(text, optionen);
        },
    .blockweise = [](std::string_view text, const TCodierOptionen& optionen, TSenke& senke,
                     std::size_t block) { MailAdressenCodieren(text, optionen, senke, block); },
    .erwartet = Keine,
    .mitErwartung = nullptr,
    .pruefen = [](std::string_view text, const TCodierOptionen& optionen,
                  std::string_view ergebnis) { return MailPruefen(text, optionen, ergebnis); },
    .erwartungPruefen = nullptr,
};

} // namespace

const TModus& ModusVon(TCodierung codierung) {
    switch (codierung) {
    case cdHTML: return HtmlModus;
    case cdJavaScript: return JsModus;
    case cdMail: return MailModus;
    default: return Js2Modus;
    }
}
