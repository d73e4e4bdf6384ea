// Liest die Skripte einer JavaScript-Codierung so zurück, wie ein Browser sie
// ausführte, als UTF-16-Einheiten.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class TSkriptArt { Escape, Array };

struct TSkriptTeil {
    std::u16string text;
    // Nur Escape: je ASCII-Buchstabe oder -Ziffer des Teils, ob er escapt war.
    std::vector<bool> escapt;
};

struct TDekodiert {
    std::vector<TSkriptTeil> teile;
    std::string_view nachspann; // alles hinter dem letzten Skript
};

// skripte beginnt mit dem ersten Skript. Liefert eine Fehlerbeschreibung oder
// leer; streng: alles, was der Codierer nie schreibt, ist ein Fehler.
std::string SkripteDekodieren(std::string_view skripte, TSkriptArt art, TDekodiert& ergebnis);

// Die Zeichen eines Bytetexts als UTF-16-Einheiten: UTF-8-Folgen als ihr
// Codepunkt, sonst jedes Byte; in Windows-1252 die Bytes 0x80 bis 0x9F als ihr
// Zeichen, wo es eins gibt.
std::u16string AlsUtf16(std::string_view text, bool utf8);
