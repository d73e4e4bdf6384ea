#include "codierung/skriptseite.h"

#include "codierung/bereinigen.h"
#include "codierung/textmodell.h"
#include "codierung/zeichensatz.h"

TSkriptSeite SkriptSeiteVorbereiten(std::string_view text, TZeichensatz gewaehlt) {
    TSkriptSeite seite;
    seite.utf8 = ZeichensatzErmitteln(text, gewaehlt) == zsUTF8;
    if (seite.utf8 && text.substr(0, Utf8BOM.size()) == Utf8BOM) {
        seite.bom = text.substr(0, Utf8BOM.size());
        text.remove_prefix(Utf8BOM.size());
    }
    seite.bereinigt = QuelltextBereinigen(text);
    const std::string_view b = seite.bereinigt;
    seite.rest = b;

    std::size_t i = 0;
    while (i < b.size() && (b[i] == ' ' || b[i] == '\t' || b[i] == '\r' || b[i] == '\n'))
        ++i;
    if (TeilIst(b, i, "<!doctype", true)) {
        const std::size_t ende = b.find('>', i);
        if (ende != std::string_view::npos) {
            seite.doctype = b.substr(i, ende + 1 - i);
            seite.rest = b.substr(ende + 1);
        }
    }
    return seite;
}
