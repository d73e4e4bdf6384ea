// Einstellungen einer Konvertierung.
#pragma once

#include <cstdint>

enum TCodierung { cdJavaScript, cdHTML, cdJavaScriptVer2 };

// Zeichensatz, in dem der Text gelesen wird.
enum TZeichensatz { zsAutomatisch, zsWindows1252, zsUTF8 };

struct TCodierOptionen {
    TCodierung Codierung = cdJavaScript;
    std::int32_t WieOft = 0;
    bool ZeilenumbruchBleibt = true;
    bool KommentareLoeschen = false;
    TZeichensatz Zeichensatz = zsAutomatisch;
};
