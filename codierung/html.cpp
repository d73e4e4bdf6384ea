// HTML-Entity-Codierung: Fließtext als "&#N;", Markup, Skripte, Stile,
// Kommentare und vorhandene Referenzen unverändert.
//
// Zu den Bereichen des gemeinsamen Kerns kommen hier Referenzen ("&" bis ";"
// oder Leerzeichen) und Tags ("<" bis ">"). Die Ausgabe eines Bytes hängt von
// den Bereichen nach den Tests seiner Position ab: weglassen (Kommentare, nur
// beim Löschen), unverändert kopieren oder als Referenz schreiben.
#include "codierung/html.h"

#include "codierung/angabe.h"
#include "codierung/intern.h"
#include "codierung/seitenscanner.h"
#include "codierung/tabellen.h"
#include "codierung/zeichensatz.h"

#include <algorithm>
#include <bit>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

// "&#N;" für jedes Byte; das Leerzeichen bleibt.
constexpr intern::TZeichenTabelle EntityTabelle = [] {
    intern::TZeichenTabelle t = intern::DezimalTabelle("&#", ";");
    t.text[' '] = {' '};
    t.laenge[' '] = 1;
    return t;
}();

// Dasselbe mit der Länge in einem Wort: unten der Text, im obersten Byte die
// Länge. Ein Zugriff liest beides, ein 8-Byte-Schreiben (kleines Ende zuerst)
// schreibt den Text. Spart 2 bis 3 % der html-Codierung (realistische Seite,
// Befehle und Zeit); die anderen kleinen Abkürzungen sind entfernt, zusammen
// kosteten sie aber 5 %.
constexpr std::array<std::uint64_t, 256> EntityWorte = [] {
    std::array<std::uint64_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        for (std::size_t i = 0; i < EntityTabelle.laenge[c]; ++i)
            t[c] |= std::uint64_t{static_cast<unsigned char>(EntityTabelle.text[c][i])} << (8 * i);
        t[c] |= std::uint64_t{EntityTabelle.laenge[c]} << 56;
    }
    return t;
}();
static_assert(std::all_of(EntityTabelle.laenge.begin(), EntityTabelle.laenge.end(),
                          [](unsigned char n) { return n <= 7; }));

// "&#N;" mit dem Codepunkt; höchstens 10 Bytes.
constexpr char* DezimalReferenz(char* w, char32_t cp) {
    char ziffern[8]{};
    int n = 0;
    do {
        ziffern[n++] = static_cast<char>('0' + cp % 10);
        cp /= 10;
    } while (cp > 0);
    *w++ = '&';
    *w++ = '#';
    while (n > 0)
        *w++ = ziffern[--n];
    *w++ = ';';
    return w;
}

// "&#N;" für die Codepunkte aus zwei UTF-8-Bytes (bis U+07FF), höchstens 7
// Bytes: ein Umlaut kostet einen Tabellenzugriff statt einer Division je Ziffer.
struct TZweiByteReferenzen {
    std::array<std::array<char, 8>, 0x800> text{};
    std::array<unsigned char, 0x800> laenge{};
};

constexpr TZweiByteReferenzen ZweiByteReferenzen = [] {
    TZweiByteReferenzen t;
    for (char32_t cp = 0; cp < 0x800; ++cp)
        t.laenge[cp] =
            static_cast<unsigned char>(DezimalReferenz(t.text[cp].data(), cp) - t.text[cp].data());
    return t;
}();

// Sind die vier Bytes ab p ASCII?
bool VierASCII(const unsigned char* p) {
    std::uint32_t vier;
    std::memcpy(&vier, p, 4);
    return (vier & 0x80808080u) == 0;
}

enum class TAusgabeArt { Weglassen, Kopieren, Referenz };

class THtmlCodierer : public intern::TSeitenScanner<THtmlCodierer, 2> {
  public:
    // klartext bekommt, wenn gegeben, alles wie die Ausgabe, den Fließtext
    // aber, wie er ist, statt Referenzen. Das zeigt die codierte Seite, aufgelöst.
    THtmlCodierer(std::size_t laenge, TCodierOptionen optionen, bool utf8,
                  intern::TAusgabe* klartext)
        : umbruchBleibt_(optionen.ZeilenumbruchBleibt), loeschen_(optionen.KommentareLoeschen),
          utf8_(utf8), klartext_(klartext), aus_(laenge * 6 + 16) {}
    THtmlCodierer(intern::TStufe& stufe, std::size_t block, TCodierOptionen optionen, bool utf8)
        : umbruchBleibt_(optionen.ZeilenumbruchBleibt), loeschen_(optionen.KommentareLoeschen),
          utf8_(utf8), klartext_(nullptr), aus_(stufe, block) {}

    // Die BOM bleibt ganz vorn und wird nicht codiert.
    void Vorspann(std::string_view v) {
        aus_.Vorspann(v);
        if (klartext_) klartext_->Vorspann(v);
    }

    std::string Codieren(std::string_view text) && {
        SeiteLesen(text);
        return std::move(aus_).Fertig();
    }
    void CodierenIn(std::string_view text) {
        SeiteLesen(text);
        aus_.Abschliessen();
    }

  private:
    friend class intern::TSeitenScanner<THtmlCodierer, 2>;

    // Der erste Lauf, der nur die Stelle der Zeichensatz-Angabe sucht, hört auf,
    // sobald sie feststeht.
    bool Aufhoeren() const { return aus_.Genug(); }

    // Rohtext zeigt der Browser, wie er dasteht: Referenzen darin blieben sichtbar.
    TAusgabeArt Art() const {
        const bool roh = Roh() == intern::TRoh::Rohtext || Roh() == intern::TRoh::Plaintext;
        if (loeschen_) {
            if (kommentar.an || zeilenKommentar || (skriptKommentar.an && !SkriptDoppelt()) ||
                stilKommentar.an)
                return TAusgabeArt::Weglassen;
            if (Entity().an || Tag().an || skript.an || stil.an || roh)
                return TAusgabeArt::Kopieren;
            return TAusgabeArt::Referenz;
        }
        if (Entity().an || Tag().an || skript.an || kommentar.an || stil.an || roh)
            return TAusgabeArt::Kopieren;
        return TAusgabeArt::Referenz;
    }
    // Referenzen ("&" bis ";" oder Leerzeichen) und Tags ("<" bis ">").
    intern::TBereich& Entity() { return Eigener(0); }
    const intern::TBereich& Entity() const { return Eigener(0); }
    intern::TBereich& Tag() { return Eigener(1); }
    const intern::TBereich& Tag() const { return Eigener(1); }
    // In RCDATA und Rohtext ist "<" Text.
    bool TagMoeglich() const { return !skript.an && !kommentar.an && Roh() == intern::TRoh::Keins; }

    intern::TKlassen EigeneTestklassen() const {
        // Ohne Verzweigung: die Flags stehen als 0 oder 1 da.
        return static_cast<intern::TKlassen>(
            intern::kUnd | Entity().an * intern::kEntityEnde |
            (static_cast<unsigned>(Tag().an) & static_cast<unsigned>(TagMoeglich())) *
                intern::kGroesser);
    }

    void ZeileBeginnen();
    void ZeileBeenden() {
        if (!umbruchBleibt_ && !skript.an && !stil.an && zeilenKommentar) Anhaengen("\r\n");
    }
    void Anhaengen(std::string_view t) {
        aus_.Text(t);
        Mitschreiben(t);
    }
    void Mitschreiben(std::string_view t) {
        if (klartext_) klartext_->Text(t);
    }

    // Schreibt die Zeichen ab p bis vor bis als Referenzen: ein UTF-8-Zeichen
    // als Referenz seines Codepunkts, sonst jedes Byte aus der Tabelle. Eine
    // Folge reicht höchstens bis ende; zurück kommt, wo das nächste Zeichen
    // beginnt.
    [[gnu::always_inline]] std::size_t Referenzen(std::size_t p, std::size_t ende,
                                                  std::size_t bis) {
        return utf8_ ? ReferenzenMit<true>(p, ende, bis) : ReferenzenMit<false>(p, ende, bis);
    }
    // Ein eigener Schreibzeiger, damit nicht jedes Byte den Puffer neu lädt.
    template <bool Utf8>
    [[gnu::always_inline]] std::size_t ReferenzenMit(std::size_t p, std::size_t ende,
                                                     std::size_t bis) {
        const auto* z = reinterpret_cast<const unsigned char*>(zeile_.data());
        // Immer 8 Bytes auf einmal, gezählt die Länge.
        const auto tabelle = [&z](char*& w, std::size_t i) {
            if constexpr (intern::Schnellwege && std::endian::native == std::endian::little) {
                const std::uint64_t wort = EntityWorte[z[i]];
                std::memcpy(w, &wort, 8);
                w += wort >> 56;
            } else {
                std::memcpy(w, EntityTabelle.text[z[i]].data(), 8);
                w += EntityTabelle.laenge[z[i]];
            }
        };
        while (p < bis) {
            // Ein langer Lauf (eine Seite aus einer Zeile) hört auf, sobald die
            // Ausgabe genug hat; was noch käme, fiele ohnehin weg.
            if (aus_.Genug()) return bis;
            // Jedes Byte ergibt höchstens 6 Bytes, eine Folge aus 2 bis 4 Bytes
            // höchstens 10; die Tabelle schreibt 8.
            constexpr std::size_t block = 4096;
            const std::size_t blockEnde = p + std::min(block, bis - p);
            char* w = aus_.Schreibstelle(block * 6 + 16);
            // Ohne UTF-8 vier Bytes je Durchgang: die Schleife kostet sonst so
            // viel wie ein Byte.
            if (!Utf8)
                for (; blockEnde - p >= 4; p += 4)
                    for (std::size_t i = 0; i < 4; ++i)
                        tabelle(w, p + i);
            while (p < blockEnde) {
                // Mit UTF-8 vier Bytes auf einmal, wo sie ASCII sind.
                if (Utf8 && blockEnde - p >= 4 && VierASCII(z + p)) {
                    for (std::size_t i = 0; i < 4; ++i)
                        tabelle(w, p + i);
                    p += 4;
                    continue;
                }
                char32_t cp;
                int laenge;
                if (Utf8 && z[p] >= 0xC2 && (laenge = Utf8Folge(z + p, z + ende, cp)) > 0) {
                    if (cp < ZweiByteReferenzen.laenge.size()) {
                        std::memcpy(w, ZweiByteReferenzen.text[cp].data(), 8);
                        w += ZweiByteReferenzen.laenge[cp];
                    } else {
                        w = DezimalReferenz(w, cp);
                    }
                    p += static_cast<std::size_t>(laenge);
                    continue;
                }
                if (Utf8 && z[p] >= 0x80) {
                    // Was kein Zeichen ergibt, zeigt der Browser als U+FFFD.
                    w = DezimalReferenz(w, 0xFFFD);
                    p += static_cast<std::size_t>(Utf8Ersatzlaenge(z + p, z + ende));
                    continue;
                }
                tabelle(w, p);
                ++p;
            }
            aus_.Weiter(w);
        }
        return p;
    }

    void Lauf(std::size_t p, std::size_t q) {
        switch (Art()) {
        case TAusgabeArt::Weglassen: return;
        case TAusgabeArt::Kopieren: aus_.Text(zeile_.substr(p, q - p)); break;
        case TAusgabeArt::Referenz: Referenzen(p, q, q); break;
        }
        Mitschreiben(zeile_.substr(p, q - p));
    }
    std::size_t Ausgeben(std::size_t p) {
        std::size_t n = 1;
        switch (Art()) {
        case TAusgabeArt::Weglassen: return 1;
        case TAusgabeArt::Kopieren:
            aus_.Platz(1);
            aus_.Byte(zeile_[p]);
            break;
        case TAusgabeArt::Referenz:
            // Hier steht ein Testbyte oder das Byte nach einem schließenden Token;
            // auch dort kann ein UTF-8-Zeichen beginnen.
            n = Referenzen(p, zeile_.size(), p + 1) - p;
            break;
        }
        Mitschreiben(zeile_.substr(p, n));
        return n;
    }

    // Fließtext mit schlichten Tags, Referenzen und Kommentaren am Stück. Tags
    // und Referenzen gehen unverändert hinaus, bis keins davon mehr offen ist,
    // der Text dazwischen als Referenzen: Über die Tests käme dasselbe heraus,
    // und im Kern änderte sich nichts.
    std::size_t FliesstextAmStueck(std::size_t p) {
        if (Art() != TAusgabeArt::Referenz) return p;
        using namespace intern;
        for (;;) {
            // Ein Kommentar ohne "<" und "&" darin ändert nach seinem Ende nichts.
            std::size_t e = SchlichterKommentar(p, kKleiner | kUnd);
            if (e != 0) {
                if (!loeschen_) UnveraendertAusgeben(p, e);
            } else if ((e = RohEnde(p)) != 0) {
                UnveraendertAusgeben(p, e);
            } else {
                return p;
            }
            p = Suchen(e, kKleiner | kUnd);
            if (p > e) {
                Referenzen(e, p, p);
                Mitschreiben(zeile_.substr(e, p - e));
            }
            // Eine Seite aus einer Zeile läuft ganz hier durch: auch hier
            // aufhören, sobald die Ausgabe genug hat.
            if (p == zeile_.size() || aus_.Genug()) return p;
        }
    }
    // Hinter dem Stück ab p ("<" oder "&"), das unverändert hinausgeht: bis
    // weder ein Tag noch eine Referenz offen ist. Eine Referenz, die im Tag
    // nicht endet, reicht über sein ">" hinaus, wie über die Tests. 0, wenn ein
    // "<" darin kein schlichtes Tag beginnt oder die Zeile vorher endet.
    std::size_t RohEnde(std::size_t p) const {
        using namespace intern;
        bool tag = false;
        std::size_t tagEnde = 0; // hinter dem ">" eines echten Tags; 0: das nächste ">"
        bool referenz = false;
        for (;;) {
            switch (zeile_[p]) {
            case '<': {
                if (tag && tagEnde != 0) break; // Text im Tag
                if (!SchlichtesTag(p)) return 0;
                tag = true;
                tagEnde = EchtesTag(p) ? TagEndeAufZeile(p) : 0;
                if (tagEnde == std::string_view::npos) return 0;
                break;
            }
            case '&': referenz = true; break;
            case '>':
                if (tagEnde == 0 || p + 1 == tagEnde) tag = false, tagEnde = 0;
                break;
            default: referenz = false; break; // ";" oder Leerzeichen
            }
            if (!tag && !referenz) return p + 1;
            p = Suchen(p + 1, static_cast<TKlassen>(kKleiner | kUnd | referenz * kEntityEnde |
                                                    tag * kGroesser));
            if (p == zeile_.size()) return 0;
        }
    }
    void UnveraendertAusgeben(std::size_t p, std::size_t q) {
        if (intern::Schnellwege && q - p <= 32 && Lesbar(p) >= 32)
            aus_.Kurz(zeile_.data() + p, q - p);
        else
            aus_.Text(zeile_.substr(p, q - p));
        Mitschreiben(zeile_.substr(p, q - p));
    }

    void VorTests(std::size_t p) {
        const char c = zeile_[p];
        if (c == '&') Entity().an = true;
        if ((c == ';' || c == ' ') && Entity().an) EndetNach(Entity(), p, 1);
    }
    void NachTests(std::size_t p) {
        // Im Innern eines Tags beendet ">" es nicht und "<" beginnt keins.
        if (ImTag(p)) return;
        // Das Start-Tag von RCDATA und Rohtext endet, wo ihr Inhalt beginnt.
        if (zeile_[p] == '>' && Tag().an && !skript.an && !kommentar.an) {
            EndetNach(Tag(), p, 1);
            return;
        }
        if (!TagMoeglich()) return;
        if (zeile_[p] == '<') {
            Tag().an = true;
            // Nur so beginnt im Browser ein Tag; sonst ist "<" Text.
            const unsigned char n = p + 1 < zeile_.size() ? zeile_[p + 1] : ' ';
            tagEcht_ = ((n | 0x20) >= 'a' && (n | 0x20) <= 'z') || n == '/' || n == '!' || n == '?';
        }
        if (Tag().an && zeile_[p] == '>') EndetNach(Tag(), p, 1);
    }

    // Ein "//", hinter dem auf der Zeile noch "-->" folgt, ist kein
    // Zeilenkommentar: so überlebt das übliche "//-->" das Löschen.
    void ZeilenkommentarOeffnen(std::size_t p) {
        if (SkriptDoppelt()) {
            zeilenKommentarBehalten = true;
            return;
        }
        if (!schlussGesucht_) {
            letzterKommentarSchluss_ = intern::LetztesVorkommen(zeile_, "-->");
            schlussGesucht_ = true;
        }
        zeilenKommentar =
            !(letzterKommentarSchluss_ != std::string_view::npos && letzterKommentarSchluss_ >= p);
        // Was stehen bleibt, ist für den Browser trotzdem Kommentar: In ihm
        // beginnt kein Blockkommentar und kein Literal.
        zeilenKommentarBehalten = !zeilenKommentar;
    }
    // Beim Löschen endet ein Zeilenkommentar vor dem End-Tag, damit das Skript
    // geschlossen bleibt.
    void SkriptEndet() {
        if (loeschen_) zeilenKommentar = false;
    }

    const bool umbruchBleibt_;
    const bool loeschen_;
    const bool utf8_;
    intern::TAusgabe* const klartext_;
    intern::TAusgabe aus_;
    bool ersteZeile_ = true;
    bool tagEcht_ = false; // beginnt das offene Tag wie ein Tag im Browser?
    std::size_t letzterKommentarSchluss_ = std::string_view::npos;
    bool schlussGesucht_ = false;
};

// Verbinden mit der vorigen Zeile. Skripte und Stile behalten ihre Zeilen; in
// vorformatiertem Text ist jeder Umbruch sichtbar, auch ein leerer: ohne
// Zeilenumbrüche steht er dort als Referenz (nur in xmp gilt keine).
void THtmlCodierer::ZeileBeginnen() {
    const bool skriptOderStil = skript.an || stil.an;
    // Ein Umbruch in einem Tag ist Leerraum, auch in vorformatiertem Text.
    const intern::TVorformat vorformat =
        Tag().an && !Tag().EndeSteht() && tagEcht_ ? intern::TVorformat::Keins : Vorformat();
    // Hinter dem End-Tag eines Skripts am Zeilenende zählt schon jede Zeile.
    const bool endete = (skript.an && skript.EndeSteht()) || (stil.an && stil.EndeSteht());
    if (!ersteZeile_ && (!skriptOderStil || endete) && vorformat != intern::TVorformat::Keins &&
        !aus_.Leer()) {
        Anhaengen(umbruchBleibt_ || vorformat == intern::TVorformat::Xmp || endete ? "\r\n"
                                                                                   : "&#10;");
    } else if ((umbruchBleibt_ || skriptOderStil) && !aus_.Leer() && aus_.Letztes() != '\n') {
        Anhaengen("\r\n");
    } else if (!ersteZeile_ && (aus_.Leer() || aus_.Letztes() != '\n')) {
        Anhaengen(" ");
    }
    ersteZeile_ = false;
    Entity().an = false;
    EndeAufheben(Entity());
    schlussGesucht_ = false;
}

void HtmlSchreiben(std::string_view text, TCodierOptionen optionen, bool utf8,
                   intern::TStufe& stufe, std::size_t block, std::string_view vorspann = {}) {
    THtmlCodierer codierer(stufe, block, optionen, utf8);
    if (!vorspann.empty()) codierer.Vorspann(vorspann);
    codierer.CodierenIn(text);
}

} // namespace

std::string ZeichenAlsEntity(unsigned char c) {
    return std::string(EntityTabelle.text[c].data(), EntityTabelle.laenge[c]);
}

namespace {

std::string Durchgehen(std::string_view text, TCodierOptionen optionen,
                       intern::TAusgabe* klartext) {
    const bool utf8 = ZeichensatzErmitteln(text, optionen.Zeichensatz) == zsUTF8;
    THtmlCodierer codierer(text.size(), optionen, utf8, klartext);
    if (utf8 && text.substr(0, Utf8BOM.size()) == Utf8BOM) {
        codierer.Vorspann(Utf8BOM);
        return std::move(codierer).Codieren(text.substr(Utf8BOM.size()));
    }
    std::string ergebnis = std::move(codierer).Codieren(text);
    ZeichensatzVornHalten(text, ergebnis);
    return ergebnis;
}

} // namespace

std::string HTMLCodieren(std::string_view text, TCodierOptionen optionen) {
    return Durchgehen(text, optionen, nullptr);
}

std::string HTMLCodieren(std::string_view text, TCodierOptionen optionen, std::string& klartext) {
    intern::TAusgabe aus(text.size() * 2 + 16);
    std::string ergebnis = Durchgehen(text, optionen, &aus);
    klartext = std::move(aus).Fertig();
    return ergebnis;
}

void HTMLCodieren(std::string_view text, TCodierOptionen optionen, TSenke& senke,
                  std::size_t block) {
    const bool utf8 = ZeichensatzErmitteln(text, optionen.Zeichensatz) == zsUTF8;
    intern::TSenkenStufe direkt(senke);
    if (utf8 && text.substr(0, Utf8BOM.size()) == Utf8BOM) {
        HtmlSchreiben(text.substr(Utf8BOM.size()), optionen, utf8, direkt, block, Utf8BOM);
        return;
    }
    intern::MitAngabeSchreiben(text, senke, block, [&](intern::TStufe& stufe, std::size_t b) {
        HtmlSchreiben(text, optionen, utf8, stufe, b);
    });
}
