// Mail-Link: "<a href=\"" Ziel "\">" Text "</a>", beides HTML-codiert.
#pragma once

#include "codierung/optionen.h"

#include <string>
#include <string_view>

// betreffUtf8 (UTF-8) kommt, wenn nicht leer, prozentcodiert als "?subject="
// an das Ziel, als "&subject=", wenn die Adresse schon ein "?" enthält.
std::string MailLinkCodieren(std::string_view adresse, std::string_view beschreibung,
                             bool beschreibungCodieren, TCodierOptionen optionen,
                             std::string_view betreffUtf8 = {});

// Das Ziel eines Mail-Links ("mailto:...") als Referenzen; so schreibt auch der
// Modus cdMail jede Adresse.
std::string MailZielCodieren(std::string_view ziel, TCodierOptionen optionen);

// Jedes Byte außer A-Z, a-z, 0-9 und - . _ ~ als "%XX" (URL-Regel für einen
// Wert im Ziel).
std::string Prozentcodiert(std::string_view text);
