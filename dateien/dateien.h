// Umwandeln von Dateien an Ort und Stelle, mit Sicherungskopie daneben.
#pragma once

#include "codierung/optionen.h"
#include "codierung/textmodell.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

// Dateifehler samt Pfad der betroffenen Datei; what() ist die Meldung. Der Pfad
// steckt auch dort, wo die Meldung ihn nicht nennt ("Stream-Write-Fehler").
class EDateiPfadFehler : public EDateiFehler {
  public:
    EDateiPfadFehler(const std::string& meldung, std::string pfad)
        : EDateiFehler(meldung), pfad_(std::move(pfad)) {}
    const std::string& Pfad() const { return pfad_; }

  private:
    std::string pfad_;
};

// Meldung für eine Datei mit NUL-Byte, die die Zeilenregeln abschneiden würden.
std::string MeldungNulByte(const std::string& pfad);

// Pfad der Sicherungskopie: "~" vor die Endung, eine mehr für jede schon
// vorhandene Datei dieses Namens ("index.htm" -> "index.~htm" -> "index.~~htm").
// Legt nichts an.
std::string SicherungskopieName(const std::string& pfad);

// Liest die Datei, schreibt auf Wunsch zuerst die Sicherungskopie, codiert den
// Inhalt mit SeiteCodieren und ersetzt die Datei durch das Ergebnis. Wirft
// EDateiFehler (als EDateiPfadFehler) mit der deutschen Meldung samt vollem
// Pfad; die Datei bleibt dann, wie sie war.
void DateiKonvertieren(const std::string& pfad, bool sicherungskopie, TCodierOptionen optionen);

// Die beiden Hälften davon ohne Schreiben, auch für die Kommandozeile: der Text
// der Datei, wie er codiert und gesichert wird (jede Zeile mit CR LF; eine
// Datei mit NUL-Byte wird abgewiesen), und das Ergebnis für die Datei.
// rechte und offen wie bei DateiInhaltLesen.
std::string SeitentextLesen(const std::string& pfad, mode_t* rechte = nullptr,
                            int* offen = nullptr);
std::string SeitentextCodieren(std::string_view text, TCodierOptionen optionen);

// Wandelt die Dateien der Liste der Reihe nach um, wie DateiKonvertieren je
// Datei, und bricht beim ersten Fehler mit diesem ab: die Dateien davor sind
// umgewandelt, die danach unberührt. vorher(i) kommt vor Datei i, nachher(i),
// wenn sie fertig ist. Schneller als einzelne Aufrufe: die ersetzten Originale
// werden erst am Ende freigegeben.
void DateilisteKonvertieren(const std::vector<std::string>& pfade, bool sicherungskopie,
                            TCodierOptionen optionen,
                            const std::function<void(std::size_t)>& vorher = {},
                            const std::function<void(std::size_t)>& nachher = {});
