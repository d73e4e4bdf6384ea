#include "codierung/skriptseite.h"

#include "codierung/bereinigen.h"
#include "codierung/intern.h"
#include "codierung/javascript.h"
#include "codierung/nebenfaden.h"
#include "codierung/seitenscanner.h"
#include "codierung/textmodell.h"
#include "codierung/vektoren.h"
#include "codierung/zeichensatz.h"

#include <algorithm>
#include <optional>

namespace {

std::size_t LeerraumUeberspringen(std::string_view b, std::size_t i) {
    while (i < b.size() && (b[i] == ' ' || b[i] == '\t' || b[i] == '\r' || b[i] == '\n'))
        ++i;
    return i;
}

// Führende Dokumenttyp-Deklaration b[anfang, ende), mit einer XML-Deklaration
// davor; der Rest beginnt bei ende. Ohne Deklaration beide 0.
struct TDoctype {
    std::size_t anfang = 0;
    std::size_t ende = 0;
};

// Ohne vollstaendig ist b nur der Anfang der Seite: nichts, solange die
// Antwort von Bytes dahinter abhängen kann.
std::optional<TDoctype> DoctypeSuchen(std::string_view b, bool vollstaendig) {
    const std::size_t anfang = LeerraumUeberspringen(b, 0);
    std::size_t i = anfang;
    if (!vollstaendig && b.size() - i < 5) return std::nullopt;
    // Eine XML-Deklaration vor dem Doctype bleibt mit ihm vorn; ohne Doctype
    // ändert sie nichts.
    if (TeilIst(b, i, "<?xml", true)) {
        const std::size_t ende = b.find("?>", i);
        if (ende != std::string_view::npos)
            i = LeerraumUeberspringen(b, ende + 2);
        else if (!vollstaendig)
            return std::nullopt;
    }
    if (!vollstaendig && b.size() - i < 9) return std::nullopt;
    if (TeilIst(b, i, "<!doctype", true)) {
        const std::size_t ende = b.find('>', i);
        if (ende != std::string_view::npos) return TDoctype{anfang, ende + 1};
        if (!vollstaendig) return std::nullopt;
    }
    return TDoctype{};
}

// Wo ein Aufruf von Stück zu Stück aufhört: ohne ende so weit vor dem Ende der
// Sicht, dass jedes Token ab dort noch ganz darin steht, und nie hinter frei.
std::size_t LesenBis(std::string_view sicht, std::size_t frei, bool ende) {
    constexpr std::size_t vorschau = 16;
    if (ende) return sicht.size();
    return std::min(frei, sicht.size() > vorschau ? sicht.size() - vorschau : 0);
}

// Eine abgeschnittene Datei kann mitten in einem Tag enden ("</html"). Am
// Dateiende verwirft der Browser ein solches Tag; von einem Skript geschrieben,
// liefe es dagegen in den Hinweis dahinter und machte ihn zu sichtbarem Text.
// In einem offenen Skript ist "<" kein Tag. Die Seite kommt blockweise: TSchwanz
// hält ein Tag zurück, das am Ende offen bleiben könnte, und merkt sich, ob ein
// Skript offen ist.
class TSchwanz {
  public:
    // Bis wohin puffer sicher zur Seite gehört; mit ende, wo die Seite endet.
    std::size_t Grenze(std::string_view b, bool ende) {
        SkripteVerfolgen(b, ende);
        return ende && skriptOffen_ ? b.size() : intern::OffenesTagAb(b, ende);
    }
    void Abgenommen(std::size_t n) { gesehen_ = n < gesehen_ ? gesehen_ - n : 0; }

  private:
    // Jedes "<", an dem ein Skript-Tag beginnen kann, genau einmal, sobald die
    // längste Probe dahinter Platz hat.
    void SkripteVerfolgen(std::string_view b, bool ende) {
        std::size_t i = gesehen_;
        while (i < b.size()) {
            i = SkriptKleinerSuchen(b, i);
            if (i == b.size()) break;
            if (!ende && b.size() - i < 9) break;
            // Die meisten "<" beginnen ein anderes Tag: am zweiten Zeichen erkennbar.
            const char zweites = i + 1 < b.size() ? KleinASCII(b[i + 1]) : '\0';
            if (zweites != 's' && zweites != '/') {
                ++i;
                continue;
            }
            if (TeilIst(b, i, "<script", true))
                skriptOffen_ = true;
            else if (TeilIst(b, i, "</script", true))
                skriptOffen_ = false;
            ++i;
        }
        gesehen_ = i;
    }

    // Das nächste "<" ab i, hinter dem "s" oder "/s" steht (in jeder
    // Schreibweise), eines in den letzten Bytes oder das Ende: Nur dort kann
    // "<script" oder "</script" beginnen. Je "<" werden die 16 Stellen ab ihm
    // auf einmal geprüft; ohne SSE2 ist es jedes "<".
    static std::size_t SkriptKleinerSuchen(std::string_view b, std::size_t i) {
#ifdef SEITENMANTEL_SSE2
        const auto laden = [&b](std::size_t k) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.data() + k));
        };
        const __m128i kleiner = _mm_set1_epi8('<');
        const __m128i schraeg = _mm_set1_epi8('/');
        const __m128i s = _mm_set1_epi8('s');
        const __m128i gross = _mm_set1_epi8(0x20);
        for (;;) {
            i = intern::NaechstesTestbyte(b, i, b.size(), b.size(), intern::kKleiner);
            if (b.size() - i < 18) return i;
            const __m128i x1 = laden(i + 1);
            const __m128i s1 = _mm_cmpeq_epi8(_mm_or_si128(x1, gross), s);
            const __m128i s2 = _mm_cmpeq_epi8(_mm_or_si128(laden(i + 2), gross), s);
            const __m128i danach = _mm_or_si128(s1, _mm_and_si128(_mm_cmpeq_epi8(x1, schraeg), s2));
            const int treffer =
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(laden(i), kleiner), danach));
            if (treffer != 0)
                return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(treffer)));
            i += 16;
        }
#else
        return intern::NaechstesTestbyte(b, i, b.size(), b.size(), intern::kKleiner);
#endif
    }

    std::size_t gesehen_ = 0;
    bool skriptOffen_ = false;
};

// Liest die bereinigte Seite ohne ein offenes Tag an ihrem Ende.
class TBereinigtLeser : public intern::TStufe {
  public:
    std::size_t Nehmen(std::string_view puffer, bool ende) final {
        const std::size_t frei = schwanz_.Grenze(puffer, ende);
        const std::size_t erledigt = Lesen(ende ? puffer.substr(0, frei) : puffer, frei, ende);
        schwanz_.Abgenommen(erledigt);
        return erledigt;
    }

  protected:
    ~TBereinigtLeser() = default;
    // Die Bytes vor frei gehören sicher zur Seite; sicht reicht als Vorschau
    // darüber hinaus. Gibt zurück, wie viele Bytes von vorn erledigt sind.
    virtual std::size_t Lesen(std::string_view sicht, std::size_t frei, bool ende) = 0;

  private:
    TSchwanz schwanz_;
};

// Ab dieser Größe bereinigt ein eigener Faden, während der Aufrufer codiert.
constexpr std::size_t NebenlaeufigAb = std::size_t{1} << 20;

// Teilt die bereinigte Seite für die Skripte auf: Doctype, dann ein Teil für
// den Kopf (nur wenn es einen gibt) und einer ab dem ersten "<body". Was
// daraus wird, entscheidet das Ziel: geschriebene Skripte, die gesammelte
// Seite für die Prüfung, oder beides. So gibt es die Aufteilung nur einmal.
class TSkriptZiel {
  public:
    virtual void Anfangen(std::string_view doctype) = 0;
    // Ein neuer Teil beginnt; mit rumpf am ersten "<body".
    virtual void TeilAnfangen(bool rumpf) = 0;
    // Wie TTeilCodierer::Schreiben.
    virtual std::size_t Schreiben(std::string_view sicht, std::size_t p, std::size_t grenze) = 0;
    virtual void Beenden() = 0;

  protected:
    ~TSkriptZiel() = default;
};

class TSkriptStrom final : public TBereinigtLeser {
  public:
    explicit TSkriptStrom(TSkriptZiel& ziel) : ziel_(ziel) {}

  private:
    std::size_t Lesen(std::string_view sicht, std::size_t frei, bool ende) override;

    TSkriptZiel& ziel_;
    bool doctypeGelesen_ = false;
    std::size_t ueberspringen_ = 0; // so viel bis zum Ende des Doctypes
    bool begonnen_ = false;
    bool imRumpf_ = false;
};

// Ein Skript beginnt mit dem ersten Byte hinter dem Doctype; ein Rest, der mit
// "<body" beginnt, hat keinen Kopf. Am ersten "<body" dahinter endet das
// Kopfskript, und das Rumpfskript beginnt.
std::size_t TSkriptStrom::Lesen(std::string_view sicht, std::size_t frei, bool ende) {
    if (!doctypeGelesen_) {
        // Bis er feststeht, bleibt alles im Puffer: die Sicht beginnt am Anfang.
        const std::optional<TDoctype> d = DoctypeSuchen(sicht, ende);
        if (!d) return 0;
        ziel_.Anfangen(sicht.substr(d->anfang, d->ende - d->anfang));
        ueberspringen_ = d->ende;
        doctypeGelesen_ = true;
    }
    // Nie über bis hinaus abgeben: erst bis dahin hat TSchwanz alles gesehen.
    const std::size_t bis = LesenBis(sicht, frei, ende);
    std::size_t p = std::min(ueberspringen_, bis);
    ueberspringen_ -= p;
    if (ueberspringen_ > 0) return p;
    if (!begonnen_) {
        if (!ende && sicht.size() - p < 5) return p;
        imRumpf_ = TeilIst(sicht, p, "<body", true);
        begonnen_ = true;
        ziel_.TeilAnfangen(imRumpf_);
    }
    while (p < bis) {
        std::size_t grenze = bis;
        if (!imRumpf_) grenze = std::min(bis, intern::FindeKlein(sicht, p, "<body"));
        p = ziel_.Schreiben(sicht, p, grenze);
        if (!imRumpf_ && grenze < bis) {
            imRumpf_ = true;
            ziel_.TeilAnfangen(true);
        }
    }
    if (ende) ziel_.Beenden();
    return p;
}

std::string_view BomAbtrennen(std::string_view& text, bool utf8) {
    if (!utf8 || text.substr(0, Utf8BOM.size()) != Utf8BOM) return {};
    text.remove_prefix(Utf8BOM.size());
    return Utf8BOM;
}

// Zeichensatz, BOM und die Angabe, die der Browser im Original findet.
struct TSeitenart {
    bool utf8;
    std::string_view bom;
    std::string_view angabe;
    std::string_view text; // ohne BOM
};

TSeitenart SeitenartBestimmen(std::string_view text, TZeichensatz gewaehlt) {
    const bool utf8 = ZeichensatzErmitteln(text, gewaehlt) == zsUTF8;
    const std::string_view bom = BomAbtrennen(text, utf8);
    return {utf8, bom, SichtbarerZeichensatz(text), text};
}

// Schreibt die Skripte nach aus: Vorspann, je Teil oeffnung + anfang +
// codierter Teil + ende, zuletzt der Hinweis.
class TSkriptSchreiber final : public TSkriptZiel {
  public:
    TSkriptSchreiber(intern::TAusgabe& aus, const TSkriptRahmen& rahmen, const TSeitenart& art,
                     TTeilCodierer& teil)
        : aus_(aus), rahmen_(rahmen), art_(art), teil_(teil) {}

    void Anfangen(std::string_view doctype) override {
        aus_.Text(SkriptSeiteVorspann(art_.bom, doctype, art_.angabe));
    }
    void TeilAnfangen(bool) override {
        if (teilOffen_) aus_.Text(rahmen_.ende);
        aus_.Text(rahmen_.oeffnung);
        aus_.Text(rahmen_.anfang);
        teil_.Neu(art_.utf8);
        teilOffen_ = true;
    }
    std::size_t Schreiben(std::string_view sicht, std::size_t p, std::size_t grenze) override {
        return teil_.Schreiben(aus_, sicht, p, grenze);
    }
    void Beenden() override {
        aus_.Text(rahmen_.ende);
        aus_.Text(rahmen_.hinweis);
        aus_.Abschliessen();
    }

  private:
    intern::TAusgabe& aus_;
    const TSkriptRahmen& rahmen_;
    const TSeitenart& art_;
    TTeilCodierer& teil_;
    bool teilOffen_ = false;
};

// Sammelt die aufgeteilte Seite für die Prüfung; mit weiter schreibt zugleich
// ein anderes Ziel die Skripte, und was es nimmt, nimmt auch die Sammlung.
class TSkriptSammler final : public TSkriptZiel {
  public:
    // reserve: so lang wird die Sammlung meist (die Seite selbst).
    TSkriptSammler(TSkriptSeite& seite, TSkriptZiel* weiter, std::size_t reserve)
        : seite_(seite), weiter_(weiter), reserve_(reserve) {}

    void Anfangen(std::string_view doctype) override {
        seite_.bereinigt.reserve(reserve_);
        seite_.bereinigt.assign(doctype);
        doctypeLaenge_ = doctype.size();
        if (weiter_) weiter_->Anfangen(doctype);
    }
    void TeilAnfangen(bool rumpf) override {
        if (rumpf) rumpfAb_ = seite_.bereinigt.size();
        if (weiter_) weiter_->TeilAnfangen(rumpf);
    }
    std::size_t Schreiben(std::string_view sicht, std::size_t p, std::size_t grenze) override {
        const std::size_t bis = weiter_ ? weiter_->Schreiben(sicht, p, grenze) : grenze;
        seite_.bereinigt.append(sicht.substr(p, bis - p));
        return bis;
    }
    // Erst jetzt wächst bereinigt nicht mehr: die Ansichten zeigen hinein.
    // Ohne "<body" ist die ganze Seite Rumpf.
    void Beenden() override {
        const std::string_view b = seite_.bereinigt;
        seite_.doctype = b.substr(0, doctypeLaenge_);
        seite_.rest = b.substr(doctypeLaenge_);
        const std::size_t rumpf = rumpfAb_ == npos ? doctypeLaenge_ : rumpfAb_;
        seite_.kopf = b.substr(doctypeLaenge_, rumpf - doctypeLaenge_);
        seite_.rumpf = b.substr(rumpf);
        if (weiter_) weiter_->Beenden();
    }

  private:
    static constexpr std::size_t npos = std::string::npos;
    TSkriptSeite& seite_;
    TSkriptZiel* weiter_;
    const std::size_t reserve_;
    std::size_t doctypeLaenge_ = 0;
    std::size_t rumpfAb_ = npos;
};

// Bereinigt text und gibt die bereinigte Seite an ziel. Bereinigen und
// Codieren einer großen Seite laufen nebeneinander; bei einer kleinen
// kostete der Faden mehr, als er spart.
void BereinigtNach(std::string_view text, TSkriptZiel& ziel, std::size_t block) {
    TSkriptStrom strom(ziel);
    // Die bereinigte Seite ist höchstens doppelt so lang (CR LF statt LF): Eine
    // kleine Seite bekommt keinen Puffer, den sie nie füllt (er wird genullt).
    block = std::min(block, std::max<std::size_t>(4096, 2 * text.size() + 2));
    const auto bereinigen = [text, block](intern::TStufe& stufe) {
        intern::QuelltextBereinigen(text, stufe, block);
    };
    if (text.size() >= NebenlaeufigAb)
        intern::NebenlaeufigWeitergeben(bereinigen, strom);
    else
        bereinigen(strom);
}

// Teilt die Seite auf, für schreiber (oder nullptr) und, mit seite, für die Prüfung.
void Aufteilen(const TSeitenart& art, TSkriptZiel* schreiber, TSkriptSeite* seite,
               std::size_t block) {
    if (!seite) {
        BereinigtNach(art.text, *schreiber, block);
        return;
    }
    seite->utf8 = art.utf8;
    seite->bom = art.bom;
    seite->zeichensatzName = art.angabe;
    TSkriptSammler sammler(*seite, schreiber, art.text.size());
    BereinigtNach(art.text, sammler, block);
}

// Das Ergebnis in aus, blockweise oder am Stück; mit seite auch die
// vorbereitete Seite für die Prüfung.
void SkriptSeiteSchreibenIn(std::string_view text, TZeichensatz gewaehlt,
                            const TSkriptRahmen& rahmen, TTeilCodierer& teil,
                            intern::TAusgabe& aus, std::size_t block, TSkriptSeite* seite) {
    const TSeitenart art = SeitenartBestimmen(text, gewaehlt);
    TSkriptSchreiber schreiber(aus, rahmen, art, teil);
    Aufteilen(art, &schreiber, seite, block);
}

} // namespace

void SkriptSeiteVorbereiten(std::string_view text, TZeichensatz gewaehlt, TSkriptSeite& seite) {
    Aufteilen(SeitenartBestimmen(text, gewaehlt), nullptr, &seite, StandardBlock);
}

std::string SkriptSeiteVorspann(std::string_view bom, std::string_view doctype,
                                std::string_view zeichensatzName) {
    std::string vorspann(bom);
    if (!doctype.empty()) {
        vorspann += doctype;
        vorspann += "\r\n";
    }
    if (!zeichensatzName.empty()) {
        vorspann += "<meta charset=\"";
        vorspann += zeichensatzName;
        vorspann += "\">\r\n";
    }
    return vorspann;
}

std::string SkriptSeiteBauen(std::string_view text, TZeichensatz gewaehlt,
                             const TSkriptRahmen& rahmen, TTeilCodierer& teil,
                             TSkriptSeite* seite) {
    intern::TAusgabe aus(text.size() * rahmen.bytesJeZeichen + rahmen.hinweis.size() +
                         2 * rahmen.oeffnung.size() + 1024);
    SkriptSeiteSchreibenIn(text, gewaehlt, rahmen, teil, aus, StandardBlock, seite);
    return std::move(aus).Fertig();
}

void SkriptSeiteSchreiben(std::string_view text, TZeichensatz gewaehlt,
                          const TSkriptRahmen& rahmen, TTeilCodierer& teil, TSenke& senke,
                          std::size_t block) {
    intern::TSenkenStufe stufe(senke);
    intern::TAusgabe aus(stufe, block);
    SkriptSeiteSchreibenIn(text, gewaehlt, rahmen, teil, aus, block, nullptr);
}

