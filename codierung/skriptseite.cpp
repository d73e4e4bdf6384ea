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
#include <cstring>
#include <optional>
#include <tuple>

namespace {

std::size_t LeerraumUeberspringen(std::string_view b, std::size_t i) {
    while (i < b.size() && (b[i] == ' ' || b[i] == '\t' || b[i] == '\r' || b[i] == '\n'))
        ++i;
    return i;
}

// Eine abgeschnittene Datei kann mitten in einem Tag enden ("</html"). Am
// Dateiende verwirft der Browser ein solches Tag; von einem Skript geschrieben,
// liefe es dagegen in den Hinweis dahinter und machte ihn zu sichtbarem Text.
// In einem offenen Skript ist "<" kein Tag.
std::string_view OhneOffenesTag(std::string_view b) {
    const std::size_t anfang = intern::OffenesTagAb(b, true);
    if (anfang == b.size()) return b;
    const std::size_t kleiner = intern::LetztesVorkommen(b, "<");
    const std::string klein = KleinASCII(b);
    const std::size_t skript = klein.rfind("<script", kleiner);
    if (skript != std::string::npos && klein.find("</script", skript) == std::string::npos)
        return b;
    return b.substr(0, anfang);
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

// OhneOffenesTag für eine Seite, die blockweise kommt: hält ein Tag zurück,
// das am Ende offen bleiben könnte, und merkt sich, ob ein Skript offen ist.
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

// Liest die bereinigte Seite, wie sie nach OhneOffenesTag dasteht.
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

struct TGenug {};

// Ab dieser Größe bereinigt ein eigener Faden, während der Aufrufer codiert.
constexpr std::size_t NebenlaeufigAb = std::size_t{1} << 20;

// Doctype und Zeichensatz-Angabe des Kopfs, die vor den Skripten stehen. Ist
// beides bekannt, wirft Lesen TGenug; meist nach wenigen Kilobytes.
class TKopfSuche {
  public:
    std::string doctype;
    std::size_t restAnfang = 0;
    std::string zeichensatzName;

    // Wie TBereinigtLeser::Lesen.
    std::size_t Lesen(std::string_view sicht, std::size_t frei, bool ende);

  private:
    [[noreturn]] void Fertig(std::string_view name) {
        zeichensatzName = name;
        throw TGenug{};
    }

    enum class TPhase { Vorn, RestAnfang, Kopf };
    TPhase phase_ = TPhase::Vorn;
    std::size_t ueberspringen_ = 0; // so viel vom Doctype ist noch abzugeben
    bool bisBody_ = true;           // der Kopf endet am ersten "<body", außer er ist leer
    bool imTag_ = false;            // vorn in der Sicht steht ein meta-Tag, dessen Ende fehlt
};

// Wie DeklarierterZeichensatz auf dem Kopf (oder, ist er leer, dem Rumpf).
std::size_t TKopfSuche::Lesen(std::string_view sicht, std::size_t frei, bool ende) {
    const std::size_t bis = LesenBis(sicht, frei, ende);
    std::size_t p = 0;
    if (phase_ == TPhase::Vorn) {
        const std::optional<TDoctype> d = DoctypeSuchen(sicht, ende);
        if (!d) return 0;
        doctype = sicht.substr(d->anfang, d->ende - d->anfang);
        restAnfang = ueberspringen_ = d->ende;
        phase_ = TPhase::RestAnfang;
    }
    // Nie über bis hinaus abgeben: erst bis dahin hat TSchwanz alles gesehen.
    p = std::min(ueberspringen_, bis);
    ueberspringen_ -= p;
    if (ueberspringen_ > 0) return p;
    if (phase_ == TPhase::RestAnfang) {
        if (!ende && sicht.size() - p < 5) return p;
        bisBody_ = !TeilIst(sicht, p, "<body", true);
        phase_ = TPhase::Kopf;
    }
    while (p < bis) {
        if (!imTag_) {
            const void* t = std::memchr(sicht.data() + p, '<', bis - p);
            if (!t) return bis;
            p = static_cast<std::size_t>(static_cast<const char*>(t) - sicht.data());
            if (bisBody_ && TeilIst(sicht, p, "<body", true)) Fertig({});
            if (!TeilIst(sicht, p, "<meta", true)) {
                ++p;
                continue;
            }
            imTag_ = true;
        }
        // Das Tag reicht bis vor das erste ">", höchstens bis zum Ende des Kopfs.
        const std::size_t groesser = sicht.find('>', p);
        const std::size_t body =
            bisBody_
                ? intern::FindeKlein(sicht.substr(0, std::min(groesser, sicht.size())), p, "<body")
                : std::string_view::npos;
        if (body != std::string_view::npos) Fertig(ZeichensatzImTag(sicht.substr(p, body - p)));
        if (groesser == std::string_view::npos) {
            if (ende) Fertig(ZeichensatzImTag(sicht.substr(p)));
            return p;
        }
        const std::string_view name = ZeichensatzImTag(sicht.substr(p, groesser - p));
        if (!name.empty()) Fertig(name);
        imTag_ = false;
        p = groesser;
    }
    return p;
}

// Ein eigener Durchgang nur für den Kopf, wenn die Seite dafür zu groß ist.
class TKopfVorlauf final : public TBereinigtLeser {
  public:
    TKopfSuche kopf;

  private:
    std::size_t Lesen(std::string_view sicht, std::size_t frei, bool ende) override {
        return kopf.Lesen(sicht, frei, ende);
    }
};

// Bis der Kopf bekannt ist, hält der Strom die bereinigte Seite zurück, aber
// nicht mehr als so viele Blöcke (4 MB bei 256 KB): der Puffer wächst dafür,
// und das kostet mehr als ein zweites Bereinigen nur für den Kopf.
constexpr std::size_t KopfHoechstensBloecke = 16;
struct TZuGross {};

// Codiert die bereinigte Seite ab dem Ende des Doctypes in die Skripte und
// gibt sie blockweise an die Senke; davor den Vorspann, sobald der Kopf
// bekannt ist (ohne kopf: gleich).
class TSkriptStrom final : public TBereinigtLeser {
  public:
    TSkriptStrom(intern::TAusgabe& aus, std::size_t block, std::string_view bom,
                 std::string_view angabe, const TKopfSuche* kopf, std::string_view anfang,
                 std::string_view ende, std::string_view hinweis, TTeilCodierer& teil, bool utf8)
        : aus_(aus), bom_(bom), angabe_(angabe), kopfHoechstens_(KopfHoechstensBloecke * block),
          anfang_(anfang), ende_(ende), hinweis_(hinweis), teil_(teil), utf8_(utf8) {
        if (kopf) Vorspann(*kopf);
        kopfOffen_ = !kopf;
    }

  private:
    std::size_t Lesen(std::string_view sicht, std::size_t frei, bool ende) override;
    bool KopfLesen(std::string_view sicht, std::size_t frei, bool ende);
    void Vorspann(const TKopfSuche& kopf) {
        aus_.Text(SkriptSeiteVorspann(bom_, kopf.doctype, angabe_));
        ueberspringen_ = kopf.restAnfang;
    }
    void Oeffnen() {
        aus_.Text(SkriptOeffnung);
        aus_.Text(anfang_);
        teil_.Neu(utf8_);
    }

    intern::TAusgabe& aus_;
    std::string_view bom_;
    const std::string_view angabe_; // die Angabe, die der Browser im Original findet
    const std::size_t kopfHoechstens_;
    TKopfSuche kopf_;
    bool kopfOffen_;
    std::size_t kopfGelesen_ = 0;
    std::size_t ueberspringen_ = 0;
    std::string_view anfang_;
    std::string_view ende_;
    std::string_view hinweis_;
    TTeilCodierer& teil_;
    bool utf8_;
    bool begonnen_ = false;
    bool imRumpf_ = false;
};

// Liest weiter im Kopf; true, sobald er bekannt ist. Bis dahin bleibt alles
// im Puffer, die Sicht beginnt also immer am Anfang der Seite.
bool TSkriptStrom::KopfLesen(std::string_view sicht, std::size_t frei, bool ende) {
    try {
        kopfGelesen_ += kopf_.Lesen(sicht.substr(kopfGelesen_),
                                    frei > kopfGelesen_ ? frei - kopfGelesen_ : 0, ende);
        if (!ende) {
            if (sicht.size() > kopfHoechstens_) throw TZuGross{};
            return false;
        }
    } catch (const TGenug&) {
    }
    kopfOffen_ = false;
    Vorspann(kopf_);
    return true;
}

// Ein Skript beginnt mit dem ersten Byte des Rests; ein Rest, der mit "<body"
// beginnt, hat keinen Kopf. Am ersten "<body" dahinter endet das Kopfskript,
// und das Rumpfskript beginnt: beide beginnen gleich.
std::size_t TSkriptStrom::Lesen(std::string_view sicht, std::size_t frei, bool ende) {
    if (kopfOffen_ && !KopfLesen(sicht, frei, ende)) return 0;
    // Nie über bis hinaus abgeben: erst bis dahin hat TSchwanz alles gesehen.
    const std::size_t bis = LesenBis(sicht, frei, ende);
    std::size_t p = std::min(ueberspringen_, bis);
    ueberspringen_ -= p;
    if (ueberspringen_ > 0) return p;
    if (!begonnen_) {
        if (!ende && sicht.size() - p < 5) return p;
        imRumpf_ = TeilIst(sicht, p, "<body", true);
        begonnen_ = true;
        Oeffnen();
    }
    while (p < bis) {
        std::size_t grenze = bis;
        if (!imRumpf_) grenze = std::min(bis, intern::FindeKlein(sicht, p, "<body"));
        p = teil_.Schreiben(aus_, sicht, p, grenze);
        if (!imRumpf_ && grenze < bis) {
            aus_.Text(ende_);
            Oeffnen();
            imRumpf_ = true;
        }
    }
    if (ende) {
        aus_.Text(ende_);
        aus_.Text(hinweis_);
        aus_.Abschliessen();
    }
    return p;
}

std::string_view BomAbtrennen(std::string_view& text, bool utf8) {
    if (!utf8 || text.substr(0, Utf8BOM.size()) != Utf8BOM) return {};
    text.remove_prefix(Utf8BOM.size());
    return Utf8BOM;
}

// Das Ergebnis in aus, blockweise oder am Stück. Bis der Kopf bekannt ist,
// schreibt der Strom nichts: so kann ein zweiter Versuch dieselbe Ausgabe nehmen.
void SkriptSeiteSchreibenIn(std::string_view text, TZeichensatz gewaehlt, std::string_view anfang,
                            std::string_view ende, std::string_view hinweis, TTeilCodierer& teil,
                            intern::TAusgabe& aus, std::size_t block) {
    const bool utf8 = ZeichensatzErmitteln(text, gewaehlt) == zsUTF8;
    const std::string_view bom = BomAbtrennen(text, utf8);
    const std::string_view angabe = SichtbarerZeichensatz(text);
    // Bereinigen und Codieren einer großen Seite laufen nebeneinander; bei
    // einer kleinen kostete der Faden mehr, als er spart.
    const auto bereinigen = [text, block](intern::TStufe& stufe) {
        intern::QuelltextBereinigen(text, stufe, block);
    };
    const auto bereinigtNach = [&](intern::TStufe& stufe) {
        if (text.size() >= NebenlaeufigAb)
            intern::NebenlaeufigWeitergeben(bereinigen, stufe);
        else
            bereinigen(stufe);
    };
    try {
        TSkriptStrom strom(aus, block, bom, angabe, nullptr, anfang, ende, hinweis, teil, utf8);
        bereinigtNach(strom);
        return;
    } catch (const TZuGross&) {
    }
    TKopfVorlauf vorlauf;
    try {
        intern::QuelltextBereinigen(text, vorlauf, block);
    } catch (const TGenug&) {
    }
    TSkriptStrom strom(aus, block, bom, angabe, &vorlauf.kopf, anfang, ende, hinweis, teil, utf8);
    bereinigtNach(strom);
}

} // namespace

void SkriptSeiteVorbereiten(std::string_view text, TZeichensatz gewaehlt, TSkriptSeite& seite) {
    seite.utf8 = ZeichensatzErmitteln(text, gewaehlt) == zsUTF8;
    seite.bom = BomAbtrennen(text, seite.utf8);
    seite.bereinigt = QuelltextBereinigen(text);
    const std::string_view b = OhneOffenesTag(seite.bereinigt);
    const TDoctype d = *DoctypeSuchen(b, true);
    seite.doctype = b.substr(d.anfang, d.ende - d.anfang);
    seite.rest = b.substr(d.ende);
    std::tie(seite.kopf, seite.rumpf) = AmBodyTeilen(seite.rest);
    // Die Angabe, die der Browser im Original findet, auch im Rumpf.
    seite.zeichensatzName = SichtbarerZeichensatz(text);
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

std::string SkriptSeiteBauen(std::string_view text, TZeichensatz gewaehlt, std::string_view anfang,
                             std::string_view ende, std::string_view hinweis,
                             std::size_t bytesJeZeichen, TTeilCodierer& teil) {
    // Eine große Seite geht wie im Strom: dort bereinigt ein eigener Faden,
    // während codiert wird, hier gleich in das ganze Ergebnis. Es ist dasselbe.
    // Nur wenn der Kopf früh endet: sonst bereinigte der Strom die Seite für
    // ihn ein weiteres Mal (eine Seite ohne "<body" ist ganz Kopf).
    if (text.size() >= NebenlaeufigAb &&
        intern::FindeKlein(text.substr(0, KopfHoechstensBloecke * StandardBlock), 0, "<body") !=
            std::string_view::npos) {
        intern::TAusgabe aus(text.size() * bytesJeZeichen + hinweis.size() + 1024);
        SkriptSeiteSchreibenIn(text, gewaehlt, anfang, ende, hinweis, teil, aus, StandardBlock);
        return std::move(aus).Fertig();
    }
    TSkriptSeite seite;
    SkriptSeiteVorbereiten(text, gewaehlt, seite);
    return SkriptSeiteBauen(seite, anfang, ende, hinweis, bytesJeZeichen, teil);
}

std::string SkriptSeiteBauen(const TSkriptSeite& seite, std::string_view anfang,
                             std::string_view ende, std::string_view hinweis,
                             std::size_t bytesJeZeichen, TTeilCodierer& teil) {

    const std::string vorspann =
        SkriptSeiteVorspann(seite.bom, seite.doctype, seite.zeichensatzName);
    intern::TAusgabe aus(vorspann.size() + seite.rest.size() * bytesJeZeichen +
                         2 * (SkriptOeffnung.size() + anfang.size() + ende.size()) +
                         hinweis.size());
    aus.Text(vorspann);
    const auto teilSchreiben = [&](std::string_view t) {
        aus.Text(SkriptOeffnung);
        aus.Text(anfang);
        teil.Neu(seite.utf8);
        teil.Schreiben(aus, t, 0, t.size());
        aus.Text(ende);
    };
    if (!seite.kopf.empty()) teilSchreiben(seite.kopf);
    teilSchreiben(seite.rumpf);
    aus.Text(hinweis);
    return std::move(aus).Fertig();
}

void SkriptSeiteSchreiben(std::string_view text, TZeichensatz gewaehlt, std::string_view anfang,
                          std::string_view ende, std::string_view hinweis, TTeilCodierer& teil,
                          TSenke& senke, std::size_t block) {
    intern::TSenkenStufe stufe(senke);
    intern::TAusgabe aus(stufe, block);
    SkriptSeiteSchreibenIn(text, gewaehlt, anfang, ende, hinweis, teil, aus, block);
}
