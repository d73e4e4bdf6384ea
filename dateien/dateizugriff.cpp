#include "dateien/dateizugriff.h"

#include "dateien/dateien.h"
#include "dateien/dateifehler.h"

#include <cstddef>
#include <string_view>

using plattform::TArt;
using plattform::TBenennung;
using plattform::TRechte;

namespace {

[[noreturn]] void Werfen(const std::string& meldung, const std::string& pfad) {
    throw EDateiPfadFehler(meldung, pfad);
}

} // namespace

TPfadTeile PfadZerlegen(std::string_view pfad) {
    const auto trenner = pfad.find_last_of(plattform::PfadTrenner);
    const std::size_t name = trenner == std::string_view::npos ? 0 : trenner + 1;
    TPfadTeile teile{pfad.substr(0, name), pfad.substr(name), {}};
    const auto punkt = teile.Name.rfind('.');
    if (punkt != std::string_view::npos) teile.Endung = teile.Name.substr(punkt);
    return teile;
}

bool DateiExistiert(const std::string& pfad) {
    const auto eintrag = plattform::EintragInfo(pfad);
    if (!eintrag) return false;
    if (eintrag->Art != TArt::Link) return eintrag->Art != TArt::Ordner;
    const auto ziel = plattform::ZielInfo(pfad);
    return !(ziel && ziel->Art == TArt::Ordner);
}

std::string DateiInhaltLesen(const std::string& pfad, TRechte* rechte, plattform::TDatei* offen) {
    plattform::TDatei datei = plattform::ZumLesenOeffnen(pfad);
    const auto info = datei.Offen() ? datei.Info() : std::nullopt;
    if (!info || info->Art != TArt::Datei) Werfen(MeldungNichtGeoeffnet(pfad), pfad);
    if (rechte) *rechte = info->Rechte;

    std::string inhalt;
    // Ein Byte Luft: liefert read weniger als erbeten, ist bei einer
    // gewöhnlichen Datei das Ende erreicht, ohne einen weiteren Aufruf.
    inhalt.reserve(static_cast<std::size_t>(info->Groesse) + 1);
    plattform::GrosseSeitenAnfordern(inhalt.data(), inhalt.capacity());
    inhalt.resize(static_cast<std::size_t>(info->Groesse) + 1);
    std::size_t gelesen = 0;
    for (;;) {
        if (gelesen == inhalt.size()) inhalt.resize(inhalt.size() * 2);
        const std::size_t erbeten = inhalt.size() - gelesen;
        const std::ptrdiff_t n = datei.Lesen(inhalt.data() + gelesen, erbeten);
        if (n < 0) Werfen(MeldungNichtGeoeffnet(pfad), pfad);
        gelesen += static_cast<std::size_t>(n);
        if (static_cast<std::size_t>(n) < erbeten) break;
    }
    inhalt.resize(gelesen);
    if (offen) *offen = std::move(datei);
    return inhalt;
}

void OhneNulByte(std::string_view inhalt, const std::string& pfad) {
    if (inhalt.find('\0') != std::string_view::npos) Werfen(MeldungNulByte(pfad), pfad);
}

void ErgebnisPruefen(std::string_view ergebnis, const std::string& ziel) {
    if (ergebnis.find('\0') != std::string_view::npos) Werfen(MeldungSchreibfehler, ziel);
}

namespace {

plattform::TNeueDatei NeueDateiNeben(const std::string& pfad, TRechte rechte) {
    const TPfadTeile teile = PfadZerlegen(pfad);
    return plattform::TNeueDatei(std::string(teile.Ordner), std::string(teile.Name), rechte);
}

} // namespace

std::string SicherungskopieAnlegen(const std::string& pfad, std::string_view inhalt,
                                   TRechte rechte) {
    // Die Kopie ist so lesbar wie das Original (wie bei cp), nie mehr.
    plattform::TNeueDatei datei = NeueDateiNeben(pfad, rechte & 0666);
    if (!datei.Offen()) {
        const std::string kopie = SicherungskopieName(pfad);
        Werfen(MeldungNichtErstellt(kopie), kopie);
    }
    if (!datei.Schreiben(inhalt)) {
        const std::string kopie = SicherungskopieName(pfad);
        Werfen(MeldungSchreibfehler, kopie);
    }
    // Erst die vollständige Kopie bekommt ihren Namen, exklusiv: schnappt ein
    // zweiter Lauf ihn weg, ist der nächste dran; ein Ordner des Namens bleibt
    // ein Fehler. Die Grenze fängt Namen ab, die trotz Anhängen nie frei werden.
    for (int versuch = 0;; ++versuch) {
        const std::string kopie = SicherungskopieName(pfad);
        const TBenennung benennung = datei.Benennen(kopie);
        if (benennung == TBenennung::NameVergeben && DateiExistiert(kopie) && versuch < 100)
            continue;
        if (benennung != TBenennung::Gelungen) Werfen(MeldungNichtErstellt(kopie), kopie);
        if (!datei.Abschliessen()) Werfen(MeldungSchreibfehler, kopie);
        datei.Behalten();
        return kopie;
    }
}

void DateiErsetzen(const std::string& pfad, std::string_view inhalt) {
    // Bei einem Link wird die Datei ersetzt, auf die er zeigt: der Link bleibt.
    std::string ziel = pfad;
    auto alt = plattform::EintragInfo(pfad);
    if (alt && alt->Art == TArt::Link) {
        if (auto echt = plattform::EchterPfad(pfad)) ziel = std::move(*echt);
        alt = plattform::ZielInfo(ziel);
    }
    if (alt) {
        // rename ginge auch über eine schreibgeschützte Datei hinweg; sie
        // bleibt aber geschützt wie beim Überschreiben an Ort und Stelle.
        if (alt->Art != TArt::Datei || !plattform::Beschreibbar(ziel))
            Werfen(MeldungNichtErstellt(pfad), pfad);
    }

    // Neue Dateien bekommen 0666 ohne die umask, ersetzte die Rechte des
    // Originals. Als root umgewandelte Dateien behalten ihren Eigentümer; wer
    // das nicht darf, bekommt einen Fehler statt einer Datei, die nun ihm gehört.
    static const std::uint32_t benutzer = plattform::EigenerBenutzer();
    static const std::uint32_t gruppe = plattform::EigeneGruppe();
    const bool fremd = alt && (alt->Eigentuemer != benutzer || alt->Gruppe != gruppe);
    const TRechte rechte = alt ? alt->Rechte : 0;
    // Eine eigene Datei entsteht gleich mit ihren Rechten, wenn die umask
    // keines davon wegnimmt; sonst erst nur für uns lesbar, dann fchmod.
    const bool direkt =
        alt && !fremd && (rechte & 07000) == 0 && (rechte & plattform::Umask()) == 0;
    plattform::TNeueDatei datei = NeueDateiNeben(ziel, !alt ? 0666 : direkt ? rechte : 0600);
    if (!datei.Offen()) Werfen(MeldungNichtErstellt(pfad), pfad);
    if (fremd && !datei.EigentuemerSetzen(alt->Eigentuemer, alt->Gruppe))
        Werfen(MeldungNichtErstellt(pfad), pfad);
    if (alt && !direkt && !datei.RechteSetzen(rechte)) Werfen(MeldungNichtErstellt(pfad), pfad);

    if (!datei.Schreiben(inhalt)) Werfen(MeldungSchreibfehler, pfad);
    if (!datei.Verstecken()) Werfen(MeldungNichtErstellt(pfad), pfad);
    if (!datei.Abschliessen()) Werfen(MeldungSchreibfehler, pfad);
    if (!datei.UmbenennenZu(ziel)) Werfen(MeldungNichtErstellt(pfad), pfad);
}
