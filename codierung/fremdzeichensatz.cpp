#include "codierung/fremdzeichensatz.h"

#include "codierung/intern.h"
#include "codierung/textmodell.h"
#include "codierung/zeichensatz.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

constexpr std::size_t Sichtweite = 1024;

using intern::IstLeerraum;

// Die Bezeichnungen des WHATWG-Encoding-Standards, nach denen ein Browser die
// Angabe einer Seite auflöst. ICUs eigene Aliasse folgen der IANA und lösten
// manche anders auf ("iso-8859-1" wäre nicht Windows-1252, "euc-kr" nicht
// Windows-949) oder gar nicht ("koi", "x-cp1251"); die Umwandlung selbst macht
// ICU mit dem Wandler, der dem Decoder des Browsers entspricht.
struct TKodierung {
    std::string_view name; // wie der Standard ihn schreibt
    const char* icu;       // nullptr: kein Weg über ICU
    TZeichensatz art;
    std::string_view bezeichnungen; // durch Leerzeichen getrennt
};

constexpr TKodierung Kodierungen[] = {
    {"UTF-8", nullptr, zsUTF8,
     "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 "
     "x-unicode20utf8"},
    {"IBM866", "ibm-866", zsFremd, "866 cp866 csibm866 ibm866"},
    {"ISO-8859-2", "iso-8859-2", zsFremd,
     "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {"ISO-8859-3", "iso-8859-3", zsFremd,
     "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {"ISO-8859-4", "iso-8859-4", zsFremd,
     "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {"ISO-8859-5", "iso-8859-5", zsFremd,
     "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 "
     "iso_8859-5:1988"},
    {"ISO-8859-6", "iso-8859-6", zsFremd,
     "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e "
     "iso-8859-6-i iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {"ISO-8859-7", "iso-8859-7", zsFremd,
     "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 "
     "iso_8859-7 iso_8859-7:1987 sun_eu_greek"},
    {"ISO-8859-8", "iso-8859-8", zsFremd,
     "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 "
     "iso_8859-8 iso_8859-8:1988 visual"},
    {"ISO-8859-8-I", "iso-8859-8", zsFremd, "csiso88598i iso-8859-8-i logical"},
    {"ISO-8859-10", "iso-8859-10", zsFremd,
     "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {"ISO-8859-13", "iso-8859-13", zsFremd, "iso-8859-13 iso8859-13 iso885913"},
    {"ISO-8859-14", "iso-8859-14", zsFremd, "iso-8859-14 iso8859-14 iso885914"},
    {"ISO-8859-15", "iso-8859-15", zsFremd,
     "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {"ISO-8859-16", "iso-8859-16", zsFremd, "iso-8859-16"},
    {"KOI8-R", "koi8-r", zsFremd, "cskoi8r koi koi8 koi8-r koi8_r"},
    {"KOI8-U", "koi8-u", zsFremd, "koi8-ru koi8-u"},
    {"macintosh", "macintosh", zsFremd, "csmacintosh mac macintosh x-mac-roman"},
    // ICUs windows-874 setzt für freie Bytes Zeichen der Privatzone, ibm-1162 wie der Browser
    // U+FFFD.
    {"windows-874", "ibm-1162", zsFremd,
     "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {"windows-1250", "windows-1250", zsFremd, "cp1250 windows-1250 x-cp1250"},
    {"windows-1251", "windows-1251", zsFremd, "cp1251 windows-1251 x-cp1251"},
    {"windows-1252", nullptr, zsWindows1252,
     "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 "
     "iso88591 iso_8859-1 iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252"},
    {"windows-1253", "windows-1253", zsFremd, "cp1253 windows-1253 x-cp1253"},
    {"windows-1254", "windows-1254", zsFremd,
     "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 "
     "latin5 windows-1254 x-cp1254"},
    {"windows-1255", "windows-1255", zsFremd, "cp1255 windows-1255 x-cp1255"},
    {"windows-1256", "windows-1256", zsFremd, "cp1256 windows-1256 x-cp1256"},
    {"windows-1257", "windows-1257", zsFremd, "cp1257 windows-1257 x-cp1257"},
    {"windows-1258", "windows-1258", zsFremd, "cp1258 windows-1258 x-cp1258"},
    {"x-mac-cyrillic", "x-mac-cyrillic", zsFremd, "x-mac-cyrillic x-mac-ukrainian"},
    // Der GBK-Decoder des Browsers ist der von gb18030.
    {"GBK", "gb18030", zsFremd,
     "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {"gb18030", "gb18030", zsFremd, "gb18030"},
    // windows-950 kommt dem Big5-Decoder des Browsers am nächsten.
    {"Big5", "windows-950", zsFremd, "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {"EUC-JP", "euc-jp", zsFremd, "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {"ISO-2022-JP", "iso-2022-jp", zsFremd, "csiso2022jp iso-2022-jp"},
    {"Shift_JIS", "windows-31j", zsFremd,
     "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {"EUC-KR", "windows-949", zsFremd,
     "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 "
     "ksc_5601 windows-949"},
    // Eine Seite, die UTF-16 deklariert, aber ASCII-kompatibel gelesen wird,
    // liest der Browser als UTF-8. Als Wahl gibt es UTF-16 nicht: Solche
    // Dateien enthalten NUL-Bytes und werden abgewiesen.
    {"UTF-16", nullptr, zsAutomatisch,
     "unicode unicodefeff unicodefffe utf-16 utf-16be utf-16le "
     "csunicode ucs-2 iso-10646-ucs-2"},
};

const TKodierung* KodierungZu(std::string_view bezeichnung) {
    const std::string klein = KleinASCII(intern::Getrimmt(bezeichnung));
    if (klein.empty()) return nullptr;
    for (const TKodierung& k : Kodierungen) {
        std::string_view rest = k.bezeichnungen;
        while (!rest.empty()) {
            const std::size_t leer = std::min(rest.find(' '), rest.size());
            if (rest.substr(0, leer) == klein) return &k;
            rest.remove_prefix(std::min(leer + 1, rest.size()));
        }
    }
    return nullptr;
}

// Nicht jede ICU-Installation hat jeden Wandler (Debian 12: kein ISO-8859-16).
bool Verfuegbar(const TKodierung& k) {
    if (!k.icu) return true;
    UErrorCode fehler = U_ZERO_ERROR;
    UConverter* w = ucnv_open(k.icu, &fehler);
    ucnv_close(w);
    return U_SUCCESS(fehler);
}

const TKodierung& KodierungNamens(const std::string& name) {
    for (const TKodierung& k : Kodierungen)
        if (k.name == name && k.icu) return k;
    throw std::invalid_argument("unbekannter Zeichensatz " + name);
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

// Die Wandler gehören zu ICUs Daten; fehlt einer, ist die Installation kaputt.
TWandler Oeffnen(const char* name) {
    UErrorCode fehler = U_ZERO_ERROR;
    TWandler w(ucnv_open(name, &fehler));
    if (U_FAILURE(fehler)) throw std::runtime_error(std::string("ICU kennt ") + name + " nicht");
    return w;
}

// Wie ein Browser: ein Byte, das nicht decodiert, wird U+FFFD (ICU setzte in
// Ein-Byte-Zeichensätzen sonst U+001A ein). Ist das zweite Byte eines
// ungültigen Paars ASCII, gilt es für sich, so wie der Browser es neu liest:
// Sonst verschluckte ein falsches Byte vor einem "<" das Tag.
void Ersatzzeichen(const void*, UConverterToUnicodeArgs* args, const char* bytes, int32_t laenge,
                   UConverterCallbackReason grund, UErrorCode* fehler) {
    if (grund > UCNV_IRREGULAR) return;
    *fehler = U_ZERO_ERROR;
    const auto zweites = laenge == 2 ? static_cast<unsigned char>(bytes[1]) : 0x80;
    const UChar ersatz[2] = {0xFFFD, static_cast<UChar>(zweites)};
    const bool ascii = static_cast<unsigned char>(bytes[0]) >= 0x80 && zweites < 0x80;
    ucnv_cbToUWriteUChars(args, ersatz, ascii ? 2 : 1, 0, fehler);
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
    if (deklariert.empty()) {
        const std::string_view anfang = text.substr(0, Sichtweite);
        deklariert = XmlEncoding(anfang.substr(0, anfang.find('\0')));
    }
    // Eine unbekannte Angabe ignoriert auch der Browser.
    const TKodierung* k = KodierungZu(deklariert);
    return k && k->art == zsFremd && Verfuegbar(*k) ? std::string(k->name) : std::string();
}

std::optional<TZeichensatzWahl> ZeichensatzAufloesen(std::string_view bezeichnung) {
    const TKodierung* k = KodierungZu(bezeichnung);
    if (!k || k->art == zsAutomatisch || !Verfuegbar(*k)) return std::nullopt;
    return TZeichensatzWahl{k->art, std::string(k->name)};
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
    if (zeichensatz == "windows-1252") {
        // Ohne ICU-Wandler (die Codierer lesen es selbst); die fünf freien
        // Bytes liest der Browser als Steuerzeichen gleichen Werts.
        std::string utf8;
        utf8.reserve(text.size() * 3);
        for (const char c : text) {
            const auto b = static_cast<unsigned char>(c);
            const char32_t cp = Windows1252Codepunkt(b) != 0 ? Windows1252Codepunkt(b) : b;
            char folge[U8_MAX_LENGTH];
            std::size_t n = 0;
            U8_APPEND_UNSAFE(folge, n, cp);
            utf8.append(folge, n);
        }
        return utf8;
    }
    TWandler von = Oeffnen(KodierungNamens(zeichensatz).icu);
    TWandler nach = Oeffnen("UTF-8");
    UErrorCode fehler = U_ZERO_ERROR;
    ucnv_setToUCallBack(von.get(), Ersatzzeichen, nullptr, nullptr, nullptr, &fehler);
    // Ein Byte wird in UTF-8 höchstens drei (U+FFFD).
    return Umwandeln(nach.get(), von.get(), text, text.size() * 3 + 16);
}

std::string AusUtf8(std::string_view text, const std::string& zeichensatz) {
    TWandler von = Oeffnen("UTF-8");
    TWandler nach = Oeffnen(KodierungNamens(zeichensatz).icu);
    UErrorCode fehler = U_ZERO_ERROR;
    // Was der Zeichensatz nicht kennt (nur U+FFFD aus unlesbaren Bytes), als Referenz.
    ucnv_setFromUCallBack(nach.get(), UCNV_FROM_U_CALLBACK_ESCAPE, UCNV_ESCAPE_XML_DEC, nullptr,
                          nullptr, &fehler);
    return Umwandeln(nach.get(), von.get(), text, text.size() * 2 + 16);
}

namespace {

std::vector<TFremderZeichensatz> FremdeErmitteln() {
    std::vector<TFremderZeichensatz> alle;
    std::vector<std::string_view> decoder;
    std::string hoch;
    for (int b = 0x80; b < 0x100; ++b)
        hoch += static_cast<char>(b);
    for (const TKodierung& k : Kodierungen) {
        if (k.art != zsFremd || !Verfuegbar(k)) continue;
        if (std::find(decoder.begin(), decoder.end(), k.icu) != decoder.end()) continue;
        decoder.push_back(k.icu);
        TFremderZeichensatz z{std::string(k.name), {}};
        if (ucnv_getMaxCharSize(Oeffnen(k.icu).get()) == 1) {
            // Jedes Byte ergibt genau ein Zeichen der BMP.
            const std::string utf8 = NachUtf8(hoch, z.Name);
            const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
            const auto* const ende = p + utf8.size();
            while (p < ende) {
                char32_t cp = *p;
                const int n = *p < 0x80 ? 1 : Utf8Folge(p, ende, cp);
                z.Hoch.push_back(static_cast<char16_t>(cp));
                p += n > 0 ? n : 1;
            }
            if (z.Hoch.size() != 128) z.Hoch.clear();
        }
        alle.push_back(std::move(z));
    }
    return alle;
}

} // namespace

const std::vector<TFremderZeichensatz>& FremdeZeichensaetze() {
    static const std::vector<TFremderZeichensatz> alle = FremdeErmitteln();
    return alle;
}
