#include "codierung/skriptseite.h"

#include "codierung/bereinigen.h"
#include "codierung/javascript.h"
#include "codierung/textmodell.h"
#include "codierung/zeichensatz.h"

#include <tuple>

namespace {

std::size_t LeerraumUeberspringen(std::string_view b, std::size_t i) {
    while (i < b.size() && (b[i] == ' ' || b[i] == '\t' || b[i] == '\r' || b[i] == '\n'))
        ++i;
    return i;
}

constexpr bool IstBuchstabe(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Eine abgeschnittene Datei kann mitten in einem Tag enden ("</html"). Am
// Dateiende verwirft der Browser ein solches Tag; von einem Skript geschrieben,
// liefe es dagegen in den Hinweis dahinter und machte ihn zu sichtbarem Text.
// In einem offenen Skript ist "<" kein Tag.
std::string_view OhneOffenesTag(std::string_view b) {
    const std::size_t kleiner = b.rfind('<');
    if (kleiner == std::string_view::npos || b.find('>', kleiner) != std::string_view::npos)
        return b;
    const std::size_t name = b.substr(kleiner + 1, 1) == "/" ? kleiner + 2 : kleiner + 1;
    if (name >= b.size() || !IstBuchstabe(b[name])) return b;
    const std::string klein = KleinASCII(b);
    const std::size_t skript = klein.rfind("<script", kleiner);
    if (skript != std::string::npos && klein.find("</script", skript) == std::string::npos)
        return b;
    return b.substr(0, kleiner);
}

} // namespace

void SkriptSeiteVorbereiten(std::string_view text, TZeichensatz gewaehlt, TSkriptSeite& seite) {
    seite.utf8 = ZeichensatzErmitteln(text, gewaehlt) == zsUTF8;
    if (seite.utf8 && text.substr(0, Utf8BOM.size()) == Utf8BOM) {
        seite.bom = text.substr(0, Utf8BOM.size());
        text.remove_prefix(Utf8BOM.size());
    }
    seite.bereinigt = QuelltextBereinigen(text);
    const std::string_view b = OhneOffenesTag(seite.bereinigt);
    seite.rest = b;

    // Eine XML-Deklaration vor dem Doctype bleibt mit ihm vorn; ohne Doctype
    // ändert sie nichts.
    const std::size_t anfang = LeerraumUeberspringen(b, 0);
    std::size_t i = anfang;
    if (TeilIst(b, i, "<?xml", true)) {
        const std::size_t ende = b.find("?>", i);
        if (ende != std::string_view::npos) i = LeerraumUeberspringen(b, ende + 2);
    }
    if (TeilIst(b, i, "<!doctype", true)) {
        const std::size_t ende = b.find('>', i);
        if (ende != std::string_view::npos) {
            seite.doctype = b.substr(anfang, ende + 1 - anfang);
            seite.rest = b.substr(ende + 1);
        }
    }
    std::tie(seite.kopf, seite.rumpf) = AmBodyTeilen(seite.rest);
    // Nur der Kopf zählt; ohne "<body" die ganze Seite.
    seite.zeichensatzName = DeklarierterZeichensatz(seite.kopf.empty() ? seite.rumpf : seite.kopf);
}

std::string SkriptSeiteVorspann(const TSkriptSeite& seite) {
    std::string vorspann(seite.bom);
    if (!seite.doctype.empty()) {
        vorspann += seite.doctype;
        vorspann += "\r\n";
    }
    if (!seite.zeichensatzName.empty()) {
        vorspann += "<meta charset=\"";
        vorspann += seite.zeichensatzName;
        vorspann += "\">\r\n";
    }
    return vorspann;
}
