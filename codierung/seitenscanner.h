// Gemeinsamer Kern der beiden Scanner (Bereinigen und HTML-Codierung).
//
// Konventionen: Eine Seite wird Zeile für Zeile und Position für Position
// gelesen. Jeder Bereich ist ein Flag; sein schließendes Token setzt ihm ein
// Ende (eine Position ab Seitenanfang), damit das Token selbst noch zum
// Bereich gehört. Zu Beginn jeder Position schaltet jeder Bereich ab, dessen
// Ende erreicht ist. Tokens werden nur an der aktuellen Position und nie über
// ein Zeilenende verglichen; nur Elementnamen ohne Rücksicht auf
// ASCII-Groß/klein.
//
// Zwischen zwei Testbytes ändert sich kein Zustand: Solche Läufe gibt der
// Scanner am Stück aus, höchstens bis zum nächsten Ende. Welche Bytes
// Testbytes sind, hängt vom Zustand ab (Klassen unten).
//
// Der Kern kennt Skripte, Stile, HTML-Kommentare, die Kommentare von Skripten
// und Stilen, Start-Tags, JavaScript-Literale und vorformatierten Text; was ein
// Scanner darüber hinaus braucht (Ausgabe, eigene Bereiche, Zeilenumbrüche),
// liefert die abgeleitete Klasse D:
//   TKlassen EigeneTestklassen() const;      // zusätzliche Testbytes
//   void ZeileBeginnen();  void ZeileBeenden();
//   void Lauf(p, q);                         // Bytes [p, q) ohne Test ausgeben
//   void VorTests(p);  void NachTests(p);    // eigene Tests um die des Kerns;
//                                            // VorTests ändert keinen Bereich des Kerns
//   std::size_t Ausgeben(p);                 // Byte p ausgeben; Zahl der Bytes
//   void ZeilenkommentarOeffnen(p);          // "//" oder "<!--" im Skript
//   void SkriptEndet();                      // bei "</script>"
//   std::size_t FliesstextAmStueck(p);       // ab "<" oder "&" außerhalb von
//                                            // Skripten, Stilen, Kommentaren
//                                            // und ohne laufendes Ende selbst
//                                            // ausgeben, was keinen Bereich
//                                            // ändert; zurück kommt, wo die
//                                            // Tests weitergehen (p: sofort)
//
// Im Code von Skripten liest der Kern Literale, Klammern, "*" und "/" am Stück
// und gibt das Gelesene mit einem Lauf aus. Dafür gilt dort für D: An anderen
// Bytes als "<" und den eigenen Testbytes ändern VorTests und NachTests nichts,
// und Ausgeben gibt ein Byte aus wie Lauf und nimmt 1.
#pragma once

#include "codierung/intern.h"
#include "codierung/skriptleser.h"
#include "codierung/textmodell.h"
#include "codierung/vektoren.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace intern {

inline constexpr std::size_t KeinEnde = static_cast<std::size_t>(-1);

// Ein Bereich und die Position ab Seitenanfang, an der er abschaltet; gesetzt
// nur über den Scanner, der sich das nächste Ende aller Bereiche merkt.
struct TBereich {
    bool an = false;
    std::size_t ende = KeinEnde;
    bool EndeSteht() const { return ende != KeinEnde; }
};

// Klassen von Testbytes; ein Byte ist Testbyte, wenn eine seiner Klassen aktiv ist.
using TKlassen = std::uint16_t;
enum : TKlassen {
    kKleiner = 1,     // "<": Elemente und Kommentare, immer
    kSchraeg = 2,     // "/": Beginn von Kommentaren und regulären Ausdrücken
    kMinus = 4,       // "-": Ende eines HTML-Kommentars
    kAnfuehrung = 8,  // ' " `: Literale im JavaScript-Code
    kKlammer = 16,    // "{" "}": Ende von "${...}" in Vorlagen
    kUnd = 32,        // "&": Referenzen
    kEntityEnde = 64, // ";" und Leerzeichen: Ende einer Referenz
    kGroesser = 128,  // ">": Ende eines Tags
    kStern = 256,     // "*": Ende von Blockkommentaren
    kAlleKlassen = 512,
};

inline constexpr std::array<TKlassen, 256> Testklassen = [] {
    std::array<TKlassen, 256> t{};
    t['<'] = kKleiner;
    t['/'] = kSchraeg;
    t['*'] = kStern;
    t['-'] = kMinus;
    t['\''] = t['"'] = t['`'] = kAnfuehrung;
    t['{'] = t['}'] = kKlammer;
    t['&'] = kUnd;
    t[';'] = t[' '] = kEntityEnde;
    t['>'] = kGroesser;
    return t;
}();

// Die Testbytes jeder Auswahl aktiver Klassen, für die Suche mit Vektoren.
struct TTestbytes {
    std::size_t anzahl = 0;
    std::array<unsigned char, 16> bytes{};
};

inline constexpr std::array<TTestbytes, kAlleKlassen> TestbyteListen = [] {
    std::array<TTestbytes, kAlleKlassen> listen{};
    for (int aktiv = 0; aktiv < kAlleKlassen; ++aktiv)
        for (int c = 0; c < 256; ++c)
            if (Testklassen[c] & aktiv) {
                TTestbytes& l = listen[aktiv];
                l.bytes[l.anzahl++] = static_cast<unsigned char>(c);
            }
    return listen;
}();

// Jedes Byte 16-mal, für Vektorvergleiche ohne Vorbereitung je Aufruf.
struct alignas(16) TVervielfacht : std::array<unsigned char, 16> {};
inline constexpr std::array<TVervielfacht, 256> Vervielfacht = [] {
    std::array<TVervielfacht, 256> t{};
    for (int c = 0; c < 256; ++c)
        for (auto& b : t[c])
            b = static_cast<unsigned char>(c);
    return t;
}();

// Das erste c in [p, grenze) oder grenze, für p < grenze. Meist steht es nah
// (das nächste "<" in Markup) oder in einem kurzen Stück gar nicht: die ersten
// 64 Bytes ohne den Aufruf von memchr, gelesen bis lesbar.
[[gnu::always_inline]] inline std::size_t ZeichenSuchen(std::string_view zeile, std::size_t p,
                                                        std::size_t grenze, std::size_t lesbar,
                                                        char c) {
#ifdef SEITENMANTEL_SSE2
    const auto* z = reinterpret_cast<const unsigned char*>(zeile.data());
    const __m128i gesucht = _mm_load_si128(
        reinterpret_cast<const __m128i*>(Vervielfacht[static_cast<unsigned char>(c)].data()));
    for (int i = 0; i < 4 && lesbar - p >= 16; ++i) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(z + p));
        const int maske = _mm_movemask_epi8(_mm_cmpeq_epi8(x, gesucht));
        if (maske != 0)
            return std::min(
                grenze, p + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(maske))));
        if (grenze - p <= 16) return grenze;
        p += 16;
    }
#else
    (void)lesbar;
#endif
    const void* t = std::memchr(zeile.data() + p, c, grenze - p);
    return t ? static_cast<std::size_t>(static_cast<const char*>(t) - zeile.data()) : grenze;
}

#ifdef SEITENMANTEL_SSSE3
// Mit SSSE3 (zur Laufzeit geprüft) erkennt ein Tabellenzugriff je Halbbyte alle
// Testbytes einer Auswahl auf einmal, statt eines Vergleichs je Testbyte.
std::size_t TestbyteSuchenSsse3(const unsigned char* z, std::size_t p, std::size_t grenze,
                                std::size_t lesbar, TKlassen aktiv);
// Bit i für das Byte z[i], wenn es zu einer aktiven Klasse gehört; liest 64 Bytes.
std::uint64_t TestbyteMaske64(const unsigned char* z, TKlassen aktiv);
#endif

// Erste Position in [p, grenze), an der ein Byte einer aktiven Klasse steht.
// Mit SSE2 je 16 Bytes ein Vergleich pro Testbyte, gelesen bis lesbar (dem
// Ende der Seite, auch hinter grenze). Mehr als drei Testbytes (Code von
// Skripten) sucht SSSE3 mit Halbbyte-Tabellen; ohne es erst ab 32 Bytes, denn
// kürzere Läufe (minifizierte Skripte) endet die Schleife Byte für Byte mit
// weniger Befehlen.
[[gnu::always_inline]] inline std::size_t NaechstesTestbyte(std::string_view zeile, std::size_t p,
                                                            std::size_t grenze, std::size_t lesbar,
                                                            TKlassen aktiv) {
    const auto* z = reinterpret_cast<const unsigned char*>(zeile.data());
    if (aktiv == kKleiner) return ZeichenSuchen(zeile, p, grenze, lesbar, '<');
#ifdef SEITENMANTEL_SSE2
    const TTestbytes& liste = TestbyteListen[aktiv];
#ifdef SEITENMANTEL_SSSE3
    if (liste.anzahl > 3 && Prozessor.ssse3)
        return TestbyteSuchenSsse3(z, p, grenze, lesbar, aktiv);
#endif
    const auto vektor = [&liste](std::size_t i) {
        return _mm_load_si128(
            reinterpret_cast<const __m128i*>(Vervielfacht[liste.bytes[i]].data()));
    };
    if (liste.anzahl <= 3) {
        // Fließtext und Tags: drei feste Vergleiche, die auch kurze Läufe
        // billiger enden als Byte für Byte. Die Liste ist mit NUL aufgefüllt,
        // und vor grenze steht kein NUL (dort endet jede Zeile).
        const __m128i a = vektor(0);
        const __m128i b = vektor(1);
        const __m128i c = vektor(2);
        for (; p < grenze && lesbar - p >= 16; p += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(z + p));
            const __m128i treffer = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(x, a), _mm_cmpeq_epi8(x, b)), _mm_cmpeq_epi8(x, c));
            if (const int maske = _mm_movemask_epi8(treffer); maske != 0)
                return std::min(grenze, p + static_cast<std::size_t>(
                                                __builtin_ctz(static_cast<unsigned>(maske))));
        }
        if (p >= grenze) return grenze;
    } else if (grenze - p >= 32) {
        for (; p < grenze && lesbar - p >= 16; p += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(z + p));
            __m128i treffer = _mm_setzero_si128();
            for (std::size_t i = 0; i < liste.anzahl; ++i)
                treffer = _mm_or_si128(treffer, _mm_cmpeq_epi8(x, vektor(i)));
            if (const int maske = _mm_movemask_epi8(treffer); maske != 0)
                return std::min(grenze, p + static_cast<std::size_t>(
                                                __builtin_ctz(static_cast<unsigned>(maske))));
        }
        if (p >= grenze) return grenze;
    }
#else
    (void)lesbar;
#endif
    while (p < grenze && (Testklassen[z[p]] & aktiv) == 0)
        ++p;
    return p;
}

// NaechstesTestbyte für viele Suchen nah hintereinander auf einer Zeile, wie
// in minifiziertem Code, wo alle paar Bytes ein Testbyte steht: Die Testbytes
// der nächsten 64 Bytes stehen als Bits einer Maske da, und jede Suche darin
// ist ein Bitbefehl statt eines Aufrufs.
class TStopps {
  public:
    std::size_t Naechster(std::string_view zeile, std::size_t p, std::size_t grenze,
                          std::size_t lesbar, TKlassen aktiv) {
#ifdef SEITENMANTEL_SSSE3
        if (Prozessor.ssse3) {
            for (;;) {
                if (aktiv != klassen_ || p < ab_ || p - ab_ >= 64) {
                    if (lesbar - p < 64) break;
                    ab_ = p;
                    klassen_ = aktiv;
                    maske_ = TestbyteMaske64(
                        reinterpret_cast<const unsigned char*>(zeile.data()) + p, aktiv);
                }
                if (const std::uint64_t rest = maske_ >> (p - ab_); rest != 0)
                    return std::min(grenze, p + static_cast<std::size_t>(__builtin_ctzll(rest)));
                p = ab_ + 64;
                if (p >= grenze) return grenze;
            }
        }
#endif
        return NaechstesTestbyte(zeile, p, grenze, lesbar, aktiv);
    }

  private:
    std::size_t ab_ = 0;
    std::uint64_t maske_ = 0;
    TKlassen klassen_ = 0; // keine Klasse: noch keine Maske
};

// Elemente, in denen Zeilenumbrüche sichtbar sind.
enum class TVorformat { Keins, Pre, Listing, Xmp, Textarea };

// Elemente, deren Tags den Tokenizer umschalten oder deren Zeilenumbrüche zählen.
enum class TElement : std::uint8_t {
    Keins,
    Skript,
    Stil,
    Pre,
    Listing,
    Xmp,
    Textarea,
    Title,
    Iframe,
    Noembed,
    Noframes,
    Plaintext,
    Svg,
    Math,
};

// Inhalt, in dem der Tokenizer kein Tag und keinen Kommentar sieht: RCDATA
// (title, textarea: Referenzen gelten), Rohtext (xmp, iframe, noembed,
// noframes) bis zu seinem End-Tag, plaintext bis zum Ende der Seite.
enum class TRoh : std::uint8_t { Keins, Rcdata, Rohtext, Plaintext };

// Zustände der Skriptdaten: "<!--" maskiert, darin "<script" doppelt maskiert;
// dort beendet "</script" das Element nicht.
enum class TMaske : std::uint8_t { Keine, Maskiert, Doppelt };

// Eigene: Zahl der eigenen Bereiche von D (Eigener(0) ...). Die Bereiche sind
// einzelne Mitglieder statt Verweise in ein Feld: so kostet jede Abfrage an
// einem Testbyte einen Speicherzugriff statt zwei.
template <class D, std::size_t Eigene> class TSeitenScanner {
  public:
    // naechster_ zeigt in das Objekt selbst: eine Kopie zeigte in das Original.
    TSeitenScanner() = default;
    TSeitenScanner(const TSeitenScanner&) = delete;
    TSeitenScanner& operator=(const TSeitenScanner&) = delete;

  protected:
    // Die ganze Seite, Zeile für Zeile; die Suche nach Testbytes darf bis zu
    // ihrem Ende lesen.
    void SeiteLesen(std::string_view text) {
        textAnfang_ = text.data();
        textEnde_ = text.data() + text.size();
        ZeilenDurchgehen(text, [this](std::string_view zeile) {
            ZeileLesen(zeile);
            return !d().Aufhoeren();
        });
    }
    // D hört mit einer eigenen Aufhoeren() vorzeitig auf, auch mitten in einer Zeile.
    static constexpr bool Aufhoeren() { return false; }
    TVorformat Vorformat() const { return vorformat_; }
    // Der Inhalt beginnt hinter dem ">" seines Start-Tags.
    TRoh Roh() const { return rohStart_.an ? TRoh::Keins : roh_; }
    // Kann das Skript doppelt maskiert werden? Dann hängt sein Ende an jedem
    // "<!--", "-->" und "<script" darin: Kein Kommentar darf wegfallen.
    bool SkriptDoppelt() const { return skript.an && skriptDoppelt_; }
    TBereich& Eigener(std::size_t i) { return eigene_[i]; }
    const TBereich& Eigener(std::size_t i) const { return eigene_[i]; }

    // Bei den Tests an Position p gesetzt: die laenge Bytes ab p gehören noch dazu.
    void EndetNach(TBereich& b, std::size_t p, std::size_t laenge) {
        EndeSetzen(b, zeilenAnfang_ + p + laenge);
    }
    // Der Bereich schaltet an Position ende dieser Zeile ab (ende hinter der
    // aktuellen Position).
    void EndetVor(TBereich& b, std::size_t ende) { EndeSetzen(b, zeilenAnfang_ + ende); }
    void EndeAufheben(TBereich& b) { EndeSetzen(b, KeinEnde); }
    bool SchlichtesTag(std::size_t p) const;
    // Hinter dem Ende eines HTML-Kommentars ab p ("<!--" außerhalb von Skripten
    // und Stilen), wenn er auf der Zeile endet und vorher kein Byte der Klassen
    // steht, die außer "-" in ihm Tests auslösen; sonst 0.
    std::size_t SchlichterKommentar(std::size_t p, TKlassen klassen) const {
        if (!TeilIst(zeile_, p, "<!--", false)) return 0;
        if (const std::size_t sofort = KommentarSofortZu(p)) return sofort;
        for (std::size_t m = p + 4;; ++m) {
            m = Suchen(m, klassen | kMinus);
            if (m == zeile_.size() || zeile_[m] != '-') return 0;
            // Browser schließen einen Kommentar auch mit "--!>".
            if (TeilIst(zeile_, m, "-->", false)) return m + 3;
            if (TeilIst(zeile_, m, "--!>", false)) return m + 4;
        }
    }
    // "<!-->" und "<!--->" sind ganze Kommentare: Länge ab p, sonst 0. Ein
    // späteres Ende beginnt frühestens hinter "<!--" ("<!--!>" bleibt offen).
    std::size_t KommentarSofortZu(std::size_t p) const {
        if (p + 4 < zeile_.size() && zeile_[p + 4] == '>') return p + 5;
        if (TeilIst(zeile_, p + 4, "->", false)) return p + 6;
        return 0;
    }
    // Außerhalb von Skripten, Stilen, Kommentaren und Rohtext und nicht im
    // Innern eines Tags: wo an p ein Tag beginnen kann.
    bool ImMarkup(std::size_t p) const {
        return !skript.an && !stil.an && !kommentar.an && !bogus_.an && roh_ == TRoh::Keins &&
               !ImTag(p);
    }
    // Steht p im Innern eines Tags, hinter seinem "<" und vor dem ">", das es
    // beendet? Ein ">" oder "<" dort ist Text eines Namens oder Werts.
    bool ImTag(std::size_t p) const {
        const std::size_t position = zeilenAnfang_ + p;
        return tag_.an && position != tagAnfang_ && position + 1 != tag_.ende;
    }
    // Hinter dem ">", das das Tag ab p ("<" oder "</" vor einem Buchstaben)
    // Beginnt an p ein Tag im Sinn des Tokenizers: "<" oder "</" vor einem Buchstaben?
    bool EchtesTag(std::size_t p) const {
        const std::size_t name = p + 1 < zeile_.size() && zeile_[p + 1] == '/' ? p + 2 : p + 1;
        return name < zeile_.size() && (zeile_[name] | 0x20) >= 'a' && (zeile_[name] | 0x20) <= 'z';
    }
    // Hinter dem ">", das das Tag ab p ("<" oder "</" vor einem Buchstaben)
    // beendet, wenn es auf der Zeile steht; sonst npos. Ohne Anführungszeichen
    // vor dem ersten ">" (die meisten Tags: "<p>", "</td>") ist es das Ende,
    // ohne die Zustände des Tokenizers: Das spart dem Bereiniger 10 bis 15 %
    // (bench_codierung, Bereinigen), und er bestimmt mit zwei Fäden die Zeit.
    std::size_t TagEndeAufZeile(std::size_t p) const {
        const std::size_t ab = p + (zeile_[p + 1] == '/' ? 2 : 1);
#ifdef SEITENMANTEL_SSE2
        if (Lesbar(ab) >= 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(zeile_.data() + ab));
            const auto gleich = [&x](char c) {
                return _mm_cmpeq_epi8(x, _mm_load_si128(reinterpret_cast<const __m128i*>(
                                             Vervielfacht[static_cast<unsigned char>(c)].data())));
            };
            const auto gt = static_cast<unsigned>(_mm_movemask_epi8(gleich('>')));
            const auto anf =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(gleich('"'), gleich('\''))));
            // Die Bytes vor dem ersten ">" ohne Anführungszeichen.
            if (gt != 0 && (anf & ((gt & -gt) - 1)) == 0) {
                const std::size_t ende = ab + static_cast<std::size_t>(__builtin_ctz(gt)) + 1;
                if (ende <= zeile_.size()) return ende;
            }
        }
#endif
        TTagZustand z = TTagZustand::Name;
        return TagLesen(zeile_, ab, z);
    }
    // So viele Bytes ab p darf ein Vektorzugriff lesen: bis zum Ende der Seite.
    std::size_t Lesbar(std::size_t p) const {
        return static_cast<std::size_t>(textEnde_ - zeile_.data()) - p;
    }
    // Das nächste Byte der Klassen ab p auf der Zeile, oder ihr Ende.
    std::size_t Suchen(std::size_t p, TKlassen klassen) const {
        return NaechstesTestbyte(zeile_, p, zeile_.size(), Lesbar(0), klassen);
    }

    TBereich skript;
    TBereich stil;
    TBereich kommentar;
    TBereich skriptKommentar;
    TBereich stilKommentar;
    bool zeilenKommentar = false;
    // Ein Zeilenkommentar, den D stehen lässt: in ihm beginnt trotzdem nichts.
    bool zeilenKommentarBehalten = false;
    std::string_view zeile_;

  private:
    D& d() {
        return static_cast<D&>(*this);
    }

    void ZeileLesen(std::string_view zeile);
    void EndeSetzen(TBereich& b, std::size_t ende);
    void EndenErreicht(std::size_t position);
    void NaechstesBestimmen();
    void Verschieben(std::size_t k);
    // Jeder Bereich einzeln genannt: so greift f ohne Zeigerliste zu.
    template <class F> void JederBereich(F&& f) {
        f(skript);
        f(stil);
        f(kommentar);
        f(skriptKommentar);
        f(stilKommentar);
        f(startTag_);
        f(literal_);
        f(rohStart_);
        f(bogus_);
        f(tag_);
        for (TBereich& b : eigene_)
            f(b);
    }

    bool JsCode() const {
        return skript.an && !skript.EndeSteht() && !startTag_.an && js_.IstJavaScript() &&
               !literal_.an && !zeilenKommentar && !skriptKommentar.an &&
               !zeilenKommentarBehalten && endTagOffen_ == nullptr;
    }
    // Endet der Bereich schon (sein End-Tag ist gelesen)?
    bool Endet(const TBereich& b) const {
        return b.EndeSteht() || endTagOffen_ == &b;
    }
    TKlassen Aktiv(bool code) const;
    std::size_t NaechsterTest(std::size_t p, bool code) const;
    void ZeilenanfangImSkript();
    void Tests(std::size_t p, bool code);
    void KleinerTests(std::size_t p, bool code);
    void SkriptTests(std::size_t p, bool code);
    void MarkupTests(std::size_t p);
    bool KommentarBeginnt(std::size_t p);
    bool FremdVerlassen(std::size_t p, TElement art, bool ende);
    void ElementEndTag(TElement art);
    void ElementBeginnt(std::size_t p, TElement art);
    void ElementEndet(TBereich& b, std::size_t p, std::size_t name);
    void MaskeSetzen(TMaske m) {
        maske_ = m;
    }
    bool Ausbruch(std::size_t n) const;
    bool DoppeltMaskierbar(std::size_t ab) const;
    // Ebenen in svg und math: fremder Inhalt oder, in title, desc und
    // foreignObject von svg und in mi, mo, mn, ms, mtext von math, wieder HTML.
    enum class TFremd : std::uint8_t { Svg, Math, SvgHtml, MathHtml };
    TFremd Oben() const {
        return fremd_ <= fremdArt_.size() ? fremdArt_[fremd_ - 1] : TFremd::Svg;
    }
    bool Fremd() const {
        return fremd_ > 0 && (Oben() == TFremd::Svg || Oben() == TFremd::Math);
    }
    // "<svg/>" bleibt leer: "/" unmittelbar vor dem ">", das das Tag beendet.
    // math heißt die Ebene, die mit "<math" begann (in svg ist sie svg).
    void FremdBeginnen(TFremd art, bool math = false) {
        if (tag_.EndeSteht() && tagZustand_ == TTagZustand::Schraeg) return;
        if (fremd_ < fremdArt_.size()) {
            fremdArt_[fremd_] = art;
            fremdMathName_[fremd_] = math;
        }
        ++fremd_;
    }
    bool FremdEndTag(std::size_t n);
    bool HtmlEbene(std::size_t n, TFremd oben) const {
        if (oben == TFremd::Svg)
            return NameIst(zeile_, n, "title") || NameIst(zeile_, n, "desc") ||
                   NameIst(zeile_, n, "foreignobject");
        return NameIst(zeile_, n, "mi") || NameIst(zeile_, n, "mo") || NameIst(zeile_, n, "mn") ||
               NameIst(zeile_, n, "ms") || NameIst(zeile_, n, "mtext");
    }
    void SchraegTests(std::size_t p, bool code);
    void SternTests(std::size_t p, bool code);
    void MinusTests(std::size_t p);
    void KlammerTest(char c, std::size_t p);
    void StartTagOeffnen(std::size_t p, bool istSkript);
    void TagOeffnen(std::size_t p);
    void LiteralOeffnen(char c, std::size_t p);
    void LiteralBis(std::size_t ende);
    TElement ElementName(std::size_t n) const;
    std::size_t CodeAmStueck(std::size_t p);
    bool CodeZeichen(std::size_t p, TKlassen imCode, std::size_t& e);
    std::size_t CodeVersuchen(std::size_t p) {
        if (!Schnellwege || naechstesEnde_ != KeinEnde || stil.an) return p;
        return CodeAmStueck(p);
    }
    std::size_t AmStueckVersuchen(std::size_t p) {
        if (!Schnellwege || skript.an || stil.an || kommentar.an || startTag_.an || literal_.an ||
            bogus_.an || tag_.an || roh_ != TRoh::Keins || naechstesEnde_ != KeinEnde)
            return p;
        return d().FliesstextAmStueck(p);
    }

    TBereich startTag_;
    TBereich literal_;
    std::array<TBereich, Eigene> eigene_{};
    TSkriptLeser js_;
    TVorformat vorformat_ = TVorformat::Keins;
    TRoh roh_ = TRoh::Keins;
    TElement rohElement_ = TElement::Keins; // dessen End-Tag den Rohtext beendet
    TBereich rohStart_;                     // das Start-Tag des Rohtexts
    TBereich bogus_;            // "<!x", "<?", "</1": ein Kommentar bis ">", den niemand löscht
    TBereich tag_;              // ein Tag außerhalb von Skripten und Stilen bis zu seinem ">"
    std::size_t tagAnfang_ = 0; // Position seines "<"
    TTagZustand tagZustand_ = TTagZustand::Name; // am Ende der Zeile, wenn es weitergeht
    TMaske maske_ = TMaske::Keine;
    std::size_t fremd_ = 0;             // Tiefe in svg und math
    std::array<TFremd, 64> fremdArt_{}; // die Ebenen, soweit gemerkt
    std::array<bool, 64> fremdMathName_{};
    bool skriptDoppelt_ = false;      // siehe SkriptDoppelt
    std::size_t kommentarAb_ = 0;     // ab hier kann der offene Kommentar enden
    std::size_t blockKommentarAb_ = 0; // ebenso ein Blockkommentar in Skript oder Stil
    TBereich* endTagOffen_ = nullptr; // Skript oder Stil, dessen End-Tag noch kein ">" hat
    TTagZustand endTagZustand_ = TTagZustand::Name; // wo es am Zeilenende steht
    const char* textAnfang_ = nullptr;
    const char* textEnde_ = nullptr;
    std::size_t zeilenAnfang_ = 0;         // Position der Zeile ab Seitenanfang
    std::size_t naechstesEnde_ = KeinEnde; // das kleinste Ende aller Bereiche
    TBereich* naechster_ = nullptr;        // ein Bereich mit diesem Ende
    std::size_t laufend_ = 0;              // so viele Bereiche haben ein Ende
};

template <class D, std::size_t E> void TSeitenScanner<D, E>::ZeileLesen(std::string_view zeile) {
    zeile_ = zeile;
    zeilenAnfang_ = static_cast<std::size_t>(zeile.data() - textAnfang_);
    d().ZeileBeginnen();
    zeilenKommentar = false;
    zeilenKommentarBehalten = false;
    ZeilenanfangImSkript();
    const std::size_t n = zeile.size();
    std::size_t p = 0;
    // Ob D aufhören will, nur alle 4 KB: die Frage liest Speicher, der Vergleich nicht.
    std::size_t fragenAb = 0;
    while (p < n) {
        if (p >= fragenAb) {
            if (d().Aufhoeren()) break;
            fragenAb = p + (std::size_t{4} << 10);
        }
        // Einmal je Testbyte: nur ein Ende oder die Tests ändern, ob Code vorliegt.
        bool code = JsCode();
        const std::size_t q = NaechsterTest(p, code);
        if (q > p) {
            d().Lauf(p, q);
            if (code) js_.LaufMerken(zeile, p, q);
            p = q;
            if (p == n) break;
        }
        if (zeilenAnfang_ + p >= naechstesEnde_) {
            EndenErreicht(zeilenAnfang_ + p);
            code = JsCode();
        }
        if (!code && (zeile_[p] == '<' || zeile_[p] == '&')) {
            if (const std::size_t e = AmStueckVersuchen(p); e != p) {
                p = e;
                continue;
            }
        } else if (code) {
            if (const std::size_t e = CodeVersuchen(p); e != p) {
                p = e;
                continue;
            }
        }
        d().VorTests(p);
        Tests(p, code);
        d().NachTests(p);
        const std::size_t k = d().Ausgeben(p);
        // Die Folgebytes eines Zeichens, das Ausgeben ganz nimmt, sind keine
        // Positionen: laufende Enden rücken um sie weiter.
        if (k > 1 && naechstesEnde_ != KeinEnde) Verschieben(k - 1);
        p += k;
    }
    d().ZeileBeenden();
}

template <class D, std::size_t E>
void TSeitenScanner<D, E>::EndeSetzen(TBereich& b, std::size_t ende) {
    laufend_ = laufend_ + (ende != KeinEnde) - b.EndeSteht();
    b.ende = ende;
    if (ende < naechstesEnde_) {
        naechstesEnde_ = ende;
        naechster_ = &b;
    } else if (&b == naechster_) {
        NaechstesBestimmen();
    }
}

template <class D, std::size_t E> void TSeitenScanner<D, E>::NaechstesBestimmen() {
    naechstesEnde_ = KeinEnde;
    naechster_ = nullptr;
    JederBereich([this](TBereich& b) {
        if (b.ende < naechstesEnde_) {
            naechstesEnde_ = b.ende;
            naechster_ = &b;
        }
    });
}

template <class D, std::size_t E> void TSeitenScanner<D, E>::EndenErreicht(std::size_t position) {
    // Meist läuft nur ein Ende (ein Tag, eine Referenz): dann ohne Suche.
    if (laufend_ == 1) {
        naechster_->an = false;
        naechster_->ende = KeinEnde;
        naechster_ = nullptr;
        naechstesEnde_ = KeinEnde;
        laufend_ = 0;
        return;
    }
    JederBereich([this, position](TBereich& b) {
        if (b.ende <= position) {
            b.an = false;
            b.ende = KeinEnde;
            --laufend_;
        }
    });
    NaechstesBestimmen();
}

template <class D, std::size_t E> void TSeitenScanner<D, E>::Verschieben(std::size_t k) {
    JederBereich([k](TBereich& b) {
        if (b.EndeSteht()) b.ende += k;
    });
    naechstesEnde_ += k;
}

template <class D, std::size_t E> TKlassen TSeitenScanner<D, E>::Aktiv(bool code) const {
    TKlassen aktiv = kKleiner | static_cast<const D&>(*this).EigeneTestklassen();
    // JavaScript-Code gibt es nur in Skripten: außerhalb bleibt es bei zwei Abfragen.
    // Außerhalb von Code tun "/" und "*" nur in Stilen und Kommentaren etwas: so
    // hält ein langer Kommentar nicht an jedem "/" an.
    if (skript.an || stil.an) {
        if (code)
            aktiv |= kSchraeg | kStern |
                     (js_.InVorlagenAusdruck() ? kAnfuehrung | kKlammer : kAnfuehrung);
        if (stil.an && !startTag_.an) aktiv |= kSchraeg;
        if (skriptKommentar.an || stilKommentar.an) aktiv |= kStern;
        if (maske_ != TMaske::Keine) aktiv |= kMinus;
    } else if (kommentar.an) {
        aktiv |= kMinus;
    }
    return aktiv;
}

// Der nächste Test: am nächsten Testbyte, spätestens am nächsten Ende.
template <class D, std::size_t E>
std::size_t TSeitenScanner<D, E>::NaechsterTest(std::size_t p, bool code) const {
    const std::size_t position = zeilenAnfang_ + p;
    const std::size_t bisEnde = naechstesEnde_ > position ? naechstesEnde_ - position : 0;
    const std::size_t frei = std::min(zeile_.size() - p, bisEnde);
    return NaechstesTestbyte(zeile_, p, p + frei, Lesbar(0), Aktiv(code));
}

// Ein Byte des Codes an p für CodeAmStueck. Falsch, wenn die Tests es lesen
// (Kommentar, "<", eigene Testbytes); sonst steht in e, wo das Literal endet,
// das dort beginnt oder weitergeht, oder KeinEnde für ein gewöhnliches Zeichen.
template <class D, std::size_t E>
[[gnu::always_inline]] inline bool TSeitenScanner<D, E>::CodeZeichen(std::size_t p, TKlassen imCode,
                                                                     std::size_t& e) {
    const char c = zeile_[p];
    e = KeinEnde;
    switch (c) {
    case '\'':
    case '"':
    case '`': e = js_.LiteralBeginnen(c, zeile_, p + 1); return true;
    case '/':
        if (p + 1 < zeile_.size() && (zeile_[p + 1] == '/' || zeile_[p + 1] == '*')) return false;
        if (js_.RegAusdruckErlaubt())
            e = js_.LiteralBeginnen('/', zeile_, p + 1);
        else
            js_.ZeichenMerken('/');
        return true;
    case '{':
    case '}':
        if (!js_.InVorlagenAusdruck())
            js_.ZeichenMerken(c);
        else if (c == '{')
            js_.KlammerAuf();
        else if (js_.KlammerZu())
            e = js_.LiteralFortsetzenAb(zeile_, p + 1);
        return true;
    case '*': js_.ZeichenMerken('*'); return true;
    default:
        // "<" und die eigenen Testbytes gehören zu den Tests; ein anderes
        // Byte steht hier nur hinter einem Literal.
        if (Testklassen[static_cast<unsigned char>(c)] & imCode) return false;
        js_.ZeichenMerken(c);
        return true;
    }
}

// Code eines Skripts ab p (ohne laufendes Ende, außerhalb von Stilen): Was die
// Tests an Literalen, Klammern, "*" und "/" täten, geschieht hier ohne ihren
// Zyklus, und das Gelesene geht mit einem Lauf hinaus. Zurück kommt, wo die
// Tests weitergehen: an "<", an einem Kommentar, an einem eigenen Testbyte von
// D, hinter dem Anfang eines Literals, in dem eines davon steht oder das über
// die Zeile reicht; p, wenn schon das Byte an p dorthin gehört.
template <class D, std::size_t E> std::size_t TSeitenScanner<D, E>::CodeAmStueck(std::size_t p) {
    const std::size_t n = zeile_.size();
    const std::size_t lesbar = Lesbar(0);
    const TKlassen eigene = static_cast<const D&>(*this).EigeneTestklassen();
    // In maskierten Skriptdaten beendet "-->" die Maske, auch in Literalen.
    const TKlassen imLiteral =
        static_cast<TKlassen>(kKleiner | eigene | (maske_ != TMaske::Keine) * kMinus);
    const TKlassen imCode = imLiteral | kSchraeg | kStern | kAnfuehrung;
    TStopps stopps;
    std::size_t anfang = p;
    // Bis vor bis gelesen; weiter geht es an bis.
    const auto abgeben = [this, &anfang](std::size_t bis) {
        if (bis > anfang) d().Lauf(anfang, bis);
        anfang = bis;
        return bis;
    };
    for (;;) {
        std::size_t e; // hinter dem Literal ab p + 1
        if (!CodeZeichen(p, imCode, e)) return abgeben(p);
        if (e == KeinEnde) {
            ++p;
        } else {
            // Ein Literal, das nicht vor dem Zeilenende schließt oder Tests
            // enthält, lesen die Tests weiter, wie nach ihrem eigenen Beginn.
            if (js_.LiteralOffen() || e == n ||
                NaechstesTestbyte(zeile_, p + 1, e, lesbar, imLiteral) < e) {
                LiteralBis(e);
                return abgeben(p + 1);
            }
            // Das Byte hinter dem Literal ist eine Position der Tests, auch
            // wenn es kein Testbyte ist.
            p = e;
            continue;
        }
        const TKlassen aktiv = js_.InVorlagenAusdruck() ? imCode | kKlammer : imCode;
        const std::size_t q = stopps.Naechster(zeile_, p, n, lesbar, aktiv);
        if (q > p) js_.LaufMerken(zeile_, p, q);
        if (q == n) return abgeben(n);
        p = q;
        // Ein minifiziertes Skript ist eine lange Zeile: Stücke davon gehen
        // schon hinaus, damit eine Stufe, der der Anfang reicht, früh aufhört.
        if (p - anfang >= (std::size_t{4} << 10)) {
            abgeben(p);
            if (d().Aufhoeren()) return p;
        }
    }
}

// Start-Tags und Literale, die über das Zeilenende reichen, gehen hier weiter.
template <class D, std::size_t E> void TSeitenScanner<D, E>::ZeilenanfangImSkript() {
    if (tag_.an && !tag_.EndeSteht()) {
        TagZeilenumbruch(tagZustand_);
        if (const std::size_t ende = TagLesen(zeile_, 0, tagZustand_);
            ende != std::string_view::npos) {
            EndetVor(tag_, ende);
            if (rohStart_.an) EndetVor(rohStart_, ende);
        }
        return;
    }
    if (bogus_.an && !bogus_.EndeSteht()) {
        if (const std::size_t gt = zeile_.find('>'); gt != std::string_view::npos)
            EndetVor(bogus_, gt + 1);
        return;
    }
    if (endTagOffen_) {
        TagZeilenumbruch(endTagZustand_);
        if (const std::size_t ende = TagLesen(zeile_, 0, endTagZustand_);
            ende != std::string_view::npos) {
            TBereich& b = *endTagOffen_;
            endTagOffen_ = nullptr;
            EndetVor(b, ende);
        }
        return;
    }
    if (startTag_.an && !startTag_.EndeSteht()) {
        js_.StartTagZeilenumbruch();
        const std::size_t ende = js_.StartTagLesen(zeile_, 0);
        if (ende != TSkriptLeser::npos) EndetVor(startTag_, ende + 1);
    } else if (literal_.an && !literal_.EndeSteht()) {
        const std::size_t ende = js_.LiteralFortsetzen(zeile_);
        if (js_.LiteralOffen()) return;
        if (ende == 0)
            literal_.an = false;
        else
            EndetVor(literal_, ende);
    }
}

template <class D, std::size_t E> void TSeitenScanner<D, E>::Tests(std::size_t p, bool code) {
    const char c = zeile_[p];
    switch (c) {
    case '<': KleinerTests(p, code); break;
    case '/': SchraegTests(p, code); break;
    case '*': SternTests(p, code); break;
    case '-':
        MinusTests(p);
        if (code) js_.ZeichenMerken(c);
        break;
    case '>':
        if (code) js_.ZeichenMerken(c);
        break;
    case '\'':
    case '"':
    case '`':
        if (code) LiteralOeffnen(c, p);
        break;
    case '{':
    case '}':
        if (code && js_.InVorlagenAusdruck())
            KlammerTest(c, p);
        else if (code)
            js_.ZeichenMerken(c);
        break;
    default:
        if (code) js_.ZeichenMerken(c);
        break;
    }
}

template <class D, std::size_t E>
void TSeitenScanner<D, E>::KleinerTests(std::size_t p, bool code) {
    // Wie im Tokenizer: Im Kommentar und in einem Tag beginnt nichts; in
    // Skripten, Stilen und Rohtext zählt nur das eigene End-Tag (in Skripten
    // auch die Maske).
    if (kommentar.an || startTag_.an || bogus_.an || tag_.an) return;
    if (skript.an) {
        if (!Endet(skript)) SkriptTests(p, code);
        return;
    }
    if (stil.an) {
        if (!Endet(stil) && EndTagIst(zeile_, p, "style")) ElementEndet(stil, p, 5);
        return;
    }
    if (roh_ != TRoh::Keins) {
        if (roh_ != TRoh::Plaintext && p + 1 < zeile_.size() && zeile_[p + 1] == '/' &&
            ElementName(p + 2) == rohElement_) {
            roh_ = TRoh::Keins;
            // Das End-Tag ist ein Tag: in ihm beginnt kein Kommentar.
            TagOeffnen(p);
            // Das End-Tag schließt nur dieses Element, keine Ebene von svg oder math.
            if ((rohElement_ == TElement::Xmp && vorformat_ == TVorformat::Xmp) ||
                (rohElement_ == TElement::Textarea && vorformat_ == TVorformat::Textarea))
                vorformat_ = TVorformat::Keins;
        }
        return;
    }
    MarkupTests(p);
}

// Skriptdaten: das End-Tag, "<!--" und "<script" der Masken; "<!--" liest der
// Browser im Code außerdem wie "//".
template <class D, std::size_t E> void TSeitenScanner<D, E>::SkriptTests(std::size_t p, bool code) {
    const char n = p + 1 < zeile_.size() ? zeile_[p + 1] : '\0';
    if (n == '/' && SkriptEndTag(zeile_, p)) {
        if (maske_ == TMaske::Doppelt) {
            MaskeSetzen(TMaske::Maskiert);
        } else {
            ElementEndet(skript, p, 6);
            return;
        }
    } else if (n == '!' && TeilIst(zeile_, p, "<!--", false)) {
        if (maske_ == TMaske::Keine) MaskeSetzen(TMaske::Maskiert);
        if (code) {
            d().ZeilenkommentarOeffnen(p);
            return;
        }
    } else if (maske_ == TMaske::Maskiert && NameIst(zeile_, p + 1, "script")) {
        MaskeSetzen(TMaske::Doppelt);
    }
    if (code && JsCode()) js_.ZeichenMerken('<');
}

// Skript oder Stil enden mit ihrem End-Tag bis zu dessen ">", auch auf einer
// späteren Zeile. Was im Skript offen ist (Literal, Kommentar), endet vor ihm.
template <class D, std::size_t E>
void TSeitenScanner<D, E>::ElementEndet(TBereich& b, std::size_t p, std::size_t name) {
    if (&b == &skript) {
        for (TBereich* offen : {&literal_, &skriptKommentar}) {
            EndeAufheben(*offen);
            offen->an = false;
        }
        js_.Zuruecksetzen();
        MaskeSetzen(TMaske::Keine);
        zeilenKommentarBehalten = false;
        d().SkriptEndet();
    } else {
        // Ebenso ein offener Kommentar im Stil: Der Browser beendet den Stil
        // am End-Tag, und alles dahinter ist wieder Seite.
        EndeAufheben(stilKommentar);
        stilKommentar.an = false;
    }
    // Auch ein End-Tag liest der Tokenizer mit Attributen: ein ">" in einem
    // Wert in Anführungszeichen beendet es nicht.
    endTagZustand_ = TTagZustand::Name;
    const std::size_t ende = TagLesen(zeile_, p + 2 + name, endTagZustand_);
    if (ende == std::string_view::npos)
        endTagOffen_ = &b;
    else
        EndetVor(b, ende);
}

// Außerhalb von Skripten, Stilen, Kommentaren und Rohtext: Kommentare und die
// Elemente, die den Tokenizer umschalten. In svg und math (fremdem Inhalt)
// sind Skript und Stil keine Rohtexte; ein HTML-Element wie "<p>" beendet ihn.
template <class D, std::size_t E> void TSeitenScanner<D, E>::MarkupTests(std::size_t p) {
    if (p + 1 >= zeile_.size() || KommentarBeginnt(p)) return;
    if (!EchtesTag(p)) return;
    const bool ende = zeile_[p + 1] == '/';
    const std::size_t name = p + (ende ? 2 : 1);
    TagOeffnen(p);
    const TElement art = ElementName(name);
    if (fremd_ > 0 && !FremdVerlassen(p, art, ende)) return;
    if (ende)
        ElementEndTag(art);
    else
        ElementBeginnt(p, art);
}

// "<!--" beginnt einen Kommentar; "<!" ohne "--", "<?" und "</" ohne
// Buchstaben liest der Tokenizer als Kommentar bis zum nächsten ">" ("</>"
// ganz ohne Folgen). Wahr, wenn p so etwas beginnt.
template <class D, std::size_t E>
[[gnu::always_inline]] inline bool TSeitenScanner<D, E>::KommentarBeginnt(std::size_t p) {
    const char n = zeile_[p + 1];
    const bool buchstabe =
        p + 2 < zeile_.size() && (zeile_[p + 2] | 0x20) >= 'a' && (zeile_[p + 2] | 0x20) <= 'z';
    if ((n == '!' && !TeilIst(zeile_, p, "<!--", false)) || n == '?' ||
        (n == '/' && !buchstabe && !TeilIst(zeile_, p, "</>", false))) {
        bogus_.an = true;
        if (const std::size_t gt = zeile_.find('>', p + 2); gt != std::string_view::npos)
            EndetVor(bogus_, gt + 1);
        else
            EndeAufheben(bogus_);
        return true;
    }
    if (n != '!') return false;
    kommentar.an = true;
    if (const std::size_t e = KommentarSofortZu(p))
        EndetVor(kommentar, e);
    else
        kommentarAb_ = zeilenAnfang_ + p + 4;
    return true;
}

// Ein Tag in svg oder math: Wahr, wenn es HTML ist oder fremden Inhalt
// verlässt und wie außerhalb weiterwirkt; sonst hat es hier alles getan.
template <class D, std::size_t E>
[[gnu::always_inline]] inline bool TSeitenScanner<D, E>::FremdVerlassen(std::size_t p, TElement art,
                                                                        bool ende) {
    if (ende) {
        if (FremdEndTag(p + 2)) return false;
        if (!Fremd()) return true;
        // "</p>" und "</br>" verlassen fremden Inhalt, ebenso das End-Tag
        // eines offenen HTML-Elements davor (von denen hier nur pre und
        // listing bekannt sind).
        const bool offen = (art == TElement::Pre && vorformat_ == TVorformat::Pre) ||
                           (art == TElement::Listing && vorformat_ == TVorformat::Listing);
        if (!offen && !NameIst(zeile_, p + 2, "p") && !NameIst(zeile_, p + 2, "br")) return false;
        fremd_ = 0;
        return true;
    }
    if (!Fremd()) return true;
    const TFremd oben = Oben();
    // Im fremden Inhalt bleibt auch "<svg" und "<math" in dessen Namensraum.
    if (art == TElement::Svg || art == TElement::Math) {
        FremdBeginnen(oben, art == TElement::Math);
        return false;
    }
    if (HtmlEbene(p + 1, oben)) {
        FremdBeginnen(oben == TFremd::Svg ? TFremd::SvgHtml : TFremd::MathHtml);
        return false;
    }
    if (!Ausbruch(p + 1)) return false;
    fremd_ = 0;
    return true;
}

// Vorformatierter Text, in dem ein Element steht, oder Keins.
constexpr TVorformat VorformatVon(TElement art) {
    switch (art) {
    case TElement::Pre: return TVorformat::Pre;
    case TElement::Listing: return TVorformat::Listing;
    case TElement::Xmp: return TVorformat::Xmp;
    case TElement::Textarea: return TVorformat::Textarea;
    default: return TVorformat::Keins;
    }
}

template <class D, std::size_t E>
[[gnu::always_inline]] inline void TSeitenScanner<D, E>::ElementEndTag(TElement art) {
    const TVorformat vorformat = VorformatVon(art);
    if (vorformat != TVorformat::Keins && vorformat_ == vorformat) vorformat_ = TVorformat::Keins;
}

template <class D, std::size_t E>
[[gnu::always_inline]] inline void TSeitenScanner<D, E>::ElementBeginnt(std::size_t p,
                                                                        TElement art) {
    if (art == TElement::Keins) return;
    if (const TVorformat vorformat = VorformatVon(art);
        vorformat != TVorformat::Keins && vorformat_ == TVorformat::Keins)
        vorformat_ = vorformat;
    switch (art) {
    case TElement::Skript:
        StartTagOeffnen(p, true);
        MaskeSetzen(TMaske::Keine);
        skript.an = true;
        skriptDoppelt_ = DoppeltMaskierbar(zeilenAnfang_ + p + 7);
        break;
    case TElement::Stil:
        StartTagOeffnen(p, false);
        stil.an = true;
        break;
    case TElement::Xmp:
    case TElement::Iframe:
    case TElement::Noembed:
    case TElement::Noframes: roh_ = TRoh::Rohtext; break;
    case TElement::Title:
    case TElement::Textarea: roh_ = TRoh::Rcdata; break;
    case TElement::Plaintext: roh_ = TRoh::Plaintext; break;
    case TElement::Svg: FremdBeginnen(TFremd::Svg); break;
    case TElement::Math: FremdBeginnen(TFremd::Math, true); break;
    default: break;
    }
    rohElement_ = art;
    // Das Start-Tag von RCDATA und Rohtext endet mit dem Tag.
    rohStart_.an = roh_ != TRoh::Keins;
    if (rohStart_.an && tag_.EndeSteht()) EndeSetzen(rohStart_, tag_.ende);
}

// Ein Tag ab p ("<" oder "</" vor einem Buchstaben) bis zu dem ">", das es
// beendet, auch auf einer späteren Zeile.
template <class D, std::size_t E> void TSeitenScanner<D, E>::TagOeffnen(std::size_t p) {
    tag_.an = true;
    tagAnfang_ = zeilenAnfang_ + p;
    tagZustand_ = TTagZustand::Name;
    const std::size_t ende =
        TagLesen(zeile_, p + (zeile_[p + 1] == '/' ? 2 : 1), tagZustand_);
    if (ende == std::string_view::npos)
        EndeAufheben(tag_);
    else
        EndetVor(tag_, ende);
}

// Steht hinter ab (im Text) vor dem nächsten "</script" ein "<!--" und dahinter
// "<script"? Nur dann kann das Skript doppelt maskiert werden. Jedes Skript
// wird so höchstens bis zu seinem ersten End-Tag einmal mehr gelesen.
template <class D, std::size_t E>
bool TSeitenScanner<D, E>::DoppeltMaskierbar(std::size_t ab) const {
    const std::string_view rest(textAnfang_ + ab,
                                static_cast<std::size_t>(textEnde_ - textAnfang_) - ab);
    bool maskiert = false;
    for (std::size_t p = 0; (p = rest.find('<', p)) != std::string_view::npos; ++p) {
        if (EndTagIst(rest, p, "script")) return false;
        if (TeilIst(rest, p, "<!--", false)) maskiert = true;
        if (maskiert && NameIst(rest, p + 1, "script")) return true;
    }
    return false;
}

// Ein End-Tag in svg oder math: Es schließt eine HTML-Ebene mit ihrem Namen und
// fremden Inhalt bis zur nächsten Ebene seiner Art, aber nicht über HTML
// hinweg. Falsch, wenn es sie nicht angeht.
template <class D, std::size_t E> bool TSeitenScanner<D, E>::FremdEndTag(std::size_t n) {
    const TFremd oben = Oben();
    if (oben == TFremd::SvgHtml || oben == TFremd::MathHtml) {
        if (!HtmlEbene(n, oben == TFremd::SvgHtml ? TFremd::Svg : TFremd::Math)) return false;
        --fremd_;
        return true;
    }
    const bool svg = NameIst(zeile_, n, "svg");
    if (!svg && !NameIst(zeile_, n, "math")) return false;
    for (std::size_t k = std::min(fremd_, fremdArt_.size()); k-- > 0;) {
        if (fremdArt_[k] != TFremd::Svg && fremdArt_[k] != TFremd::Math) break;
        if (fremdMathName_[k] != svg) {
            fremd_ = k;
            break;
        }
    }
    return true;
}

// Ein Element, das fremden Inhalt beendet (die Liste des Baumaufbaus).
template <class D, std::size_t E> bool TSeitenScanner<D, E>::Ausbruch(std::size_t n) const {
    static constexpr std::string_view namen[] = {
        "b",      "big",  "blockquote", "body",  "br",   "center", "code",    "dd",   "div",
        "dl",     "dt",   "em",         "embed", "h1",   "h2",     "h3",      "h4",   "h5",
        "h6",     "head", "hr",         "i",     "img",  "li",     "listing", "menu", "meta",
        "nobr",   "ol",   "p",          "pre",   "ruby", "s",      "small",   "span", "strong",
        "strike", "sub",  "sup",        "table", "tt",   "u",      "ul",      "var"};
    for (const std::string_view name : namen)
        if (NameIst(zeile_, n, name)) return true;
    return false;
}

// Ein Tag außerhalb von Skripten, Stilen und Kommentaren, dessen Anfang keinen
// Test des Kerns auslöst (kein "<!", kein Element der Tabelle unten, kein
// fremder Inhalt): An ihm ändert sich im Kern nichts, und bis zum nächsten "<"
// kommt auch kein Test mehr.
template <class D, std::size_t E> bool TSeitenScanner<D, E>::SchlichtesTag(std::size_t p) const {
    if (p + 2 >= zeile_.size() || fremd_ > 0) return false;
    switch (zeile_[p + 1]) {
    case '!':
    case '?': return false;
    case '/':
        return (zeile_[p + 2] | 0x20) >= 'a' && (zeile_[p + 2] | 0x20) <= 'z' &&
               ElementName(p + 2) == TElement::Keins;
    default: return ElementName(p + 1) == TElement::Keins;
    }
}

template <class D, std::size_t E>
void TSeitenScanner<D, E>::SchraegTests(std::size_t p, bool code) {
    const bool zeilenKommentarBeginnt = TeilIst(zeile_, p, "//", false);
    const bool blockKommentarBeginnt = TeilIst(zeile_, p, "/*", false);
    if (code && zeilenKommentarBeginnt) d().ZeilenkommentarOeffnen(p);
    // Im End-Tag eines Stils beginnt keiner mehr. Das "*" von "/*" schließt
    // ihn nicht: "/*/" ist erst der Anfang.
    if (blockKommentarBeginnt && stil.an && !startTag_.an && !Endet(stil)) {
        stilKommentar.an = true;
        blockKommentarAb_ = zeilenAnfang_ + p + 2;
    }
    if (blockKommentarBeginnt && code) {
        skriptKommentar.an = true;
        blockKommentarAb_ = zeilenAnfang_ + p + 2;
    }
    if (code && !zeilenKommentarBeginnt && !blockKommentarBeginnt) {
        if (js_.RegAusdruckErlaubt())
            LiteralOeffnen('/', p);
        else
            js_.ZeichenMerken('/');
    }
}

template <class D, std::size_t E> void TSeitenScanner<D, E>::SternTests(std::size_t p, bool code) {
    if (TeilIst(zeile_, p, "*/", false) && zeilenAnfang_ + p >= blockKommentarAb_) {
        if (stil.an && stilKommentar.an) EndetNach(stilKommentar, p, 2);
        if (skript.an && skriptKommentar.an) EndetNach(skriptKommentar, p, 2);
    }
    if (code) js_.ZeichenMerken('*');
}

template <class D, std::size_t E> void TSeitenScanner<D, E>::MinusTests(std::size_t p) {
    if (skript.an) {
        if (maske_ != TMaske::Keine && !Endet(skript) && TeilIst(zeile_, p, "-->", false))
            MaskeSetzen(TMaske::Keine);
        return;
    }
    if (stil.an || !kommentar.an || zeilenAnfang_ + p < kommentarAb_) return;
    // Browser schließen einen Kommentar auch mit "--!>".
    if (TeilIst(zeile_, p, "-->", false))
        EndetNach(kommentar, p, 3);
    else if (TeilIst(zeile_, p, "--!>", false))
        EndetNach(kommentar, p, 4);
}

template <class D, std::size_t E> void TSeitenScanner<D, E>::KlammerTest(char c, std::size_t p) {
    if (c == '{')
        js_.KlammerAuf();
    else if (js_.KlammerZu())
        LiteralBis(js_.LiteralFortsetzenAb(zeile_, p + 1));
}

// Im Start-Tag zählt kein Kommentar, bis zu dem ">", das es beendet.
template <class D, std::size_t E>
void TSeitenScanner<D, E>::StartTagOeffnen(std::size_t p, bool istSkript) {
    // Das Start-Tag eines Skripts oder Stils liest der Skriptleser.
    EndeAufheben(tag_);
    tag_.an = false;
    js_.StartTagBeginnen(istSkript);
    if (istSkript) js_.Zuruecksetzen();
    const std::size_t ende = js_.StartTagLesen(zeile_, p + (istSkript ? 7 : 6));
    startTag_.an = true;
    if (ende == TSkriptLeser::npos)
        EndeAufheben(startTag_);
    else
        EndetVor(startTag_, ende + 1);
}

template <class D, std::size_t E> void TSeitenScanner<D, E>::LiteralOeffnen(char c, std::size_t p) {
    LiteralBis(js_.LiteralBeginnen(c, zeile_, p + 1));
}

// Das Literal reicht bis vor ende oder, wenn es offen bleibt, über die Zeile hinaus.
template <class D, std::size_t E> void TSeitenScanner<D, E>::LiteralBis(std::size_t ende) {
    literal_.an = true;
    if (js_.LiteralOffen())
        EndeAufheben(literal_);
    else
        EndetVor(literal_, ende);
}

// Das Element der Tabelle, dessen Name ab n ganz dasteht: "<pre>" oder
// "<pre class=x>", nicht "<preis>". Die ersten zwei Buchstaben lassen "<p>",
// "<td>" und "<span>" ohne Vergleich des ganzen Namens aus.
template <class D, std::size_t E> TElement TSeitenScanner<D, E>::ElementName(std::size_t n) const {
    if (n + 1 >= zeile_.size()) return TElement::Keins;
    const char b = KleinASCII(zeile_[n + 1]);
    std::string_view name;
    TElement art = TElement::Keins;
    switch (KleinASCII(zeile_[n])) {
    case 's':
        if (b == 'c') name = "script", art = TElement::Skript;
        if (b == 't') name = "style", art = TElement::Stil;
        if (b == 'v') name = "svg", art = TElement::Svg;
        break;
    case 'p':
        if (b == 'r') name = "pre", art = TElement::Pre;
        if (b == 'l') name = "plaintext", art = TElement::Plaintext;
        break;
    case 'l':
        if (b == 'i') name = "listing", art = TElement::Listing;
        break;
    case 'x':
        if (b == 'm') name = "xmp", art = TElement::Xmp;
        break;
    case 't':
        if (b == 'e') name = "textarea", art = TElement::Textarea;
        if (b == 'i') name = "title", art = TElement::Title;
        break;
    case 'i':
        if (b == 'f') name = "iframe", art = TElement::Iframe;
        break;
    case 'n':
        if (b == 'o' && n + 2 < zeile_.size()) {
            if (KleinASCII(zeile_[n + 2]) == 'e') name = "noembed", art = TElement::Noembed;
            if (KleinASCII(zeile_[n + 2]) == 'f') name = "noframes", art = TElement::Noframes;
        }
        break;
    case 'm':
        if (b == 'a') name = "math", art = TElement::Math;
        break;
    default: break;
    }
    if (art == TElement::Keins || !NameIst(zeile_, n, name)) return TElement::Keins;
    return art;
}

} // namespace intern
