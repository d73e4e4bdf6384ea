// Empfänger eines Ergebnisses, das in Blöcken entsteht: so steht nie das ganze
// Ergebnis im Speicher, und jeder Block geht noch warm aus dem Cache hinaus.
#pragma once

#include <cstddef>
#include <string_view>

// Ungefähre Größe der Blöcke, die eine Senke bekommt.
inline constexpr std::size_t StandardBlock = std::size_t{256} << 10;

class TSenke {
  public:
    // Bekommt die nächsten Bytes des Ergebnisses, in ihrer Reihenfolge.
    virtual void Schreiben(std::string_view block) = 0;

  protected:
    ~TSenke() = default;
};
