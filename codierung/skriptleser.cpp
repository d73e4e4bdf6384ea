/*
 * Two small state machines share one object and keep their state in members, so reading can resume
 * on a later line. The tag machine passes characters through AttributZeichen into fixed buffers
 * until a ">" ends the tag, then settles for a script tag whether it is JavaScript. The literal
 * machine looks for the end of strings, templates and regular expressions, and on closing one
 * records a last character from which RegAusdruckErlaubt judges the next "/". Templates nest
 * through the stack vorlagen_: "${" suspends the literal, its matching "}" resumes it.
 * StartTagBeginnen must precede the first StartTagLesen of a tag.
 */
#include "codierung/skriptleser.h"

#include "codierung/intern.h"
#include "codierung/textmodell.h"
#include "codierung/vektoren.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace intern {

namespace {

// The cast matters where char is signed: a byte from 0x80 up would otherwise become a negative
// index.
constexpr bool IstJsLeerraum(char c) {
    return Zeichenart[static_cast<unsigned char>(c)] == TZeichenart::Leer;
}

constexpr bool IstWortzeichen(char c) {
    return Zeichenart[static_cast<unsigned char>(c)] == TZeichenart::Wort;
}

// Nach diesen Wörtern beginnt ein Ausdruck, also kein Geteilt-Zeichen.
constexpr std::string_view SchluesselVorAusdruck[] = {
    "return", "typeof", "case", "do",         "else",  "in",    "of",
    "new",    "delete", "void", "instanceof", "yield", "await", "throw",
};

// Nach diesen Zeichen beginnt ein Ausdruck; als Tabelle, denn jedes "/" im
// Code fragt danach.
constexpr std::array<bool, 256> ZeichenVorAusdruck = [] {
    std::array<bool, 256> t{};
    // ")" and "]" are absent, so the "/" in "f(x) / 2" or "a[0] / 2" divides; after "}" a "/"
    // counts as the start of a regular expression.
    for (const char c : std::string_view("(,=:[!&|?{};+-*%<>~^"))
        t[static_cast<unsigned char>(c)] = true;
    return t;
}();

// Typen, die der Browser als JavaScript ausführt; "module" zählt mit.
constexpr std::string_view JavaScriptTypen[] = {
    "application/ecmascript",
    "application/javascript",
    "application/x-ecmascript",
    "application/x-javascript",
    "text/ecmascript",
    "text/javascript",
    "text/javascript1.0",
    "text/javascript1.1",
    "text/javascript1.2",
    "text/javascript1.3",
    "text/javascript1.4",
    "text/javascript1.5",
    "text/jscript",
    "text/livescript",
    "text/x-ecmascript",
    "text/x-javascript",
    "module",
};

// Compares exactly, so typ must arrive trimmed and in lower case; "text/javascript; charset=utf-8"
// does not match.
bool IstJavaScriptTyp(std::string_view typ) {
    return std::find(std::begin(JavaScriptTypen), std::end(JavaScriptTypen), typ) !=
           std::end(JavaScriptTypen);
}

} // namespace

// Resetting the lengths is enough, since old bytes in the buffers are not read beyond them.
// javaScript_ keeps its last answer until a script tag ends.
void TSkriptLeser::StartTagBeginnen(bool skript) {
    attribut_ = TAttribut::VorName;
    nameLaenge_ = wertLaenge_ = typLaenge_ = spracheLaenge_ = 0;
    typGesehen_ = spracheGesehen_ = false;
    skriptTag_ = skript;
}

// Nur "type" und "language" zählen, jeweils das erste, wie im Browser.
void TSkriptLeser::AttributBeenden() {
    const std::string_view name(name_.data(), nameLaenge_);
    const std::string_view wert(wert_.data(), wertLaenge_);
    // An attribute without a value also counts as seen: "<script type>" leaves typLaenge_ at 0,
    // which TypBestimmen takes as JavaScript. The copy fits because wert_, typ_ and sprache_ have
    // the same size.
    if (name == "type" && !typGesehen_) {
        typGesehen_ = true;
        std::copy(wert.begin(), wert.end(), typ_.begin());
        typLaenge_ = wert.size();
    } else if (name == "language" && !spracheGesehen_) {
        spracheGesehen_ = true;
        std::copy(wert.begin(), wert.end(), sprache_.begin());
        spracheLaenge_ = wert.size();
    }
    nameLaenge_ = wertLaenge_ = 0;
    attribut_ = TAttribut::VorName;
}

// Wie der Browser entscheidet, ob er ein Skript als JavaScript ausführt.
void TSkriptLeser::TypBestimmen() {
    const std::string_view typ = Getrimmt({typ_.data(), typLaenge_});
    const std::string_view sprache = Getrimmt({sprache_.data(), spracheLaenge_});
    // A type attribute decides alone, even when empty. Only without one does language count:
    // "javascript1.2" becomes "text/javascript1.2", which is in the list.
    if (typGesehen_)
        javaScript_ = typ.empty() || IstJavaScriptTyp(typ);
    else if (spracheGesehen_ && !sprache.empty())
        javaScript_ = IstJavaScriptTyp(std::string("text/").append(sprache));
    else
        javaScript_ = true;
}

namespace {

// Was nicht in den Puffer passt, fällt weg: Ein so langer Name oder Wert
// gleicht keinem, nach dem gefragt wird.
template <std::size_t N> void Anhaengen(std::array<char, N>& puffer, std::size_t& laenge, char c) {
    if (laenge < puffer.size()) puffer[laenge++] = KleinASCII(c);
}

} // namespace

// Ein Zeichen des Tags in seinem Zustand; wahr, wenn es das Tag beendet.
bool TSkriptLeser::AttributZeichen(char c) {
    switch (attribut_) {
    case TAttribut::VorName:
        if (IstLeerraum(c) || c == '/') return false;
        if (c == '>') return true;
        Anhaengen(name_, nameLaenge_, c);
        attribut_ = TAttribut::Name;
        return false;
    case TAttribut::Name:
    case TAttribut::NachName:
        // Whitespace does not end the attribute yet, because a "=" may still follow, as in "type =
        // x".
        if (IstLeerraum(c)) {
            attribut_ = TAttribut::NachName;
            return false;
        }
        if (c == '=') {
            attribut_ = TAttribut::VorWert;
            return false;
        }
        // In "defer src=x" the space leads to NachName, and the "s" then ends "defer" with an
        // empty value. AttributBeenden has cleared the name by then, so the same "s" is stored
        // below as the first letter of the next name.
        if (c == '>' || c == '/' || attribut_ == TAttribut::NachName) {
            AttributBeenden();
            if (c == '>') return true;
            if (c == '/') return false;
        }
        Anhaengen(name_, nameLaenge_, c);
        attribut_ = TAttribut::Name;
        return false;
    case TAttribut::VorWert:
        if (IstLeerraum(c)) return false;
        if (c == '>') {
            AttributBeenden();
            return true;
        }
        // The opening quote is remembered so that the other kind, a ">" or whitespace stays part
        // of the value.
        if (c == '"' || c == '\'') {
            wertAnf_ = c;
            attribut_ = TAttribut::WertInAnf;
        } else {
            Anhaengen(wert_, wertLaenge_, c);
            attribut_ = TAttribut::WertOhneAnf;
        }
        return false;
    case TAttribut::WertInAnf:
        if (c == wertAnf_)
            AttributBeenden();
        else
            Anhaengen(wert_, wertLaenge_, c);
        return false;
    case TAttribut::WertOhneAnf:
        // A "/" is not tested here: in "src=a/>" the value is "a/".
        if (c == '>' || IstLeerraum(c)) {
            AttributBeenden();
            return c == '>';
        }
        Anhaengen(wert_, wertLaenge_, c);
        return false;
    }
    return false;
}

std::size_t TSkriptLeser::StartTagLesen(std::string_view zeile, std::size_t ab) {
    for (std::size_t i = ab; i < zeile.size(); ++i) {
        if (!AttributZeichen(zeile[i])) continue;
        // A style tag skips this and leaves the answer for the last script untouched.
        if (skriptTag_) TypBestimmen();
        return i;
    }
    return npos;
}

// With letztes_ at 0, a "/" at the very start of a script opens a regular expression.
void TSkriptLeser::Zuruecksetzen() {
    literal_ = TLiteral::Keins;
    inKlasse_ = false;
    letztes_ = 0;
    wortLaenge_ = 0;
    vorlagen_.clear();
}

// letzt is the index of a word character, not the one after it. In "x = typeof" letzt is 9, anfang
// stops at 4 and laenge is 6. The walk may go back beyond the start of the run, as far as the
// start of the line.
void TSkriptLeser::Wortende(std::string_view zeile, std::size_t letzt) {
    std::size_t anfang = letzt;
    while (anfang > 0 && IstWortzeichen(zeile[anfang - 1]))
        --anfang;
    const std::size_t laenge = letzt + 1 - anfang;
    // The longest keyword, "instanceof", just fills the 10 bytes, so a longer word cannot be one
    // and is stored as length 0.
    if (laenge > wort_.size()) {
        wortLaenge_ = 0;
        return;
    }
    std::memcpy(wort_.data(), zeile.data() + anfang, laenge);
    wortLaenge_ = laenge;
}

void TSkriptLeser::LaufMerkenLang(std::string_view zeile, std::size_t p, std::size_t q) {
    while (q > p && IstJsLeerraum(zeile[q - 1]))
        --q;
    // A run of nothing but whitespace changes nothing: after "return" and some blanks the keyword
    // still counts.
    if (q == p) return;
    letztes_ = zeile[q - 1];
    if (IstWortzeichen(letztes_))
        Wortende(zeile, q - 1);
    else
        wortLaenge_ = 0;
}

bool TSkriptLeser::RegAusdruckErlaubt() const {
    if (letztes_ == 0) return true;
    // After a name or number a "/" divides; after a stored keyword, as in "return /x/", it opens a
    // regular expression.
    if (IstWortzeichen(letztes_)) {
        const std::string_view wort(wort_.data(), wortLaenge_);
        return wortLaenge_ > 0 &&
               std::find(std::begin(SchluesselVorAusdruck), std::end(SchluesselVorAusdruck),
                         wort) != std::end(SchluesselVorAusdruck);
    }
    return ZeichenVorAusdruck[static_cast<unsigned char>(letztes_)];
}

// ab must lie behind the opening character, or a quote would close its own literal at once. Any c
// other than a quote is taken as a regular expression, so the caller must have decided that
// beforehand.
std::size_t TSkriptLeser::LiteralBeginnen(char c, std::string_view zeile, std::size_t ab) {
    switch (c) {
    case '\'': literal_ = TLiteral::Einfach; break;
    case '"': literal_ = TLiteral::Doppelt; break;
    case '`': literal_ = TLiteral::Vorlage; break;
    default: literal_ = TLiteral::RegAusdruck; break;
    }
    inKlasse_ = false;
    return LiteralLesen(zeile, ab);
}

namespace {

// Die Bytes, an denen ein Literal der Art enden oder sich ändern kann.
template <char... Bytes> struct TKandidaten {
    static constexpr bool Ist(char c) { return ((c == Bytes) || ...); }
    // Je Byte ab z ein Bit, wenn es eines davon ist; 16 Bytes ab z lesbar.
    static std::uint32_t Maske(const char* z) {
#ifdef SEITENMANTEL_SSE2
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(z));
        __m128i treffer = _mm_setzero_si128();
        ((treffer = _mm_or_si128(treffer, _mm_cmpeq_epi8(x, _mm_set1_epi8(Bytes)))), ...);
        return static_cast<std::uint32_t>(_mm_movemask_epi8(treffer));
#else
        return Maske(z, 16);
#endif
    }
    // Reads exactly anzahl bytes, so the rest of a line shorter than a block is not overrun.
    static std::uint32_t Maske(const char* z, std::size_t anzahl) {
        std::uint32_t m = 0;
        for (std::size_t k = 0; k < anzahl; ++k)
            m |= static_cast<std::uint32_t>(Ist(z[k])) << k;
        return m;
    }
};

} // namespace

std::size_t TSkriptLeser::LiteralLesen(std::string_view zeile, std::size_t ab) {
    switch (literal_) {
    case TLiteral::Einfach: return LiteralLesenAls<TKandidaten<'\\', '\''>>(zeile, ab);
    case TLiteral::Doppelt: return LiteralLesenAls<TKandidaten<'\\', '"'>>(zeile, ab);
    case TLiteral::Vorlage: return LiteralLesenAls<TKandidaten<'\\', '`', '$'>>(zeile, ab);
    default: return LiteralLesenAls<TKandidaten<'\\', '/', '[', ']'>>(zeile, ab);
    }
}

// Ein Literal einer minifizierten Seite ist oft eine lange Adresse: Die
// Kandidaten eines Blocks von 16 Bytes kommen aus einem Vergleich und werden
// der Reihe nach genommen.
template <class K>
std::size_t TSkriptLeser::LiteralLesenAls(std::string_view zeile, std::size_t ab) {
    const std::size_t n = zeile.size();
    // The recorded character steers the next "/": after a closing quote it divides, after the "{"
    // of "${" it may open a regular expression.
    auto schliessen = [this](char c, std::size_t ende) {
        literal_ = TLiteral::Keins;
        ZeichenMerken(c);
        return ende;
    };
    std::size_t i = ab; // Kandidaten davor zählen nicht mehr (hinter einem "\")
    // An escape can reach past the block: with block 0 and a "\" at 15, i becomes 17, and the next
    // block starts there instead of at 16.
    for (std::size_t block = ab; block < n; block = std::max(i, block + 16)) {
        std::uint32_t maske = n - block >= 16 ? K::Maske(zeile.data() + block)
                                              : K::Maske(zeile.data() + block, n - block);
        // Each round clears the lowest set bit, so candidates come in text order.
        for (; maske != 0; maske &= maske - 1) {
            const std::size_t k = block + static_cast<std::size_t>(std::countr_zero(maske));
            if (k < i) continue;
            const char c = zeile[k];
            if (c == '\\') {
                // Ein "\" am Zeilenende setzt Zeichenkette und Vorlage fort.
                if (k + 1 == n) return literal_ == TLiteral::RegAusdruck ? schliessen('/', n) : n;
                i = k + 2;
                continue;
            }
            switch (literal_) {
            case TLiteral::Einfach:
            case TLiteral::Doppelt: return schliessen(c, k + 1);
            case TLiteral::Vorlage:
                if (c == '`') return schliessen(c, k + 1);
                // The expression is ordinary code, so the literal closes here and a new depth of 0
                // waits for its "}". A "$" without "{" is plain text.
                if (k + 1 < n && zeile[k + 1] == '{') {
                    vorlagen_.push_back(0);
                    return schliessen('{', k + 2);
                }
                break;
            case TLiteral::RegAusdruck:
                // Inside a class "/" does not end the expression: "/[/]/" read from index 1 passes
                // the slash at 2 and returns 5.
                if (c == '[') inKlasse_ = true;
                if (c == ']') inKlasse_ = false;
                if (c == '/' && !inKlasse_) return schliessen(c, k + 1);
                break;
            case TLiteral::Keins: break;
            }
        }
    }
    // Zeichenketten und reguläre Ausdrücke enden spätestens am Zeilenende.
    switch (literal_) {
    case TLiteral::Einfach: return schliessen('\'', n);
    case TLiteral::Doppelt: return schliessen('"', n);
    case TLiteral::RegAusdruck: return schliessen('/', n);
    default: return n;
    }
}

// vorlagen_ must not be empty here or in KlammerZu; InVorlagenAusdruck tells.
void TSkriptLeser::KlammerAuf() {
    ++vorlagen_.back();
    ZeichenMerken('{');
}

bool TSkriptLeser::KlammerZu() {
    // Depth 0 means this "}" belongs to "${" itself. In "${ {a:1} }" the inner "{" raises the
    // depth to 1, the first "}" lowers it to 0, and the second pops the entry and reopens the
    // template.
    if (vorlagen_.back() == 0) {
        vorlagen_.pop_back();
        literal_ = TLiteral::Vorlage;
        inKlasse_ = false;
        return true;
    }
    --vorlagen_.back();
    ZeichenMerken('}');
    return false;
}

} // namespace intern
