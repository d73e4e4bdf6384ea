#include "dateien/dateien.h"

#include "codierung/pruefung.h"
#include "codierung/textmodell.h"
#include "dateien/dateizugriff.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string_view>
#include <utility>

namespace {

// Name der Sicherungskopie mit n Tilden.
class TKopieNamen {
  public:
    explicit TKopieNamen(const std::string& pfad) {
        const std::string_view endung = PfadZerlegen(pfad).Endung;
        stamm_ = pfad.substr(0, pfad.size() - endung.size()) + ".";
        kern_ = endung.empty() ? std::string() : std::string(endung.substr(1));
    }
    std::string Name(std::size_t n) const { return stamm_ + std::string(n, '~') + kern_; }

  private:
    std::string stamm_;
    std::string kern_;
};

} // namespace

std::string SicherungskopieName(const std::string& pfad) {
    const TKopieNamen namen(pfad);
    std::size_t n = 1;
    while (DateiExistiert(namen.Name(n)))
        ++n;
    return namen.Name(n);
}

std::vector<std::string> Sicherungskopien(const std::string& pfad) {
    const TKopieNamen namen(pfad);
    std::vector<std::string> kopien;
    while (plattform::EintragInfo(namen.Name(kopien.size() + 1)))
        kopien.push_back(namen.Name(kopien.size() + 1));
    return kopien;
}

std::string SeitentextLesen(const std::string& pfad, plattform::TRechte* rechte,
                            plattform::TDatei* offen) {
    std::string text = DateiInhaltLesen(pfad, rechte, offen);
    // Die Zeilenregeln enden beim ersten NUL; alles danach ginge verloren.
    OhneNulByte(text, pfad);
    // Zeilen lesen und mit CR LF zusammenfügen: das sieht der Codierer, und
    // das steht in der Sicherungskopie.
    ZeilenNormalisieren(text);
    return text;
}

std::string SeitentextCodieren(std::string_view text, TCodierOptionen optionen,
                               const std::string& ziel, TCodierer codierer, bool pruefen) {
    TErwartung erwartung;
    erwartung.ermitteln = pruefen;
    std::string ergebnis = codierer(text, optionen, erwartung);
    ErgebnisPruefen(ergebnis, ziel);
    if (pruefen) {
        if (const std::string grund = CodierungPruefen(text, optionen, ergebnis, erwartung);
            !grund.empty())
            throw EDateiPfadFehler(MeldungPruefungFehlgeschlagen(ziel, grund), ziel);
    }
    ZeilenNormalisieren(ergebnis);
    return ergebnis;
}

namespace {

// Eine Datei umwandeln; original bekommt auf Wunsch die noch offene gelesene
// (nun ersetzte) Datei. Gibt die Größe ihres Textes zurück. Codiert wird vor
// der Sicherung: ein abgewiesenes Ergebnis hinterlässt keine.
std::size_t Umwandeln(const std::string& pfad, bool sicherungskopie, TCodierOptionen optionen,
                      TCodierer codierer, bool pruefen, plattform::TDatei* original) {
    plattform::TRechte rechte = 0;
    const std::string text = SeitentextLesen(pfad, &rechte, original);
    const std::string ergebnis = SeitentextCodieren(text, optionen, pfad, codierer, pruefen);
    if (sicherungskopie) SicherungskopieAnlegen(pfad, text, rechte);
    DateiErsetzen(pfad, ergebnis);
    return text.size();
}

// Hält die ersetzten Originale eines Laufs offen und schließt sie erst am
// Ende. Erst das letzte close gibt die Inode frei, und ext4 ohne Journal prüft
// beim Anlegen jeder neuen Datei alle in den letzten 30 s freigewordenen
// Inodes ihrer Gruppe einzeln: frei werdende Originale mitten im Lauf machen
// jede weitere Datei langsamer, bei 2000 Seiten die Hälfte der Laufzeit.
// Höchstens so viele Deskriptoren, wie der Prozess haben darf, und nur so
// viele Bytes, wie die Platte leicht noch hat: die Blöcke der Originale
// bleiben belegt, solange sie offen sind.
class TOriginalHalter {
  public:
    TOriginalHalter() : grenze_(65536) {
        // Reserve für alles andere, was der Prozess offen hat.
        constexpr std::size_t reserve = 256;
        if (grenze_.Grenze() > reserve) maxOffen_ = grenze_.Grenze() - reserve;
    }

    // Übernimmt die Datei von groesse Bytes.
    void Halten(plattform::TDatei datei, std::uint64_t groesse) {
        if (!datei.Offen() || maxOffen_ == 0) return;
        // Der freie Platz wird nur ab und zu erfragt, nicht je Datei.
        if (bytes_ + groesse >= naechstePruefung_) {
            frei_ = datei.FreierPlatz();
            naechstePruefung_ = bytes_ + groesse + (std::uint64_t{16} << 20);
        }
        offen_.emplace_back(std::move(datei), groesse);
        bytes_ += groesse;
        constexpr std::uint64_t hoechstens = std::uint64_t{256} << 20;
        while (!offen_.empty() &&
               (offen_.size() > maxOffen_ || bytes_ > std::min(hoechstens, frei_ / 4))) {
            bytes_ -= offen_.front().second;
            offen_.pop_front();
        }
    }

  private:
    // Vor den Dateien gebaut, danach abgebaut: die alte Grenze gilt erst
    // wieder, wenn alle geschlossen sind.
    plattform::TDateiGrenze grenze_;
    std::deque<std::pair<plattform::TDatei, std::uint64_t>> offen_;
    std::uint64_t bytes_ = 0;
    std::uint64_t frei_ = 0;
    std::uint64_t naechstePruefung_ = 0;
    std::size_t maxOffen_ = 0;
};

} // namespace

void DateiKonvertieren(const std::string& pfad, bool sicherungskopie, TCodierOptionen optionen,
                       TCodierer codierer, bool pruefen) {
    Umwandeln(pfad, sicherungskopie, optionen, codierer, pruefen, nullptr);
}

void DateilisteKonvertieren(const std::vector<std::string>& pfade, bool sicherungskopie,
                            TCodierOptionen optionen,
                            const std::function<void(std::size_t)>& vorher,
                            const std::function<void(std::size_t)>& nachher, TCodierer codierer,
                            bool pruefen) {
    TOriginalHalter halter;
    for (std::size_t i = 0; i < pfade.size(); ++i) {
        if (vorher) vorher(i);
        plattform::TDatei original;
        const std::size_t groesse =
            Umwandeln(pfade[i], sicherungskopie, optionen, codierer, pruefen, &original);
        halter.Halten(std::move(original), groesse);
        if (nachher) nachher(i);
    }
}

TZuruecksetzen DateiZuruecksetzen(const std::string& pfad, bool alle, bool probelauf) {
    const std::vector<std::string> kopien = Sicherungskopien(pfad);
    if (kopien.empty()) throw EDateiPfadFehler(MeldungKeineSicherungskopie(pfad), pfad);
    TZuruecksetzen z;
    z.Quelle = alle ? kopien.front() : kopien.back();
    if (alle)
        z.Entfernt.assign(kopien.rbegin(), kopien.rend());
    else
        z.Entfernt.push_back(z.Quelle);
    // Erst alles prüfen, dann schreiben: eine Reihe mit einem Ordner darin
    // bliebe sonst halb entfernt zurück.
    for (const std::string& kopie : z.Entfernt)
        if (!DateiExistiert(kopie)) throw EDateiPfadFehler(MeldungKeineDatei(kopie), kopie);
    const std::string inhalt = DateiInhaltLesen(z.Quelle);
    if (const auto seite = plattform::ZielInfo(pfad)) z.GroesseVorher = seite->Groesse;
    z.GroesseNachher = inhalt.size();
    if (probelauf) return z;

    DateiErsetzen(pfad, inhalt);
    // Neueste zuerst: scheitert eine, bleibt die Reihe ohne Lücke, und jede
    // verbliebene Kopie ist noch da, wo SicherungskopieName sie sucht.
    for (const std::string& kopie : z.Entfernt)
        if (!plattform::Entfernen(kopie))
            throw EDateiPfadFehler(MeldungNichtEntfernt(kopie), kopie);
    return z;
}

std::string ZuruecksetzenBeschreiben(const std::string& pfad, const TZuruecksetzen& z) {
    std::string zeile = "Datei " + pfad + ": " + std::to_string(z.GroesseVorher) + " -> " +
                        std::to_string(z.GroesseNachher) + " Bytes aus " + z.Quelle + ", entfernt ";
    for (std::size_t i = 0; i < z.Entfernt.size(); ++i)
        zeile += (i > 0 ? ", " : "") + z.Entfernt[i];
    return zeile;
}
