// Was die Scanner über Skripte wissen müssen, damit Kommentare nur dort
// zählen, wo auch ein Browser sie sieht: das Start-Tag mit seinem Typ und die
// Literale von JavaScript (Zeichenketten, Vorlagen, reguläre Ausdrücke).
//
// Der Leser sucht jeweils nur auf der aktuellen Zeile; was über ein Zeilenende
// reicht (ein Start-Tag, eine Vorlage, eine Zeichenkette mit "\" am Ende),
// setzt er auf der nächsten Zeile fort. Das End-Tag des Skripts, das jedes
// Literal beendet, erkennen die Scanner: nur sie kennen die Masken der
// Skriptdaten, in denen es nicht zählt.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace intern {

// Zeichen im Code: Wortzeichen (Buchstaben, Ziffern, "_", "$" und alles
// Nicht-ASCII, für Unicode-Bezeichner), Leerraum (auch VT) und alle anderen.
enum class TZeichenart : unsigned char { Sonst, Wort, Leer };
inline constexpr std::array<TZeichenart, 256> Zeichenart = [] {
    std::array<TZeichenart, 256> t{};
    for (int c = 0; c < 256; ++c)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '_' || c == '$' || c >= 0x80)
            t[c] = TZeichenart::Wort;
    for (const char c : {' ', '\t', '\n', '\r', '\f', '\v'})
        t[static_cast<unsigned char>(c)] = TZeichenart::Leer;
    return t;
}();

class TSkriptLeser {
  public:
    static constexpr std::size_t npos = std::string_view::npos;

    // --- Start-Tag ---

    // Bei "<script" oder "<style": die Attribute ab hier lesen.
    void StartTagBeginnen(bool skript);
    // Liest das Start-Tag weiter ab Index ab; gibt den Index des ">" zurück, das
    // es beendet (eines in Anführungszeichen zählt nicht), oder npos.
    std::size_t StartTagLesen(std::string_view zeile, std::size_t ab);
    // Ein Start-Tag reicht über das Zeilenende: Der Umbruch ist Leerraum,
    // außer in einem Wert in Anführungszeichen.
    void StartTagZeilenumbruch() { AttributZeichen('\n'); }
    // Ist das zuletzt gelesene Skript JavaScript? Sonst wird es unverändert
    // kopiert (JSON-LD, Vorlagen mit HTML, ...).
    bool IstJavaScript() const { return javaScript_; }

    // --- Inhalt eines JavaScript-Skripts ---

    // Zu Beginn und am Ende eines Skripts.
    void Zuruecksetzen();
    // Letztes bedeutsames Zeichen eines Laufs [p, q) ohne Testbytes (q > p).
    // Meist ist es ein Satzzeichen: dann ohne Aufruf.
    void LaufMerken(std::string_view zeile, std::size_t p, std::size_t q) {
        const char c = zeile[q - 1];
        if (Zeichenart[static_cast<unsigned char>(c)] != TZeichenart::Sonst) {
            LaufMerkenLang(zeile, p, q);
            return;
        }
        letztes_ = c;
        wortLaenge_ = 0;
    }
    // Ein einzelnes Zeichen im Code (Testbytes, die nichts öffnen).
    void ZeichenMerken(char c) {
        if (Zeichenart[static_cast<unsigned char>(c)] == TZeichenart::Leer) return;
        letztes_ = c;
        wortLaenge_ = 0;
    }
    // Darf an dieser Stelle ein regulärer Ausdruck beginnen?
    bool RegAusdruckErlaubt() const;

    // Beginnt das Literal, dessen erstes Zeichen c ist (' " ` oder / eines
    // regulären Ausdrucks), und liest es ab ab. Gibt den Index nach seinem
    // letzten Byte auf dieser Zeile zurück.
    std::size_t LiteralBeginnen(char c, std::string_view zeile, std::size_t ab);
    // Setzt ein offenes Literal am Anfang der nächsten Zeile fort.
    std::size_t LiteralFortsetzen(std::string_view zeile) { return LiteralLesen(zeile, 0); }
    // Reicht das Literal über das Ende der Zeile hinaus?
    bool LiteralOffen() const { return literal_ != TLiteral::Keins; }

    // Geschweifte Klammern im Code: nötig, um das Ende von "${...}" zu finden.
    bool InVorlagenAusdruck() const { return !vorlagen_.empty(); }
    void KlammerAuf();
    // Gibt true zurück, wenn die Klammer einen "${"-Ausdruck schließt; die
    // Vorlage geht dann mit LiteralFortsetzenAb weiter.
    bool KlammerZu();
    std::size_t LiteralFortsetzenAb(std::string_view zeile, std::size_t ab) {
        return LiteralLesen(zeile, ab);
    }

  private:
    void LaufMerkenLang(std::string_view zeile, std::size_t p, std::size_t q);
    enum class TLiteral { Keins, Einfach, Doppelt, Vorlage, RegAusdruck };
    enum class TAttribut { VorName, Name, NachName, VorWert, WertInAnf, WertOhneAnf };

    std::size_t LiteralLesen(std::string_view zeile, std::size_t ab);
    template <class K> std::size_t LiteralLesenAls(std::string_view zeile, std::size_t ab);
    void AttributBeenden();
    bool AttributZeichen(char c);
    void TypBestimmen();
    void Wortende(std::string_view zeile, std::size_t letzt);

    // Start-Tag
    TAttribut attribut_ = TAttribut::VorName;
    char wertAnf_ = 0;
    std::array<char, 12> name_{};
    std::size_t nameLaenge_ = 0;
    std::array<char, 48> wert_{};
    std::size_t wertLaenge_ = 0;
    bool typGesehen_ = false;
    bool spracheGesehen_ = false;
    std::array<char, 48> typ_{};
    std::size_t typLaenge_ = 0;
    std::array<char, 48> sprache_{};
    std::size_t spracheLaenge_ = 0;
    bool skriptTag_ = false;
    bool javaScript_ = true;

    // Inhalt
    TLiteral literal_ = TLiteral::Keins;
    bool inKlasse_ = false;
    char letztes_ = 0;            // 0: noch nichts im Skript
    std::array<char, 10> wort_{}; // das Wort, auf dem letztes_ endet
    std::size_t wortLaenge_ = 0;  // 0: kein Wort oder länger als wort_
    std::vector<int> vorlagen_;   // Klammertiefe je offenem "${"
};

} // namespace intern
