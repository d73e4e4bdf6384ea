// Quelltext bereinigen: HTML-Kommentare, Block- und Zeilenkommentare von
// Skripten, Blockkommentare von Stilen und noscript-Abschnitte entfernen.
//
// Ein Byte wird weggelassen, wenn nach den Tests seiner Position ein
// Kommentar- oder noscript-Bereich an ist. Jeder Zeilenumbruch des Ergebnisses
// ist CR LF; leere Zeilen verschwinden, außer in vorformatiertem Text.
#include "codierung/bereinigen.h"

#include "codierung/intern.h"
#include "codierung/seitenscanner.h"

namespace {

// Nächstes End-Tag "</script" (beliebige Groß/kleinschreibung) ab einer Position.
// Merkt sich den letzten Fund, damit viele "//" auf einer langen Zeile sie
// nicht jedes Mal neu durchsuchen.
class TSkriptEndeSuche {
  public:
    void NeueZeile(std::string_view zeile) {
        zeile_ = zeile;
        gesucht_ = false;
    }
    std::size_t Ab(std::size_t p) {
        if (gesucht_ && p >= gesuchtAb_ && (fund_ == std::string_view::npos || fund_ >= p))
            return fund_;
        gesucht_ = true;
        gesuchtAb_ = p;
        fund_ = intern::FindeEndTag(zeile_, p, "script");
        return fund_;
    }

  private:
    std::string_view zeile_;
    bool gesucht_ = false;
    std::size_t gesuchtAb_ = 0;
    std::size_t fund_ = std::string_view::npos;
};

// So viel behaltener Text einer Zeile geht höchstens auf einmal hinaus.
constexpr std::size_t StueckHoechstens = std::size_t{64} << 10;

class TBereiniger : public intern::TSeitenScanner<TBereiniger, 1> {
  public:
    explicit TBereiniger(std::size_t laenge) : aus_(laenge * 2 + 2) {}
    TBereiniger(intern::TStufe& stufe, std::size_t block) : aus_(stufe, block) {}

    std::string Bereinigen(std::string_view text) && {
        SeiteLesen(text);
        return std::move(aus_).Fertig();
    }
    void BereinigenIn(std::string_view text) {
        SeiteLesen(text);
        aus_.Abschliessen();
    }

  private:
    friend class intern::TSeitenScanner<TBereiniger, 1>;

    intern::TBereich& Noscript() { return Eigener(0); }
    const intern::TBereich& Noscript() const { return Eigener(0); }

    bool Weglassen() const {
        return kommentar.an || zeilenKommentar || (skriptKommentar.an && !SkriptDoppelt()) ||
               Noscript().an || stilKommentar.an;
    }
    void UmbruchAnhaengen() {
        aus_.Platz(2);
        aus_.Byte('\r');
        aus_.Byte('\n');
    }

    intern::TKlassen EigeneTestklassen() const { return 0; }

    // Was bleibt, sind Stücke der Zeile; aneinander anschließende gehen mit
    // einer Kopie hinaus statt je Lauf und Testbyte. Eine lange Zeile (eine
    // minifizierte Seite ist oft nur eine) geht in Stücken hinaus, damit die
    // nächste Stufe nicht bis zu ihrem Ende wartet.
    void Behalten(std::size_t p, std::size_t q) {
        if (p != behaltenBis_) {
            Abgeben();
            behaltenAb_ = p;
        }
        behaltenBis_ = q;
        if (behaltenBis_ - behaltenAb_ >= StueckHoechstens) Abgeben();
    }
    void Abgeben() {
        if (behaltenBis_ > behaltenAb_)
            aus_.Text(zeile_.substr(behaltenAb_, behaltenBis_ - behaltenAb_));
        behaltenAb_ = behaltenBis_ = 0;
    }

    // Jede Zeile gibt höchstens ihre Bytes und ein CR LF; in vorformatiertem
    // Text zählt auch eine leere Zeile.
    void ZeileBeginnen() {
        if (!aus_.Leer() && (aus_.Letztes() != '\n' || Vorformat() != intern::TVorformat::Keins))
            UmbruchAnhaengen();
        skriptEnde_.NeueZeile(zeile_);
    }
    void ZeileBeenden() {
        Abgeben();
        if (zeilenKommentar && !aus_.Leer() && aus_.Letztes() != '\n') UmbruchAnhaengen();
    }

    void Lauf(std::size_t p, std::size_t q) {
        if (!Weglassen()) Behalten(p, q);
    }
    std::size_t Ausgeben(std::size_t p) {
        if (!Weglassen()) Behalten(p, p + 1);
        return 1;
    }

    void VorTests(std::size_t) {}
    // noscript beginnt nur, wo Tags Tags sind, nicht in einer Zeichenkette
    // eines Skripts oder in einem Kommentar.
    void NachTests(std::size_t p) {
        if (zeile_[p] != '<' || p + 1 == zeile_.size()) return;
        const char n = KleinASCII(zeile_[p + 1]);
        if (n != 'n' && n != '/') return;
        if (ImMarkup(p) && TeilIst(zeile_, p, "<noscript>", true)) Noscript().an = true;
        if (Noscript().an && TeilIst(zeile_, p, "</noscript>", true)) EndetNach(Noscript(), p, 11);
    }

    // Ein Zeilenkommentar, hinter dem auf der Zeile noch "</script>" steht, endet
    // direkt vor diesem End-Tag: er wird ein Blockkommentar bis dorthin.
    void ZeilenkommentarOeffnen(std::size_t p) {
        if (SkriptDoppelt()) {
            zeilenKommentarBehalten = true;
            return;
        }
        zeilenKommentar = true;
        const std::size_t q = skriptEnde_.Ab(p);
        if (q != std::string_view::npos) {
            zeilenKommentar = false;
            skriptKommentar.an = true;
            EndetVor(skriptKommentar, q);
        }
    }
    void SkriptEndet() {}
    // Schlichte Tags außer "<noscript>" und der Text bis zum nächsten "<" am
    // Stück: An ihnen ändert sich nichts, und alles bleibt.
    std::size_t FliesstextAmStueck(std::size_t p) {
        if (Weglassen()) return p;
        while (zeile_[p] == '<') {
            // Ein Kommentar ohne "<" darin fällt weg und ändert nach seinem Ende nichts.
            std::size_t bleibt = SchlichterKommentar(p, intern::kKleiner);
            std::size_t ab = bleibt;
            if (bleibt == 0) {
                if (!SchlichtesTag(p) || KleinASCII(zeile_[p + 1]) == 'n') break;
                bleibt = p;
                ab = p + 1; // hinter dem "<"; in einem Tag hinter seinem ">"
                if (EchtesTag(p) && (ab = TagEndeAufZeile(p)) == std::string_view::npos) break;
            }
            const std::size_t q = Suchen(ab, intern::kKleiner);
            Behalten(bleibt, q);
            p = q;
            if (p == zeile_.size()) break;
        }
        return p;
    }

    intern::TAusgabe aus_;
    TSkriptEndeSuche skriptEnde_;
    std::size_t behaltenAb_ = 0; // noch abzugebende Bytes der Zeile
    std::size_t behaltenBis_ = 0;
};

} // namespace

std::string QuelltextBereinigen(std::string_view text) {
    return TBereiniger(text.size()).Bereinigen(text);
}

void intern::QuelltextBereinigen(std::string_view text, TStufe& stufe, std::size_t block) {
    TBereiniger(stufe, block).BereinigenIn(text);
}
