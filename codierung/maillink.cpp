#include "codierung/maillink.h"

#include "codierung/fremdzeichensatz.h"
#include "codierung/html.h"

std::string MailLinkCodieren(std::string_view adresse, std::string_view beschreibung,
                             bool beschreibungCodieren, TCodierOptionen optionen) {
    // Ein anderer Zeichensatz geht über UTF-8; ein unverändert übernommener
    // Linktext kommt wieder in ihm heraus.
    if (optionen.Zeichensatz == zsFremd) {
        const std::string name = optionen.ZeichensatzName;
        optionen.Zeichensatz = zsUTF8;
        return AusUtf8(MailLinkCodieren(NachUtf8(adresse, name), NachUtf8(beschreibung, name),
                                        beschreibungCodieren, optionen),
                       name);
    }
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
