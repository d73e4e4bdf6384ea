/*
 * Builds an HTML mail link in two layers: the mailto target is put together as plain text, with
 * the subject percent-coded, and then HTML-coded as a whole; the link text is coded only on
 * request. For a foreign charset the link function converts its inputs and calls itself once.
 */
#include "codierung/maillink.h"

#include "codierung/fremdzeichensatz.h"
#include "codierung/html.h"

std::string MailZielCodieren(std::string_view ziel, TCodierOptionen optionen) {
    return HTMLCodieren(ziel, optionen);
}

std::string Prozentcodiert(std::string_view text) {
    constexpr char hex[] = "0123456789ABCDEF";
    std::string ergebnis;
    ergebnis.reserve(text.size() * 3);
    for (const char zeichen : text) {
        // Where char is signed, c >> 4 would give a negative index for bytes from 128 up. As
        // unsigned, 0xC3 becomes "%C3".
        const auto c = static_cast<unsigned char>(zeichen);
        const bool frei = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (frei) {
            ergebnis += zeichen;
        } else {
            ergebnis += '%';
            ergebnis += hex[c >> 4];
            ergebnis += hex[c & 15];
        }
    }
    return ergebnis;
}

std::string MailLinkCodieren(std::string_view adresse, std::string_view beschreibung,
                             bool beschreibungCodieren, TCodierOptionen optionen,
                             std::string_view betreffUtf8) {
    // Ein anderer Zeichensatz geht über UTF-8; ein unverändert übernommener
    // Linktext kommt wieder in ihm heraus. Der Betreff ist schon UTF-8.
    if (optionen.Zeichensatz == zsFremd) {
        const std::string name = optionen.ZeichensatzName;
        // This must change before the inner call, or it would take this branch again without end.
        optionen.Zeichensatz = zsUTF8;
        return AusUtf8(MailLinkCodieren(NachUtf8(adresse, name), NachUtf8(beschreibung, name),
                                        beschreibungCodieren, optionen, betreffUtf8),
                       name);
    }
    std::string ziel = "mailto:";
    ziel += adresse;
    if (!betreffUtf8.empty()) {
        ziel += adresse.find('?') == std::string_view::npos ? "?subject=" : "&subject=";
        ziel += Prozentcodiert(betreffUtf8);
    }
    std::string link = "<a href=\"";
    link += MailZielCodieren(ziel, optionen);
    link += "\">";
    // Uncoded text goes in as it stands, so it may carry markup and must already be valid HTML.
    if (beschreibungCodieren)
        link += HTMLCodieren(beschreibung, optionen);
    else
        link += beschreibung;
    link += "</a>";
    return link;
}
