// JavaScript-Escape-Codierung: die Seite wird von einem oder zwei Skripten
// aus Prozent-Escapes geschrieben; jeder N-te ASCII-Buchstabe oder jede N-te
// Ziffer wird ebenfalls escapt.
#include "codierung/javascript.h"

#include "codierung/einstellungen.h"
#include "codierung/intern.h"
#include "codierung/skriptseite.h"
#include "codierung/skripttag.h"
#include "codierung/tabellen.h"
#include "codierung/vektoren.h"
#include "codierung/zeichensatz.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

using intern::HexZiffer;

constexpr bool IstBuchstabeOderZiffer(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Escape jedes Bytes für Windows-1252-Text: "%XX", für die belegten Bytes
// 0x80 bis 0x9F "%uXXXX" ihres Zeichens, denn unescape("%80") ergäbe das
// Steuerzeichen U+0080 statt "€".
constexpr intern::TZeichenTabelle EscapeTabelle = [] {
    intern::TZeichenTabelle t;
    for (int c = 0; c < 256; ++c) {
        auto& z = t.text[c];
        const char32_t cp =
            (c >= 0x80 && c <= 0x9F) ? Windows1252Codepunkt(static_cast<unsigned char>(c)) : 0;
        z[0] = '%';
        if (cp != 0) {
            z[1] = 'u';
            intern::VierHexziffern(z.data() + 2, cp);
            t.laenge[c] = 6;
        } else {
            z[1] = HexZiffer[c >> 4];
            z[2] = HexZiffer[c & 15];
            t.laenge[c] = 3;
        }
    }
    return t;
}();

// Zwei Hexziffern je Byte: "%uXXXX" entsteht so in einem Register.
constexpr std::array<std::array<char, 2>, 256> HexPaare = [] {
    std::array<std::array<char, 2>, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = {HexZiffer[c >> 4], HexZiffer[c & 15]};
    return t;
}();

// Schreibt acht Bytes, von denen sechs zählen.
char* CodeEinheit(char* w, char32_t e) {
    char acht[8] = {'%', 'u'};
    std::memcpy(acht + 2, HexPaare[e >> 8 & 0xFF].data(), 2);
    std::memcpy(acht + 4, HexPaare[e & 0xFF].data(), 2);
    std::memcpy(w, acht, 8);
    return w + 6;
}

constexpr std::array<bool, 256> BuchstabeOderZiffer = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = IstBuchstabeOderZiffer(static_cast<unsigned char>(c));
    return t;
}();

// Was ohne Zählen aus jedem Byte wird: Buchstaben und Ziffern bleiben, alles
// andere wie in EscapeTabelle. Eine Tabelle für alle Bytes, damit die Schleife
// nicht je Byte verzweigt.
constexpr intern::TZeichenTabelle AusgabeTabelle = [] {
    intern::TZeichenTabelle t = EscapeTabelle;
    for (int c = 0; c < 256; ++c)
        if (BuchstabeOderZiffer[c]) {
            t.text[c] = {static_cast<char>(c)};
            t.laenge[c] = 1;
        }
    return t;
}();

#ifdef SEITENMANTEL_SSSE3
// Vier Bytes als "%XX" oder roh: Steuermaske für jede Wahl der Escapes (Bit i
// für Byte i) über einer Quelle aus den vier Bytes, ihren hohen und ihren
// niedrigen Hexziffern und "%" an Stelle 12.
struct TVierer {
    std::array<std::array<char, 16>, 16> steuer{};
    std::array<unsigned char, 16> laenge{};
};

constexpr TVierer Vierer = [] {
    TVierer t;
    for (int m = 0; m < 16; ++m) {
        auto& s = t.steuer[m];
        int n = 0;
        for (int i = 0; i < 4; ++i) {
            if (m >> i & 1) {
                s[n++] = 12;
                s[n++] = static_cast<char>(4 + i);
                s[n++] = static_cast<char>(8 + i);
            } else {
                s[n++] = static_cast<char>(i);
            }
        }
        t.laenge[m] = static_cast<unsigned char>(n);
    }
    return t;
}();

// Buchstaben und Ziffern unter 16 Bytes als 0xFF; hohe Bytes sind
// vorzeichenbehaftet negativ und fallen so heraus.
[[gnu::target("ssse3,popcnt")]] __m128i BuchstabenUndZiffern(__m128i v) {
    const __m128i klein = _mm_or_si128(v, _mm_set1_epi8(0x20));
    const __m128i buchstabe = _mm_and_si128(_mm_cmpgt_epi8(klein, _mm_set1_epi8('a' - 1)),
                                            _mm_cmplt_epi8(klein, _mm_set1_epi8('z' + 1)));
    const __m128i ziffer = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)),
                                         _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
    return _mm_or_si128(buchstabe, ziffer);
}

// Für jeden Betrag bis 16: welche Zählerstände von 0 bis 31 ein Vielfaches
// davon sind, als zwei Tabellen für pshufb.
constexpr std::array<std::array<unsigned char, 32>, 17> VolleStaende = [] {
    std::array<std::array<unsigned char, 32>, 17> t{};
    for (int betrag = 1; betrag <= 16; ++betrag)
        for (int stand = 1; stand < 32; ++stand)
            t[betrag][stand] = stand % betrag == 0 ? 0xFF : 0;
    return t;
}();

// Der Rest jedes Stands bis 31 je Betrag bis 16: Der Zähler des nächsten
// Blocks hängt daran, und eine Division kostete jeden Block ihre ganze Latenz.
constexpr std::array<std::array<unsigned char, 32>, 17> Reste = [] {
    std::array<std::array<unsigned char, 32>, 17> t{};
    for (int betrag = 1; betrag <= 16; ++betrag)
        for (int stand = 0; stand < 32; ++stand)
            t[betrag][stand] = static_cast<unsigned char>(stand % betrag);
    return t;
}();

// Wie GezaehlteEscapes für einen Betrag bis 16, ohne Schleife: der Stand des
// Zählers an jedem Byte als Präfixsumme, voll, wo er ein Vielfaches ist.
[[gnu::target("ssse3,popcnt")]] unsigned GezaehlteEscapesKurz(__m128i bz, std::int64_t betrag,
                                                              std::int64_t& zaehler) {
    const auto* volle = VolleStaende[static_cast<std::size_t>(betrag)].data();
    __m128i stand = _mm_and_si128(bz, _mm_set1_epi8(1));
    stand = _mm_add_epi8(stand, _mm_slli_si128(stand, 1));
    stand = _mm_add_epi8(stand, _mm_slli_si128(stand, 2));
    stand = _mm_add_epi8(stand, _mm_slli_si128(stand, 4));
    stand = _mm_add_epi8(stand, _mm_slli_si128(stand, 8));
    stand = _mm_add_epi8(stand, _mm_set1_epi8(static_cast<char>(zaehler)));
    // Stände bis 31: pshufb nimmt die unteren vier Bits.
    const __m128i ab16 = _mm_cmpgt_epi8(stand, _mm_set1_epi8(15));
    const __m128i unter =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(volle)), stand);
    const __m128i ueber =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(volle + 16)), stand);
    const __m128i voll = _mm_or_si128(_mm_andnot_si128(ab16, unter), _mm_and_si128(ab16, ueber));
    zaehler =
        Reste[static_cast<std::size_t>(betrag)]
             [static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(stand, 12)) >> 24 & 0xFF)];
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(voll, bz)));
}

// Welche der Buchstaben und Ziffern (Bits von bz) der Zähler escapt; er läuft
// dabei weiter wie Byte für Byte.
[[gnu::target("popcnt")]] unsigned GezaehlteEscapes(unsigned bz, std::int64_t betrag,
                                                    std::int64_t& zaehler) {
    unsigned gewaehlt = 0;
    std::int64_t bis = betrag - zaehler;
    while (__builtin_popcount(bz) >= bis) {
        for (std::int64_t i = 1; i < bis; ++i)
            bz &= bz - 1;
        gewaehlt |= bz & (~bz + 1);
        bz &= bz - 1;
        bis = betrag;
    }
    zaehler = betrag - bis + __builtin_popcount(bz);
    return gewaehlt;
}

// Schreibt je 16 Bytes ab p bis vor bis, solange jedes davon roh oder als
// "%XX" erscheint (kein UTF-8, unter Windows-1252 keins von 0x80 bis 0x9F);
// zurück kommt, wo das nicht mehr gilt. Ein Schreibzugriff je vier Bytes statt
// eines Tabellenzugriffs je Byte.
template <bool Zaehlen>
[[gnu::target("ssse3,popcnt")]] const unsigned char*
JeSechzehnBytes(char*& w, const unsigned char* p, const unsigned char* bis, bool utf8,
                std::int64_t betrag, std::int64_t& zaehler) {
    const __m128i hex = _mm_loadu_si128(reinterpret_cast<const __m128i*>(intern::HexZiffer));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i prozent = _mm_set1_epi8('%');
    const __m128i unterA0 = _mm_set1_epi8(static_cast<char>(0xA0));
    char* v = w;
    for (; bis - p >= 16; p += 16) {
        const __m128i z = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (_mm_movemask_epi8(utf8 ? z : _mm_cmplt_epi8(z, unterA0)) != 0) break;
        const __m128i bzBytes = BuchstabenUndZiffern(z);
        const auto bz = static_cast<unsigned>(_mm_movemask_epi8(bzBytes));
        unsigned escape = ~bz & 0xFFFF;
        if (Zaehlen)
            escape |= betrag <= 16 ? GezaehlteEscapesKurz(bzBytes, betrag, zaehler)
                                   : GezaehlteEscapes(bz, betrag, zaehler);
        const __m128i hoch = _mm_shuffle_epi8(hex, _mm_and_si128(_mm_srli_epi16(z, 4), nibble));
        const __m128i tief = _mm_shuffle_epi8(hex, _mm_and_si128(z, nibble));
        // Je vier Bytes: Zeichen, hohe Ziffern, niedrige Ziffern, "%".
        const __m128i zhVorn = _mm_unpacklo_epi32(z, hoch);
        const __m128i zhHinten = _mm_unpackhi_epi32(z, hoch);
        const __m128i tpVorn = _mm_unpacklo_epi32(tief, prozent);
        const __m128i tpHinten = _mm_unpackhi_epi32(tief, prozent);
        const __m128i quellen[4] = {
            _mm_unpacklo_epi64(zhVorn, tpVorn), _mm_unpackhi_epi64(zhVorn, tpVorn),
            _mm_unpacklo_epi64(zhHinten, tpHinten), _mm_unpackhi_epi64(zhHinten, tpHinten)};
        for (int g = 0; g < 4; ++g) {
            const unsigned m = escape >> (4 * g) & 15;
            const __m128i steuer =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(Vierer.steuer[m].data()));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(v), _mm_shuffle_epi8(quellen[g], steuer));
            v += Vierer.laenge[m];
        }
    }
    w = v;
    return p;
}

// Zur Laufzeit gelesen, nicht in einer eigenen Konstante: deren Initialisierung
// liefe sonst womöglich vor der des Prozessor-Objekts.
bool MitSsse3() {
    return intern::Prozessor.ssse3 && intern::Prozessor.popcnt;
}
#endif

// Ein Teil mit eigenem Buchstabenzähler. Nur ASCII-Buchstaben und -Ziffern
// zählen; alle anderen Zeichen werden immer escapt. Zählen und Zeichensatz als
// Schablonenparameter: die innere Schleife prüft so nur, was sie braucht.
// Codiert [p, grenze); eine UTF-8-Folge darf bis ende reichen.
template <bool Zaehlen, bool Utf8>
const unsigned char*
TeilCodierenMit(intern::TAusgabe& aus, const unsigned char* p, const unsigned char* const grenze,
                const unsigned char* const ende, std::int64_t betrag, std::int64_t& zaehler) {
    // Blockweise: Jedes Eingabebyte ergibt höchstens 8 geschriebene Bytes (die
    // Tabelle schreibt immer 8, zählt aber nur ihre Länge).
    constexpr std::size_t block = 4096;
    while (p < grenze) {
        const auto* const blockEnde =
            p + std::min<std::size_t>(block, static_cast<std::size_t>(grenze - p));
        char* w = aus.Schreibstelle(block * 8 + 16);
        // Ein Zeichen ab q schreiben; zurück kommt, wie viele Bytes es belegt.
        const auto zeichen = [&](const unsigned char* q) -> std::ptrdiff_t {
            const unsigned char c = *q;
            if (Utf8 && c >= 0x80) {
                char32_t cp;
                // Eine Folge darf über das Blockende hinausgehen, nicht über das Teilende.
                if (const int n = Utf8Folge(q, ende, cp); n > 0) {
                    intern::Utf16Einheiten(cp, [&w](char32_t e) { w = CodeEinheit(w, e); });
                    return n;
                }
                // Was zu keiner gültigen UTF-8-Folge gehört, zeigt der Browser als U+FFFD.
                w = CodeEinheit(w, 0xFFFD);
                return Utf8Ersatzlaenge(q, ende);
            }
            // Ohne Sprung: der Zähler läuft bei Buchstaben und Ziffern, und wer
            // ihn voll macht, kommt aus der Escape-Tabelle.
            const intern::TZeichenTabelle* tabelle = &AusgabeTabelle;
            if (Zaehlen) {
                zaehler += BuchstabeOderZiffer[c];
                const bool voll = zaehler == betrag;
                zaehler = voll ? 0 : zaehler;
                tabelle = voll ? &EscapeTabelle : &AusgabeTabelle;
            }
            std::memcpy(w, tabelle->text[c].data(), 8);
            w += tabelle->laenge[c];
            return 1;
        };
#ifdef SEITENMANTEL_SSSE3
        // Sechzehn Bytes, die JeSechzehnBytes nicht schafft, Zeichen für Zeichen.
        while (MitSsse3() && blockEnde - p >= 16) {
            p = JeSechzehnBytes<Zaehlen>(w, p, blockEnde, Utf8, betrag, zaehler);
            if (blockEnde - p < 16) break;
            for (const auto* const bis = p + 16; p < bis;)
                p += zeichen(p);
        }
#endif
        // Ohne Zähler und UTF-8 vier Bytes je Durchgang: die Schleife kostet
        // sonst so viel wie ein Byte.
        if (!Zaehlen && !Utf8)
            for (; blockEnde - p >= 4; p += 4)
                for (std::size_t i = 0; i < 4; ++i) {
                    std::memcpy(w, AusgabeTabelle.text[p[i]].data(), 8);
                    w += AusgabeTabelle.laenge[p[i]];
                }
        while (p < blockEnde)
            p += zeichen(p);
        aus.Weiter(w);
    }
    return p;
}

class TEscapeTeile final : public TTeilCodierer {
  public:
    // 64 Bit, weil |INT32_MIN| nicht in 32 Bit passt.
    explicit TEscapeTeile(std::int32_t wieOft)
        : betrag_(wieOft < 0 ? -static_cast<std::int64_t>(wieOft) : wieOft) {}

    // Zähler im Bereich 0 bis |WieOft| - 1, wie (Zähler + 1) mod WieOft bei
    // abschneidender Division.
    void Neu(bool utf8) override {
        utf8_ = utf8;
        zaehler_ = 0;
    }
    std::size_t Schreiben(intern::TAusgabe& aus, std::string_view sicht, std::size_t p,
                          std::size_t grenze) override {
        const auto* z = reinterpret_cast<const unsigned char*>(sicht.data());
        const auto* const e = z + sicht.size();
        const unsigned char* q;
        if (betrag_ == 0)
            q = utf8_ ? TeilCodierenMit<false, true>(aus, z + p, z + grenze, e, 0, zaehler_)
                      : TeilCodierenMit<false, false>(aus, z + p, z + grenze, e, 0, zaehler_);
        else
            q = utf8_ ? TeilCodierenMit<true, true>(aus, z + p, z + grenze, e, betrag_, zaehler_)
                      : TeilCodierenMit<true, false>(aus, z + p, z + grenze, e, betrag_, zaehler_);
        return static_cast<std::size_t>(q - z);
    }

  private:
    const std::int64_t betrag_;
    std::int64_t zaehler_ = 0;
    bool utf8_ = false;
};

} // namespace

std::string ZeichenAlsHex(unsigned char c) {
    return std::string{'%', HexZiffer[c >> 4], HexZiffer[c & 15]};
}

std::pair<std::string_view, std::string_view> AmBodyTeilen(std::string_view text) {
    const std::size_t p = intern::FindeKlein(text, 0, "<body");
    if (p == std::string_view::npos) return {text.substr(0, 0), text};
    return {text.substr(0, p), text.substr(p)};
}

// "für" als "f&uuml;r": So bleibt das Ergebnis einer ASCII-Seite reines ASCII,
// und der Browser muss bei einer Seite ohne Zeichensatz-Angabe nicht raten.
// Ohne Adresse nennt der Hinweis Seitenmantel ohne Link: ein Link ins Leere
// stünde sonst in jeder Seite, die jemand veröffentlicht.
std::string NoscriptHinweis(std::string_view link) {
    std::string hinweis = "<noscript>Auf dieser Seite wurde der Quelltext mit ";
    if (link.empty()) {
        hinweis += "Seitenmantel";
    } else {
        hinweis += "<a href=\"";
        // Ein Anführungszeichen beendete das Attribut, und "&" begänne eine
        // Referenz: beide als Referenz, damit die Adresse ankommt, wie sie eingegeben wurde.
        for (const char c : link) {
            if (c == '"')
                hinweis += "&quot;";
            else if (c == '&')
                hinweis += "&amp;";
            else
                hinweis += c;
        }
        hinweis += "\">Seitenmantel</a>";
    }
    hinweis += " versteckt.<br> Bitte aktivieren Sie JavaScript, um sich die Seite anzusehen.<br> "
               "Vielen Dank f&uuml;r Ihr Verst&auml;ndnis!</noscript>";
    return hinweis;
}

const std::string& NoscriptHinweis() {
    static const std::string hinweis = NoscriptHinweis(HomepageURL);
    return hinweis;
}

std::optional<std::string> HinweisLinkAblesen(std::string_view ergebnis) {
    constexpr std::string_view vor =
        "<noscript>Auf dieser Seite wurde der Quelltext mit <a href=\"";
    constexpr std::string_view nach = "\">Seitenmantel</a> versteckt.<br>";
    const std::size_t anfang = ergebnis.rfind(vor);
    if (anfang == std::string_view::npos) return std::nullopt;
    const std::string_view rest = ergebnis.substr(anfang + vor.size());
    const std::size_t ende = rest.find(nach);
    if (ende == std::string_view::npos) return std::nullopt;
    // Rückweg der beiden Referenzen, die NoscriptHinweis schreibt.
    std::string link;
    for (std::size_t i = 0; i < ende;) {
        if (rest.substr(i, 6) == "&quot;") {
            link += '"';
            i += 6;
        } else if (rest.substr(i, 5) == "&amp;") {
            link += '&';
            i += 5;
        } else {
            link += rest[i++];
        }
    }
    return link;
}

std::string NoscriptHinweis(const TCodierOptionen& optionen) {
    return optionen.HinweisLink.empty() ? NoscriptHinweis() : NoscriptHinweis(optionen.HinweisLink);
}

namespace {

std::string EscapeSeite(std::string_view text, const TCodierOptionen& optionen,
                        TSkriptSeite* seite) {
    TEscapeTeile teile(optionen.WieOft);
    const std::string hinweis = NoscriptHinweis(optionen);
    const std::string oeffnung = SkriptOeffnungMit(optionen.Nonce);
    return SkriptSeiteBauen(text, optionen.Zeichensatz,
                            {EscapeSkriptAnfang, EscapeSkriptEnde, hinweis, 6, oeffnung}, teile,
                            seite);
}

} // namespace

std::string JavaScriptCodieren(std::string_view text, TCodierOptionen optionen) {
    return EscapeSeite(text, optionen, nullptr);
}

std::string JavaScriptCodieren(std::string_view text, TCodierOptionen optionen,
                               TSkriptSeite& seite) {
    return EscapeSeite(text, optionen, &seite);
}

void JavaScriptCodieren(std::string_view text, TCodierOptionen optionen, TSenke& senke,
                        std::size_t block) {
    TEscapeTeile teile(optionen.WieOft);
    const std::string hinweis = NoscriptHinweis(optionen);
    const std::string oeffnung = SkriptOeffnungMit(optionen.Nonce);
    SkriptSeiteSchreiben(text, optionen.Zeichensatz,
                         {EscapeSkriptAnfang, EscapeSkriptEnde, hinweis, 6, oeffnung}, teile, senke,
                         block);
}
