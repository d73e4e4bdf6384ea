// Die Prüfung liest jede Ausgabe mit einem Leser, der nur kennt, was die
// Codierer schreiben dürfen, und vergleicht Einheit für Einheit, ohne das
// Zurückgelesene erst aufzubauen: sie läuft vor jedem Schreiben einer Datei.
#include "codierung/pruefung.h"

#include "codierung/fremdzeichensatz.h"
#include "codierung/html.h"
#include "codierung/intern.h"
#include "codierung/javascript.h"
#include "codierung/seite.h"
#include "codierung/skriptseite.h"
#include "codierung/tabellen.h"
#include "codierung/zeichensatz.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr std::string_view ArrayWechsel = ");document.write(";
// So viele Argumente nimmt ein Aufruf in Chromium höchstens.
constexpr std::size_t ArgumenteJeAufruf = 65525;

constexpr bool IstAlnumByte(int c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr std::array<bool, 256> Alnum = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = IstAlnumByte(c);
    return t;
}();

// Der Codepunkt eines Zeichens aus zwei UTF-8-Bytes ab s, sonst -1; ab s sind
// verfuegbar Bytes lesbar.
inline int ZweiByteZeichen(const unsigned char* s, std::ptrdiff_t verfuegbar) {
    if (verfuegbar < 2 || s[0] < 0xC2 || s[0] > 0xDF || (s[1] & 0xC0) != 0x80) return -1;
    return (s[0] & 0x1F) << 6 | (s[1] & 0x3F);
}

bool IstAlnum(char16_t c) {
    return c < 256 && Alnum[c];
}

// Wert einer Hex-Ziffer, -1 für jedes andere Byte.
constexpr std::array<std::int8_t, 256> HexWerte = [] {
    std::array<std::int8_t, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = static_cast<std::int8_t>(c >= '0' && c <= '9'   ? c - '0'
                                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                               : -1);
    return t;
}();

// Liest n Hex-Ziffern ab p; -1, wenn dort keine n stehen.
long HexZahl(const char* p, const char* ende, int n) {
    if (ende - p < n) return -1;
    long wert = 0;
    for (int i = 0; i < n; ++i) {
        const int z = HexWerte[static_cast<unsigned char>(p[i])];
        if (z < 0) return -1;
        wert = wert * 16 + z;
    }
    return wert;
}

// Stehen ab p die n Hex-Ziffern von wert, groß geschrieben?
bool HexGleich(const char* p, char32_t wert, int n) {
    constexpr char ziffern[] = "0123456789ABCDEF";
    for (int i = n - 1; i >= 0; --i, wert >>= 4)
        if (p[i] != ziffern[wert & 15]) return false;
    return true;
}

// Zeichen jedes Windows-1252-Bytes; die fünf undefinierten bleiben ihr Bytewert.
constexpr std::array<char16_t, 256> Windows1252 = [] {
    std::array<char16_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const char32_t cp = Windows1252Codepunkt(static_cast<unsigned char>(c));
        t[c] = static_cast<char16_t>(cp != 0 ? cp : static_cast<char32_t>(c));
    }
    return t;
}();

// Eine Zeichenform als Wort in Speicherreihenfolge, mit der Maske ihrer
// Länge: ein 8-Byte-Zugriff vergleicht sie auf einmal. Die Tabellen entstehen
// hier aus den Regeln, nicht aus denen der Codierer, damit ein Fehler dort
// auffällt; und schon beim Übersetzen, damit sie vor jeder Prüfung stehen,
// auch einer in der Initialisierung eines anderen Programmteils.
struct TForm {
    std::uint64_t wort = 0;
    std::uint64_t maske = 0;
    std::size_t laenge = 0;

    constexpr void Dazu(char c) {
        const unsigned schieben = std::endian::native == std::endian::little
                                      ? 8 * static_cast<unsigned>(laenge)
                                      : 56 - 8 * static_cast<unsigned>(laenge);
        wort |= std::uint64_t{static_cast<unsigned char>(c)} << schieben;
        maske |= std::uint64_t{0xFF} << schieben;
        ++laenge;
    }
    constexpr void Dazu(std::string_view text) {
        for (const char c : text)
            Dazu(c);
    }
    constexpr void Dezimal(int c) {
        if (c >= 10) Dezimal(c / 10);
        Dazu(static_cast<char>('0' + c % 10));
    }
    constexpr void Hex(int c) {
        constexpr char ziffern[] = "0123456789ABCDEF";
        Dazu('%');
        Dazu(ziffern[c >> 4]);
        Dazu(ziffern[c & 15]);
    }
};

// Die Form jedes Bytes, Wort, Maske und Länge in eigenen Reihen: so liest die
// Schleife jedes mit einem Zugriff ohne Adressrechnung.
template <std::size_t N = 256> struct TFormen {
    std::array<std::uint64_t, N> wort{};
    std::array<std::uint64_t, N> maske{};
    std::array<unsigned char, N> laenge{};

    bool Passt(std::uint64_t w, unsigned c) const { return ((w ^ wort[c]) & maske[c]) == 0; }
};

template <std::size_t N = 256, class F> constexpr TFormen<N> Formen(F&& bilden) {
    TFormen<N> t;
    for (int c = 0; c < static_cast<int>(N); ++c) {
        TForm f;
        bilden(f, c);
        t.wort[c] = f.wort;
        t.maske[c] = f.maske;
        t.laenge[c] = static_cast<unsigned char>(f.laenge);
    }
    return t;
}

// Escape-Skript: jedes Byte als "%XX"; Buchstaben und Ziffern auch roh.
constexpr TFormen<> EscapeVoll = Formen([](TForm& f, int c) { f.Hex(c); });
constexpr TFormen<> EscapeRoh = Formen([](TForm& f, int c) {
    if (IstAlnumByte(c))
        f.Dazu(static_cast<char>(c));
    else
        f.Hex(c);
});
// Array-Skript: ein Element nach einem Komma, "y[N]".
constexpr TFormen<> ArrayElemente = Formen([](TForm& f, int c) {
    f.Dazu(",y[");
    f.Dezimal(c);
    f.Dazu(']');
});
// HTML: "&#N;" für ein Byte.
constexpr TFormen<> KurzeReferenzen = Formen([](TForm& f, int c) {
    f.Dazu("&#");
    f.Dezimal(c);
    f.Dazu(';');
});

inline std::uint64_t Wort(const void* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// Zwei Lesestellen: im erwarteten Text und im Ergebnis.
struct TStellen {
    const unsigned char* soll;
    const char* ist;
};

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

// Escapes der Zeichen, die in UTF-8 zwei Bytes belegen: "%uXXXX".
constexpr TFormen<0x800> EscapeZweiByte = Formen<0x800>([](TForm& f, int c) {
    constexpr char ziffern[] = "0123456789ABCDEF";
    f.Dazu("%u0");
    f.Dazu(ziffern[c >> 8]);
    f.Dazu(ziffern[c >> 4 & 15]);
    f.Dazu(ziffern[c & 15]);
});

// Liest, solange das Ergebnis jedes ASCII-Zeichen ab soll in seiner Form aus
// der Tabelle schreibt, ein Wortvergleich je Zeichen; mit Zaehlen jeden
// betrag-ten Buchstaben oder jede Ziffer escapt; in UTF-8 auch die Zeichen aus
// zwei Bytes. ist liest höchstens bis istLetzte + 8. Eine eigene Funktion,
// damit die Schleife ihre Zeiger in Registern hält.
template <bool Zaehlen, bool Utf8>
[[gnu::noinline]] TStellen EscapeAsciiLesen(TStellen st, const unsigned char* sollEnde,
                                            const char* istLetzte, std::int64_t betrag,
                                            std::int64_t& zaehler) {
    const unsigned char* s = st.soll;
    const char* p = st.ist;
    std::int64_t z = zaehler;
    bool weiter = true;
    while (weiter && s < sollEnde && p <= istLetzte) {
        // Ein Byte wird höchstens 3 Bytes: so viele gehen, ohne dass die
        // Schleife das Ende des Ergebnisses prüft.
        const auto sicher = std::min(sollEnde - s, (istLetzte - p) / 3 + 1);
        for (const unsigned char* const grenze = s + sicher; s < grenze; ++s) {
            const unsigned char c = *s;
            if (const int zeichen = Utf8 && c >= 0x80 ? ZweiByteZeichen(s, grenze - s) : -1;
                zeichen >= 0) {
                if (!EscapeZweiByte.Passt(Wort(p), static_cast<unsigned>(zeichen))) {
                    weiter = false;
                    break;
                }
                p += EscapeZweiByte.laenge[zeichen];
                ++s;
                continue;
            }
            const TFormen<>* formen = &EscapeRoh;
            std::int64_t neu = z;
            if constexpr (Zaehlen) {
                if (Alnum[c] && ++neu == betrag) {
                    neu = 0;
                    formen = &EscapeVoll;
                }
            }
            if (c >= 0x80 || !formen->Passt(Wort(p), c)) {
                weiter = false;
                break;
            }
            z = neu;
            p += formen->laenge[c];
        }
    }
    zaehler = z;
    return {s, p};
}

// Dasselbe für Elemente ",y[N]" des Array-Skripts, solange frei noch eins
// erlaubt (es zählt mit); in UTF-8 auch für die Zeichen bis 254 aus zwei Bytes.
template <bool Utf8>
[[gnu::noinline]] TStellen ArrayLesen(TStellen st, const unsigned char* sollEnde,
                                      const char* istLetzte, std::size_t& frei) {
    const unsigned char* s = st.soll;
    const char* p = st.ist;
    std::ptrdiff_t n = static_cast<std::ptrdiff_t>(frei);
    bool weiter = true;
    while (weiter && n > 0 && s < sollEnde && p <= istLetzte) {
        // Ein Element belegt höchstens 7 Bytes: so viele gehen, ohne dass die
        // Schleife das Ende des Ergebnisses prüft.
        const unsigned char* const grenze =
            s + std::min({n, sollEnde - s, (istLetzte - p) / 7 + 1});
        const unsigned char* const anfang = s;
        while (s < grenze && *s < 0x80 && ArrayElemente.Passt(Wort(p), *s)) {
            p += ArrayElemente.laenge[*s];
            ++s;
        }
        n -= s - anfang;
        if (s == grenze) continue;
        // Ein Zeichen aus zwei UTF-8-Bytes bis 254, oder es ist zu Ende.
        const int zeichen = Utf8 ? ZweiByteZeichen(s, sollEnde - s) : -1;
        weiter = zeichen >= 0 && zeichen <= 254 &&
                 ArrayElemente.Passt(Wort(p), static_cast<unsigned>(zeichen));
        if (weiter) {
            p += ArrayElemente.laenge[zeichen];
            s += 2;
            --n;
        }
    }
    frei = static_cast<std::size_t>(n);
    return {s, p};
}

std::string Stelle(std::string_view rest, std::string_view alles) {
    return " an Index " + std::to_string(alles.size() - rest.size());
}

// Nächstes Zeichen eines Bytetexts wie AlsUtf16, als Codepunkt.
inline char32_t NaechstesZeichen(const unsigned char*& p, const unsigned char* ende, bool utf8) {
    const unsigned char c = *p;
    if (!utf8) {
        ++p;
        return Windows1252[c];
    }
    char32_t folge;
    if (const int n = c >= 0xC2 ? Utf8Folge(p, ende, folge) : 0; n > 0) {
        p += n;
        return folge;
    }
    if (c < 0x80) {
        ++p;
        return c;
    }
    p += Utf8Ersatzlaenge(p, ende);
    return 0xFFFD;
}

// Die Leser geben jede UTF-16-Einheit an eine Senke S:
//   bool TeilBeginnen();                  // false: ein Skript zu viel
//   bool Einheit(char16_t e, bool escapt); // false: weicht ab
//   bool TeilBeenden();                   // false: der Teil geht weiter

// Wie unescape(): "%uXXXX" und "%XX"; ein anderes "%" schreibt der Codierer nie.
template <class S> std::string EscapeTeil(std::string_view& s, std::string_view alles, S& senke) {
    const char* p = s.data();
    const char* const ende = p + s.size();
    const auto stelle = [&] { return " an Index " + std::to_string(p - alles.data()); };
    while (p < ende && *p != '"') {
        if constexpr (requires { senke.EscapeSchnell(p, ende); }) {
            p = senke.EscapeSchnell(p, ende);
            if (p == ende || *p == '"') break;
        }
        char16_t einheit;
        bool escapt = true;
        const auto c = static_cast<unsigned char>(*p);
        if (c == '%') {
            if (const long u = ende - p > 1 && p[1] == 'u' ? HexZahl(p + 2, ende, 4) : -1; u >= 0) {
                einheit = static_cast<char16_t>(u);
                p += 6;
            } else if (const long x = HexZahl(p + 1, ende, 2); x >= 0) {
                einheit = static_cast<char16_t>(x);
                p += 3;
            } else {
                return "unvollständiges Escape" + stelle();
            }
        } else if (IstAlnum(c)) {
            einheit = c;
            escapt = false;
            ++p;
        } else {
            return "unescaptes Zeichen " + std::to_string(c) + stelle();
        }
        if (!senke.Einheit(einheit, escapt)) return "weicht ab" + stelle();
    }
    s = std::string_view(p, static_cast<std::size_t>(ende - p));
    if (!s.starts_with(EscapeEnde)) return "Skriptende fehlt" + stelle();
    s.remove_prefix(EscapeEnde.size());
    return {};
}

// Ein Element: "y[N]" mit N von 0 bis 254 ohne führende Null, oder ein
// Literal aus "\uXXXX"-Einheiten.
template <class S> std::string ArrayElement(std::string_view& s, std::string_view alles, S& senke) {
    if (s.starts_with("y[")) {
        std::size_t n = 2;
        long wert = 0;
        while (n < s.size() && n < 5 && s[n] >= '0' && s[n] <= '9')
            wert = wert * 10 + (s[n++] - '0');
        if (n == 2 || n >= s.size() || s[n] != ']' || (s[2] == '0' && n > 3) || wert > 254)
            return "ungültiges Tabellenelement" + Stelle(s, alles);
        if (!senke.Einheit(static_cast<char16_t>(wert), true))
            return "weicht ab" + Stelle(s, alles);
        s.remove_prefix(n + 1);
        return {};
    }
    if (!s.starts_with("\"\\u")) return "kein Element" + Stelle(s, alles);
    s.remove_prefix(1);
    while (s.starts_with("\\u")) {
        const long u = HexZahl(s.data() + 2, s.data() + s.size(), 4);
        if (u < 0) return "ungültiges \\u" + Stelle(s, alles);
        if (!senke.Einheit(static_cast<char16_t>(u), true)) return "weicht ab" + Stelle(s, alles);
        s.remove_prefix(6);
    }
    if (!s.starts_with("\"")) return "Literal nicht geschlossen" + Stelle(s, alles);
    s.remove_prefix(1);
    return {};
}

template <class S> std::string ArrayTeil(std::string_view& s, std::string_view alles, S& senke) {
    std::size_t imAufruf = 0;
    // Nur ")" beginnt das Ende oder einen neuen Aufruf.
    while (s.empty() || s[0] != ')' || !s.starts_with(ArrayEnde)) {
        if constexpr (requires { senke.ArraySchnell(s, imAufruf); })
            if (senke.ArraySchnell(s, imAufruf)) continue;
        if (imAufruf > 0) {
            if (!s.empty() && s[0] == ',') {
                s.remove_prefix(1);
            } else if (s.starts_with(ArrayWechsel)) {
                s.remove_prefix(ArrayWechsel.size());
                imAufruf = 0;
            } else {
                return "weder Komma noch Skriptende" + Stelle(s, alles);
            }
        }
        if (auto fehler = ArrayElement(s, alles, senke); !fehler.empty()) return fehler;
        if (++imAufruf > ArgumenteJeAufruf) return "zu viele Argumente" + Stelle(s, alles);
    }
    s.remove_prefix(ArrayEnde.size());
    return {};
}

// Liest die Skripte am Anfang von skripte; nachspann bekommt den Rest.
template <class S>
std::string SkripteLesen(std::string_view skripte, TSkriptArt art, S& senke,
                         std::string_view& nachspann) {
    const std::string_view anfang = art == TSkriptArt::Escape ? EscapeAnfang : ArrayAnfang;
    std::string_view s = skripte;
    std::size_t anzahl = 0;
    while (s.starts_with(anfang)) {
        if (!senke.TeilBeginnen()) return "Skript zu viel" + Stelle(s, skripte);
        s.remove_prefix(anfang.size());
        ++anzahl;
        auto fehler = art == TSkriptArt::Escape ? EscapeTeil(s, skripte, senke)
                                                : ArrayTeil(s, skripte, senke);
        if (!fehler.empty()) return fehler;
        if (!senke.TeilBeenden()) return "Skript zu kurz" + Stelle(s, skripte);
    }
    if (anzahl == 0) return "kein Skript am Anfang";
    nachspann = s;
    return {};
}

class TSammler {
  public:
    TSammler(TDekodiert& ergebnis, TSkriptArt art)
        : ergebnis_(ergebnis), escape_(art == TSkriptArt::Escape) {}
    bool TeilBeginnen() {
        ergebnis_.teile.emplace_back();
        return true;
    }
    bool Einheit(char16_t e, bool escapt) {
        TSkriptTeil& teil = ergebnis_.teile.back();
        teil.text += e;
        if (escape_ && IstAlnum(e)) teil.escapt.push_back(escapt);
        return true;
    }
    bool TeilBeenden() { return true; }

  private:
    TDekodiert& ergebnis_;
    const bool escape_;
};

// Vergleicht jede gelesene Einheit mit der nächsten der erwarteten Teile; bei
// Escape auch, ob genau jeder betrag-te Buchstabe oder jede Ziffer escapt ist.
class TVergleicher {
  public:
    TVergleicher(std::string_view kopf, std::string_view rumpf, bool utf8, std::int64_t betrag,
                 bool zaehlen)
        : utf8_(utf8), betrag_(betrag), zaehlen_(zaehlen) {
        if (!kopf.empty()) teile_[anzahl_++] = kopf;
        teile_[anzahl_++] = rumpf;
    }
    bool TeilBeginnen() {
        if (naechster_ == anzahl_) return false;
        const std::string_view teil = teile_[naechster_++];
        p_ = reinterpret_cast<const unsigned char*>(teil.data());
        ende_ = p_ + teil.size();
        ausstehend_ = 0;
        zaehler_ = 0;
        return true;
    }
    [[gnu::always_inline]] bool Einheit(char16_t e, bool escapt) {
        char16_t soll;
        if (ausstehend_ != 0) {
            soll = ausstehend_;
            ausstehend_ = 0;
        } else if (p_ == ende_) {
            return false;
        } else if (*p_ < 0x80) {
            soll = *p_++;
        } else {
            char32_t cp = NaechstesZeichen(p_, ende_, utf8_);
            if (cp > 0xFFFF) {
                cp -= 0x10000;
                ausstehend_ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
                cp = 0xD800 + (cp >> 10);
            }
            soll = static_cast<char16_t>(cp);
        }
        if (e != soll) return false;
        if (zaehlen_ && IstAlnum(e)) {
            const bool sollEscapt = betrag_ != 0 && ++zaehler_ == betrag_;
            if (sollEscapt) zaehler_ = 0;
            if (escapt != sollEscapt) return false;
        }
        return true;
    }
    bool TeilBeenden() const { return p_ == ende_ && ausstehend_ == 0; }
    bool AlleGelesen() const { return naechster_ == anzahl_; }

    // Liest ab p, solange das Ergebnis jedes erwartete Zeichen so schreibt,
    // wie unescape() es zurückliest: "%uXXXX" oder unter 256 "%XX" mit großen
    // Hex-Ziffern, einen Buchstaben oder eine Ziffer außer der betrag-ten roh.
    // Was das annimmt, nähme auch Einheit an; am ersten anderen hört es auf,
    // und Einheit entscheidet. Gibt zurück, wie weit es kam.
    const char* EscapeSchnell(const char* p, const char* ende) {
        while (p < ende && ausstehend_ == 0 && p_ != ende_) {
            if (ende - p >= 8) {
                const TStellen anfang{p_, p};
                const TStellen st =
                    betrag_ == 0
                        ? (utf8_
                               ? EscapeAsciiLesen<false, true>(anfang, ende_, ende - 8, 0, zaehler_)
                               : EscapeAsciiLesen<false, false>(anfang, ende_, ende - 8, 0,
                                                                zaehler_))
                        : (utf8_ ? EscapeAsciiLesen<true, true>(anfang, ende_, ende - 8, betrag_,
                                                                zaehler_)
                                 : EscapeAsciiLesen<true, false>(anfang, ende_, ende - 8, betrag_,
                                                                 zaehler_));
                p_ = st.soll;
                p = st.ist;
                if (p_ == ende_) break;
            }
            const unsigned char* weiter = p_;
            const char32_t cp = *p_ < 0x80 ? *weiter++ : NaechstesZeichen(weiter, ende_, utf8_);
            if (cp > 0xFFFF) return p;
            std::int64_t zaehler = zaehler_;
            bool roh = false;
            if (cp < 0x80 && Alnum[cp]) {
                const bool escapen = betrag_ != 0 && ++zaehler == betrag_;
                if (escapen) zaehler = 0;
                roh = !escapen;
            }
            if (roh) {
                if (static_cast<unsigned char>(*p) != cp) return p;
                ++p;
            } else if (ende - p >= 6 && p[0] == '%' && p[1] == 'u' && HexGleich(p + 2, cp, 4)) {
                p += 6;
            } else if (cp < 0x100 && ende - p >= 3 && p[0] == '%' && HexGleich(p + 1, cp, 2)) {
                p += 3;
            } else {
                return p;
            }
            p_ = weiter;
            zaehler_ = zaehler;
        }
        return p;
    }

    // Liest Elemente ",y[N]" (ArrayLesen), solange der Aufruf noch eins nimmt;
    // was das annimmt, nähme auch Einheit an. Gibt zurück, ob es eins las.
    bool ArraySchnell(std::string_view& s, std::size_t& imAufruf) {
        if (ausstehend_ != 0 || imAufruf == 0 || s.size() < 8) return false;
        const TStellen anfang{p_, s.data()};
        const char* const letzte = s.data() + s.size() - 8;
        std::size_t frei = ArgumenteJeAufruf - imAufruf;
        const TStellen st = utf8_ ? ArrayLesen<true>(anfang, ende_, letzte, frei)
                                  : ArrayLesen<false>(anfang, ende_, letzte, frei);
        if (st.soll == p_) return false;
        imAufruf = ArgumenteJeAufruf - frei;
        p_ = st.soll;
        s.remove_prefix(static_cast<std::size_t>(st.ist - s.data()));
        return true;
    }

  private:
    std::string_view teile_[2];
    std::size_t anzahl_ = 0;
    std::size_t naechster_ = 0;
    const bool utf8_;
    const std::int64_t betrag_;
    const bool zaehlen_;
    const unsigned char* p_ = nullptr;
    const unsigned char* ende_ = nullptr;
    char16_t ausstehend_ = 0;
    std::int64_t zaehler_ = 0;
};

std::string SkriptePruefen(const TSkriptSeite& seite, const TCodierOptionen& optionen,
                           std::string_view ergebnis) {
    const bool ver2 = optionen.Codierung == cdJavaScriptVer2;
    const std::string modus = ver2 ? "js2: " : "js: ";
    const std::string vorspann =
        SkriptSeiteVorspann(seite.bom, seite.doctype, seite.zeichensatzName);
    if (!ergebnis.starts_with(vorspann)) return modus + "Vorspann weicht ab";
    ergebnis.remove_prefix(vorspann.size());

    // 64 Bit, weil |INT32_MIN| nicht in 32 Bit passt.
    const std::int64_t betrag =
        optionen.WieOft < 0 ? -std::int64_t{optionen.WieOft} : std::int64_t{optionen.WieOft};
    TVergleicher vergleicher(seite.kopf, seite.rumpf, seite.utf8, betrag, !ver2);
    std::string_view nachspann;
    if (auto fehler = SkripteLesen(ergebnis, ver2 ? TSkriptArt::Array : TSkriptArt::Escape,
                                   vergleicher, nachspann);
        !fehler.empty())
        return modus + "Skripte: " + fehler + " (hinter dem Vorspann)";
    if (!vergleicher.AlleGelesen()) return modus + "ein Skript fehlt";
    if (nachspann != NoscriptHinweis(optionen))
        return modus + "Hinweis hinter den Skripten weicht ab";
    return {};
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
constexpr std::array<bool, 256> Sonder = [] {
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
#ifdef __SSE2__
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
#ifdef __SSE2__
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

// Erst ohne, dann ohne eine eingefügte Zeichensatz-Angabe; seite ist das
// Original, an dem das Einfügen sich entscheidet.
std::string ReferenzenVergleichen(std::string_view modus, std::string_view seite,
                                  std::string_view klartext, std::string_view ergebnis, bool utf8,
                                  bool bomVorn) {
    const std::string fehler = HtmlVergleichen(klartext, ergebnis, 0, 0, utf8);
    if (fehler.empty()) return fehler;
    if (const auto [stelle, laenge] = EingefuegteAngabe(seite, bomVorn, ergebnis); laenge > 0)
        if (HtmlVergleichen(klartext, ergebnis, stelle, laenge, utf8).empty()) return {};
    return std::string(modus) + fehler;
}

std::string HtmlPruefen(std::string_view text, TCodierOptionen optionen,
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
std::string MailPruefen(std::string_view text, TCodierOptionen optionen,
                        std::string_view ergebnis) {
    text = text.substr(0, text.find('\0'));
    const bool utf8 = FremderZeichensatzFuer(text, optionen).empty() &&
                      ZeichensatzErmitteln(text, optionen.Zeichensatz) == zsUTF8;
    return ReferenzenVergleichen("mail: ", text, text, ergebnis, utf8, text.starts_with(Utf8BOM));
}

std::string NachModusPruefen(std::string_view text, TCodierOptionen optionen,
                             std::string_view ergebnis) {
    if (optionen.Codierung == cdHTML) return HtmlPruefen(text, optionen, ergebnis);
    TSkriptSeite seite;
    SkriptSeiteVorbereiten(text, optionen.Zeichensatz, seite);
    return SkriptePruefen(seite, optionen, ergebnis);
}

} // namespace

std::string CodierungPruefen(std::string_view text, TCodierOptionen optionen,
                             std::string_view ergebnis) {
    // Wie SeiteCodieren: eine Seite in einem anderen Zeichensatz wird als UTF-8
    // codiert, was die HTML-Codierung kopiert, geht in ihren Zeichensatz zurück.
    if (optionen.Codierung == cdMail) return MailPruefen(text, optionen, ergebnis);
    const std::string fremd = FremderZeichensatzFuer(text, optionen);
    if (fremd.empty()) return NachModusPruefen(text, optionen, ergebnis);
    optionen.Zeichensatz = zsUTF8;
    const std::string utf8 = NachUtf8(text, fremd);
    if (optionen.Codierung == cdHTML) return HtmlPruefen(utf8, optionen, NachUtf8(ergebnis, fremd));
    return NachModusPruefen(utf8, optionen, ergebnis);
}

std::string CodierungPruefen(std::string_view text, const TCodierOptionen& optionen,
                             std::string_view ergebnis, const TErwartung& erwartung) {
    using enum TErwartung::TArt;
    const bool html = optionen.Codierung == cdHTML;
    const bool skript =
        optionen.Codierung == cdJavaScript || optionen.Codierung == cdJavaScriptVer2;
    if (erwartung.art == Skript && skript)
        return SkriptePruefen(erwartung.skriptSeite, optionen, ergebnis);
    if (erwartung.art == Html && html)
        return ReferenzenVergleichen("html: ", text, erwartung.klartext, ergebnis, erwartung.utf8,
                                     erwartung.utf8 && text.starts_with(Utf8BOM));
    return CodierungPruefen(text, optionen, ergebnis);
}

std::string SkripteDekodieren(std::string_view skripte, TSkriptArt art, TDekodiert& ergebnis) {
    ergebnis = {};
    TSammler sammler(ergebnis, art);
    return SkripteLesen(skripte, art, sammler, ergebnis.nachspann);
}

std::u16string AlsUtf16(std::string_view text, bool utf8) {
    std::u16string ergebnis;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const ende = p + text.size();
    while (p < ende)
        intern::Utf16Einheiten(NaechstesZeichen(p, ende, utf8),
                               [&](char32_t e) { ergebnis += static_cast<char16_t>(e); });
    return ergebnis;
}
