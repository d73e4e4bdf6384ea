// Modus "nur E-Mail-Adressen".
//
// Der gemeinsame Kern erkennt Skripte, Stile und Kommentare; hier kommen Tags
// mit ihren Attributen hinzu und die Regel, was eine Adresse ist. Der Scanner
// gibt nichts aus, er merkt sich nur Fundstellen: das Ergebnis ist die Seite mit
// ersetzten Fundstellen, so bleibt jedes andere Byte, auch jedes Zeilenende.
//
// Eine Adresse im Fließtext: ein lokaler Teil aus ASCII-Buchstaben, Ziffern und
// . ! # $ % ' * + / = ? ^ _ ` { | } ~ - (ohne Punkt am Anfang), "@", eine Domain
// aus mindestens zwei durch Punkte getrennten Labels aus Buchstaben, Ziffern
// und "-", das letzte aus mindestens zwei Buchstaben. Nicht-ASCII-Buchstaben
// zählen nur in UTF-8-Seiten, nur in der Domain (IDN). Keine Adresse ist, was
// direkt an einem Buchstaben, einer Ziffer, "_", "@" oder "/" klebt oder im
// selben Wort hinter "://" steht.
#include "codierung/mailadressen.h"

#include "codierung/angabe.h"
#include "codierung/ausgabe.h"
#include "codierung/fremdzeichensatz.h"
#include "codierung/intern.h"
#include "codierung/maillink.h"
#include "codierung/seitenscanner.h"
#include "codierung/zeichensatz.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace {

using intern::IstLeerraum;
constexpr std::size_t npos = std::string_view::npos;

enum class TSeitenart { Windows1252, Utf8, Fremd };

constexpr bool IstASCIIBuchstabe(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool IstASCIIAlnum(unsigned char c) {
    return IstASCIIBuchstabe(c) || (c >= '0' && c <= '9');
}

// "&" gehört nicht dazu, obwohl Adressen es erlauben: im Fließtext beginnt es
// eine Referenz, und der Mail-Link kopiert ab ihm unverändert.
constexpr std::array<bool, 256> LokaleZeichen = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 128; ++c)
        t[c] = IstASCIIAlnum(static_cast<unsigned char>(c));
    for (const char c : std::string_view(".!#$%'*+/=?^_`{|}~-"))
        t[static_cast<unsigned char>(c)] = true;
    return t;
}();

bool IstWortzeichen(char32_t cp) {
    return u_isalnum(static_cast<UChar32>(cp)) ||
           (U_GET_GC_MASK(static_cast<UChar32>(cp)) & U_GC_M_MASK) != 0;
}

// Zustände eines Tags nach den Regeln des HTML-Tokenizers, soweit sie für den
// Wert eines Attributs zählen.
enum class TTag : std::uint8_t {
    Aus,
    Name,
    Sonstiges, // "<!", "<?" oder "</" ohne Buchstaben: bis ">"
    VorAttribut,
    AttributName,
    NachAttributName,
    VorWert,
    WertDoppelt,
    WertEinfach,
    WertOhne,
    NachWert,
};

class TAdressSucher : public intern::TSeitenScanner<TAdressSucher, 0> {
  public:
    TAdressSucher(std::string_view text, TSeitenart art) : text_(text), art_(art) {}

    std::vector<TMailFund> Suchen() && {
        SeiteLesen(text_);
        return std::move(funde_);
    }

  private:
    friend class intern::TSeitenScanner<TAdressSucher, 0>;

    intern::TKlassen EigeneTestklassen() const { return 0; }
    void ZeileBeginnen() { basis_ = static_cast<std::size_t>(zeile_.data() - text_.data()); }
    void ZeileBeenden();
    void Lauf(std::size_t p, std::size_t q) { Bytes(p, q); }
    std::size_t Ausgeben(std::size_t p) {
        Bytes(p, p + 1);
        return 1;
    }
    void VorTests(std::size_t) {}
    void NachTests(std::size_t) {}
    void ZeilenkommentarOeffnen(std::size_t) { zeilenKommentar = true; }
    void SkriptEndet() {}
    // Schlichte Tags und der Text bis zum nächsten "<" am Stück: Im Kern
    // ändert sich an ihnen nichts, und Bytes() liest sie wie über die Tests.
    std::size_t FliesstextAmStueck(std::size_t p) {
        while (zeile_[p] == '<' && SchlichtesTag(p)) {
            const std::size_t q = TSeitenScanner::Suchen(p + 1, intern::kKleiner);
            Bytes(p, q);
            p = q;
            if (p == zeile_.size()) break;
        }
        return p;
    }

    void Bytes(std::size_t p, std::size_t q);
    bool TagBeginnen(std::size_t p);
    std::size_t TagBytes(std::size_t p, std::size_t q);
    std::size_t WertUeberspringen(std::size_t p, std::size_t q);
    void AttributBeginnen(char c);
    void WertOeffnen(char c, std::size_t p);
    void NameZeichen(char c);
    void WertBeginnen(std::size_t p);
    void WertEnde(std::size_t p);
    void TextSchliessen(std::size_t ende);
    void AdressenImText(std::size_t a, std::size_t e);
    std::size_t DomainEnde(std::size_t d, std::size_t e) const;
    bool LinksFrei(std::size_t a, std::size_t s) const;
    bool RechtsFrei(std::size_t ende, std::size_t e) const;

    const std::string_view text_;
    const TSeitenart art_;
    std::vector<TMailFund> funde_;
    std::size_t basis_ = 0; // Index der Zeile im Text
    std::size_t textAnfang_ = npos;
    TTag tag_ = TTag::Aus;
    std::size_t nameLaenge_ = 0;
    bool nameHref_ = false;
    bool hrefWert_ = false;
    std::size_t wertAnfang_ = npos; // Index im Text
};

// Fließtext ist, was außerhalb von Tags, Skripten, Stilen, Kommentaren, textarea
// und xmp steht. Ein Lauf enthält kein "<": das ist immer ein Testbyte.
void TAdressSucher::Bytes(std::size_t p, std::size_t q) {
    if (skript.an || stil.an || kommentar.an) {
        TextSchliessen(p);
        tag_ = TTag::Aus;
        hrefWert_ = false;
        return;
    }
    // Rohtext zeigt Referenzen, wie sie dastehen; in textarea bleibt der Wert.
    const intern::TVorformat v = Vorformat();
    const bool roh = v == intern::TVorformat::Textarea || v == intern::TVorformat::Xmp ||
                     Roh() == intern::TRoh::Rohtext || Roh() == intern::TRoh::Plaintext;
    while (p < q) {
        if (tag_ != TTag::Aus) {
            p = TagBytes(p, q);
            continue;
        }
        if (roh) {
            TextSchliessen(p);
            return;
        }
        if (zeile_[p] == '<' && TagBeginnen(p)) {
            ++p;
            continue;
        }
        if (textAnfang_ == npos) textAnfang_ = p;
        return;
    }
}

// Wie der Tokenizer: "<" vor einem Buchstaben oder "/" beginnt ein Tag, "<!"
// und "<?" eine Deklaration; jedes andere "<" ist Text.
bool TAdressSucher::TagBeginnen(std::size_t p) {
    if (p + 1 >= zeile_.size()) return false;
    const auto n = static_cast<unsigned char>(zeile_[p + 1]);
    if (!IstASCIIBuchstabe(n) && n != '/' && n != '!' && n != '?') return false;
    TextSchliessen(p);
    const bool endTag = n == '/' && p + 2 < zeile_.size() &&
                        IstASCIIBuchstabe(static_cast<unsigned char>(zeile_[p + 2]));
    tag_ = IstASCIIBuchstabe(n) || endTag ? TTag::Name : TTag::Sonstiges;
    hrefWert_ = false;
    return true;
}

void TAdressSucher::AttributBeginnen(char c) {
    tag_ = TTag::AttributName;
    nameLaenge_ = 0;
    nameHref_ = true;
    NameZeichen(c);
}

void TAdressSucher::NameZeichen(char c) {
    constexpr std::string_view href = "href";
    nameHref_ = nameHref_ && nameLaenge_ < href.size() && KleinASCII(c) == href[nameLaenge_];
    ++nameLaenge_;
}

void TAdressSucher::WertBeginnen(std::size_t p) {
    wertAnfang_ = basis_ + p;
}

// Nur ein Wert, der ganz auf seiner Zeile steht: er wird als Ganzes codiert.
void TAdressSucher::WertEnde(std::size_t p) {
    const bool ganzAufDerZeile = hrefWert_ && wertAnfang_ >= basis_;
    hrefWert_ = false;
    if (!ganzAufDerZeile) return;
    std::size_t a = wertAnfang_;
    std::size_t e = basis_ + p;
    while (a < e && IstLeerraum(text_[a]))
        ++a;
    while (e > a && IstLeerraum(text_[e - 1]))
        --e;
    const std::string_view wert = text_.substr(a, e - a);
    if (!TeilIst(wert, 0, "mailto:", true)) return;
    const auto* z = reinterpret_cast<const unsigned char*>(wert.data());
    for (std::size_t i = 0; i < wert.size();) {
        if (z[i] < 0x80 || art_ == TSeitenart::Windows1252) {
            ++i;
            continue;
        }
        // Ein Byte, das kein Zeichen ergibt, bekäme eine andere Referenz, als der
        // Browser liest; in fremden Zeichensätzen gilt das für jedes über 127.
        char32_t cp;
        const int n = art_ == TSeitenart::Utf8 ? Utf8Folge(z + i, z + wert.size(), cp) : 0;
        if (n == 0) return;
        i += static_cast<std::size_t>(n);
    }
    funde_.push_back({a, e - a, true});
}

// Das erste Byte eines Attributwerts: Anführungszeichen oder schon der Wert.
void TAdressSucher::WertOeffnen(char c, std::size_t p) {
    hrefWert_ = nameHref_ && nameLaenge_ == 4;
    if (c == '"') {
        tag_ = TTag::WertDoppelt;
        WertBeginnen(p + 1);
    } else if (c == '\'') {
        tag_ = TTag::WertEinfach;
        WertBeginnen(p + 1);
    } else if (c == '>') {
        tag_ = TTag::Aus;
    } else {
        tag_ = TTag::WertOhne;
        WertBeginnen(p);
    }
}

// Bytes eines Tags ab p bis höchstens q; gibt zurück, wo es weitergeht. Ein
// Wert in Anführungszeichen geht am Stück bis zu seinem Ende.
std::size_t TAdressSucher::TagBytes(std::size_t p, std::size_t q) {
    using enum TTag;
    for (; p < q; ++p) {
        const char c = zeile_[p];
        const bool leer = IstLeerraum(c);
        switch (tag_) {
        case Aus: return p;
        case Name: tag_ = c == '>' ? Aus : leer || c == '/' ? VorAttribut : Name; break;
        case Sonstiges: tag_ = c == '>' ? Aus : Sonstiges; break;
        case VorAttribut:
            if (c == '>')
                tag_ = Aus;
            else if (!leer && c != '/')
                AttributBeginnen(c);
            break;
        case AttributName:
            if (leer || c == '/' || c == '=' || c == '>')
                tag_ = leer ? NachAttributName : c == '/' ? VorAttribut : c == '=' ? VorWert : Aus;
            else
                NameZeichen(c);
            break;
        case NachAttributName:
            if (c == '/' || c == '=' || c == '>')
                tag_ = c == '/' ? VorAttribut : c == '=' ? VorWert : Aus;
            else if (!leer)
                AttributBeginnen(c);
            break;
        case VorWert:
            if (!leer) WertOeffnen(c, p);
            break;
        case WertDoppelt:
        case WertEinfach:
            p = WertUeberspringen(p, q);
            if (p == q) return q;
            break;
        case WertOhne:
            if (leer || c == '>') {
                WertEnde(p);
                tag_ = c == '>' ? Aus : VorAttribut;
            }
            break;
        case NachWert:
            if (leer || c == '/' || c == '>')
                tag_ = c == '>' ? Aus : VorAttribut;
            else
                AttributBeginnen(c);
            break;
        }
    }
    return p;
}

// Im Wert in Anführungszeichen ab p: bis zu seinem Ende (dort endet der Wert)
// oder q, wenn er weiterläuft.
std::size_t TAdressSucher::WertUeberspringen(std::size_t p, std::size_t q) {
    const char ende = tag_ == TTag::WertDoppelt ? '"' : '\'';
    const void* f = std::memchr(zeile_.data() + p, ende, q - p);
    if (!f) return q;
    p = static_cast<std::size_t>(static_cast<const char*>(f) - zeile_.data());
    WertEnde(p);
    tag_ = TTag::NachWert;
    return p;
}

// Das Zeilenende zählt im Tag als Leerraum; ein Wert in Anführungszeichen läuft
// weiter.
void TAdressSucher::ZeileBeenden() {
    TextSchliessen(zeile_.size());
    switch (tag_) {
    case TTag::Name:
    case TTag::NachWert: tag_ = TTag::VorAttribut; break;
    case TTag::AttributName: tag_ = TTag::NachAttributName; break;
    case TTag::WertOhne:
        WertEnde(zeile_.size());
        tag_ = TTag::VorAttribut;
        break;
    default: break;
    }
}

void TAdressSucher::TextSchliessen(std::size_t ende) {
    if (textAnfang_ == npos) return;
    AdressenImText(textAnfang_, ende);
    textAnfang_ = npos;
}

// Adressen in den Bytes [a, e) der Zeile. Jedes "@" wird einmal betrachtet, der
// lokale Teil davor endet spätestens am vorigen "@", und die Suche nach "://"
// läuft nur vorwärts: linear in der Länge.
void TAdressSucher::AdressenImText(std::size_t a, std::size_t e) {
    const char* const z = zeile_.data();
    std::size_t ab = a;
    std::size_t gelesen = a;
    std::size_t wortAnfang = a;
    std::size_t schema = npos;
    std::size_t frei = a; // Ende der letzten Fundstelle
    const std::size_t lesbar = Lesbar(0);
    while (ab < e) {
        const std::size_t at = intern::ZeichenSuchen(zeile_, ab, e, lesbar, '@');
        if (at == e) return;
        ab = at + 1;
        std::size_t s = at;
        while (s > a && LokaleZeichen[static_cast<unsigned char>(z[s - 1])])
            --s;
        // Reicht der lokale Teil in die vorige Adresse, klebt er an ihr (dort
        // hielt ihn sonst ihr "@" an): Fundstellen überlappen nie.
        if (s < frei) continue;
        const std::size_t vorPunkten = s;
        while (s < at && z[s] == '.')
            ++s;
        if (s == at) continue;
        const std::size_t ende = DomainEnde(at + 1, e);
        if (ende == npos) continue;
        for (; gelesen < s; ++gelesen) {
            if (IstLeerraum(z[gelesen]))
                wortAnfang = gelesen + 1;
            else if (z[gelesen] == ':' && TeilIst(zeile_, gelesen, "://", false))
                schema = gelesen;
        }
        if (schema != npos && schema >= wortAnfang) continue;
        // Vor Punkten zählt eine Referenz als ihr Zeichen wie direkt vor der
        // Adresse: Im zweiten Lauf steht dort die codierte vorige Adresse.
        const std::size_t links =
            s > vorPunkten && vorPunkten > 0 && z[vorPunkten - 1] == ';' ? vorPunkten : s;
        if (links > a && !LinksFrei(a, links)) continue;
        if (ende < e && !RechtsFrei(ende, e)) continue;
        funde_.push_back({basis_ + s, ende - s, false});
        ab = frei = ende;
    }
}

// Ende der Domain ab d, oder npos, wenn dort keine steht.
std::size_t TAdressSucher::DomainEnde(std::size_t d, std::size_t e) const {
    const auto* z = reinterpret_cast<const unsigned char*>(zeile_.data());
    std::size_t p = d;
    std::size_t labels = 0;
    bool letztesNurBuchstaben = false;
    std::size_t letztesZeichen = 0;
    for (;;) {
        const std::size_t anfang = p;
        bool nurBuchstaben = true;
        std::size_t zeichen = 0;
        while (p < e) {
            if (z[p] < 0x80) {
                if (!IstASCIIAlnum(z[p]) && z[p] != '-') break;
                nurBuchstaben = nurBuchstaben && IstASCIIBuchstabe(z[p]);
                ++p;
            } else {
                char32_t cp;
                const int n = art_ == TSeitenart::Utf8 ? Utf8Folge(z + p, z + e, cp) : 0;
                if (n == 0 || !IstWortzeichen(cp)) break;
                nurBuchstaben = nurBuchstaben && !u_isdigit(static_cast<UChar32>(cp));
                p += static_cast<std::size_t>(n);
            }
            ++zeichen;
        }
        if (p == anfang) {
            // Ein Punkt ohne Label dahinter gehört nicht mehr zur Domain.
            if (labels > 0) p = anfang - 1;
            break;
        }
        ++labels;
        letztesNurBuchstaben = nurBuchstaben;
        letztesZeichen = zeichen;
        if (p < e && z[p] == '.') {
            ++p;
            continue;
        }
        break;
    }
    if (labels < 2 || !letztesNurBuchstaben || letztesZeichen < 2) return npos;
    return p;
}

// Codepunkt einer numerischen Referenz ("&#99;", "&#x63;"), die vor s endet,
// oder 0.
char32_t ReferenzDavor(std::string_view z, std::size_t a, std::size_t s) {
    if (s == a || z[s - 1] != ';') return 0;
    std::size_t p = s - 1;
    while (p > a && s - p <= 9 && std::isxdigit(static_cast<unsigned char>(z[p - 1])))
        --p;
    const bool hex = p > a && (z[p - 1] == 'x' || z[p - 1] == 'X');
    const std::size_t raute = hex ? p - 1 : p;
    if (p == s - 1 || raute < a + 2 || z[raute - 1] != '#' || z[raute - 2] != '&') return 0;
    char32_t cp = 0;
    for (std::size_t i = p; i < s - 1; ++i) {
        const unsigned char c = static_cast<unsigned char>(z[i]);
        if (!hex && !std::isdigit(c)) return 0;
        cp = cp * (hex ? 16 : 10) +
             static_cast<char32_t>(std::isdigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return cp <= 0x10FFFF ? cp : 0;
}

// Vor dem lokalen Teil: kein Buchstabe (auch kein anderer als ASCII), kein "@"
// und kein "&", das mit ihm eine Referenz bilden könnte. Eine Referenz davor
// zählt als ihr Zeichen: Nach einem ersten Lauf steht dort die codierte Adresse,
// und der zweite muss den Rest dahinter so sehen wie der erste.
bool TAdressSucher::LinksFrei(std::size_t a, std::size_t s) const {
    const auto* z = reinterpret_cast<const unsigned char*>(zeile_.data());
    if (const char32_t cp = ReferenzDavor(zeile_, a, s); cp != 0) {
        if (cp < 0x80) return cp != '&' && cp != '@' && !LokaleZeichen[cp];
        return !IstWortzeichen(cp);
    }
    const unsigned char c = z[s - 1];
    if (c == '&' || c == '@') return false;
    if (c < 0x80) return true;
    switch (art_) {
    case TSeitenart::Fremd: return false;
    case TSeitenart::Windows1252: {
        const char32_t cp = Windows1252Codepunkt(c);
        return cp != 0 && !IstWortzeichen(cp);
    }
    case TSeitenart::Utf8: {
        std::size_t k = s - 1;
        while (k > a && s - k < 4 && (z[k] & 0xC0) == 0x80)
            --k;
        char32_t cp = 0;
        return Utf8Folge(z + k, z + s, cp) == static_cast<int>(s - k) && !IstWortzeichen(cp);
    }
    }
    return false;
}

// Hinter der Domain: nichts, was sie zu einem längeren Wort oder Pfad machte.
bool TAdressSucher::RechtsFrei(std::size_t ende, std::size_t e) const {
    const auto* z = reinterpret_cast<const unsigned char*>(zeile_.data());
    const unsigned char c = z[ende];
    if (c < 0x80) return !IstASCIIAlnum(c) && c != '_' && c != '@' && c != '/';
    switch (art_) {
    case TSeitenart::Fremd: return false;
    case TSeitenart::Windows1252: {
        const char32_t cp = Windows1252Codepunkt(c);
        return cp != 0 && !IstWortzeichen(cp);
    }
    case TSeitenart::Utf8: {
        char32_t cp;
        return Utf8Folge(z + ende, z + e, cp) > 0 && !IstWortzeichen(cp);
    }
    }
    return false;
}

// Der Zeichensatz der Seite, ohne umzuwandeln: Adressen sind ASCII. Eine fremde
// Seite mit ESC kann ISO-2022-JP sein, wo ASCII-Bytes auch Teile anderer
// Zeichen sind; in ihr wird nichts gesucht.
bool SeitenartErmitteln(std::string_view text, TZeichensatz zeichensatz, TSeitenart& art) {
    if (zeichensatz == zsFremd ||
        (zeichensatz == zsAutomatisch && !FremderZeichensatz(text).empty())) {
        art = TSeitenart::Fremd;
        return text.find('\x1B') == npos;
    }
    art = ZeichensatzErmitteln(text, zeichensatz) == zsUTF8 ? TSeitenart::Utf8
                                                            : TSeitenart::Windows1252;
    return true;
}

std::string_view BisNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

// Die Seite in Stücken an geben: was zwischen den Fundstellen steht, unverändert,
// jede Fundstelle codiert.
template <class F>
void StueckeGeben(std::string_view text, const std::vector<TMailFund>& funde, TCodierOptionen ziel,
                  F&& geben) {
    std::size_t kopiert = 0;
    for (const TMailFund& f : funde) {
        geben(text.substr(kopiert, f.Anfang - kopiert));
        geben(MailZielCodieren(text.substr(f.Anfang, f.Laenge), ziel));
        kopiert = f.Anfang + f.Laenge;
    }
    geben(text.substr(kopiert));
}

// Über den Ausgabepuffer der Codierer: eine große Seite bekommt so große
// Speicherseiten, deren erste Zugriffe weit weniger kosten.
std::string Ersetzt(std::string_view text, const std::vector<TMailFund>& funde,
                    TCodierOptionen ziel) {
    intern::TAusgabe ergebnis(text.size() + text.size() / 8);
    StueckeGeben(text, funde, ziel, [&ergebnis](std::string_view t) { ergebnis.Text(t); });
    return std::move(ergebnis).Fertig();
}

// Ein Link mit Bytes über 127 im Ziel: Codiert kann er eine Seite, die als
// Windows-1252 gilt, zu gültigem UTF-8 machen.
bool LinkMitHohemByte(std::string_view text, const TMailFund& f) {
    const std::string_view stelle = text.substr(f.Anfang, f.Laenge);
    return f.Link && std::any_of(stelle.begin(), stelle.end(),
                                 [](char c) { return static_cast<unsigned char>(c) > 127; });
}

// Die Fundstellen einer Seite (schon bis zum ersten NUL) und der Zeichensatz
// ihrer Ziele; eine fremde Seite mit ESC wird nicht durchsucht.
struct TSuche {
    bool gesucht = false;
    TSeitenart art = TSeitenart::Windows1252;
    std::vector<TMailFund> funde;
    TCodierOptionen ziel; // für MailZielCodieren
};

TSuche Suchen(std::string_view text, TZeichensatz zeichensatz) {
    TSuche s;
    s.gesucht = SeitenartErmitteln(text, zeichensatz, s.art);
    if (!s.gesucht) return s;
    s.ziel.Zeichensatz = s.art == TSeitenart::Utf8 ? zsUTF8 : zsWindows1252;
    s.funde = TAdressSucher(text, s.art).Suchen();
    return s;
}

// Kann erst das ganze Ergebnis zeigen, ob ein zweiter Lauf nötig ist?
bool ZweiterLaufMoeglich(std::string_view text, TZeichensatz zeichensatz, const TSuche& s) {
    return s.art == TSeitenart::Windows1252 && zeichensatz == zsAutomatisch &&
           std::any_of(s.funde.begin(), s.funde.end(),
                       [text](const TMailFund& f) { return LinkMitHohemByte(text, f); });
}

// Das ganze Ergebnis. Wie der Mail-Link, aber ohne die Schalter der
// HTML-Codierung: ein Kommentar im Ziel bleibt, und es gilt der Zeichensatz der
// Seite. Ein zweiter Lauf muss die Seite im selben Zeichensatz lesen: Nimmt das
// Codieren einer Seite, die als Windows-1252 gilt, mit mailto-Zielen die
// einzigen Bytes, die kein UTF-8 sind, bleiben diese Ziele, wie sie sind; s
// verliert dann diese Fundstellen.
std::string AmStueck(std::string_view text, TZeichensatz zeichensatz, TSuche& s) {
    if (!s.gesucht) return std::string(text);
    std::string ergebnis = Ersetzt(text, s.funde, s.ziel);
    if (ZweiterLaufMoeglich(text, zeichensatz, s) &&
        ZeichensatzErmitteln(ergebnis, zsAutomatisch) != zsWindows1252) {
        std::erase_if(s.funde, [text](const TMailFund& f) { return LinkMitHohemByte(text, f); });
        ergebnis = Ersetzt(text, s.funde, s.ziel);
    }
    // Eine BOM entscheidet vor jeder Angabe.
    if (!text.starts_with(Utf8BOM)) ZeichensatzVornHalten(text, ergebnis);
    return ergebnis;
}

} // namespace

std::vector<TMailFund> MailAdressenFinden(std::string_view text, TCodierOptionen optionen) {
    text = BisNul(text);
    TSuche s = Suchen(text, optionen.Zeichensatz);
    AmStueck(text, optionen.Zeichensatz, s);
    return std::move(s.funde);
}

std::string MailAdressenCodieren(std::string_view text, TCodierOptionen optionen) {
    text = BisNul(text);
    TSuche s = Suchen(text, optionen.Zeichensatz);
    return AmStueck(text, optionen.Zeichensatz, s);
}

void MailAdressenCodieren(std::string_view text, TCodierOptionen optionen, TSenke& senke,
                          std::size_t block) {
    text = BisNul(text);
    intern::TSenkenStufe direkt(senke);
    // Stücke gehen ohne Kopie weiter, höchstens b auf einmal: So liest die
    // Suche nach der Angabe nie mehr als ihren Anfang mit, und hat sie genug,
    // geht nichts mehr hin.
    bool genug = false;
    const auto geben = [&genug](intern::TStufe& stufe, std::string_view t, std::size_t b) {
        for (std::size_t i = 0; i < t.size() && !genug; i += b)
            genug = stufe.Nehmen(t.substr(i, b), false) == intern::TStufe::Genug;
    };
    TSuche s = Suchen(text, optionen.Zeichensatz);
    if (!s.gesucht) {
        geben(direkt, text, block);
        return;
    }
    if (ZweiterLaufMoeglich(text, optionen.Zeichensatz, s)) {
        geben(direkt, AmStueck(text, optionen.Zeichensatz, s), block);
        return;
    }
    const auto schreiben = [&](intern::TStufe& stufe, std::size_t b) {
        genug = false;
        StueckeGeben(text, s.funde, s.ziel, [&](std::string_view t) { geben(stufe, t, b); });
        if (!genug) stufe.Nehmen({}, true);
    };
    // Eine BOM entscheidet vor jeder Angabe.
    if (text.starts_with(Utf8BOM))
        schreiben(direkt, block);
    else
        intern::MitAngabeSchreiben(text, senke, block, schreiben);
}
