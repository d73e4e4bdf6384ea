// Prüfung der Skripte von js und js2: Leser für beide Formen (Escape und
// Array), die das Zurückgelesene sammeln oder gleich mit der erwarteten Seite
// vergleichen.
#include "codierung/pruefung.h"

#include "codierung/javascript.h"
#include "codierung/pruefformen.h"
#include "codierung/pruefschritte.h"
#include "codierung/skriptseite.h"
#include "codierung/skripttag.h"
#include "codierung/tabellen.h"
#include "codierung/zeichensatz.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

using namespace pruefung;

// Ohne Nonce liest die Prüfung dieselbe Öffnung wie die Codierer sie schreiben.
static_assert(SkriptOeffnung.substr(0, SkriptTagAnfang.size()) == SkriptTagAnfang &&
              SkriptOeffnung.substr(SkriptTagAnfang.size()) == SkriptTagSchluss);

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

// Liest die Skripte am Anfang von skripte; nachspann bekommt den Rest. Mit
// nonce trägt jedes Skript genau sie, ohne irgendeine oder keine; erste bekommt
// die des ersten Skripts.
template <class S>
std::string SkripteLesen(std::string_view skripte, TSkriptArt art, S& senke,
                         std::string_view& nachspann, const std::string* nonce,
                         std::string* erste = nullptr) {
    std::string_view s = skripte;
    std::size_t anzahl = 0;
    std::string_view gelesen;
    while (const std::size_t laenge = SkriptOeffnungLesen(s, art, nonce, &gelesen)) {
        if (!senke.TeilBeginnen()) return "Skript zu viel" + Stelle(s, skripte);
        if (anzahl == 0 && erste) *erste = gelesen;
        s.remove_prefix(laenge);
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

// Zählt nur, was die Erkennung braucht: Teile und den ersten escapten
// Buchstaben oder die erste escapte Ziffer.
class TFormLeser {
  public:
    TFormLeser(TSkriptForm& form, TSkriptArt art)
        : form_(form), escape_(art == TSkriptArt::Escape) {}
    bool TeilBeginnen() {
        ++form_.teile;
        zaehler_ = 0;
        return true;
    }
    bool Einheit(char16_t e, bool escapt) {
        if (escape_ && form_.erstesEscapt == 0 && IstAlnum(e)) {
            ++zaehler_;
            if (escapt)
                form_.erstesEscapt = static_cast<std::int32_t>(
                    std::min<std::int64_t>(zaehler_, std::numeric_limits<std::int32_t>::max()));
        }
        return true;
    }
    bool TeilBeenden() { return true; }

  private:
    TSkriptForm& form_;
    const bool escape_;
    std::int64_t zaehler_ = 0;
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

} // namespace

std::string pruefung::SkriptePruefen(const TSkriptSeite& seite, const TCodierOptionen& optionen,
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
                                   vergleicher, nachspann, &optionen.Nonce);
        !fehler.empty())
        return modus + "Skripte: " + fehler + " (hinter dem Vorspann)";
    if (!vergleicher.AlleGelesen()) return modus + "ein Skript fehlt";
    if (nachspann != NoscriptHinweis(optionen))
        return modus + "Hinweis hinter den Skripten weicht ab";
    return {};
}

std::string SkripteDekodieren(std::string_view skripte, TSkriptArt art, TDekodiert& ergebnis) {
    ergebnis = {};
    TSammler sammler(ergebnis, art);
    return SkripteLesen(skripte, art, sammler, ergebnis.nachspann, nullptr, &ergebnis.nonce);
}

std::string SkriptFormLesen(std::string_view skripte, TSkriptArt art, TSkriptForm& form) {
    form = {};
    TFormLeser leser(form, art);
    return SkripteLesen(skripte, art, leser, form.nachspann, nullptr, &form.nonce);
}

std::size_t SkriptOeffnungLesen(std::string_view s, TSkriptArt art, const std::string* nonce,
                                std::string_view* gelesen) {
    const std::string_view anfang =
        art == TSkriptArt::Escape ? EscapeSkriptAnfang : ArraySkriptAnfang;
    if (!s.starts_with(SkriptTagAnfang)) return 0;
    std::size_t p = SkriptTagAnfang.size();
    std::string_view wert;
    // Ein Anführungszeichen kommt in keiner Nonce vor (NonceFehler).
    constexpr std::string_view attribut = " nonce=\"";
    if (s.substr(p).starts_with(attribut)) {
        const std::size_t zu = s.find('"', p + attribut.size());
        if (zu == std::string_view::npos) return 0;
        wert = s.substr(p + attribut.size(), zu - p - attribut.size());
        // Eine leere Nonce schreibt der Codierer nie: leer heißt ohne Attribut.
        if (wert.empty()) return 0;
        p = zu + 1;
    }
    if (nonce && wert != *nonce) return 0;
    if (!s.substr(p).starts_with(SkriptTagSchluss)) return 0;
    p += SkriptTagSchluss.size();
    if (!s.substr(p).starts_with(anfang)) return 0;
    if (gelesen) *gelesen = wert;
    return p + anfang.size();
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
