/*
 * Reads generated script text back without running any JavaScript. SkripteDekodieren strips one
 * fixed script opening at a time and lets EscapeTeil or ArrayTeil consume the body and its closing
 * text. These readers share one string_view by reference and shorten it from the front, so the
 * read position is whatever is left. Errors travel up as non-empty strings, and an empty string
 * means success. AlsUtf16 stands apart and turns plain text into the same units, so that callers
 * can compare the two.
 */
#include "dekodierer.h"

#include "codierung/zeichensatz.h"

namespace {

// Closes one document.write call and opens the next inside the same script. ArrayEnde also starts
// with ");" but goes on with "//", so the two cannot be confused.
constexpr std::string_view ArrayWechsel = ");document.write(";
// So viele Argumente nimmt ein Aufruf in Chromium höchstens.
constexpr std::size_t ArgumenteJeAufruf = 65525;

// Takes the whole UTF-16 unit: 0x0141 must not pass as 0x41.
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

// rest must be a suffix of alles, so the difference in length is the offset: 100 bytes in total
// with 40 left gives index 60.
std::string Stelle(std::string_view rest, std::string_view alles) {
    return " an Index " + std::to_string(alles.size() - rest.size());
}

// Wie unescape(): "%uXXXX" und "%XX"; ein anderes "%" schreibt der Codierer nie.
std::string EscapeTeil(std::string_view& s, std::string_view alles, TSkriptTeil& teil) {
    while (!s.empty() && s[0] != '"') {
        char16_t einheit;
        bool escapt = true;
        if (s[0] == '%') {
            // The size check guards both s[1] and substr(2). A "%u" without four hex digits falls
            // through to the two-digit branch and fails there, because "u" is no hex digit.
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
        teil.text += einheit;
        // The decoded unit decides, not its spelling: "A" adds false, "%41" adds true, "%20" adds
        // nothing. Entry k therefore belongs to the k-th letter or digit, counted from 0.
        if (IstAlnum(einheit)) teil.escapt.push_back(escapt);
    }
    if (!s.starts_with(EscapeEnde)) return "Skriptende fehlt" + Stelle(s, alles);
    s.remove_prefix(EscapeEnde.size());
    return {};
}

// Ein Element: "y[N]" mit N von 0 bis 254 ohne führende Null, oder ein
// Literal aus "\uXXXX"-Einheiten.
std::string ArrayElement(std::string_view& s, std::string_view alles, std::u16string& text) {
    if (s.starts_with("y[")) {
        std::size_t n = 2;
        long wert = 0;
        while (n < s.size() && n < 5 && s[n] >= '0' && s[n] <= '9')
            wert = wert * 10 + (s[n++] - '0');
        // At most three digits are read, so "y[1234]" fails at the missing bracket. "y[0]" passes
        // with n at 3, "y[07]" fails on its leading zero and "y[255]" on its value.
        if (n == 2 || n >= s.size() || s[n] != ']' || (s[2] == '0' && n > 3) || wert > 254)
            return "ungültiges Tabellenelement" + Stelle(s, alles);
        text += static_cast<char16_t>(wert);
        s.remove_prefix(n + 1);
        return {};
    }
    // Demands at least one unit, so an empty literal is an error.
    if (!s.starts_with("\"\\u")) return "kein Element" + Stelle(s, alles);
    s.remove_prefix(1);
    while (s.starts_with("\\u")) {
        const long u = HexZahl(s.substr(2), 4);
        if (u < 0) return "ungültiges \\u" + Stelle(s, alles);
        text += static_cast<char16_t>(u);
        s.remove_prefix(6);
    }
    if (!s.starts_with("\"")) return "Literal nicht geschlossen" + Stelle(s, alles);
    s.remove_prefix(1);
    return {};
}

std::string ArrayTeil(std::string_view& s, std::string_view alles, TSkriptTeil& teil) {
    std::size_t imAufruf = 0;
    // An end is accepted right after the opening, but once a comma or a call change is consumed,
    // an element must follow in the same pass.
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
        if (auto fehler = ArrayElement(s, alles, teil.text); !fehler.empty()) return fehler;
        // Counted per call: element 65525 still passes, the next one fails.
        if (++imAufruf > ArgumenteJeAufruf) return "zu viele Argumente" + Stelle(s, alles);
    }
    s.remove_prefix(ArrayEnde.size());
    return {};
}

} // namespace

std::string SkripteDekodieren(std::string_view skripte, TSkriptArt art, TDekodiert& ergebnis) {
    const std::string_view anfang = art == TSkriptArt::Escape ? EscapeAnfang : ArrayAnfang;
    ergebnis = {};
    std::string_view s = skripte;
    // A damaged later opening is no error here; it ends the loop and stays in nachspann for the
    // caller to compare.
    while (s.starts_with(anfang)) {
        s.remove_prefix(anfang.size());
        TSkriptTeil& teil = ergebnis.teile.emplace_back();
        auto fehler =
            art == TSkriptArt::Escape ? EscapeTeil(s, skripte, teil) : ArrayTeil(s, skripte, teil);
        if (!fehler.empty()) return fehler;
    }
    if (ergebnis.teile.empty()) return "kein Skript am Anfang";
    // Points into the memory behind skripte, which must outlive ergebnis.
    ergebnis.nachspann = s;
    return {};
}

std::u16string AlsUtf16(std::string_view text, bool utf8) {
    std::u16string ergebnis;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const ende = p + text.size();
    while (p < ende) {
        char32_t cp = *p;
        int laenge = 1;
        if (utf8) {
            char32_t folge;
            // A byte that starts no valid sequence keeps its own value and advances by one.
            if (const int n = Utf8Folge(p, ende, folge); n > 0) {
                cp = folge;
                laenge = n;
            }
        } else if (Windows1252Codepunkt(*p) != 0) {
            cp = Windows1252Codepunkt(*p);
        }
        p += laenge;
        if (cp > 0xFFFF) {
            // Splits into a surrogate pair: 0x1F600 leaves 0xF600, which gives 0xD83D and 0xDE00.
            cp -= 0x10000;
            ergebnis += static_cast<char16_t>(0xD800 + (cp >> 10));
            ergebnis += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            ergebnis += static_cast<char16_t>(cp);
        }
    }
    return ergebnis;
}
