// Ausgabepuffer der Codierer: schnelles Anhängen ohne Prüfung je Byte.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace intern {

// Besitzt seinen Text und gibt ihn mit Fertig() ausdrücklich ab; das Ergebnis
// hängt so nicht davon ab, ob der Übersetzer eine Kopie einspart. Die Kapazität
// wird vorab auf eine obere Schranke reserviert; die Größe wächst in Blöcken,
// damit nur beschriebene Seiten Speicher belegen und kein Anhängen je Byte
// durch die Bibliothek läuft.
//
// Regel für alle Schreiber: Byte, Roh und Acht prüfen nichts. Vor ihnen sichert
// Platz(n) genau die Bytes, die bis zum nächsten Platz() höchstens folgen;
// Text() und Vorspann() prüfen selbst.
class TAusgabe {
  public:
    explicit TAusgabe(std::size_t obergrenze) {
        s_.reserve(obergrenze);
        GrosseSeitenAnfordern();
    }
    TAusgabe(const TAusgabe&) = delete;
    TAusgabe& operator=(const TAusgabe&) = delete;

    std::string Fertig() && {
        s_.resize(benutzt_);
        benutzt_ = 0;
        basis_ = 0;
        return std::move(s_);
    }

    [[gnu::always_inline]] void Platz(std::size_t n) {
        if (s_.size() - benutzt_ < n) Wachsen(n);
    }
    void Byte(char c) { s_[benutzt_++] = c; }
    void Roh(const char* p, std::size_t n) {
        std::memcpy(s_.data() + benutzt_, p, n);
        benutzt_ += n;
    }
    // Kopiert immer 8 Bytes (ein einziger Speicherzugriff), zählt aber nur n;
    // vorher Platz(8).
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
    void Wachsen(std::size_t n);
    void GrosseSeitenAnfordern();

    std::string s_;
    std::size_t benutzt_ = 0;
    std::size_t basis_ = 0;
};

} // namespace intern
