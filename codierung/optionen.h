// Einstellungen einer Konvertierung.
#pragma once

#include <cstdint>
#include <string>

// cdMail: nur E-Mail-Adressen, die Seite bleibt sonst Byte für Byte.
enum TCodierung { cdJavaScript, cdHTML, cdJavaScriptVer2, cdMail };

// Zeichensatz, in dem der Text gelesen wird. zsFremd: ein anderer, dessen Name
// in TCodierOptionen::ZeichensatzName steht.
enum TZeichensatz { zsAutomatisch, zsWindows1252, zsUTF8, zsFremd };

struct TCodierOptionen {
    TCodierung Codierung = cdJavaScript;
    std::int32_t WieOft = 0;
    bool ZeilenumbruchBleibt = true;
    bool KommentareLoeschen = false;
    TZeichensatz Zeichensatz = zsAutomatisch;
    std::string ZeichensatzName; // nur bei zsFremd, Name im WHATWG-Standard
    // Ziel des Links im noscript-Hinweis der Skript-Codierungen; leer: die
    // Homepage des Programms, und ohne sie nennt der Hinweis Seitenmantel ohne Link.
    std::string HinweisLink;
    // Steht als nonce="..." an jedem Skript der Skript-Codierungen, wie
    // gegeben: der Wert oder der Platzhalter einer Vorlage, die der Server
    // füllt; leer: ohne Nonce.
    std::string Nonce;
};
