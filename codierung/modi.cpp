/*
 * Provides one table of functions and flags per encoding mode, and ModusVon picks the table for a
 * TCodierung value. A caller takes the table, encodes with codieren, blockweise or mitErwartung,
 * and then checks the result with pruefen or, after mitErwartung, with erwartungPruefen. The
 * TErwartung filled while encoding carries the state between those two steps, so it must go with
 * the same text. Both script modes share their check functions and wrap encoding and checking in
 * the policy step. In the mail mode both expectation pointers are null, so callers must test them
 * before calling.
 */
#include "codierung/modi.h"

#include "codierung/html.h"
#include "codierung/javascript.h"
#include "codierung/javascript2.h"
#include "codierung/mailadressen.h"
#include "codierung/pruefschritte.h"
#include "codierung/richtlinienseite.h"
#include "codierung/skriptseite.h"
#include "codierung/zeichensatz.h"

namespace {

using namespace pruefung;
using enum TErwartung::TArt;

// Die Skript-Codierungen codieren und prüfen dieselbe vorbereitete Seite.
std::string SkriptSeitePruefen(std::string_view text, const TCodierOptionen& optionen,
                               std::string_view ergebnis) {
    // Without a stored expectation the page is prepared here from the source text, so this check
    // does not depend on anything an encoder run left behind.
    TSkriptSeite seite;
    SkriptSeiteVorbereiten(text, optionen.Zeichensatz, seite);
    return SkriptePruefen(seite, optionen, ergebnis);
}

// The text stays unnamed because the prepared page already lies in erwartung. The parameter is
// kept so that the function fits as the inner check handed to MitRichtliniePruefen.
std::string SkriptErwartungPruefen(std::string_view, const TCodierOptionen& optionen,
                                   std::string_view ergebnis, const TErwartung& erwartung) {
    return SkriptePruefen(erwartung.skriptSeite, optionen, ergebnis);
}

// Has exactly the signature of TModus::pruefen, so both script modes can enter it directly without
// a lambda.
std::string SkriptSeiteRichtliniePruefen(std::string_view text, const TCodierOptionen& optionen,
                                         std::string_view ergebnis) {
    return MitRichtliniePruefen(text, optionen, ergebnis, SkriptSeitePruefen);
}

std::string SkriptErwartungRichtliniePruefen(std::string_view text, const TCodierOptionen& optionen,
                                             std::string_view ergebnis,
                                             const TErwartung& erwartung) {
    return MitRichtliniePruefen(text, optionen, ergebnis, erwartung, SkriptErwartungPruefen);
}

// The initialisers must follow the member order of TModus. The lambdas choose the HTMLCodieren
// overload by their arguments, and they capture nothing, since only then do they convert to the
// plain function pointers of the table.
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
            // Changes only the by-value copy of the options. The encoder gets a fixed character
            // set: with zsAutomatisch and a page found to be UTF-8 it sees zsUTF8, with any other
            // finding zsWindows1252. Encoding and the later comparison thus rest on the same
            // decision.
            optionen.Zeichensatz = erwartung.utf8 ? zsUTF8 : zsWindows1252;
            std::string ergebnis = HTMLCodieren(text, optionen, erwartung.klartext);
            // Set only after encoding succeeded; if HTMLCodieren throws, art keeps its former
            // value.
            erwartung.art = Html;
            return ergebnis;
        },
    .pruefen = [](std::string_view text, const TCodierOptionen& optionen,
                  std::string_view ergebnis) { return HtmlPruefen(text, optionen, ergebnis); },
    .erwartungPruefen =
        [](std::string_view text, const TCodierOptionen&, std::string_view ergebnis,
           const TErwartung& erwartung) {
            // The last argument is true only for a UTF-8 page that begins with the byte order
            // mark. In a Windows-1252 page the same three bytes are ordinary characters and must
            // not count as a mark.
            return ReferenzenVergleichen("html: ", text, erwartung.klartext, ergebnis,
                                         erwartung.utf8,
                                         erwartung.utf8 && text.starts_with(Utf8BOM));
        },
};

// Beide Skript-Codierungen gehen durch MitRichtlinie: eine Richtlinie im Kopf,
// die ihre Skripte verböte, bekommt deren Hashes und steht vor ihnen.
const TModus JsModus{
    .alsUtf8 = true,
    .zurueck = false,
    .codieren =
        [](std::string_view text, const TCodierOptionen& optionen) {
            return MitRichtlinieCodieren(text, optionen,
                                         [](std::string_view t, const TCodierOptionen& o) {
                                             // Works on t and o, which the policy step hands in,
                                             // not on the outer text and optionen; those are not
                                             // captured, so mixing them up would not compile.
                                             return JavaScriptCodieren(t, o);
                                         });
        },
    .blockweise =
        [](std::string_view text, const TCodierOptionen& optionen, TSenke& senke,
           std::size_t block) {
            MitRichtlinieSchreiben(text, optionen, senke, block,
                                   [](std::string_view t, const TCodierOptionen& o, TSenke& s,
                                      std::size_t b) { JavaScriptCodieren(t, o, s, b); });
        },
    .erwartet = Skript,
    .mitErwartung =
        [](std::string_view text, TCodierOptionen optionen, TErwartung& erwartung) {
            return MitRichtlinieErwarten(text, optionen, erwartung,
                                         [](std::string_view t, TCodierOptionen o, TErwartung& e) {
                                             // Here art is set before encoding, unlike in the HTML
                                             // mode, so it already reads Skript if the encoder
                                             // throws.
                                             e.art = Skript;
                                             return JavaScriptCodieren(t, o, e.skriptSeite);
                                         });
        },
    .pruefen = SkriptSeiteRichtliniePruefen,
    .erwartungPruefen = SkriptErwartungRichtliniePruefen,
};

const TModus Js2Modus{
    .alsUtf8 = true,
    .zurueck = false,
    .codieren =
        [](std::string_view text, const TCodierOptionen& optionen) {
            return MitRichtlinieCodieren(
                text, optionen, [](std::string_view t, const TCodierOptionen& o) {
                    // This encoder takes single values instead of the whole options: character
                    // set, noscript hint and nonce. WieOft or KommentareLoeschen, for example, are
                    // not passed on. A further option has to be added in all three calls of this
                    // table, or whole, blockwise and expected output would differ.
                    return JavaScriptCodierenVer2(t, o.Zeichensatz, NoscriptHinweis(o), o.Nonce);
                });
        },
    .blockweise =
        [](std::string_view text, const TCodierOptionen& optionen, TSenke& senke,
           std::size_t block) {
            MitRichtlinieSchreiben(
                text, optionen, senke, block,
                [](std::string_view t, const TCodierOptionen& o, TSenke& s, std::size_t b) {
                    JavaScriptCodierenVer2(t, o.Zeichensatz, s, b, NoscriptHinweis(o), o.Nonce);
                });
        },
    .erwartet = Skript,
    .mitErwartung =
        [](std::string_view text, TCodierOptionen optionen, TErwartung& erwartung) {
            return MitRichtlinieErwarten(text, optionen, erwartung,
                                         [](std::string_view t, TCodierOptionen o, TErwartung& e) {
                                             e.art = Skript;
                                             return JavaScriptCodierenVer2(t, o.Zeichensatz,
                                                                           NoscriptHinweis(o),
                                                                           e.skriptSeite, o.Nonce);
                                         });
        },
    .pruefen = SkriptSeiteRichtliniePruefen,
    .erwartungPruefen = SkriptErwartungRichtliniePruefen,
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
    // Also the regular way for cdJavaScriptVer2, which has no case of its own. A new enumerator
    // without a case would silently be encoded as Ver2.
    default: return Js2Modus;
    }
}
