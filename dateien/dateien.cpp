#include "dateien/dateien.h"

#include "codierung/seite.h"
#include "dateien/dateizugriff.h"

#include <string_view>

namespace {

// Zeichen, nach denen ein Punkt nicht mehr zur Endung gehört.
#ifdef _WIN32
constexpr std::string_view PfadTrenner = "\\/:";
#else
constexpr std::string_view PfadTrenner = "/";
#endif

// Endung samt Punkt, oder leer, wenn nach dem letzten Punkt ein Trenner steht.
std::string_view Endung(std::string_view pfad) {
    const auto punkt = pfad.rfind('.');
    if (punkt == std::string_view::npos) return {};
    if (pfad.find_first_of(PfadTrenner, punkt) != std::string_view::npos) return {};
    return pfad.substr(punkt);
}

} // namespace

std::string MeldungNulByte(const std::string& pfad) {
    return "Datei " + pfad +
           " enthält ein NUL-Byte (UTF-16 oder Binärdatei) und wird nicht umgewandelt";
}

std::string SicherungskopieName(const std::string& pfad) {
    const std::string_view endung = Endung(pfad);
    const std::string stamm = pfad.substr(0, pfad.size() - endung.size()) + ".";
    const std::string_view kern = endung.empty() ? endung : endung.substr(1);
    std::string tilden = "~";
    while (DateiExistiert(stamm + tilden + std::string(kern)))
        tilden += '~';
    return stamm + tilden + std::string(kern);
}

void DateiKonvertieren(const std::string& pfad, bool sicherungskopie, TCodierOptionen optionen) {
    mode_t rechte = 0;
    std::string text = DateiInhaltLesen(pfad, &rechte);
    // Die Zeilenregeln enden beim ersten NUL; alles danach ginge verloren.
    OhneNulByte(text, pfad);
    // Zeilen lesen und mit CR LF zusammenfügen: das sieht der Codierer, und
    // das steht in der Sicherungskopie.
    ZeilenNormalisieren(text);
    if (sicherungskopie) SicherungskopieAnlegen(pfad, text, rechte);
    std::string ergebnis = SeiteCodieren(text, optionen);
    ZeilenNormalisieren(ergebnis);
    DateiErsetzen(pfad, ergebnis);
}
