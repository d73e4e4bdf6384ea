#include "dateien/dateien.h"

#include "codierung/textmodell.h"
#include "dateien/dateizugriff.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string_view>
#include <utility>

std::string SicherungskopieName(const std::string& pfad) {
    const std::string_view endung = PfadZerlegen(pfad).Endung;
    const std::string stamm = pfad.substr(0, pfad.size() - endung.size()) + ".";
    const std::string_view kern = endung.empty() ? endung : endung.substr(1);
    std::string tilden = "~";
    while (DateiExistiert(stamm + tilden + std::string(kern)))
        tilden += '~';
    return stamm + tilden + std::string(kern);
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
                               const std::string& ziel, TCodierer codierer) {
    std::string ergebnis = codierer(text, optionen);
    ErgebnisPruefen(ergebnis, ziel);
    ZeilenNormalisieren(ergebnis);
    return ergebnis;
}

namespace {

// Eine Datei umwandeln; original bekommt auf Wunsch die noch offene gelesene
// (nun ersetzte) Datei. Gibt die Größe ihres Textes zurück. Codiert wird vor
// der Sicherung: ein abgewiesenes Ergebnis hinterlässt keine.
std::size_t Umwandeln(const std::string& pfad, bool sicherungskopie, TCodierOptionen optionen,
                      TCodierer codierer, plattform::TDatei* original) {
    plattform::TRechte rechte = 0;
    const std::string text = SeitentextLesen(pfad, &rechte, original);
    const std::string ergebnis = SeitentextCodieren(text, optionen, pfad, codierer);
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
                       TCodierer codierer) {
    Umwandeln(pfad, sicherungskopie, optionen, codierer, nullptr);
}

void DateilisteKonvertieren(const std::vector<std::string>& pfade, bool sicherungskopie,
                            TCodierOptionen optionen,
                            const std::function<void(std::size_t)>& vorher,
                            const std::function<void(std::size_t)>& nachher, TCodierer codierer) {
    TOriginalHalter halter;
    for (std::size_t i = 0; i < pfade.size(); ++i) {
        if (vorher) vorher(i);
        plattform::TDatei original;
        const std::size_t groesse =
            Umwandeln(pfade[i], sicherungskopie, optionen, codierer, &original);
        halter.Halten(std::move(original), groesse);
        if (nachher) nachher(i);
    }
}
