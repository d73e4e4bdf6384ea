// Fehler beim Dateizugriff und ihre Meldungstexte.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

// Fehler beim Dateizugriff; die Meldung ist der deutsche Text mit vollem Pfad.
class EDateiFehler : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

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

std::string MeldungNichtGeoeffnet(const std::string& pfad);
std::string MeldungNichtErstellt(const std::string& pfad);
inline constexpr const char* MeldungSchreibfehler = "Stream-Write-Fehler";

// Das Ergebnis für die Datei zeigt nicht, was die Seite zeigen muss; grund
// sagt, was abweicht und wo.
std::string MeldungPruefungFehlgeschlagen(const std::string& pfad, const std::string& grund);
std::string MeldungPruefungFehlgeschlagenStandardeingabe(const std::string& grund);
// Die Umwandlung machte die Seite unter ihrer Content Security Policy
// unbrauchbar; grund aus RichtlinieVerbietet.
std::string MeldungRichtlinieVerbietet(const std::string& pfad, const std::string& grund);

// Zurücksetzen: die Seite hat keine Sicherungskopie; eine Kopie ist keine
// Datei (etwa ein Ordner); eine Kopie lässt sich nach dem Zurücksetzen nicht
// entfernen.
std::string MeldungKeineSicherungskopie(const std::string& pfad);
std::string MeldungKeineDatei(const std::string& pfad);
std::string MeldungNichtEntfernt(const std::string& pfad);

// Meldung für eine Eingabe mit NUL-Byte, die die Zeilenregeln abschneiden
// würden: eine Datei bzw. die Standardeingabe.
std::string MeldungNulByte(const std::string& pfad);
std::string MeldungNulByteStandardeingabe();

// Seiten, die nicht angefasst werden: ein symbolischer Link; eine Datei mit
// mehreren Namen (harte Links), von denen nur einer umgewandelt würde; eine
// Seite, die jemand zwischen Lesen und Ersetzen gespeichert hat; eine Seite,
// die nach dem Umwandeln geändert wurde und deren Zurücksetzen sie verlöre.
std::string MeldungLink(const std::string& pfad);
// Der Pfad führt über einen symbolischen Link, bis einschließlich link.
std::string MeldungUeberLink(const std::string& pfad, const std::string& link);
std::string MeldungOrdnerUeberLink(const std::string& pfad, const std::string& link);

// Das Zurücksetzen ließe Arbeit verloren gehen, die nach dem Umwandeln kam
// (MeldungNachUmwandelnGeaendert): erzwungen ginge es trotzdem.
class EDateiGeaendert : public EDateiPfadFehler {
  public:
    using EDateiPfadFehler::EDateiPfadFehler;
};

// Zwischen Lesen und Ersetzen hat jemand die Seite gespeichert oder getauscht
// (MeldungUnterdessenGeaendert).
class EDateiUnterdessenGeaendert : public EDateiPfadFehler {
  public:
    using EDateiPfadFehler::EDateiPfadFehler;
};

std::string MeldungMehrereNamen(const std::string& pfad);
// Ein anderer hält die Sperre des Ordners zu lange.
std::string MeldungGesperrt(const std::string& ordner);

// Zurücksetzen einer Seite, die keine Sicherungskopie hat: nichts zu tun, für
// Listen kein Fehler wie die anderen (MeldungKeineSicherungskopie).
class EKeineSicherungskopie : public EDateiPfadFehler {
  public:
    using EDateiPfadFehler::EDateiPfadFehler;
};
// Die Datei hatte beim Lesen eine andere Größe als beim Öffnen.
std::string MeldungBeimLesenGeaendert(const std::string& pfad);
std::string MeldungUnterdessenGeaendert(const std::string& pfad);
std::string MeldungNachUmwandelnGeaendert(const std::string& pfad);
// Eine Kopie, die nicht dem Eigentümer der Seite gehört: das Umwandeln hat sie
// nicht angelegt, und ihr Inhalt käme sonst in seine Hand.
std::string MeldungFremdeKopie(const std::string& pfad);
