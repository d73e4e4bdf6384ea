// Die Prüfung liest jede Ausgabe mit einem Leser, der nur kennt, was die
// Codierer schreiben dürfen, und vergleicht Einheit für Einheit, ohne das
// Zurückgelesene erst aufzubauen: sie läuft vor jedem Schreiben einer Datei.
#include "codierung/pruefung.h"

#include "codierung/fremdzeichensatz.h"
#include "codierung/html.h"
#include "codierung/intern.h"
#include "codierung/javascript.h"
#include "codierung/skriptseite.h"
#include "codierung/tabellen.h"
#include "codierung/zeichensatz.h"

#include <cstdint>

namespace {

constexpr std::string_view ArrayWechsel = ");document.write(";
// So viele Argumente nimmt ein Aufruf in Chromium höchstens.
constexpr std::size_t ArgumenteJeAufruf = 65525;

bool IstAlnum(char16_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int HexWert(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Liest n Hex-Ziffern ab s[0]; -1, wenn dort keine n stehen.
long HexZahl(std::string_view s, std::size_t n) {
    if (s.size() < n) return -1;
    long wert = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const int z = HexWert(s[i]);
        if (z < 0) return -1;
        wert = wert * 16 + z;
    }
    return wert;
}

std::string Stelle(std::string_view rest, std::string_view alles) {
    return " an Index " + std::to_string(alles.size() - rest.size());
}

// Nächstes Zeichen eines Bytetexts wie AlsUtf16, als Codepunkt.
char32_t NaechstesZeichen(const unsigned char*& p, const unsigned char* ende, bool utf8) {
    const unsigned char c = *p;
    if (utf8) {
        char32_t folge;
        if (const int n = c >= 0xC2 ? Utf8Folge(p, ende, folge) : 0; n > 0) {
            p += n;
            return folge;
        }
    } else if (Windows1252Codepunkt(c) != 0) {
        ++p;
        return Windows1252Codepunkt(c);
    }
    ++p;
    return c;
}

// Die Leser geben jede UTF-16-Einheit an eine Senke S:
//   bool TeilBeginnen();                  // false: ein Skript zu viel
//   bool Einheit(char16_t e, bool escapt); // false: weicht ab
//   bool TeilBeenden();                   // false: der Teil geht weiter

// Wie unescape(): "%uXXXX" und "%XX"; ein anderes "%" schreibt der Codierer nie.
template <class S> std::string EscapeTeil(std::string_view& s, std::string_view alles, S& senke) {
    while (!s.empty() && s[0] != '"') {
        char16_t einheit;
        bool escapt = true;
        if (s[0] == '%') {
            if (const long u = s.size() > 1 && s[1] == 'u' ? HexZahl(s.substr(2), 4) : -1; u >= 0) {
                einheit = static_cast<char16_t>(u);
                s.remove_prefix(6);
            } else if (const long x = HexZahl(s.substr(1), 2); x >= 0) {
                einheit = static_cast<char16_t>(x);
                s.remove_prefix(3);
            } else {
                return "unvollständiges Escape" + Stelle(s, alles);
            }
        } else if (IstAlnum(static_cast<unsigned char>(s[0]))) {
            einheit = static_cast<char16_t>(s[0]);
            escapt = false;
            s.remove_prefix(1);
        } else {
            return "unescaptes Zeichen " + std::to_string(static_cast<unsigned char>(s[0])) +
                   Stelle(s, alles);
        }
        if (!senke.Einheit(einheit, escapt)) return "weicht ab" + Stelle(s, alles);
    }
    if (!s.starts_with(EscapeEnde)) return "Skriptende fehlt" + Stelle(s, alles);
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
        const long u = HexZahl(s.substr(2), 4);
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
    while (!s.starts_with(ArrayEnde)) {
        if (imAufruf > 0) {
            if (s.starts_with(",")) {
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
    bool Einheit(char16_t e, bool escapt) {
        char16_t soll = ausstehend_;
        if (soll != 0) {
            ausstehend_ = 0;
        } else {
            if (p_ == ende_) return false;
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

std::string SkriptePruefen(std::string_view text, TCodierOptionen optionen,
                           std::string_view ergebnis) {
    const bool ver2 = optionen.Codierung == cdJavaScriptVer2;
    const std::string modus = ver2 ? "js2: " : "js: ";
    TSkriptSeite seite;
    SkriptSeiteVorbereiten(text, optionen.Zeichensatz, seite);
    const std::string vorspann = SkriptSeiteVorspann(seite);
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
    if (nachspann != NoscriptHinweis()) return modus + "Hinweis hinter den Skripten weicht ab";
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
    char32_t Naechstes() {
        if (*p_ == '&' && ende_ - p_ >= 4 && p_[1] == '#') {
            // Höchstens sieben Ziffern: mehr schreibt kein Codierer.
            const unsigned char* z = p_ + 2;
            char32_t wert = 0;
            while (z < ende_ && z - p_ < 9 && *z >= '0' && *z <= '9')
                wert = wert * 10 + (*z++ - '0');
            if (z > p_ + 2 && z < ende_ && *z == ';') {
                p_ = z + 1;
                return wert;
            }
        }
        if (utf8_) return NaechstesZeichen(p_, ende_, true);
        return *p_++;
    }

  private:
    const unsigned char* anfang_;
    const unsigned char* p_;
    const unsigned char* ende_;
    const bool utf8_;
};

// Ohne BOM rückt eine Zeichensatz-Angabe nach vorn, wenn die Referenzen die
// der Seite aus der Sicht des Browsers schieben (ZeichensatzVornHalten); sie
// gehört nicht zum Text. Gibt die Stelle im Ergebnis und die Länge einer
// Angabe zurück, die dort eingefügt sein kann, sonst Länge 0. Ob sie es ist,
// entscheidet erst der Vergleich: dieselbe Angabe kann auch von der Seite
// stammen.
std::pair<std::size_t, std::size_t> EingefuegteAngabe(std::string_view seite, bool utf8,
                                                      std::string_view ergebnis) {
    const std::string_view name = SichtbarerZeichensatz(seite);
    if (name.empty() || (utf8 && seite.starts_with(Utf8BOM))) return {0, 0};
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
    if (!SichtbarerZeichensatz(ohne).empty()) return {0, 0};
    return {stelle, angabe.size()};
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
            const std::size_t index = versatz + ist.Index();
            if (soll.Ende() || soll.Naechstes() != ist.Naechstes())
                return "html: Referenzen aufgelöst weichen ab an Index " + std::to_string(index);
        }
        versatz += stueck.size() + laenge;
    }
    if (!soll.Ende()) return "html: Ergebnis zu kurz";
    return {};
}

std::string HtmlPruefen(std::string_view text, TCodierOptionen optionen,
                        std::string_view ergebnis) {
    const bool utf8 = ZeichensatzErmitteln(text, optionen.Zeichensatz) == zsUTF8;
    const std::string klartext = HTMLKlartext(text, optionen);
    std::string fehler = HtmlVergleichen(klartext, ergebnis, 0, 0, utf8);
    if (fehler.empty()) return fehler;
    if (const auto [stelle, laenge] = EingefuegteAngabe(text, utf8, ergebnis); laenge > 0)
        if (HtmlVergleichen(klartext, ergebnis, stelle, laenge, utf8).empty()) return {};
    return fehler;
}

std::string NachModusPruefen(std::string_view text, TCodierOptionen optionen,
                             std::string_view ergebnis) {
    if (optionen.Codierung == cdHTML) return HtmlPruefen(text, optionen, ergebnis);
    return SkriptePruefen(text, optionen, ergebnis);
}

} // namespace

std::string CodierungPruefen(std::string_view text, TCodierOptionen optionen,
                             std::string_view ergebnis) {
    // Wie SeiteCodieren: eine Seite in einem anderen Zeichensatz wird als UTF-8
    // codiert, was die HTML-Codierung kopiert, geht in ihren Zeichensatz zurück.
    if (optionen.Zeichensatz == zsAutomatisch) {
        const std::string fremd = FremderZeichensatz(text);
        if (!fremd.empty()) {
            optionen.Zeichensatz = zsUTF8;
            const std::string utf8 = NachUtf8(text, fremd);
            if (optionen.Codierung == cdHTML)
                return HtmlPruefen(utf8, optionen, NachUtf8(ergebnis, fremd));
            return NachModusPruefen(utf8, optionen, ergebnis);
        }
    }
    return NachModusPruefen(text, optionen, ergebnis);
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
