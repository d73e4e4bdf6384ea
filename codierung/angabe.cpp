#include "codierung/angabe.h"

#include "codierung/intern.h"

#include <algorithm>

namespace intern {

std::size_t TAngabeSuche::Nehmen(std::string_view puffer, bool ende) {
    if (!anfangGelesen_) {
        anfang_ += puffer;
        if (!ende && !AnfangReicht()) return puffer.size();
        anfangGelesen_ = true;
        stelle = ZeichensatzAngabeStelle(anfang_);
        // Ohne Doctype im Anfang (Stelle 0) hängt es am Rest.
        if (stelle != 0) return Genug;
        rand_ = anfang_.substr(anfang_.size() - std::min(anfang_.size(), Rand));
        anfang_.clear();
        return puffer.size();
    }
    // Ein Doctype hinter dem Anfang: keine Angabe.
    rand_.append(puffer.substr(0, Rand));
    if (FindeKlein(rand_, 0, "<!doctype") != std::string::npos ||
        FindeKlein(puffer, 0, "<!doctype") != std::string_view::npos) {
        stelle = std::nullopt;
        return Genug;
    }
    rand_ = rand_.substr(rand_.size() - std::min(rand_.size(), Rand));
    return puffer.size();
}

// Alle meta-Tags, die in Sichtweite beginnen, stehen ganz da, und ein Doctype,
// der nicht ganz darin steht, beginnt hinter der Sichtweite.
bool TAngabeSuche::AnfangReicht() const {
    if (anfang_.size() < ZeichensatzSichtweite + Rand) return false;
    std::size_t letztes = std::string::npos;
    for (std::size_t m = 0; (m = FindeKlein(anfang_, m, "<meta")) < ZeichensatzSichtweite; ++m)
        letztes = m;
    return letztes == std::string::npos || anfang_.find('>', letztes) != std::string::npos;
}

std::size_t TEinfuegen::Nehmen(std::string_view puffer, bool) {
    if (!eingefuegt_ && stelle_ - abgegeben_ <= puffer.size()) {
        const std::size_t k = stelle_ - abgegeben_;
        if (k > 0) senke_.Schreiben(puffer.substr(0, k));
        senke_.Schreiben(text_);
        if (k < puffer.size()) senke_.Schreiben(puffer.substr(k));
        eingefuegt_ = true;
    } else if (!puffer.empty()) {
        senke_.Schreiben(puffer);
    }
    abgegeben_ += puffer.size();
    return puffer.size();
}

} // namespace intern
