// Bausteine der Dateiumwandlung, auch für die Kommandozeile: Pfade zerlegen,
// Seiten aus ihrem Ordner lesen, Sicherungskopien anlegen, Seiten ersetzen.
// Alles geschieht über den offenen Ordner, nie über einen Link, und landet auf
// der Platte, bevor es seinen Namen bekommt.
#pragma once

#include "dateien/ordnerlauf.h"
#include "plattform/plattform.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Ein Pfad in Teilen, die auf ihn zeigen: der Ordner samt Trenner am Ende
// (leer, wenn keiner), der Name dahinter und dessen Endung ab dem letzten
// Punkt (leer, wenn er keinen hat).
struct TPfadTeile {
    std::string_view Ordner;
    std::string_view Name;
    std::string_view Endung;
};
TPfadTeile PfadZerlegen(std::string_view pfad);

// Eine Datei (kein Ordner, auch kein Link auf einen) dieses Namens gibt es.
// Ein ins Leere zeigender Link zählt mit: an seiner Stelle darf nichts entstehen.
bool DateiExistiert(const std::string& pfad);

// Wirft MeldungNulByte, wenn der Inhalt ein NUL-Byte enthält.
void OhneNulByte(std::string_view inhalt, const std::string& pfad);

// Wirft "Stream-Write-Fehler" für ziel, wenn ein Ergebnis ein NUL-Byte
// enthält: das kann nur ein Fehler der Codierung sein, und die Zeilenregeln
// schnitten alles dahinter ab.
void ErgebnisPruefen(std::string_view ergebnis, const std::string& ziel);

// Der Ordner einer Seite, offen: die Basis wie genannt, jeder Ordner darunter
// ohne Links zu folgen. name bekommt den Namen der Seite darin. Wirft die
// Öffnen-Meldung.
plattform::TOrdner OrdnerOeffnen(const TSeitenOrt& ort, std::string& name);

// Eine Seite, wie sie gelesen wurde: offen, ihr Eintrag und ihr Inhalt.
struct TGelesen {
    plattform::TDatei Datei;
    plattform::TInfo Info;
    std::string Inhalt;
};

// Liest eine gewöhnliche Datei aus dem Ordner, ganz, und nur, wenn sie beim
// Lesen ihre Größe behält. Ein Link, ein Ordner, eine Datei mit mehreren Namen
// (harte Links; außer mehrereNamen: sie wird nur gelesen) wird nicht gelesen:
// jede ist ein Fehler mit eigener Meldung. anzeige ist der Pfad für Meldungen.
TGelesen SeiteLesen(const plattform::TOrdner& ordner, const std::string& name,
                    const std::string& anzeige, bool mehrereNamen = false);

// Namen der Sicherungskopien einer Seite im Ordner.
class TKopieNamen {
  public:
    explicit TKopieNamen(const std::string& name);
    // Mit n Tilden: "index.htm" -> n = 2: "index.~~htm".
    std::string Name(std::size_t n) const { return stamm_ + std::string(n, '~') + kern_; }

  private:
    std::string stamm_;
    std::string kern_;
};

// Die Sicherungskopien einer Seite im Ordner, älteste zuerst, bis zur ersten
// Lücke. Steht unter einem dieser Namen etwas anderes als eine gewöhnliche
// Datei (ein Link, ein Ordner), wirft es: so etwas wird nie gelesen, beschrieben
// oder entfernt; ohne werfen endet die Reihe davor. ordnerAnzeige: der Ordner
// für Meldungen, mit Trenner.
std::vector<std::string> KopienIm(const plattform::TOrdner& ordner, const std::string& name,
                                  const std::string& ordnerAnzeige, bool werfen = true);

// Schreibt eine neue Sicherungskopie mit inhalt unter dem nächsten freien
// Namen, mit Rechten (höchstens denen der Vorlage), Eigentümer und erweiterten
// Attributen der Vorlage. Gibt ihren Namen zurück.
std::string KopieAnlegen(const plattform::TOrdner& ordner, const std::string& name,
                         std::string_view inhalt, const TGelesen& vorlage,
                         const std::string& ordnerAnzeige);

// Ersetzt die Seite name durch inhalt, mit Rechten, Eigentümer und Attributen
// der Vorlage, und nur, wenn unter dem Namen noch steht, was gelesen wurde
// (alt; ohne alt: noch nichts). Sonst wirft es die Meldung, dass die Seite
// unterdessen geändert wurde, und alles bleibt.
void SeiteErsetzen(const plattform::TOrdner& ordner, const std::string& name,
                   std::string_view inhalt, const plattform::TInfo* alt, const TGelesen& vorlage,
                   plattform::TRechte rechte, const std::string& anzeige);

// Entfernt Zwischendateien, die ein abgebrochener Lauf im Ordner hinterließ;
// je Ordner einmal im Prozess. Nur unter der Sperre des Ordners: dann schreibt
// kein anderer Lauf gerade eine.
void ResteEntfernen(const plattform::TOrdner& ordner);

// Wie lange eine Sperre höchstens erwartet wird, in Millisekunden.
inline int SperreWarten = 10000;

// Schreibt inhalt als neue Datei unter einem versteckten Namen (Zwischenname),
// mit Eigentümer, Rechten und Attributen der Vorlage, ohne auf die Platte zu
// warten; gibt den Namen zurück. Wirft die Meldungen für anzeige.
std::string VerstecktSchreiben(const plattform::TOrdner& ordner, const std::string& name,
                               std::string_view inhalt, const TGelesen& vorlage,
                               plattform::TRechte rechte, const std::string& anzeige);

// Hält die Sperre eines Ordners gegen andere Läufe für einen Block. Wer sie
// länger hält als SperreWarten (ein anderer Lauf, oder jemand, der den Ordner
// nur lesen darf und ihn sperrt), hält den Lauf nicht auf: die Seite scheitert
// mit einer Meldung, die den Ordner nennt (anzeige, mit Trenner oder leer).
class TOrdnerSperre {
  public:
    TOrdnerSperre(const plattform::TOrdner& ordner, const std::string& anzeige);
    ~TOrdnerSperre() {
        if (gesperrt_) ordner_.Entsperren();
    }
    // Die Sperre geht mit dem Griff des Ordners an einen Stapel über.
    void Uebergeben() { gesperrt_ = false; }
    TOrdnerSperre(const TOrdnerSperre&) = delete;
    TOrdnerSperre& operator=(const TOrdnerSperre&) = delete;

  private:
    const plattform::TOrdner& ordner_;
    bool gesperrt_ = false;
};

// Ein Seitenwechsel im Stapel: die neue Seite (und ihre Kopie) stehen schon
// versteckt im Ordner, ersetzt wird erst beim Abschließen.
struct TStapelEintrag {
    std::size_t Nummer = 0;     // des Aufrufers, für Fehler
    std::string Name;           // die Seite im Ordner
    std::string Anzeige;        // ihr Pfad für Meldungen
    std::string OrdnerAnzeige;  // mit Trenner oder leer
    std::string Neu;            // versteckter Name des neuen Inhalts
    plattform::TInfo Alt;       // was gelesen wurde
    std::string KopieVersteckt; // versteckter Name der Kopie, oder leer
    std::string Kopie;          // ihr Name, sobald sie ihn hat
    // Kopien, die nach dem Ersetzen fallen, neueste zuerst (Zurücksetzen).
    std::vector<std::string> Danach;
};

// Sammelt die Seitenwechsel eines Ordners, damit nicht jede Seite viermal auf
// die Platte warten muss. Abschliessen bringt alles in dieser Reihenfolge auf
// die Platte: Inhalte (alle in einem Zug), Namen der Kopien (ein fsync des
// Ordners), dann das Ersetzen der Seiten und ein fsync des Ordners. Wo ein
// Lauf auch endet, steht jede Seite ganz da oder ihre Kopie ganz daneben.
// Solange Einträge warten, hält der Stapel die Sperre des Ordners.
class TStapel {
  public:
    TStapel() = default;
    TStapel(const TStapel&) = delete;
    TStapel& operator=(const TStapel&) = delete;
    ~TStapel();

    // Die Nummer der nächsten Seite, für Fehler.
    void Naechste(std::size_t nummer) { nummer_ = nummer; }
    std::size_t Nummer() const { return nummer_; }
    // Hält der Stapel diesen Ordner (samt Sperre)?
    bool HaeltOrdner(const plattform::TOrdner& ordner) const;
    bool Wartet(const std::string& name) const;
    bool Leer() const { return eintraege_.empty(); }
    // Genug beisammen: abschließen, bevor noch mehr wartet.
    bool Voll() const { return eintraege_.size() >= 1000; }
    // Nimmt einen Eintrag auf; beim ersten mit dem Ordner und seiner Sperre.
    void Aufnehmen(TStapelEintrag eintrag, plattform::TOrdner* ordner, TOrdnerSperre* sperre);
    // Bringt alle Einträge auf die Platte und ersetzt die Seiten; was scheitert,
    // steht danach in Fehler(), mit der Nummer der Seite. Gibt die Sperre frei.
    void Abschliessen();
    // Gescheiterte Seiten (Nummer, Meldung), seit dem letzten Abholen.
    std::vector<std::pair<std::size_t, std::string>> FehlerAbholen();

  private:
    void Scheitern(TStapelEintrag& e, const std::string& meldung);
    void KopienBenennen();
    void SeitenErsetzen();

    plattform::TOrdner ordner_;
    std::size_t nummer_ = 0;
    std::vector<TStapelEintrag> eintraege_;
    std::vector<bool> gescheitert_;
    std::vector<std::pair<std::size_t, std::string>> fehler_;
};
