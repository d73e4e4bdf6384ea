// Liest die Skripte einer JavaScript-Codierung so zurück, wie ein Browser sie
// ausführte, als UTF-16-Einheiten.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class TSkriptArt { Escape, Array };

// Anfang und Ende der Skripte beider Codierungen, hier unabhängig von der
// Engine ausgeschrieben.
inline const std::string EscapeAnfang =
    "<script language=\"JavaScript\" type=\"text/javascript\"><!-- \r\n"
    "document.write(unescape(\"";
inline const std::string EscapeEnde = "\"));//-->\r\n</script>";
inline const std::string ArrayAnfang =
    "<script language=\"JavaScript\" type=\"text/javascript\"><!-- \r\n"
    "y = new Array(255); \r\n"
    "var z = 0; \r\n"
    "while (z < 255){\r\n"
    "y[z] = String.fromCharCode(z); \r\n"
    "z++;\r\n"
    "} \r\n"
    "document.write(";
inline const std::string ArrayEnde = ");//-->\r\n</script>";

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
