// Ausgabepuffer der Codierer: schnelles Anhängen ohne Prüfung je Byte.
#pragma once

#include "codierung/senke.h"

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace intern {

// Nimmt die Bytes einer Ausgabe blockweise ab. Eine Stufe darf hinten Bytes
// liegen lassen, auf die sie erst mit den folgenden entscheiden kann (ein
// Token über die Blockgrenze, ein Tag, das am Ende wegfällt); sie kommen beim
// nächsten Mal wieder vorn im Puffer. Mit ende ist es der letzte Aufruf, die
// Rückgabe zählt dann nicht.
class TStufe {
  public:
    // Gibt zurück, wie viele Bytes von vorn erledigt sind, oder Genug: Die
    // Stufe braucht nichts mehr, und der Erzeuger darf aufhören.
    virtual std::size_t Nehmen(std::string_view puffer, bool ende) = 0;
    static constexpr std::size_t Genug = static_cast<std::size_t>(-1);

  protected:
    ~TStufe() = default;
};

// Gibt alles an eine Senke weiter.
class TSenkenStufe final : public TStufe {
  public:
    explicit TSenkenStufe(TSenke& senke) : senke_(senke) {}
    std::size_t Nehmen(std::string_view puffer, bool) override {
        if (!puffer.empty()) senke_.Schreiben(puffer);
        return puffer.size();
    }

  private:
    TSenke& senke_;
};

// Besitzt seinen Text und gibt ihn mit Fertig() ausdrücklich ab; das Ergebnis
// hängt so nicht davon ab, ob der Übersetzer eine Kopie einspart. Die Kapazität
// wird vorab auf eine obere Schranke reserviert; die Größe wächst in Blöcken,
// damit nur beschriebene Seiten Speicher belegen und kein Anhängen je Byte
// durch die Bibliothek läuft.
//
// Mit einer Stufe bleibt der Puffer etwa einen Block groß: ist er voll, nimmt
// die Stufe ihn ab, und Abschliessen() gibt den Rest.
//
// Regel für alle Schreiber: Byte und Roh prüfen nichts. Vor ihnen sichert
// Platz(n) genau die Bytes, die bis zum nächsten Platz() höchstens folgen;
// Text() und Vorspann() prüfen selbst.
class TAusgabe {
  public:
    explicit TAusgabe(std::size_t obergrenze) {
        s_.reserve(obergrenze);
        GrosseSeitenAnfordern();
    }
    TAusgabe(TStufe& stufe, std::size_t block) : stufe_(&stufe) { s_.resize(block); }
    TAusgabe(const TAusgabe&) = delete;
    TAusgabe& operator=(const TAusgabe&) = delete;

    std::string Fertig() && {
        s_.resize(benutzt_);
        benutzt_ = 0;
        basis_ = 0;
        return std::move(s_);
    }
    void Abschliessen();

    [[gnu::always_inline]] void Platz(std::size_t n) {
        if (s_.size() - benutzt_ < n) Wachsen(n);
    }
    void Byte(char c) { s_[benutzt_++] = c; }
    void Roh(const char* p, std::size_t n) {
        std::memcpy(s_.data() + benutzt_, p, n);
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
    // Höchstens 32 Bytes mit zwei festen Zugriffen statt eines Aufrufs von
    // memcpy; ab p müssen 32 Bytes lesbar sein. Spart der html-Codierung
    // 2,5 % der Befehle (realistische Seite).
    void Kurz(const char* p, std::size_t n) {
        Platz(32);
        std::memcpy(s_.data() + benutzt_, p, 16);
        std::memcpy(s_.data() + benutzt_ + 16, p + 16, 16);
        benutzt_ += n;
    }
    void Text(std::string_view t) {
        if (t.empty()) return; // memcpy verlangt auch bei Länge 0 gültige Zeiger
        if (s_.size() - benutzt_ < t.size())
            LangerText(t);
        else
            Roh(t.data(), t.size());
    }
    // Ein Vorspann (etwa die BOM) zählt für Leer() nicht mit.
    void Vorspann(std::string_view t) {
        Text(t);
        basis_ = abgenommen_ + benutzt_;
    }
    bool Leer() const { return abgenommen_ + benutzt_ == basis_; }
    // Hat die Stufe genug? Dann verwirft die Ausgabe alles Weitere, bis der
    // Erzeuger aufhört.
    bool Genug() const { return genug_; }
    char Letztes() const { return benutzt_ > 0 ? s_[benutzt_ - 1] : letztes_; }

  private:
    void Wachsen(std::size_t n);
    void LangerText(std::string_view t);
    void Abgeben(bool ende);
    void GrosseSeitenAnfordern();

    std::string s_;
    std::size_t benutzt_ = 0;
    std::size_t basis_ = 0;
    TStufe* stufe_ = nullptr;
    std::size_t abgenommen_ = 0; // so viele Bytes hat die Stufe schon
    char letztes_ = '\0';        // das letzte davon
    bool genug_ = false;
};

} // namespace intern
