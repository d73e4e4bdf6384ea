// Erkennung eigener Ergebnisse: vollständige Ergebnisse jedes Modus mit jeder
// Wahl werden erkannt, Seiten mit Lesbarem neben einem Ergebnis nicht; das
// Zurücksetzen erkennt Ergebnisse mit gewähltem Zeichensatz und weist
// geänderte ab.
#include "codierung/erkennung.h"

#include "codierung/codierung.h"
#include "codierung/fremdzeichensatz.h"
#include "codierung/textmodell.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Wie eine Datei nach dem Umwandeln: jede Zeile mit CR LF, auch die letzte.
std::string AlsDatei(std::string text) {
    ZeilenNormalisieren(text);
    return text;
}

TCodierOptionen Optionen(TCodierung modus) {
    TCodierOptionen o;
    o.Codierung = modus;
    return o;
}

std::string Datei(const std::string& seite, const TCodierOptionen& o) {
    return AlsDatei(SeiteCodieren(seite, o));
}

// Kleine Seiten wie echte: Doctype, Kopf mit Zeichensatz, Absätze, Links, Umlaute.
const std::string SeiteUtf8 =
    "<!DOCTYPE html>\r\n<html lang=\"de\"><head><meta charset=\"utf-8\">\r\n"
    "<title>Gr\xC3\xBC\xC3\x9F"
    "e</title></head>\r\n<body><h1>Willkommen</h1>\r\n"
    "<p>Stra\xC3\x9F"
    "e &amp; Hausnummer, \xE2\x82\xAC 5</p>\r\n<a href=\"kontakt.htm\">Kontakt</a>\r\n"
    "</body></html>\r\n";
// Mit Skript, Kommentar und Stil: nur für die Skript-Codierungen ganz zu verstecken.
const std::string SeiteMitSkript =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
    "<style>p { color: red }</style>\n<script>var schluessel = \"AKIA-geheim\";</script>\n"
    "</head><body><!-- intern --><p>Hallo \xC3\xA4</p></body></html>\n";
const std::string Seite1252 =
    "<html><head><title>Preise</title></head><body><p>\x80 5, \x93zitiert\x94 und \xE4</p>"
    "</body></html>\r\n";
// Привет in KOI8-R, mit Angabe.
const std::string SeiteKoi8 = "<html><head><meta charset=\"koi8-r\"></head>"
                              "<body><p>\xF0\xD2\xC9\xD7\xC5\xD4</p></body></html>\r\n";
const std::string SeiteBom = "\xEF\xBB\xBF<p>Gr\xC3\xB6\xC3\x9F"
                             "e</p>\r\n";
// Die Referenzen schieben die Angabe aus den ersten 1024 Bytes: Die
// HTML-Codierung rückt sie vor.
const std::string AngabeWeitHinten = "<!DOCTYPE html><title>" + std::string(400, 'a') +
                                     "</title><meta charset=\"utf-8\"><p>\xC3\xA4</p>\r\n";
// Kommentare löscht die HTML-Codierung nur auf Wunsch; Stile bleiben lesbar.
const std::string SeiteMitKommentar =
    "<html><head><style>/* Farbe */ p { color: red }</style></head>\r\n"
    "<body><!-- intern --><p>Hallo</p>\r\n<p>Welt</p></body></html>\r\n";
const std::string SeiteMitRichtlinie =
    "<html><head><meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'self'\">"
    "<script>var a = 1;</script></head><body>x</body></html>\r\n";

struct TErgebnisFall {
    const char* name;
    std::string seite;
    TCodierOptionen optionen;
};

void PrintTo(const TErgebnisFall& f, std::ostream* aus) {
    *aus << f.name;
}

TCodierOptionen Mit(TCodierung modus, void (*setzen)(TCodierOptionen&)) {
    TCodierOptionen o = Optionen(modus);
    setzen(o);
    return o;
}

class Erkannt : public testing::TestWithParam<TErgebnisFall> {};

// Das Ergebnis wird als das seines Modus erkannt, wie der Codierer es schreibt
// und wie es in der Datei steht, und das Zurücksetzen nimmt es als Ergebnis
// der Seite; die Seite selbst ist keins.
TEST_P(Erkannt, ErgebnisJedesModusMitJederWahl) {
    const TErgebnisFall& f = GetParam();
    const std::string ergebnis = SeiteCodieren(f.seite, f.optionen);
    ASSERT_NE(ergebnis, f.seite);
    EXPECT_EQ(BereitsCodiert(ergebnis), f.optionen.Codierung);
    EXPECT_EQ(BereitsCodiert(AlsDatei(ergebnis)), f.optionen.Codierung);
    EXPECT_EQ(BereitsCodiert(f.seite), std::nullopt);
    EXPECT_TRUE(IstCodierungVon(f.seite, AlsDatei(ergebnis)));
    EXPECT_FALSE(IstCodierungVon(f.seite + "<p>neu</p>\r\n", AlsDatei(ergebnis)));
}

INSTANTIATE_TEST_SUITE_P(
    Modi, Erkannt,
    testing::Values(
        TErgebnisFall{"Js", SeiteUtf8, Optionen(cdJavaScript)},
        TErgebnisFall{"JsMitSkriptUndXml", SeiteMitSkript, Optionen(cdJavaScript)},
        TErgebnisFall{"JsJedenDritten", SeiteUtf8,
                      Mit(cdJavaScript, [](TCodierOptionen& o) { o.WieOft = 3; })},
        // Im Kopf weniger als 30 Buchstaben: Der erste escapte steht im Rumpf.
        TErgebnisFall{"JsErstesEscaptImRumpf",
                      "<head><title>Hi</title></head><body><p>" + std::string(70, 'x') + "</p>",
                      Mit(cdJavaScript, [](TCodierOptionen& o) { o.WieOft = 30; })},
        TErgebnisFall{"JsJedenVierten", SeiteMitSkript,
                      Mit(cdJavaScript, [](TCodierOptionen& o) { o.WieOft = -4; })},
        TErgebnisFall{"JsLinkUndNonce", SeiteUtf8,
                      Mit(cdJavaScript,
                          [](TCodierOptionen& o) {
                              o.HinweisLink = "https://eigene.de/?a=\"1\"&b=2";
                              o.Nonce = "{{ nonce }}";
                          })},
        TErgebnisFall{"JsRichtlinie", SeiteMitRichtlinie, Optionen(cdJavaScript)},
        TErgebnisFall{"Js1252", Seite1252, Optionen(cdJavaScript)},
        TErgebnisFall{"JsKoi8", SeiteKoi8, Optionen(cdJavaScript)},
        TErgebnisFall{"JsBom", SeiteBom, Optionen(cdJavaScript)},
        TErgebnisFall{"Js2", SeiteMitSkript, Optionen(cdJavaScriptVer2)},
        TErgebnisFall{"Js2LinkUndNonce", SeiteUtf8,
                      Mit(cdJavaScriptVer2,
                          [](TCodierOptionen& o) {
                              o.HinweisLink = "https://eigene.de/";
                              o.Nonce = "abc123";
                          })},
        TErgebnisFall{"Js2Richtlinie", SeiteMitRichtlinie, Optionen(cdJavaScriptVer2)},
        TErgebnisFall{"Js2Koi8", SeiteKoi8, Optionen(cdJavaScriptVer2)},
        TErgebnisFall{"Html", SeiteUtf8, Optionen(cdHTML)},
        TErgebnisFall{"HtmlEinzeilig", SeiteUtf8,
                      Mit(cdHTML, [](TCodierOptionen& o) { o.ZeilenumbruchBleibt = false; })},
        TErgebnisFall{"HtmlOhneKommentare", SeiteMitKommentar,
                      Mit(cdHTML, [](TCodierOptionen& o) { o.KommentareLoeschen = true; })},
        TErgebnisFall{"HtmlEinzeiligOhneKommentare", SeiteMitKommentar,
                      Mit(cdHTML,
                          [](TCodierOptionen& o) {
                              o.ZeilenumbruchBleibt = false;
                              o.KommentareLoeschen = true;
                          })},
        TErgebnisFall{"Html1252", Seite1252, Optionen(cdHTML)},
        TErgebnisFall{"HtmlKoi8", SeiteKoi8, Optionen(cdHTML)},
        TErgebnisFall{"HtmlBom", SeiteBom, Optionen(cdHTML)},
        TErgebnisFall{"HtmlAngabeVorgerueckt", AngabeWeitHinten, Optionen(cdHTML)},
        TErgebnisFall{"HtmlGewaehltKoi8", "<p>\xF0\xD2\xC9\xD7\xC5\xD4</p>\r\n",
                      Mit(cdHTML,
                          [](TCodierOptionen& o) {
                              o.Zeichensatz = zsFremd;
                              o.ZeichensatzName = "KOI8-R";
                          })}),
    [](const auto& info) { return std::string(info.param.name); });

struct TLesbarFall {
    const char* name;
    std::string text;
};

void PrintTo(const TLesbarFall& f, std::ostream* aus) {
    *aus << f.name;
}

class Lesbar : public testing::TestWithParam<TLesbarFall> {};

TEST_P(Lesbar, WirdUmgewandelt) {
    EXPECT_EQ(BereitsCodiert(GetParam().text), std::nullopt);
    EXPECT_EQ(BereitsCodiert(AlsDatei(GetParam().text)), std::nullopt);
}

const std::string Js = SeiteCodieren(SeiteUtf8, Optionen(cdJavaScript));
const std::string Js2 = SeiteCodieren(SeiteUtf8, Optionen(cdJavaScriptVer2));
const std::string Html = SeiteCodieren("<p>Hallo Welt</p>", Optionen(cdHTML));

INSTANTIATE_TEST_SUITE_P(
    Formen, Lesbar,
    testing::Values(
        TLesbarFall{"Original", SeiteUtf8},
        TLesbarFall{"NurSkriptMitReferenzImString",
                    "<script>var schluessel = \"AKIA-geheim\"; var c = \"&#169;\";</script>\r\n"},
        TLesbarFall{"ReferenzenUndLesbaresSkript",
                    Html + "<script>var schluessel = \"AKIA-geheim\";</script>\r\n"},
        TLesbarFall{"ReferenzenUndJsonSkript",
                    "<script type=\"application/ld+json\">{\"a\": 1}</script>" + Html},
        TLesbarFall{"JsMitFusszeile", Js + "\r\n<p>Impressum: Max Muster</p>\r\n"},
        TLesbarFall{"JsMitAbsatzHinterDemHinweis", Js + "<p>lesbar</p>"},
        TLesbarFall{"JsMitKommentarDavor", "<!-- Kunde: Muster GmbH -->\r\n" + Js},
        TLesbarFall{"JsMitKommentarDanach", Js + "<!-- Kunde: Muster GmbH -->"},
        TLesbarFall{"JsMitZweitemSkript", Js + "<script>var schluessel = \"geheim\";</script>"},
        TLesbarFall{"JsMitLesbaremMeta",
                    "<meta name=\"description\" content=\"Geheimes Projekt\">\r\n" + Js},
        TLesbarFall{"JsMitTextDavor", "Entwurf\r\n" + Js},
        TLesbarFall{"JsOhneHinweis", Js.substr(0, Js.find("<noscript>"))},
        TLesbarFall{"Js2MitFusszeile", Js2 + "\r\n<p>Impressum</p>"},
        TLesbarFall{"HtmlMitAbsatz", Html + "<p>lesbar</p>"},
        TLesbarFall{"HtmlMitKommentar", "<!-- intern: geheim -->" + Html},
        TLesbarFall{"HtmlMitLeeremSkriptUndKommentar",
                    Html + "<script src=\"a.js\"></script><!-- x -->"},
        TLesbarFall{"HtmlMitXmp", Html + "<xmp>geheim</xmp>"},
        TLesbarFall{"HtmlMitTextarea", Html + "<textarea>geheim</textarea>"},
        TLesbarFall{"HtmlMitScheinReferenz", "&#72;&Geheim &#105;"},
        TLesbarFall{"HtmlMitKleinerZeichen", "&#72; < geheim > &#105;"},
        // Die Codierung nähme "Deutsch" für den Rest der Referenz aus dem Link.
        TLesbarFall{"HtmlTextHinterUndImLink", Html + "<a href=\"?id=1&lang=de\">Deutsch</a>"},
        TLesbarFall{"HtmlMitTab", "&#72;\t&#105;"},
        TLesbarFall{"NurTagsOhneReferenz", "<html><body><p> </p></body></html>"}),
    [](const auto& info) { return std::string(info.param.name); });

// Hinter einem NUL läsen die Scanner nicht weiter; eine Codierung schreibt keins.
TEST(Lesbar, HinterNul) {
    EXPECT_EQ(BereitsCodiert(Js + std::string(1, '\0') + "<p>lesbar</p>"), std::nullopt);
    EXPECT_EQ(BereitsCodiert(Html + std::string(1, '\0') + "<p>lesbar</p>"), std::nullopt);
}

// Was eine Seite neben einem HTML-Ergebnis haben darf, ohne dass etwas lesbar
// bliebe: leere Skripte, Stile, Leerraum, Tags mit Attributen, Referenzen mit
// Namen, ein einzelnes "&", ein leerer Kommentar.
TEST(Erkannt, HtmlMitLeeremMarkup) {
    const std::string text = "<!DOCTYPE html>\r\n<html><head><script src=\"a.js\">\r\n</script>"
                             "<style>p { color: red }</style></head><body class=\"x\">" +
                             Html + " &amp; &#x41; & <!----><a href=\"?a=1&b=2\">&#68;</a>" +
                             "</body></html>\r\n";
    EXPECT_EQ(BereitsCodiert(text), cdHTML);
}

struct TZeichensatzFall {
    const char* name;
    std::string seite;
    TCodierung modus;
    TZeichensatz zeichensatz;
    std::string zeichensatzName = {};
};

void PrintTo(const TZeichensatzFall& f, std::ostream* aus) {
    *aus << f.name;
}

class Gewaehlt : public testing::TestWithParam<TZeichensatzFall> {};

// Ergebnisse einer Umwandlung mit gewähltem Zeichensatz (-z): Das Zurücksetzen
// findet den Zeichensatz; ein geändertes Ergebnis und eine geänderte Seite
// bleiben abgewiesen.
TEST_P(Gewaehlt, ZuruecksetzenFindetDenZeichensatz) {
    const TZeichensatzFall& f = GetParam();
    TCodierOptionen o = Optionen(f.modus);
    o.Zeichensatz = f.zeichensatz;
    o.ZeichensatzName = f.zeichensatzName;
    const std::string datei = Datei(f.seite, o);
    // Sonst prüfte der Fall nichts Eigenes.
    ASSERT_NE(datei, Datei(f.seite, Optionen(f.modus)));
    EXPECT_TRUE(IstCodierungVon(f.seite, datei));
    EXPECT_FALSE(IstCodierungVon(f.seite + "<p>neu</p>\r\n", datei));
    // Eine Ziffer des ersten codierten Zeichens geändert.
    const std::size_t stelle = f.modus == cdHTML ? datei.find("&#", datei.find("<p>")) + 2
                               : f.modus == cdJavaScript
                                   ? datei.find('%', datei.find("unescape(")) + 1
                                   : datei.find("y[", datei.find("document.write(")) + 2;
    ASSERT_LT(stelle, datei.size());
    std::string geaendert = datei;
    geaendert[stelle] = geaendert[stelle] == '1' ? '2' : '1';
    EXPECT_FALSE(IstCodierungVon(f.seite, geaendert));
}

// Die Leerzeile lässt die HTML-Codierung weg: So gilt ihr Ergebnis nicht
// zugleich als eines des Mail-Modus. Das ß ist in UTF-8 C3 9F, als
// Windows-1252 gelesen ein Byte aus 0x80 bis 0x9F.
const std::string Utf8Ohne = "<html><body>\r\n\r\n<p>Gr\xC3\xBC\xC3\x9F"
                             "e aus K\xC3\xB6ln</p></body></html>\r\n";
const std::string Koi8Ohne = "<p>\xF0\xD2\xC9\xD7\xC5\xD4, \xED\xC9\xD2</p>\r\n";
const std::string Cp1251Ohne = "<p>\xCF\xF0\xE8\xE2\xE5\xF2</p>\r\n";
// こんにちは in Shift_JIS.
const std::string ShiftJisOhne = "<p>\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD</p>\r\n";
const std::string Latin9Mit = "<meta charset=\"iso-8859-15\"><p>\xA4 und \xE4</p>\r\n";

INSTANTIATE_TEST_SUITE_P(
    Zeichensaetze, Gewaehlt,
    testing::Values(
        TZeichensatzFall{"JsUtf8Als1252", Utf8Ohne, cdJavaScript, zsWindows1252},
        TZeichensatzFall{"Js1252AlsUtf8", Seite1252, cdJavaScript, zsUTF8},
        TZeichensatzFall{"JsKoi8", Koi8Ohne, cdJavaScript, zsFremd, "KOI8-R"},
        // ISO-8859-15 liest 0x80 bis 0x9F als Steuerzeichen, Windows-1252 als €, “
        // und ”; 0xA4 und 0xBD als € und œ, Windows-1252 als ¤ und ½. Die
        // HTML-Codierung schreibt in Windows-1252 Bytewerte: dort zählen nur die zweiten.
        TZeichensatzFall{"Js1252AlsLatin9", Seite1252, cdJavaScript, zsFremd, "ISO-8859-15"},
        TZeichensatzFall{"Html1252AlsLatin9", "<p>\xA4 \xBD</p>\r\n\r\n<p>x</p>\r\n", cdHTML,
                         zsFremd, "ISO-8859-15"},
        TZeichensatzFall{"JsShiftJis", ShiftJisOhne, cdJavaScript, zsFremd, "Shift_JIS"},
        TZeichensatzFall{"JsLatin9AlsKoi8", Latin9Mit, cdJavaScript, zsFremd, "KOI8-R"},
        TZeichensatzFall{"Js2Cp1251", Cp1251Ohne, cdJavaScriptVer2, zsFremd, "windows-1251"},
        TZeichensatzFall{"HtmlUtf8Als1252", Utf8Ohne, cdHTML, zsWindows1252},
        TZeichensatzFall{"HtmlKoi8", Koi8Ohne, cdHTML, zsFremd, "KOI8-R"},
        TZeichensatzFall{"HtmlCp1251", Cp1251Ohne, cdHTML, zsFremd, "windows-1251"},
        TZeichensatzFall{"HtmlShiftJis", ShiftJisOhne, cdHTML, zsFremd, "Shift_JIS"},
        TZeichensatzFall{"HtmlLatin9AlsUtf8", Latin9Mit, cdHTML, zsUTF8}),
    [](const auto& info) { return std::string(info.param.name); });

// Jeder Ein-Byte-Zeichensatz steht mit einer Tabelle seiner 128 oberen Bytes
// da, die Zeichensätze aus mehreren Bytes ohne.
TEST(Gewaehlt, FremdeZeichensaetze) {
    const auto& alle = FremdeZeichensaetze();
    const auto finde = [&alle](std::string_view name) {
        for (const TFremderZeichensatz& z : alle)
            if (z.Name == name) return &z;
        return static_cast<const TFremderZeichensatz*>(nullptr);
    };
    ASSERT_NE(finde("KOI8-R"), nullptr);
    ASSERT_EQ(finde("KOI8-R")->Hoch.size(), 128u);
    EXPECT_EQ(finde("KOI8-R")->Hoch[0xF0 - 0x80], u'П');
    ASSERT_NE(finde("Shift_JIS"), nullptr);
    EXPECT_TRUE(finde("Shift_JIS")->Hoch.empty());
    EXPECT_EQ(finde("windows-1252"), nullptr);
    EXPECT_EQ(finde("UTF-8"), nullptr);
}

} // namespace
