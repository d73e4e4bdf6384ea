// Prüfung der Referenzen von html und mail: ein Leser, der "&#N;" auflöst, und
// der Vergleich mit dem Text, den die Seite zeigen muss.
#include "codierung/pruefschritte.h"

#include "codierung/html.h"
#include "codierung/intern.h"
#include "codierung/pruefformen.h"
#include "codierung/seite.h"
#include "codierung/zeichensatz.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>


using namespace pruefung;

namespace {

// HTML: "&#N;" für ein Byte.
constexpr TFormen<> KurzeReferenzen = Formen([](TForm& f, int c) {
    f.Dazu("&#");
    f.Dezimal(c);
    f.Dazu(';');
});

// Strecken: bis zu 16 Zeichen auf einmal, ohne Sprung je Zeichen; die
// Abweichungen aller sammeln sich in einem Wort. Das Ergebnis muss ab der
// Lesestelle StreckeLesbar Bytes haben, der erwartete Text 16.
constexpr std::size_t StreckeZeichen = 16;
constexpr std::ptrdiff_t StreckeLesbar = 128;

// Schreibt das Ergebnis ab ist die k (höchstens 16) Zeichen ab s in ihren
// Formen (höchstens 7 Bytes)? Dann die Länge der Formen, sonst 0: wo es
// abweicht, entscheidet das Lesen Zeichen für Zeichen.
[[gnu::always_inline]] inline std::size_t
StreckePasst(const TFormen<>& formen, const unsigned char* s, std::size_t k, const char* ist) {
    std::uint64_t abweichung = 0;
    std::size_t n = 0;
    for (std::size_t j = 0; j < k; ++j) {
        const unsigned c = s[j];
        abweichung |= (Wort(ist + n) ^ formen.wort[c]) & formen.maske[c];
        n += formen.laenge[c];
    }
    return abweichung == 0 ? n : 0;
}

// Liest einen HTML-Text als Codepunkte: "&#N;" als N, sonst jedes Zeichen wie
// NaechstesZeichen, in Windows-1252 aber mit seinem Bytewert, wie die
// Referenzen ihn schreiben.
class TReferenzLeser {
  public:
    TReferenzLeser(std::string_view text, bool utf8)
        : anfang_(reinterpret_cast<const unsigned char*>(text.data())), p_(anfang_),
          ende_(anfang_ + text.size()), utf8_(utf8) {}
    bool Ende() const { return p_ == ende_; }
    std::size_t Index() const { return static_cast<std::size_t>(p_ - anfang_); }
    std::size_t Rest() const { return static_cast<std::size_t>(ende_ - p_); }
    const unsigned char* Zeiger() const { return p_; }
    void Vor(std::size_t n) { p_ += n; }
    char32_t Naechstes() {
        const unsigned char c = *p_;
        if (c != '&') {
            if (c < 0x80 || !utf8_) {
                ++p_;
                return c;
            }
            return NaechstesZeichen(p_, ende_, true);
        }
        if (ende_ - p_ >= 4 && p_[1] == '#') {
            // Höchstens sieben Ziffern: mehr schreibt kein Codierer.
            const unsigned char* z = p_ + 2;
            const unsigned char* const grenze = std::min(ende_, p_ + 9);
            char32_t wert = 0;
            while (z < grenze && *z >= '0' && *z <= '9')
                wert = wert * 10 + (*z++ - '0');
            if (z > p_ + 2 && z < ende_ && *z == ';') {
                p_ = z + 1;
                return wert;
            }
        }
        ++p_;
        return c;
    }

  private:
    const unsigned char* anfang_;
    const unsigned char* p_;
    const unsigned char* ende_;
    bool utf8_;
};

// Ohne BOM rückt eine Zeichensatz-Angabe nach vorn, wenn die Referenzen die
// der Seite aus der Sicht des Browsers schieben (ZeichensatzVornHalten); sie
// gehört nicht zum Text. Gibt die Stelle im Ergebnis und die Länge einer
// Angabe zurück, die dort eingefügt sein kann, sonst Länge 0. Ob sie es ist,
// entscheidet erst der Vergleich: dieselbe Angabe kann auch von der Seite
// stammen.
std::pair<std::size_t, std::size_t> EingefuegteAngabe(std::string_view seite, bool bomVorn,
                                                      std::string_view ergebnis) {
    const std::string_view name = SichtbarerZeichensatz(seite);
    if (name.empty() || bomVorn) return {0, 0};
    const std::string angabe = "<meta charset=\"" + std::string(name) + "\">";
    std::size_t stelle = 0;
    const std::size_t doctype = intern::FindeKlein(ergebnis, 0, "<!doctype");
    if (doctype != std::string_view::npos) {
        const std::size_t ende = ergebnis.find('>', doctype);
        if (ende == std::string_view::npos) return {0, 0};
        stelle = ende + 1;
    }
    if (ergebnis.substr(stelle, angabe.size()) != angabe) return {0, 0};
    // Eingefügt nur, wenn ohne sie keine Angabe zu sehen wäre; 1024 Bytes reichen.
    std::string ohne(ergebnis.substr(0, stelle));
    ohne += ergebnis.substr(stelle + angabe.size(), 1024);
    if (!ZeichensatzInSicht(ohne).empty()) return {0, 0};
    return {stelle, angabe.size()};
}

// Bytes des Klartexts, die GleichesUeberspringen dem Lesen Zeichen für
// Zeichen lässt: "&" und in UTF-8 der Anfang einer Folge.
template <bool Utf8>
[[maybe_unused]] constexpr std::array<bool, 256> Sonder = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = c == '&' || (Utf8 && c >= 0x80);
    return t;
}();

// Wie die HTML-Codierung den Fließtext meist schreibt: das Leerzeichen roh,
// jedes andere Byte als kürzeste Referenz. Nur für Strecken; was davon
// abweicht, liest GleichesLesen einzeln.
constexpr TFormen<> HtmlFormen = Formen([](TForm& f, int c) {
    if (c == ' ') {
        f.Dazu(' ');
        return;
    }
    f.Dazu("&#");
    f.Dezimal(c);
    f.Dazu(';');
});

// Referenzen der Zeichen, die in UTF-8 zwei Bytes belegen.
constexpr TFormen<0x800> ZweiByteReferenzen = Formen<0x800>([](TForm& f, int c) {
    f.Dazu("&#");
    f.Dezimal(c);
    f.Dazu(';');
});

// Wie viele der ersten 16 Bytes ab s Fließtext sein können: kein "&", kein
// "<" und kein Zeilenende, die der Codierer roh lässt; in UTF-8 ASCII und
// ganze Zeichen aus zwei Bytes.
template <bool Utf8> std::size_t FliesstextStrecke(const unsigned char* s) {
#ifdef SEITENMANTEL_SSE2
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const auto maske = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
    const auto gleich = [&](char c) { return maske(_mm_cmpeq_epi8(a, _mm_set1_epi8(c))); };
    unsigned anders = 0x10000u | gleich('&') | gleich('<') | gleich('\r') | gleich('\n');
    if constexpr (Utf8) {
        // Als Bytes mit Vorzeichen: Folgebytes 0x80 bis 0xBF unter -64,
        // Anfänge 0xC2 bis 0xDF von -62 bis -33.
        const unsigned folge = maske(_mm_cmplt_epi8(a, _mm_set1_epi8(-64)));
        const unsigned anfang = maske(_mm_and_si128(_mm_cmpgt_epi8(a, _mm_set1_epi8(-63)),
                                                    _mm_cmplt_epi8(a, _mm_set1_epi8(-32))));
        const unsigned paare = anfang & folge >> 1;
        anders |= maske(a) & ~(paare | paare << 1);
    }
    return static_cast<std::size_t>(std::countr_zero(anders));
#else
    std::size_t n = 0;
    while (n < StreckeZeichen) {
        const unsigned char c = s[n];
        if (c == '&' || c == '<' || c == '\r' || c == '\n') break;
        if (!Utf8 || c < 0x80) {
            ++n;
            continue;
        }
        if (c < 0xC2 || c > 0xDF || n + 1 == StreckeZeichen || (s[n + 1] & 0xC0) != 0x80) break;
        n += 2;
    }
    return n;
#endif
}

// Schreibt das Ergebnis ab ist die k Bytes ab s in HtmlFormen, in UTF-8 die
// Zeichen aus zwei Bytes als Referenz (wie StreckePasst)? k aus
// FliesstextStrecke.
template <bool Utf8>
[[gnu::always_inline]] inline std::size_t FliesstextPasst(const unsigned char* s, std::size_t k,
                                                          const char* ist) {
    if constexpr (!Utf8) return StreckePasst(HtmlFormen, s, k, ist);
    std::uint64_t abweichung = 0;
    std::size_t n = 0;
    for (std::size_t j = 0; j < k;) {
        const unsigned c = s[j];
        if (c < 0x80) {
            abweichung |= (Wort(ist + n) ^ HtmlFormen.wort[c]) & HtmlFormen.maske[c];
            n += HtmlFormen.laenge[c];
            ++j;
            continue;
        }
        const unsigned zeichen = (c & 0x1Fu) << 6 | (s[j + 1] & 0x3Fu);
        abweichung |=
            (Wort(ist + n) ^ ZweiByteReferenzen.wort[zeichen]) & ZweiByteReferenzen.maske[zeichen];
        n += ZweiByteReferenzen.laenge[zeichen];
        j += 2;
    }
    return abweichung == 0 ? n : 0;
}

// Wie viele der ersten 16 Bytes ab s und ab i gleich sind, ohne eins, das
// Sonder ist.
template <bool Utf8> std::size_t GleicheBytes(const unsigned char* s, const char* i) {
#ifdef SEITENMANTEL_SSE2
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(i));
    auto gleich = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
    gleich &= ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_set1_epi8('&'))));
    if constexpr (Utf8) gleich &= ~static_cast<unsigned>(_mm_movemask_epi8(a));
    return static_cast<std::size_t>(std::countr_one(gleich));
#else
    std::size_t n = 0;
    while (n < 16 && s[n] == static_cast<unsigned char>(i[n]) && !Sonder<Utf8>[s[n]])
        ++n;
    return n;
#endif
}

// Ein Zeichen, das beide gleich lesen: ein gleiches ASCII-Byte außer "&", die
// kürzeste Referenz eines Bytes des Klartexts (in UTF-8 nur ASCII) und in
// UTF-8 ein Zeichen aus zwei Bytes, roh oder als kürzeste Referenz. Sonst
// false, und das Lesen Zeichen für Zeichen entscheidet. i hat 8 lesbare Bytes.
template <bool Utf8>
[[gnu::always_inline]] inline bool EinzelnLesen(const unsigned char*& s,
                                                const unsigned char* sollEnde, const char*& i) {
    const unsigned char k = *s;
    const std::uint64_t b = Wort(i);
    if (Utf8 && k >= 0x80) {
        const int zweiByte = ZweiByteZeichen(s, sollEnde - s);
        if (zweiByte < 0) return false;
        const auto zeichen = static_cast<unsigned>(zweiByte);
        std::size_t laenge = 2;
        if (static_cast<unsigned char>(i[0]) != k || static_cast<unsigned char>(i[1]) != s[1]) {
            if (!ZweiByteReferenzen.Passt(b, zeichen)) return false;
            laenge = ZweiByteReferenzen.laenge[zeichen];
        }
        s += 2;
        i += laenge;
        return true;
    }
    if (k == '&') return false;
    if (static_cast<unsigned char>(b) == k) {
        ++s;
        ++i;
        return true;
    }
    if (!KurzeReferenzen.Passt(b, k)) return false;
    ++s;
    i += KurzeReferenzen.laenge[k];
    return true;
}

// Überspringt, was beide Leser gleich lesen, ohne Zeichen einzeln zu lesen:
// gleiche Bytes außer Sonder und Fließtext in HtmlFormen in Strecken, wo Platz
// ist, sonst Zeichen für Zeichen wie EinzelnLesen. Beide stehen danach wieder
// am Anfang eines Zeichens.
template <bool Utf8>
[[gnu::noinline]] TStellen GleichesLesen(TStellen st, const unsigned char* sollEnde,
                                         const char* istLetzte) {
    const unsigned char* s = st.soll;
    const char* i = st.ist;
    const auto platz = [&] { return sollEnde - s >= 16 && istLetzte + 8 - i >= StreckeLesbar; };
    while (s < sollEnde && i <= istLetzte) {
        std::size_t einzeln = 1;
        if (platz()) {
            const std::size_t roh = GleicheBytes<Utf8>(s, i);
            s += roh;
            i += roh;
            if (roh == StreckeZeichen) continue;
            if (platz()) {
                const std::size_t k = FliesstextStrecke<Utf8>(s);
                const std::size_t n = FliesstextPasst<Utf8>(s, k, i);
                if (n > 0) {
                    s += k;
                    i += n;
                    continue;
                }
                einzeln = std::max<std::size_t>(k, 1);
            }
        }
        // Wo eine Strecke nicht passt, so viele Zeichen einzeln: so kostet
        // jedes höchstens einen Versuch in einer Strecke.
        for (; einzeln > 0 && s < sollEnde && i <= istLetzte; --einzeln)
            if (!EinzelnLesen<Utf8>(s, sollEnde, i)) return {s, i};
    }
    return {s, i};
}

void GleichesUeberspringen(TReferenzLeser& soll, TReferenzLeser& ist, bool utf8) {
    if (ist.Rest() < 8) return;
    const TStellen anfang{soll.Zeiger(), reinterpret_cast<const char*>(ist.Zeiger())};
    const unsigned char* const sollEnde = soll.Zeiger() + soll.Rest();
    const char* const istLetzte = anfang.ist + ist.Rest() - 8;
    const TStellen st = utf8 ? GleichesLesen<true>(anfang, sollEnde, istLetzte)
                             : GleichesLesen<false>(anfang, sollEnde, istLetzte);
    soll.Vor(static_cast<std::size_t>(st.soll - anfang.soll));
    ist.Vor(static_cast<std::size_t>(st.ist - anfang.ist));
}

// Vergleicht das Ergebnis ohne die laenge Bytes ab stelle mit dem Klartext.
std::string HtmlVergleichen(std::string_view klartext, std::string_view ergebnis,
                            std::size_t stelle, std::size_t laenge, bool utf8) {
    TReferenzLeser soll(klartext, utf8);
    std::size_t versatz = 0;
    for (const std::string_view stueck :
         {ergebnis.substr(0, stelle), ergebnis.substr(stelle + laenge)}) {
        TReferenzLeser ist(stueck, utf8);
        while (!ist.Ende()) {
            GleichesUeberspringen(soll, ist, utf8);
            if (ist.Ende()) break;
            if (soll.Ende()) return "Ergebnis zu lang";
            const std::size_t index = versatz + ist.Index();
            if (soll.Naechstes() != ist.Naechstes())
                return "Referenzen aufgelöst weichen ab an Index " + std::to_string(index);
        }
        versatz += stueck.size() + laenge;
    }
    if (!soll.Ende()) return "Ergebnis zu kurz";
    return {};
}

} // namespace

// Erst ohne, dann ohne eine eingefügte Zeichensatz-Angabe; seite ist das
// Original, an dem das Einfügen sich entscheidet.
std::string pruefung::ReferenzenVergleichen(std::string_view modus, std::string_view seite,
                                            std::string_view klartext, std::string_view ergebnis,
                                            bool utf8, bool bomVorn) {
    const std::string fehler = HtmlVergleichen(klartext, ergebnis, 0, 0, utf8);
    if (fehler.empty()) return fehler;
    if (const auto [stelle, laenge] = EingefuegteAngabe(seite, bomVorn, ergebnis); laenge > 0)
        if (HtmlVergleichen(klartext, ergebnis, stelle, laenge, utf8).empty()) return {};
    return std::string(modus) + fehler;
}

std::string pruefung::HtmlPruefen(std::string_view text, TCodierOptionen optionen,
                                  std::string_view ergebnis) {
    const bool utf8 = ZeichensatzErmitteln(text, optionen.Zeichensatz) == zsUTF8;
    // Einmal ermittelt genügt; der Klartext liest die Seite im selben Zeichensatz.
    optionen.Zeichensatz = utf8 ? zsUTF8 : zsWindows1252;
    std::string klartext;
    HTMLCodieren(text, optionen, klartext);
    return ReferenzenVergleichen("html: ", text, klartext, ergebnis, utf8,
                                 utf8 && text.starts_with(Utf8BOM));
}

// Der Mail-Modus lässt die Seite bis zum ersten NUL, wie sie ist, bis auf die
// Adressen, die er als Referenzen schreibt: aufgelöst ergibt das Ergebnis die
// Seite. Eine fremde Seite zählt Byte für Byte, ihre Adressen sind ASCII.
std::string pruefung::MailPruefen(std::string_view text, TCodierOptionen optionen,
                                  std::string_view ergebnis) {
    text = text.substr(0, text.find('\0'));
    const bool utf8 = FremderZeichensatzFuer(text, optionen).empty() &&
                      ZeichensatzErmitteln(text, optionen.Zeichensatz) == zsUTF8;
    return ReferenzenVergleichen("mail: ", text, text, ergebnis, utf8, text.starts_with(Utf8BOM));
}
