// Die Zeichensatz-Angabe in Sicht halten, während ein Ergebnis blockweise in
// eine Senke geht: wie ZeichensatzVornHalten, ohne das Ergebnis ganz zu halten.
#pragma once

#include "codierung/ausgabe.h"
#include "codierung/senke.h"
#include "codierung/zeichensatz.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace intern {

// Erster Durchgang, wenn das Original eine Angabe in Sichtweite hat: liest den
// Anfang des Ergebnisses, bis die Stelle der Angabe feststeht, und hört dann
// auf (Genug). Steht dort kein Doctype, sucht er ihn im ganzen Ergebnis.
class TAngabeSuche final : public TStufe {
  public:
    std::optional<std::size_t> stelle;
    // Genug für den Anfang, den sie liest.
    static constexpr std::size_t Block = 4096;

    std::size_t Nehmen(std::string_view puffer, bool ende) override;

  private:
    static constexpr std::size_t Rand = 16;
    static_assert(Block >= ZeichensatzSichtweite + Rand);
    bool AnfangReicht() const;

    std::string anfang_;
    bool anfangGelesen_ = false;
    std::string rand_; // die letzten Bytes vor dem Puffer, für ein Token über die Grenze
};

// Gibt alles weiter und fügt an stelle text ein; als Stufe oder als Senke.
class TEinfuegen final : public TStufe, public TSenke {
  public:
    TEinfuegen(TSenke& senke, std::size_t stelle, std::string text)
        : senke_(senke), stelle_(stelle), text_(std::move(text)) {}

    std::size_t Nehmen(std::string_view puffer, bool) override;
    void Schreiben(std::string_view block) override { Nehmen(block, false); }

  private:
    TSenke& senke_;
    const std::size_t stelle_;
    const std::string text_;
    std::size_t abgegeben_ = 0;
    bool eingefuegt_ = false;
};

// schreiben(stufe, block) gibt das ganze Ergebnis in Blöcken an eine Stufe, die
// alles nimmt, was sie bekommt, bis sie Genug sagt; es kann zweimal laufen: ein erster Durchgang
// sucht die Stelle, an der die Angabe des Originals wieder in Sicht kommt, wenn
// das Ergebnis sie daraus schiebt. Er bekommt kleine Blöcke: Meist steht die
// Stelle nach dem ersten fest, und eine kleine Seite liefe sonst ganz zweimal.
template <class F>
void MitAngabeSchreiben(std::string_view original, TSenke& senke, std::size_t block,
                        F&& schreiben) {
    TSenkenStufe direkt(senke);
    const std::string_view name = SichtbarerZeichensatz(original);
    if (name.empty()) {
        schreiben(direkt, block);
        return;
    }
    TAngabeSuche suche;
    schreiben(suche, std::min(block, TAngabeSuche::Block));
    if (!suche.stelle) {
        schreiben(direkt, block);
        return;
    }
    TEinfuegen einfuegen(senke, *suche.stelle, ZeichensatzAngabe(name));
    schreiben(einfuegen, block);
}

} // namespace intern
