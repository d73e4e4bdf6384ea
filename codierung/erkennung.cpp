#include "codierung/erkennung.h"

#include "codierung/javascript.h"
#include "codierung/pruefung.h"
#include "codierung/seite.h"
#include "codierung/textmodell.h"

#include <array>
#include <cstdint>
#include <string>

namespace {

bool BeginntKlein(std::string_view text, std::string_view token) {
    if (text.size() < token.size()) return false;
    for (std::size_t i = 0; i < token.size(); ++i)
        if (KleinASCII(text[i]) != token[i]) return false;
    return true;
}

// Was der Skript-Codierer vor das erste Skript schreibt: BOM, Doctype, XML-
// und Zeichensatz-Angabe, Leerraum. Gibt die Stelle dahinter zurück.
std::size_t VorspannEnde(std::string_view text) {
    std::size_t p = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    for (;;) {
        while (p < text.size() && (text[p] == ' ' || text[p] == '\t' || text[p] == '\r' ||
                                   text[p] == '\n' || text[p] == '\f'))
            ++p;
        const std::string_view rest = text.substr(p);
        std::string_view ende;
        if (BeginntKlein(rest, "<!doctype") || BeginntKlein(rest, "<meta"))
            ende = ">";
        else if (rest.starts_with("<?xml"))
            ende = "?>";
        else
            return p;
        const std::size_t schluss = rest.find(ende);
        if (schluss == std::string_view::npos) return p;
        p += schluss + ende.size();
    }
}

std::optional<TSkriptArt> SkriptArt(std::string_view text, std::size_t& anfang) {
    anfang = VorspannEnde(text);
    const std::string_view rest = text.substr(anfang);
    for (const TSkriptArt art : {TSkriptArt::Escape, TSkriptArt::Array})
        if (SkriptOeffnungLesen(rest, art, nullptr) > 0) return art;
    return std::nullopt;
}

// Die HTML-Codierung lässt vorhandene Zeichenreferenzen, wie sie sind, und
// schreibt jedes andere Zeichen des sichtbaren Texts als Referenz. Ändert sie
// eine Seite mit Referenzen nicht, besteht deren Text nur aus ihnen.
bool NurReferenzenImText(std::string_view text) {
    if (text.find("&#") == std::string_view::npos) return false;
    std::string zeilen(text);
    ZeilenNormalisieren(zeilen);
    TCodierOptionen html;
    html.Codierung = cdHTML;
    std::string ergebnis = SeiteCodieren(zeilen, html);
    ZeilenNormalisieren(ergebnis);
    return ergebnis == zeilen;
}

// Jedes wievielte Zeichen escapt war: im ersten Teil mit einem escapten
// Buchstaben oder Ziffer dessen Stelle, denn der Zähler beginnt je Teil neu.
std::int32_t WieOftAblesen(const TDekodiert& dekodiert) {
    for (const TSkriptTeil& teil : dekodiert.teile)
        for (std::size_t i = 0; i < teil.escapt.size(); ++i)
            if (teil.escapt[i]) return static_cast<std::int32_t>(i + 1);
    return 0;
}

} // namespace

std::optional<TCodierung> BereitsCodiert(std::string_view text) {
    std::size_t anfang = 0;
    if (const auto art = SkriptArt(text, anfang)) {
        TDekodiert dekodiert;
        if (SkripteDekodieren(text.substr(anfang), *art, dekodiert).empty())
            return *art == TSkriptArt::Escape ? cdJavaScript : cdJavaScriptVer2;
    }
    if (NurReferenzenImText(text)) return cdHTML;
    return std::nullopt;
}

namespace {

bool IstErgebnisVon(const std::string& text, std::string_view ergebnis) {
    TCodierOptionen optionen;
    std::size_t anfang = 0;
    // Aussehen wie ein Skript-Ergebnis kann auch das HTML-Ergebnis eines
    // solchen (mit --erneut): dann zählen die anderen Modi.
    if (const auto art = SkriptArt(ergebnis, anfang)) {
        TDekodiert dekodiert;
        if (SkripteDekodieren(ergebnis.substr(anfang), *art, dekodiert).empty()) {
            optionen.Codierung = *art == TSkriptArt::Escape ? cdJavaScript : cdJavaScriptVer2;
            if (*art == TSkriptArt::Escape) optionen.WieOft = WieOftAblesen(dekodiert);
            // Der Link im Hinweis und die Nonce sind Optionen des Laufs wie die anderen.
            optionen.HinweisLink = HinweisLinkAblesen(ergebnis).value_or(std::string());
            optionen.Nonce = dekodiert.nonce;
            if (CodierungPruefen(text, optionen, ergebnis).empty()) return true;
            optionen.WieOft = 0;
            optionen.HinweisLink.clear();
            optionen.Nonce.clear();
        }
    }
    optionen.Codierung = cdMail;
    if (CodierungPruefen(text, optionen, ergebnis).empty()) return true;
    optionen.Codierung = cdHTML;
    for (const bool zeilenumbruch : {true, false})
        for (const bool kommentare : {false, true}) {
            optionen.ZeilenumbruchBleibt = zeilenumbruch;
            optionen.KommentareLoeschen = kommentare;
            if (CodierungPruefen(text, optionen, ergebnis).empty()) return true;
        }
    return false;
}

} // namespace

bool IstCodierungVon(std::string_view original, std::string_view ergebnis) {
    std::string text(original);
    ZeilenNormalisieren(text);
    if (IstErgebnisVon(text, ergebnis)) return true;
    // Die Datei endet mit CR LF, auch wo das Ergebnis ohne endete (etwa mit
    // dem Hinweis der Skript-Codierungen).
    return ergebnis.ends_with("\r\n") &&
           IstErgebnisVon(text, ergebnis.substr(0, ergebnis.size() - 2));
}
