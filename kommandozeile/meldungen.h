// Meldungen auf der Standardfehlerausgabe: Fehler, Ausnahmen und die
// Fortschrittszeile, Steuerzeichen darin sichtbar.
#pragma once

#include "plattform/plattform.h"

#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kommandozeile {

std::string Sichtbar(std::string_view text);
void Fehler(std::initializer_list<std::string_view> teile);
// Nur in einem catch-Block aufrufen.
std::string AusnahmeText();
void AusnahmeMelden();

// Die Fortschrittszeile auf einem Terminal: höchstens zehnmal je Sekunde, und
// nie breiter als das Terminal, sonst bräche sie um und "Zeile löschen" träfe
// nur ihr Ende.
class TFortschrittszeile {
  public:
    void Zeigen(std::size_t n, std::size_t m, const std::string& pfad) {
        const auto jetzt = std::chrono::steady_clock::now();
        if (gezeigt_ && jetzt - zuletzt_ < std::chrono::milliseconds(100)) return;
        zuletzt_ = jetzt;
        std::string zeile = "Datei " + std::to_string(n) + " von " + std::to_string(m) + ": ";
        const std::size_t breite = plattform::TerminalBreite(plattform::TStrom::Fehler);
        zeile +=
            Gekuerzt(Sichtbar(pfad), breite > zeile.size() + 2 ? breite - zeile.size() - 1 : 0);
        plattform::StromSchreiben(plattform::TStrom::Fehler, "\r\033[K" + zeile);
        gezeigt_ = true;
    }
    void Loeschen() {
        if (gezeigt_) plattform::StromSchreiben(plattform::TStrom::Fehler, "\r\033[K");
        gezeigt_ = false;
    }

  private:
    // Höchstens platz Zeichen, vorn gekürzt: das Ende des Pfads sagt mehr.
    static std::string Gekuerzt(const std::string& text, std::size_t platz) {
        if (platz == 0) return text;
        std::vector<std::size_t> anfaenge; // Anfang jedes UTF-8-Zeichens
        for (std::size_t i = 0; i < text.size(); ++i)
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) anfaenge.push_back(i);
        if (anfaenge.size() <= platz) return text;
        return "…" + text.substr(anfaenge[anfaenge.size() - (platz - 1)]);
    }

    bool gezeigt_ = false;
    std::chrono::steady_clock::time_point zuletzt_{};
};

} // namespace kommandozeile
