// Alles, was Engine, dateien/ und Kommandozeile vom Betriebssystem brauchen,
// an einer Stelle. Die Umsetzung für POSIX steht in plattform_posix.cpp; ein
// anderes System bekommt eine weitere Datei daneben.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plattform {

// Zeichen, die Ordner im Pfad trennen; nach ihnen gehört ein Punkt nicht mehr
// zur Endung.
#ifdef _WIN32
inline constexpr std::string_view PfadTrenner = "\\/:";
#else
inline constexpr std::string_view PfadTrenner = "/";
#endif

// Zugriffsrechte wie im Dateisystem, die Bits 07777.
using TRechte = std::uint32_t;

enum class TArt { Datei, Ordner, Link, Anderes };

struct TInfo {
    TArt Art = TArt::Anderes;
    TRechte Rechte = 0;
    std::uint64_t Groesse = 0;
    std::uint32_t Eigentuemer = 0;
    std::uint32_t Gruppe = 0;
    // Gerät und Nummer zusammen benennen eine Datei, unter welchem Pfad auch immer.
    std::uint64_t Geraet = 0;
    std::uint64_t Nummer = 0;
    // Namen der Datei (harte Links).
    std::uint64_t Links = 1;
    // Letzte Änderung von Inhalt bzw. Eintrag, in Nanosekunden: so fällt auf,
    // wenn jemand die Datei zwischen Lesen und Ersetzen speichert.
    std::int64_t Geaendert = 0;
    std::int64_t StatusGeaendert = 0;
};

// Dieselbe Datei, unverändert seit vorher ermittelt wurde?
inline bool Unveraendert(const TInfo& vorher, const TInfo& jetzt) {
    return vorher.Art == jetzt.Art && vorher.Geraet == jetzt.Geraet &&
           vorher.Nummer == jetzt.Nummer && vorher.Groesse == jetzt.Groesse &&
           vorher.Geaendert == jetzt.Geaendert && vorher.StatusGeaendert == jetzt.StatusGeaendert;
}

// Der Eintrag selbst (ein Link als TArt::Link) bzw. das, worauf er zeigt;
// nichts, wenn es ihn nicht gibt.
std::optional<TInfo> EintragInfo(const std::string& pfad);
std::optional<TInfo> ZielInfo(const std::string& pfad);

// Absoluter Pfad ohne Links, oder nichts.
std::optional<std::string> EchterPfad(const std::string& pfad);

// Rechte, die der Prozess neuen Dateien wegnimmt; alle, wenn unbekannt.
TRechte Umask();
std::uint32_t EigenerBenutzer();
std::uint32_t EigeneGruppe();

// Eine offene Datei; am Ende ihres Blocks geschlossen, falls niemand sie
// vorher abschließt.
class TDatei {
  public:
    TDatei() = default;
    explicit TDatei(std::intptr_t griff) : griff_(griff) {}
    TDatei(TDatei&& andere) noexcept;
    TDatei& operator=(TDatei&& andere) noexcept;
    ~TDatei();

    bool Offen() const { return griff_ != Keiner; }
    std::optional<TInfo> Info() const;
    // Liest höchstens n Bytes; 0 am Ende, -1 bei einem Fehler.
    std::ptrdiff_t Lesen(char* ziel, std::size_t n);
    // Schreibt alles oder meldet false; kurze Schreibvorgänge werden
    // fortgesetzt, bis das System einen Fehler meldet.
    bool Schreiben(std::string_view inhalt);
    // Schließen mit Prüfung: manche Schreibfehler meldet erst das Schließen.
    bool Schliessen();

  private:
    friend class TNeueDatei;
    static constexpr std::intptr_t Keiner = -1;
    std::intptr_t griff_ = Keiner;
};

// Öffnet eine vorhandene Datei nur zum Lesen, ohne auf einen Schreiber zu
// warten (eine FIFO dieses Namens).
TDatei ZumLesenOeffnen(const std::string& pfad);

struct TEintrag {
    std::string Name;
    TArt Art = TArt::Anderes;
};

// Ein offener Ordner. Alles darin wird über ihn angesprochen, nie über einen
// Link: was ein Lauf liest und ersetzt, liegt in diesem Ordner, auch wenn
// jemand unterdessen einen Pfad auf einen Link umbiegt.
class TOrdner {
  public:
    TOrdner() = default;
    TOrdner(TOrdner&& andere) noexcept;
    TOrdner& operator=(TOrdner&& andere) noexcept;
    ~TOrdner();

    // Der Ordner unter pfad (leer: der Arbeitsordner), Teil für Teil geöffnet,
    // jeder relativ zum vorigen und keiner über einen Link: ein Link, den
    // jemand mitten in einen genannten Pfad legt, führt nicht hinaus. Scheitert
    // es an einem Link, bekommt link (falls gegeben) den Pfad bis zu ihm.
    static TOrdner Oeffnen(const std::string& pfad, std::string* link = nullptr);
    // Ein Unterordner, nie über einen Link.
    TOrdner Unterordner(const std::string& name) const;

    bool Offen() const { return griff_ >= 0; }
    std::optional<TInfo> Info() const;
    // Der Eintrag selbst, ein Link als TArt::Link.
    std::optional<TInfo> EintragInfo(const std::string& name) const;
    // Eine gewöhnliche Datei nur zum Lesen; ein Link öffnet nichts.
    TDatei ZumLesenOeffnen(const std::string& name) const;
    // Alle Einträge außer "." und ".."; nichts bei einem Lesefehler.
    std::optional<std::vector<TEintrag>> Eintraege() const;
    bool Entfernen(const std::string& name) const;
    // Ließe sich die vorhandene Datei zum Schreiben öffnen?
    bool Beschreibbar(const std::string& name) const;
    // Ersetzt nach in einem Schritt.
    bool Umbenennen(const std::string& von, const std::string& nach) const;
    // Gibt der Datei von einen weiteren Namen nach, nie über einen vorhandenen.
    bool Verknuepfen(const std::string& von, const std::string& nach) const;
    // Tauscht die Einträge a und b in einem Schritt: keiner der beiden Namen
    // fehlt je. Falsch, wenn das Dateisystem es nicht kann oder einer fehlt.
    bool Tauschen(const std::string& a, const std::string& b) const;
    // Schreibt die Einträge des Ordners auf die Platte.
    bool Synchronisieren() const;
    // Bringt die Dateien namen im Ordner in einem Zug auf die Platte: erst
    // beginnt das Schreiben aller, dann wird auf jede gewartet. So teilen sie
    // sich das Warten, statt nacheinander zu warten, und fremde Daten auf
    // demselben Dateisystem (wie bei syncfs) müssen nicht mit.
    bool DateienSynchronisieren(const std::vector<std::string>& namen) const;
    // Sperre gegen andere Läufe, auch in anderen Prozessen, ohne zu warten.
    bool SperreVersuchen() const;
    void Entsperren() const;

  private:
    friend class TNeueDatei;
    explicit TOrdner(int griff) : griff_(griff) {}
    int griff_ = -1;
};

enum class TBenennung { Gelungen, NameVergeben, Fehler };

// Endung der versteckten Namen, unter denen neue Dateien kurz vor dem Ersetzen
// stehen, samt sechs Zufallszeichen: ".index.htm.seitenmantel-Ab12Cd". Bleibt
// eine zurück, weil der Prozess genau dort endete, erkennt der nächste Lauf
// sie daran.
inline constexpr std::string_view ZwischenMarke = ".seitenmantel-";
bool IstZwischenname(std::string_view name);

// Eine neue Datei im Ordner, die erst einen Namen bekommt, wenn ihr Inhalt
// vollständig ist. Wo möglich, entsteht sie ohne Namen: endet der Prozess
// mitten im Schreiben, auch durch ein Signal, bleibt nichts zurück. Sonst
// trägt sie bis dahin einen Zwischennamen, den ein Fehler wieder entfernt.
class TNeueDatei {
  public:
    TNeueDatei(const TOrdner& ordner, const std::string& name, TRechte rechte);
    TNeueDatei(const TNeueDatei&) = delete;
    TNeueDatei& operator=(const TNeueDatei&) = delete;
    ~TNeueDatei();

    bool Offen() const { return datei_.Offen(); }
    bool Schreiben(std::string_view inhalt) { return datei_.Schreiben(inhalt); }
    bool EigentuemerSetzen(std::uint32_t benutzer, std::uint32_t gruppe);
    bool RechteSetzen(TRechte rechte);
    // Übernimmt die erweiterten Attribute der Datei von. Falsch, wenn eines im
    // Namensraum "user." fehlen würde; die übrigen (Sicherheitskennzeichen,
    // Zugriffslisten) setzt nur, wer es darf.
    bool AttributeUebernehmen(const TDatei& von);
    // Inhalt auf die Platte, bevor die Datei einen Namen bekommt.
    bool Synchronisieren();

    // Gibt der Datei exklusiv den Namen: nie über einen vorhandenen Eintrag.
    // Bis Behalten() entfernt ein Fehler ihn wieder.
    TBenennung Benennen(const std::string& name);
    // Unter einem Zwischennamen sichtbar machen, um sie danach per
    // UmbenennenZu an die Stelle einer anderen Datei zu setzen.
    bool Verstecken();
    const std::string& Name() const { return sichtbar_; }
    std::optional<TInfo> Info() const { return datei_.Info(); }
    bool Abschliessen() { return datei_.Schliessen(); }
    // Ersetzt ziel in einem Schritt.
    bool UmbenennenZu(const std::string& ziel);
    void Behalten() { sichtbar_.clear(); }

  private:
    int ordner_;
    std::string name_;
    std::string sichtbar_;
    TDatei datei_;
};

// Hält den Faden an.
void Warten(int millisekunden);

// Fängt SIGINT und SIGTERM ab, einmal: der Lauf fragt danach AbbruchSignal()
// zwischen zwei Dateien und hört dort auf; ein zweites Signal beendet sofort.
void AbbruchAbfangen();
// Das abgefangene Signal, oder 0.
int AbbruchSignal();

enum class TStrom { Ausgabe, Fehler };

bool StromSchreiben(TStrom strom, std::string_view text);
bool IstTerminal(TStrom strom);
// Spalten des Terminals am Strom; 0, wenn unbekannt.
std::size_t TerminalBreite(TStrom strom);
// Die ganze Standardeingabe als Bytes in einem Stück Speicher, das ohne
// Umkopieren wächst: so belegt sie nie mehr als ihre eigene Größe. Eine große
// gewöhnliche Datei ist eingeblendet statt gelesen.
class TEingabe {
  public:
    TEingabe() = default;
    TEingabe(TEingabe&& andere) noexcept;
    TEingabe& operator=(TEingabe&& andere) noexcept;
    ~TEingabe();

    std::string_view Text() const {
        return {static_cast<const char*>(bereich_) + versatz_, laenge_};
    }

  private:
    friend std::optional<TEingabe> StandardeingabeLesen(std::string_view, int);
    void Freigeben();

    void* bereich_ = nullptr;
    std::size_t kapazitaet_ = 0;
    std::size_t versatz_ = 0; // eingeblendet: ab hier steht die Eingabe
    std::size_t laenge_ = 0;
};

// Nichts bei einem Lesefehler. Mit einer Meldung wird eine gewöhnliche Datei
// ab 1 MB eingeblendet: Lesen hieße, sie in frischen Speicher zu kopieren, den
// das System erst mit Nullen füllt, und das kostete mehr als das Umwandeln.
// Kürzt jemand die Datei, solange sie eingeblendet ist, schreibt das Programm
// die Meldung auf die Standardfehlerausgabe und endet mit exitCode, statt an
// SIGBUS zu sterben.
std::optional<TEingabe> StandardeingabeLesen(std::string_view meldungBeiKuerzung = {},
                                             int exitCode = 1);

// Bittet darum, den Speicher ab anfang (groesse Bytes, noch unberührt) in
// großen Seiten zu halten: der erste Zugriff auf viele MB frischen Speicher
// kostet sonst mehr als das Lesen oder Codieren hinein. Kleine Bereiche bleiben,
// wie sie sind.
void GrosseSeitenAnfordern(void* anfang, std::size_t groesse);

} // namespace plattform
