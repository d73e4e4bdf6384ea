// Interne Helfer der Codierer: Zeilen ohne Kopie durchlaufen, schnell anhängen.
#pragma once

#include "codierung/textmodell.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace intern {

// Ruft f(zeile) für jede Zeile nach den Zeilenregeln auf, ohne sie zu kopieren.
template <class F> void ZeilenDurchgehen(std::string_view text, F&& f) {
    const char* p = text.data();
    const char* const ende = p + text.size();
    while (p < ende && *p != '\0') {
        const char* z = p;
        while (z < ende && *z != '\r' && *z != '\n' && *z != '\0')
            ++z;
        f(std::string_view(p, static_cast<std::size_t>(z - p)));
        p = z;
        if (p < ende && *p == '\r') ++p;
        if (p < ende && *p == '\n') ++p;
    }
}

// Schreibt in einen std::string, dessen Kapazität vorab auf eine obere Schranke
// reserviert ist. Die Größe wächst in Blöcken, damit nur beschriebene Seiten
// Speicher belegen und kein Anhängen je Byte durch die Bibliothek läuft.
class TAusgabe {
  public:
    TAusgabe(std::string& ziel, std::size_t obergrenze) : s_(ziel) {
        s_.clear();
        s_.reserve(obergrenze);
        GrosseSeitenAnfordern();
    }
    ~TAusgabe() { s_.resize(benutzt_); }
    TAusgabe(const TAusgabe&) = delete;
    TAusgabe& operator=(const TAusgabe&) = delete;

    void Platz(std::size_t n) {
        if (s_.size() - benutzt_ < n) {
            constexpr std::size_t block = std::size_t{1} << 20;
            s_.resize(std::max(benutzt_ + n, std::min(s_.capacity(), benutzt_ + block)));
        }
    }
    // Vorher Platz() aufrufen.
    void Byte(char c) { s_[benutzt_++] = c; }
    void Roh(const char* p, std::size_t n) {
        std::memcpy(s_.data() + benutzt_, p, n);
        benutzt_ += n;
    }
    // Kopiert immer 8 Bytes (ein einziger Speicherzugriff), zählt aber nur n;
    // vorher Platz(8) aufrufen.
    void Acht(const char* p8, std::size_t n) {
        std::memcpy(s_.data() + benutzt_, p8, 8);
        benutzt_ += n;
    }
    // Für enge Schleifen: Platz für n Bytes sichern und die Schreibstelle als
    // eigenen Zeiger holen (ein Zeiger in einer lokalen Variable wird nicht nach
    // jedem Byte neu geladen); danach mit Weiter() zurückgeben.
    char* Schreibstelle(std::size_t n) {
        Platz(n);
        return s_.data() + benutzt_;
    }
    void Weiter(const char* w) { benutzt_ = static_cast<std::size_t>(w - s_.data()); }
    // Mit eigener Platzprüfung, für längere Stücke.
    void Text(std::string_view t) {
        if (t.empty()) return; // memcpy verlangt auch bei Länge 0 gültige Zeiger
        Platz(t.size());
        Roh(t.data(), t.size());
    }
    // Ein Vorspann (etwa die BOM) zählt für Leer() nicht mit.
    void Vorspann(std::string_view t) {
        Text(t);
        basis_ = benutzt_;
    }
    bool Leer() const { return benutzt_ == basis_; }
    char Letztes() const { return s_[benutzt_ - 1]; }

  private:
    void GrosseSeitenAnfordern();

    std::string& s_;
    std::size_t benutzt_ = 0;
    std::size_t basis_ = 0;
};

// Erstes Vorkommen von token (klein geschrieben) ab Index ab, ASCII-Groß/klein egal.
inline std::size_t FindeKlein(std::string_view text, std::size_t ab, std::string_view token) {
    const char erstes = token[0];
    if (erstes >= 'a' && erstes <= 'z') {
        for (; ab + token.size() <= text.size(); ++ab)
            if (TeilIst(text, ab, token, true)) return ab;
        return std::string_view::npos;
    }
    // Beginnt das Token mit einem Nicht-Buchstaben, findet memchr die Kandidaten.
    while (ab + token.size() <= text.size()) {
        const void* treffer = std::memchr(text.data() + ab, erstes, text.size() - ab);
        if (!treffer) break;
        ab = static_cast<std::size_t>(static_cast<const char*>(treffer) - text.data());
        if (TeilIst(text, ab, token, true)) return ab;
        ++ab;
    }
    return std::string_view::npos;
}

} // namespace intern
