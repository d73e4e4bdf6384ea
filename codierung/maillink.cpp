#include "codierung/maillink.h"

#include "codierung/html.h"

std::string MailLinkCodieren(std::string_view adresse, std::string_view beschreibung,
                             bool beschreibungCodieren, TCodierOptionen optionen) {
    std::string ziel = "mailto:";
    ziel += adresse;
    std::string link = "<a href=\"";
    link += HTMLCodieren(ziel, optionen);
    link += "\">";
    if (beschreibungCodieren)
        link += HTMLCodieren(beschreibung, optionen);
    else
        link += beschreibung;
    link += "</a>";
    return link;
}
