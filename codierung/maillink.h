// Mail-Link: "<a href=\"" Ziel "\">" Text "</a>", beides HTML-codiert.
#pragma once

#include "codierung/optionen.h"

#include <string>
#include <string_view>

std::string MailLinkCodieren(std::string_view adresse, std::string_view beschreibung,
                             bool beschreibungCodieren, TCodierOptionen optionen);
