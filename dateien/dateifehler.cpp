/*
 * Builds the German message texts that the file access code reports for pages, folders and backup
 * copies. The functions join fixed wording with a path, reason or link and return a new string,
 * without touching a file. Callers in dateizugriff.cpp throw the text together with the path or,
 * in a batch, store it beside the page number.
 */
#include "dateien/dateifehler.h"

#include <string_view>

namespace {

// Begins with a space because both users append it directly to a path or to "Standardeingabe".
constexpr std::string_view NulByte =
    " enthält ein NUL-Byte (UTF-16 oder Binärdatei) und wird nicht umgewandelt";

} // namespace

std::string MeldungNichtGeoeffnet(const std::string& pfad) {
    return "Datei " + pfad + " kann nicht geöffnet werden";
}

std::string MeldungNichtErstellt(const std::string& pfad) {
    return "Datei " + pfad + " kann nicht erstellt werden";
}

std::string MeldungPruefungFehlgeschlagen(const std::string& pfad, const std::string& grund) {
    return "Datei " + pfad + ": Prüfung des Ergebnisses fehlgeschlagen (" + grund +
           "); die Datei bleibt unverändert";
}

std::string MeldungPruefungFehlgeschlagenStandardeingabe(const std::string& grund) {
    return "Standardeingabe: Prüfung des Ergebnisses fehlgeschlagen (" + grund +
           "); nichts geschrieben";
}

std::string MeldungRichtlinieVerbietet(const std::string& pfad, const std::string& grund) {
    return "Datei " + pfad + " bleibt unverändert: " + grund;
}

std::string MeldungKeineSicherungskopie(const std::string& pfad) {
    return "Datei " + pfad + " hat keine Sicherungskopie";
}

// KopienIm passes the path of the copy, not of the page, when a name in the series belongs to a
// link or folder.
std::string MeldungKeineDatei(const std::string& pfad) {
    return "Sicherungskopie " + pfad + " ist keine Datei";
}

// In a batch this is recorded after the page was replaced, so it does not mean that the
// replacement failed.
std::string MeldungNichtEntfernt(const std::string& pfad) {
    return "Sicherungskopie " + pfad + " kann nicht entfernt werden";
}

std::string MeldungNulByte(const std::string& pfad) {
    return "Datei " + pfad + std::string(NulByte);
}

std::string MeldungNulByteStandardeingabe() {
    return "Standardeingabe" + std::string(NulByte);
}

std::string MeldungLink(const std::string& pfad) {
    return "Datei " + pfad + " ist ein symbolischer Link und bleibt, wie sie ist";
}

// Raised when the byte count read differs from the size at opening, for example 12 bytes read from
// a file opened with 10.
std::string MeldungBeimLesenGeaendert(const std::string& pfad) {
    return "Datei " + pfad + " wurde während des Lesens geändert; sie bleibt, wie sie ist";
}

std::string MeldungUeberLink(const std::string& pfad, const std::string& link) {
    return "Datei " + pfad + " liegt hinter dem symbolischen Link " + link +
           " und bleibt, wie sie ist";
}

std::string MeldungOrdnerUeberLink(const std::string& pfad, const std::string& link) {
    return "Ordner " + pfad + " liegt hinter dem symbolischen Link " + link +
           " und wird nicht durchsucht";
}

// TOrdnerSperre passes "." for an empty folder display, so the sentence still names a folder.
std::string MeldungGesperrt(const std::string& ordner) {
    return "Ordner " + ordner +
           " ist von einem anderen Lauf gesperrt (oder von jemandem, der ihn lesen kann); "
           "seine Seiten bleiben, wie sie sind";
}

std::string MeldungMehrereNamen(const std::string& pfad) {
    return "Datei " + pfad +
           " hat mehrere Namen (harte Links) und bleibt, wie sie ist; unter den anderen "
           "Namen stünde sonst weiter die alte Seite";
}

// Also used when the page has vanished before replacement, or when a new page finds its name
// already taken.
std::string MeldungUnterdessenGeaendert(const std::string& pfad) {
    return "Datei " + pfad + " wurde während des Umwandelns geändert; sie bleibt, wie sie ist";
}

std::string MeldungNachUmwandelnGeaendert(const std::string& pfad) {
    return "Datei " + pfad +
           " wurde nach dem Umwandeln geändert; sie bleibt mit ihren Sicherungskopien, wie sie ist";
}

// pfad is the copy's path; the text leaves the page itself unnamed.
std::string MeldungFremdeKopie(const std::string& pfad) {
    return "Sicherungskopie " + pfad +
           " gehört nicht dem Eigentümer der Seite; sie bleibt unbenutzt, die Seite, wie sie ist";
}
