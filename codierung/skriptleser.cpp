#include "codierung/skriptleser.h"

#include "codierung/intern.h"
#include "codierung/textmodell.h"

#include <algorithm>
#include <cstring>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace intern {

namespace {

// In JavaScript zählt auch VT als Leerraum.
constexpr bool IstJsLeerraum(char c) {
    return IstLeerraum(c) || c == '\v';
}

// Buchstaben, Ziffern, "_", "$" und alles Nicht-ASCII (Unicode-Bezeichner).
constexpr bool IstWortzeichen(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '$' || u >= 0x80;
}

// Erste Stelle ab i, an der eines der Bytes steht, oder das Zeilenende. Ein
// Literal einer minifizierten Seite ist oft eine lange Adresse; Byte für Byte
// kostete es mehr als der Rest der Zeile.
template <std::size_t N>
std::size_t NaechstesVon(std::string_view zeile, std::size_t i, const char (&bytes)[N]) {
    constexpr std::size_t anzahl = N - 1;
#ifdef __SSE2__
    __m128i gesucht[anzahl];
    for (std::size_t k = 0; k < anzahl; ++k)
        gesucht[k] = _mm_set1_epi8(bytes[k]);
    for (; i + 16 <= zeile.size(); i += 16) {
        const __m128i z = _mm_loadu_si128(reinterpret_cast<const __m128i*>(zeile.data() + i));
        __m128i treffer = _mm_cmpeq_epi8(z, gesucht[0]);
        for (std::size_t k = 1; k < anzahl; ++k)
            treffer = _mm_or_si128(treffer, _mm_cmpeq_epi8(z, gesucht[k]));
        if (const int maske = _mm_movemask_epi8(treffer); maske != 0)
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(maske)));
    }
#endif
    for (; i < zeile.size(); ++i)
        if (std::memchr(bytes, zeile[i], anzahl)) return i;
    return zeile.size();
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

bool IstJavaScriptTyp(std::string_view typ) {
    return std::find(std::begin(JavaScriptTypen), std::end(JavaScriptTypen), typ) !=
           std::end(JavaScriptTypen);
}

} // namespace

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
    if (typGesehen_)
        javaScript_ = typ.empty() || IstJavaScriptTyp(typ);
    else if (spracheGesehen_ && !sprache.empty())
        javaScript_ = IstJavaScriptTyp(std::string("text/").append(sprache));
    else
        javaScript_ = true;
}

std::size_t TSkriptLeser::StartTagLesen(std::string_view zeile, std::size_t ab) {
    // Was nicht in den Puffer passt, fällt weg: Ein so langer Name oder Wert
    // gleicht keinem, nach dem gefragt wird.
    auto anhaengen = [](auto& puffer, std::size_t& laenge, char c) {
        if (laenge < puffer.size()) puffer[laenge++] = KleinASCII(c);
    };
    for (std::size_t i = ab; i < zeile.size(); ++i) {
        const char c = zeile[i];
        switch (attribut_) {
        case TAttribut::VorName:
            if (IstLeerraum(c) || c == '/') continue;
            if (c == '>') break;
            anhaengen(name_, nameLaenge_, c);
            attribut_ = TAttribut::Name;
            continue;
        case TAttribut::Name:
        case TAttribut::NachName:
            if (IstLeerraum(c)) {
                attribut_ = TAttribut::NachName;
                continue;
            }
            if (c == '=') {
                attribut_ = TAttribut::VorWert;
                continue;
            }
            if (c == '>') {
                AttributBeenden();
                break;
            }
            if (c == '/' || attribut_ == TAttribut::NachName) {
                AttributBeenden();
                if (c != '/') {
                    anhaengen(name_, nameLaenge_, c);
                    attribut_ = TAttribut::Name;
                }
                continue;
            }
            anhaengen(name_, nameLaenge_, c);
            continue;
        case TAttribut::VorWert:
            if (IstLeerraum(c)) continue;
            if (c == '>') {
                AttributBeenden();
                break;
            }
            if (c == '"' || c == '\'') {
                wertAnf_ = c;
                attribut_ = TAttribut::WertInAnf;
            } else {
                anhaengen(wert_, wertLaenge_, c);
                attribut_ = TAttribut::WertOhneAnf;
            }
            continue;
        case TAttribut::WertInAnf:
            if (c == wertAnf_)
                AttributBeenden();
            else
                anhaengen(wert_, wertLaenge_, c);
            continue;
        case TAttribut::WertOhneAnf:
            if (c == '>') {
                AttributBeenden();
                break;
            }
            if (IstLeerraum(c))
                AttributBeenden();
            else
                anhaengen(wert_, wertLaenge_, c);
            continue;
        }
        if (skriptTag_) TypBestimmen();
        return i;
    }
    return npos;
}

void TSkriptLeser::Zuruecksetzen() {
    literal_ = TLiteral::Keins;
    inKlasse_ = false;
    letztes_ = 0;
    wortLaenge_ = 0;
    vorlagen_.clear();
}

void TSkriptLeser::Wortende(std::string_view zeile, std::size_t letzt) {
    std::size_t anfang = letzt;
    while (anfang > 0 && IstWortzeichen(zeile[anfang - 1]))
        --anfang;
    const std::size_t laenge = letzt + 1 - anfang;
    if (laenge > wort_.size()) {
        wortLaenge_ = 0;
        return;
    }
    std::memcpy(wort_.data(), zeile.data() + anfang, laenge);
    wortLaenge_ = laenge;
}

void TSkriptLeser::LaufMerken(std::string_view zeile, std::size_t p, std::size_t q) {
    while (q > p && IstJsLeerraum(zeile[q - 1]))
        --q;
    if (q == p) return;
    letztes_ = zeile[q - 1];
    if (IstWortzeichen(letztes_))
        Wortende(zeile, q - 1);
    else
        wortLaenge_ = 0;
}

void TSkriptLeser::ZeichenMerken(char c) {
    if (IstJsLeerraum(c)) return;
    letztes_ = c;
    wortLaenge_ = 0;
}

bool TSkriptLeser::RegAusdruckErlaubt() const {
    if (letztes_ == 0) return true;
    if (IstWortzeichen(letztes_)) {
        const std::string_view wort(wort_.data(), wortLaenge_);
        return wortLaenge_ > 0 &&
               std::find(std::begin(SchluesselVorAusdruck), std::end(SchluesselVorAusdruck),
                         wort) != std::end(SchluesselVorAusdruck);
    }
    return ZeichenVorAusdruck[static_cast<unsigned char>(letztes_)];
}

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

std::size_t TSkriptLeser::LiteralLesen(std::string_view zeile, std::size_t ab) {
    const std::size_t n = zeile.size();
    auto schliessen = [this](char c, std::size_t ende) {
        literal_ = TLiteral::Keins;
        ZeichenMerken(c);
        return ende;
    };
    // Nur an diesen Bytes kann das Literal enden oder sich ändern.
    const auto naechstes = [this, zeile](std::size_t i) {
        switch (literal_) {
        case TLiteral::Einfach: return NaechstesVon(zeile, i, "<\\'");
        case TLiteral::Doppelt: return NaechstesVon(zeile, i, "<\\\"");
        case TLiteral::Vorlage: return NaechstesVon(zeile, i, "<\\`$");
        default: return NaechstesVon(zeile, i, "<\\/[]");
        }
    };
    for (std::size_t i = naechstes(ab); i < n; i = naechstes(i + 1)) {
        const char c = zeile[i];
        if (c == '<' && TeilIst(zeile, i, "</script>", true)) {
            literal_ = TLiteral::Keins;
            return i;
        }
        if (c == '\\') {
            // Ein "\" am Zeilenende setzt Zeichenkette und Vorlage fort.
            if (i + 1 == n) return literal_ == TLiteral::RegAusdruck ? schliessen('/', n) : n;
            ++i;
            continue;
        }
        switch (literal_) {
        case TLiteral::Einfach:
            if (c == '\'') return schliessen(c, i + 1);
            break;
        case TLiteral::Doppelt:
            if (c == '"') return schliessen(c, i + 1);
            break;
        case TLiteral::Vorlage:
            if (c == '`') return schliessen(c, i + 1);
            if (c == '$' && i + 1 < n && zeile[i + 1] == '{') {
                vorlagen_.push_back(0);
                return schliessen('{', i + 2);
            }
            break;
        case TLiteral::RegAusdruck:
            if (c == '[') inKlasse_ = true;
            if (c == ']') inKlasse_ = false;
            if (c == '/' && !inKlasse_) return schliessen(c, i + 1);
            break;
        case TLiteral::Keins: break;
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

void TSkriptLeser::KlammerAuf() {
    ++vorlagen_.back();
    ZeichenMerken('{');
}

bool TSkriptLeser::KlammerZu() {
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
