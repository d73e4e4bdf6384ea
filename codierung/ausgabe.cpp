#include "codierung/ausgabe.h"

#include "plattform/plattform.h"

#include <algorithm>

void intern::TAusgabe::Wachsen(std::size_t n) {
    if (!stufe_) {
        // resize füllt mit Nullen: in kleinen Schritten nur wenig mehr als das,
        // was beschrieben wird, nicht die ganze reservierte obere Schranke.
        constexpr std::size_t block = std::size_t{64} << 10;
        s_.resize(std::max(benutzt_ + n, std::min(s_.capacity(), benutzt_ + block)));
        return;
    }
    Abgeben(false);
    // Was die Stufe liegen lässt, bleibt; erst dann wächst der Puffer, auf das
    // Doppelte, damit langes Liegenlassen nicht quadratisch kopiert.
    if (s_.size() - benutzt_ < n) s_.resize(std::max(benutzt_ + n, 2 * s_.size()));
}

void intern::TAusgabe::LangerText(std::string_view t) {
    if (!stufe_) {
        Wachsen(t.size());
        Roh(t.data(), t.size());
        return;
    }
    // Stückweise durch den Puffer, damit er einen Block groß bleibt.
    while (!t.empty()) {
        if (benutzt_ == s_.size()) Wachsen(1);
        const std::size_t k = std::min(t.size(), s_.size() - benutzt_);
        Roh(t.data(), k);
        t.remove_prefix(k);
    }
}

void intern::TAusgabe::Abgeben(bool ende) {
    const std::size_t genommen =
        genug_ ? TStufe::Genug : stufe_->Nehmen(std::string_view(s_.data(), benutzt_), ende);
    if (genommen == TStufe::Genug) {
        genug_ = true;
        benutzt_ = 0;
        return;
    }
    const std::size_t erledigt = std::min(benutzt_, genommen);
    if (erledigt == 0) return;
    letztes_ = s_[erledigt - 1];
    abgenommen_ += erledigt;
    std::memmove(s_.data(), s_.data() + erledigt, benutzt_ - erledigt);
    benutzt_ -= erledigt;
}

void intern::TAusgabe::Abschliessen() {
    // Ohne Stufe bleibt alles für Fertig().
    if (!stufe_) return;
    Abgeben(true);
    benutzt_ = 0;
}

// Bei großen Ausgaben kosten die ersten Zugriffe auf frische Speicherseiten
// mehr als das Codieren selbst; große Seiten senken ihre Zahl.
void intern::TAusgabe::GrosseSeitenAnfordern() {
    // Erst ab vier großen Seiten (je 2 MB).
    constexpr std::size_t ab = std::size_t{8} << 20;
    if (s_.capacity() >= ab) plattform::GrosseSeitenAnfordern(s_.data(), s_.capacity());
}
