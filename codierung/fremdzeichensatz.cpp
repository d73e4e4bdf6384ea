#include "codierung/fremdzeichensatz.h"

#include "codierung/intern.h"
#include "codierung/textmodell.h"
#include "codierung/zeichensatz.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <memory>

namespace {

constexpr std::size_t Sichtweite = 1024;

using intern::IstLeerraum;

// Bezeichnungen, die Browser anders auflösen als ICU: Die Liste des
// WHATWG-Encoding-Standards für Windows-1252 und UTF-8, und die Namen, deren
// Browser-Decoder bei ICU anders heißt. Alle übrigen Bezeichnungen kennt ICU.
constexpr std::string_view Windows1252Namen[] = {
    "ansi_x3.4-1968", "ascii",           "cp1252",     "cp819",     "csisolatin1",
    "ibm819",         "iso-8859-1",      "iso-ir-100", "iso8859-1", "iso88591",
    "iso_8859-1",     "iso_8859-1:1987", "l1",         "latin1",    "us-ascii",
    "windows-1252",   "x-cp1252",
};
constexpr std::string_view Utf8Namen[] = {
    "unicode-1-1-utf-8",
    "unicode11utf8",
    "unicode20utf8",
    "utf-8",
    "utf8",
    "x-unicode20utf8",
    // Eine Seite, die UTF-16 deklariert, aber ASCII-kompatibel gelesen wird, gilt als UTF-8.
    "utf-16",
    "utf-16be",
    "utf-16le",
    "unicodefffe",
    "unicodefeff",
    "unicode",
    "ucs-2",
    "iso-10646-ucs-2",
    "csunicode",
};
struct TUmbenennung {
    std::string_view whatwg, icu;
};
constexpr TUmbenennung Umbenennungen[] = {
    {"shift_jis", "windows-31j"},
    {"sjis", "windows-31j"},
    {"x-sjis", "windows-31j"},
    {"ms_kanji", "windows-31j"},
    {"csshiftjis", "windows-31j"},
    {"ms932", "windows-31j"},
    {"windows-31j", "windows-31j"},
    {"euc-kr", "windows-949"},
    {"ks_c_5601-1987", "windows-949"},
    {"korean", "windows-949"},
    {"csksc56011987", "windows-949"},
    {"gbk", "gb18030"},
    {"gb2312", "gb18030"},
    {"x-gbk", "gb18030"},
    {"chinese", "gb18030"},
    {"csgb2312", "gb18030"},
    {"iso-ir-58", "gb18030"},
    {"big5", "big5-hkscs"},
    {"big5-hkscs", "big5-hkscs"},
    {"cn-big5", "big5-hkscs"},
    {"x-x-big5", "big5-hkscs"},
    {"csbig5", "big5-hkscs"},
    {"iso-8859-9", "windows-1254"},
    {"latin5", "windows-1254"},
    {"l5", "windows-1254"},
    {"iso-8859-11", "windows-874"},
    {"tis-620", "windows-874"},
    {"dos-874", "windows-874"},
    {"iso-8859-8-i", "iso-8859-8"},
    {"csiso88598i", "iso-8859-8"},
    {"logical", "iso-8859-8"},
};

template <std::size_t N> bool Enthalten(const std::string_view (&liste)[N], std::string_view s) {
    return std::find(std::begin(liste), std::end(liste), s) != std::end(liste);
}

// Wert des Attributs encoding einer XML-Deklaration am Anfang, oder leer.
std::string_view XmlEncoding(std::string_view text) {
    if (!TeilIst(text, 0, "<?xml", false)) return {};
    const std::size_t ende = text.find("?>");
    const std::string_view dekl = text.substr(0, ende);
    std::size_t p = intern::FindeKlein(dekl, 0, "encoding");
    if (p == std::string_view::npos) return {};
    p += 8;
    while (p < dekl.size() && (IstLeerraum(dekl[p]) || dekl[p] == '='))
        ++p;
    if (p >= dekl.size() || (dekl[p] != '"' && dekl[p] != '\'')) return {};
    const std::size_t schluss = dekl.find(dekl[p], p + 1);
    if (schluss == std::string_view::npos) return {};
    return dekl.substr(p + 1, schluss - p - 1);
}

struct TSchliessen {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using TWandler = std::unique_ptr<UConverter, TSchliessen>;

TWandler Oeffnen(const std::string& name) {
    UErrorCode fehler = U_ZERO_ERROR;
    TWandler w(ucnv_open(name.c_str(), &fehler));
    if (U_FAILURE(fehler)) w.reset();
    return w;
}

// Wie ein Browser: ein Byte, das nicht decodiert, wird U+FFFD (ICU setzte in
// Ein-Byte-Zeichensätzen sonst U+001A ein).
void Ersatzzeichen(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                   UConverterCallbackReason grund, UErrorCode* fehler) {
    if (grund > UCNV_IRREGULAR) return;
    *fehler = U_ZERO_ERROR;
    const UChar ersatz = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &ersatz, 1, 0, fehler);
}

} // namespace

std::string FremderZeichensatz(std::string_view text) {
    // Eine BOM entscheidet; sie steht nur bei UTF-8 und UTF-16 vorn.
    if (text.substr(0, Utf8BOM.size()) == Utf8BOM) return {};
    if (text.size() >= 2 &&
        ((text[0] == '\xFE' && text[1] == '\xFF') || (text[0] == '\xFF' && text[1] == '\xFE')))
        return {};
    std::string_view deklariert = SichtbarerZeichensatz(text);
    // Hinter einem NUL endet die Seite nach den Zeilenregeln.
    if (deklariert.empty())
        deklariert = XmlEncoding(text.substr(0, std::min(Sichtweite, text.find('\0'))));
    const std::string name = KleinASCII(intern::Getrimmt(deklariert));
    if (name.empty() || Enthalten(Windows1252Namen, name) || Enthalten(Utf8Namen, name)) return {};
    for (const TUmbenennung& u : Umbenennungen)
        if (u.whatwg == name) return std::string(u.icu);
    // Nur was ICU kennt; eine unbekannte Angabe ignoriert auch der Browser.
    return Oeffnen(name) ? name : std::string();
}

namespace {

// Wandelt mit ICU; reicht der Platz nicht, noch einmal mit doppeltem.
std::string Umwandeln(UConverter* nach, UConverter* von, std::string_view text, std::size_t platz) {
    for (;;) {
        std::string ergebnis(platz, '\0');
        char* ziel = ergebnis.data();
        const char* quelle = text.data();
        UErrorCode fehler = U_ZERO_ERROR;
        ucnv_resetToUnicode(von);
        ucnv_resetFromUnicode(nach);
        ucnv_convertEx(nach, von, &ziel, ergebnis.data() + ergebnis.size(), &quelle,
                       text.data() + text.size(), nullptr, nullptr, nullptr, nullptr, true, true,
                       &fehler);
        if (fehler != U_BUFFER_OVERFLOW_ERROR) {
            ergebnis.resize(static_cast<std::size_t>(ziel - ergebnis.data()));
            return ergebnis;
        }
        platz *= 2;
    }
}

} // namespace

std::string NachUtf8(std::string_view text, const std::string& zeichensatz) {
    TWandler von = Oeffnen(zeichensatz);
    TWandler nach = Oeffnen("UTF-8");
    UErrorCode fehler = U_ZERO_ERROR;
    ucnv_setToUCallBack(von.get(), Ersatzzeichen, nullptr, nullptr, nullptr, &fehler);
    // Ein Byte wird in UTF-8 höchstens drei (U+FFFD).
    return Umwandeln(nach.get(), von.get(), text, text.size() * 3 + 16);
}

std::string AusUtf8(std::string_view text, const std::string& zeichensatz) {
    TWandler von = Oeffnen("UTF-8");
    TWandler nach = Oeffnen(zeichensatz);
    UErrorCode fehler = U_ZERO_ERROR;
    // Was der Zeichensatz nicht kennt (nur U+FFFD aus unlesbaren Bytes), als Referenz.
    ucnv_setFromUCallBack(nach.get(), UCNV_FROM_U_CALLBACK_ESCAPE, UCNV_ESCAPE_XML_DEC, nullptr,
                          nullptr, &fehler);
    return Umwandeln(nach.get(), von.get(), text, text.size() * 2 + 16);
}
