// Quelltext bereinigen: HTML-Kommentare, Block- und Zeilenkommentare von
// Skripten, Blockkommentare von Stilen und noscript-Abschnitte entfernen.
//
// Ein Byte wird weggelassen, wenn nach den Tests seiner Position ein
// Kommentar- oder noscript-Bereich an ist. Jeder Zeilenumbruch des Ergebnisses
// ist CR LF; leere Zeilen verschwinden, außer in vorformatiertem Text.
#include "codierung/bereinigen.h"

#include "codierung/intern.h"
#include "codierung/nebenfaden.h"
#include "codierung/seitenscanner.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Nächstes "</script>" (beliebige Groß/kleinschreibung) ab einer Position.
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
        fund_ = intern::FindeKlein(zeile_, p, "</script>");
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

constexpr std::string_view Umbruch = "\r\n";

// Ein Stück der bereinigten Seite: Bytes der Seite, danach vielleicht ein
// Umbruch (im obersten Bit von n: so bleibt es meist ein Stück je Zeile). Ein
// Stück ohne Bytes hat keinen Zeiger; jeder andere zeigt in die Seite.
struct TStueck {
    const char* p;
    std::size_t n;
};
constexpr std::size_t MitUmbruch = std::size_t{1} << (8 * sizeof(std::size_t) - 1);

// Statt die Bytes zu kopieren, nennt diese Ausgabe nur die Stücke, die bleiben,
// und gibt sie in Blöcken an eine Stufe (als Folge von TStueck). So kopiert
// erst, wer sie zusammensetzt.
class TStueckAusgabe {
  public:
    TStueckAusgabe(intern::TStufe& stufe, std::size_t block) : stufe_(stufe), block_(block) {}

    void Text(std::string_view t) {
        if (t.empty()) return;
        letztes_ = t.back();
        bytes_ += t.size();
        if (t.data() != Umbruch.data())
            stuecke_.push_back({t.data(), t.size()});
        else if (!stuecke_.empty() && !(stuecke_.back().n & MitUmbruch))
            stuecke_.back().n |= MitUmbruch;
        else
            stuecke_.push_back({nullptr, MitUmbruch}); // nur der Umbruch
        if (bytes_ >= block_ || stuecke_.size() >= StueckeJeBlock) Abgeben(false);
    }
    bool Leer() const { return letztes_ == '\0'; }
    char Letztes() const { return letztes_; }
    void Abschliessen() { Abgeben(true); }

  private:
    static constexpr std::size_t StueckeJeBlock = 4096;

    void Abgeben(bool ende) {
        stufe_.Nehmen(std::string_view(reinterpret_cast<const char*>(stuecke_.data()),
                                       stuecke_.size() * sizeof(TStueck)),
                      ende);
        stuecke_.clear();
        bytes_ = 0;
    }

    intern::TStufe& stufe_;
    const std::size_t block_;
    std::vector<TStueck> stuecke_;
    std::size_t bytes_ = 0;
    char letztes_ = '\0'; // vor einem NUL endet jede Seite: kein Stück enthält eins
};

// Setzt die Stücke aus TStueckAusgabe zusammen und gibt die Bytes an ziel; was
// ziel liegen lässt, steht beim nächsten Mal wieder vorn. Die meisten Stücke
// sind kurz (eine Zeile): bis 64 Bytes gehen sie in festen 16-Byte-Schritten
// in den Puffer, wo die Seite dahinter noch lesbar ist, statt je Stück memcpy.
class TStueckLeser final : public intern::TStufe {
  public:
    TStueckLeser(intern::TStufe& ziel, const char* seitenEnde)
        : ziel_(ziel), seitenEnde_(seitenEnde) {}

    std::size_t Nehmen(std::string_view puffer, bool ende) override {
        const std::size_t ganze = puffer.size() - puffer.size() % sizeof(TStueck);
        for (std::size_t i = 0; i < ganze; i += sizeof(TStueck)) {
            TStueck s;
            std::memcpy(&s, puffer.data() + i, sizeof s);
            const std::size_t n = s.n & ~MitUmbruch;
            // Platz für das Stück, den Umbruch und einen letzten 16-Byte-Schritt.
            if (text_.size() - benutzt_ < n + Umbruch.size() + 16)
                text_.resize(std::max(2 * text_.size(), benutzt_ + n + Umbruch.size() + 16));
            char* w = text_.data() + benutzt_;
            if (n == 0) {
            } else if (n <= 64 && seitenEnde_ - s.p >= static_cast<std::ptrdiff_t>(n + 16)) {
                for (std::size_t k = 0; k < n; k += 16)
                    std::memcpy(w + k, s.p + k, 16);
            } else {
                std::memcpy(w, s.p, n);
            }
            benutzt_ += n;
            if (s.n & MitUmbruch) {
                std::memcpy(text_.data() + benutzt_, Umbruch.data(), Umbruch.size());
                benutzt_ += Umbruch.size();
            }
        }
        const std::size_t erledigt =
            std::min(benutzt_, ziel_.Nehmen(std::string_view(text_.data(), benutzt_), ende));
        std::memmove(text_.data(), text_.data() + erledigt, benutzt_ - erledigt);
        benutzt_ -= erledigt;
        return ganze;
    }

  private:
    intern::TStufe& ziel_;
    const char* const seitenEnde_;
    std::string text_; // die ersten benutzt_ Bytes gelten
    std::size_t benutzt_ = 0;
};

// A ist die Ausgabe: TAusgabe für die Bytes selbst, TStueckAusgabe für Stücke.
template <class A> class TBereiniger : public intern::TSeitenScanner<TBereiniger<A>, 1> {
    using TScanner = intern::TSeitenScanner<TBereiniger<A>, 1>;
    using TScanner::Eigener;
    using TScanner::EndetNach;
    using TScanner::EndetVor;
    using TScanner::SchlichterKommentar;
    using TScanner::SchlichtesTag;
    using TScanner::SeiteLesen;
    using TScanner::Suchen;
    using TScanner::Vorformat;
    using TScanner::kommentar;
    using TScanner::skriptKommentar;
    using TScanner::stilKommentar;
    using TScanner::zeile_;
    using TScanner::zeilenKommentar;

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
    friend class intern::TSeitenScanner<TBereiniger<A>, 1>;

    intern::TBereich& Noscript() { return Eigener(0); }
    const intern::TBereich& Noscript() const { return Eigener(0); }

    bool Weglassen() const {
        return kommentar.an || zeilenKommentar || skriptKommentar.an || Noscript().an ||
               stilKommentar.an;
    }
    void UmbruchAnhaengen() { aus_.Text(Umbruch); }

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
    void NachTests(std::size_t p) {
        if (zeile_[p] != '<' || p + 1 == zeile_.size()) return;
        const char n = KleinASCII(zeile_[p + 1]);
        if (n != 'n' && n != '/') return;
        if (TeilIst(zeile_, p, "<noscript>", true)) Noscript().an = true;
        if (Noscript().an && TeilIst(zeile_, p, "</noscript>", true)) EndetNach(Noscript(), p, 11);
    }

    // Ein Zeilenkommentar, hinter dem auf der Zeile noch "</script>" steht, endet
    // direkt vor diesem End-Tag: er wird ein Blockkommentar bis dorthin.
    void ZeilenkommentarOeffnen(std::size_t p) {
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
                ab = p + 1; // hinter dem "<" des Tags
            }
            const std::size_t q = Suchen(ab, intern::kKleiner);
            Behalten(bleibt, q);
            p = q;
            if (p == zeile_.size()) break;
        }
        return p;
    }

    A aus_;
    TSkriptEndeSuche skriptEnde_;
    std::size_t behaltenAb_ = 0; // noch abzugebende Bytes der Zeile
    std::size_t behaltenBis_ = 0;
};

} // namespace

std::string QuelltextBereinigen(std::string_view text) {
    return TBereiniger<intern::TAusgabe>(text.size()).Bereinigen(text);
}

void intern::QuelltextBereinigen(std::string_view text, TStufe& stufe, std::size_t block) {
    TBereiniger<TAusgabe>(stufe, block).BereinigenIn(text);
}

void intern::QuelltextBereinigenNebenlaeufig(std::string_view text, TStufe& stufe,
                                             std::size_t block, bool stueckweise) {
    if (!stueckweise) {
        NebenlaeufigWeitergeben(
            [text, block](TStufe& uebergabe) { QuelltextBereinigen(text, uebergabe, block); },
            stufe);
        return;
    }
    TStueckLeser leser(stufe, text.data() + text.size());
    NebenlaeufigWeitergeben(
        [text, block](TStufe& uebergabe) {
            TBereiniger<TStueckAusgabe>(uebergabe, block).BereinigenIn(text);
        },
        leser);
}
