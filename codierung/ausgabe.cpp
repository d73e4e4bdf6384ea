#include "codierung/ausgabe.h"

#include <algorithm>
#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

void intern::TAusgabe::Wachsen(std::size_t n) {
    constexpr std::size_t block = std::size_t{1} << 20;
    s_.resize(std::max(benutzt_ + n, std::min(s_.capacity(), benutzt_ + block)));
}

// Bei großen Ausgaben kosten die ersten Zugriffe auf frische Speicherseiten
// mehr als das Codieren selbst; große Seiten senken ihre Zahl.
void intern::TAusgabe::GrosseSeitenAnfordern() {
#ifdef __linux__
    constexpr std::size_t gross = std::size_t{2} << 20;
    if (s_.capacity() < 4 * gross) return;
    const auto anfang = reinterpret_cast<std::uintptr_t>(s_.data());
    const std::uintptr_t von = (anfang + gross - 1) & ~(gross - 1);
    const std::uintptr_t bis = (anfang + s_.capacity()) & ~(gross - 1);
    if (bis > von) madvise(reinterpret_cast<void*>(von), bis - von, MADV_HUGEPAGE);
#endif
}
