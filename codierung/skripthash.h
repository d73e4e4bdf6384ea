// SHA-256 der Skripte, die die Skript-Codierungen schreiben, als Quelle einer
// Content Security Policy ("sha256-..."): So erlaubt eine Richtlinie genau
// diese Skripte, ohne 'unsafe-inline'.
#pragma once

#include "codierung/senke.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// "sha256-" und die Base64-Form des SHA-256 von text, wie er dasteht.
std::string Sha256Quelle(std::string_view text);
// Dasselbe mit "sha256", "sha384" oder "sha512".
std::string HashQuelle(std::string_view text, std::string_view algorithmus);

// Sammelt aus einem Ergebnis, das blockweise kommt, die Hashes der Skripte
// der Skript-Codierungen (SkriptStartTag, mit jeder Nonce): gehasht wird der
// Text bis vor "</script>", wie der Browser ihn liest, also CR LF und ein
// einzelnes CR als LF. Alles wird verworfen; die Senke schreibt nichts weiter.
class TSkriptHashSenke final : public TSenke {
  public:
    TSkriptHashSenke();
    ~TSkriptHashSenke();
    TSkriptHashSenke(const TSkriptHashSenke&) = delete;
    TSkriptHashSenke& operator=(const TSkriptHashSenke&) = delete;

    void Schreiben(std::string_view block) override;
    // Die Hashes in der Reihenfolge der Skripte; ein Skript ohne Ende zählt nicht.
    const std::vector<std::string>& Hashes() const { return hashes_; }
    // Wo das erste Skript beginnt, oder npos.
    std::size_t ErstesSkript() const { return erstes_; }

  private:
    struct TZustand;
    void Suchen(std::string_view b, std::size_t basis);
    void Hashen(std::string_view teil);

    std::unique_ptr<TZustand> zustand_;
    std::string rest_;        // die letzten Bytes, die ein Token noch beginnen könnten
    std::size_t gesehen_ = 0; // so viele Bytes vor rest_ sind erledigt
    bool imSkript_ = false;
    bool cr_ = false; // das letzte gehashte Byte war ein CR
    std::size_t erstes_ = std::string::npos;
    std::vector<std::string> hashes_;
};

// Dasselbe für ein ganzes Ergebnis.
std::vector<std::string> SkriptHashes(std::string_view ergebnis);
