#include "dateien/dateizugriff.h"

#include "dateien/dateifehler.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <utility>
#include <string_view>

using plattform::TArt;
using plattform::TBenennung;
using plattform::TRechte;

namespace {

[[noreturn]] void Werfen(const std::string& meldung, const std::string& pfad) {
    throw EDateiPfadFehler(meldung, pfad);
}

// Liest die offene Datei ganz; größe ist ihre Größe beim Öffnen.
bool AllesLesen(plattform::TDatei& datei, std::uint64_t groesse, std::string& inhalt) {
    // Ein Byte Luft: liefert read weniger als erbeten, ist bei einer
    // gewöhnlichen Datei das Ende erreicht, ohne einen weiteren Aufruf.
    inhalt.reserve(static_cast<std::size_t>(groesse) + 1);
    plattform::GrosseSeitenAnfordern(inhalt.data(), inhalt.capacity());
    inhalt.resize(static_cast<std::size_t>(groesse) + 1);
    std::size_t gelesen = 0;
    for (;;) {
        if (gelesen == inhalt.size()) inhalt.resize(inhalt.size() * 2);
        const std::size_t erbeten = inhalt.size() - gelesen;
        const std::ptrdiff_t n = datei.Lesen(inhalt.data() + gelesen, erbeten);
        if (n < 0) return false;
        gelesen += static_cast<std::size_t>(n);
        if (static_cast<std::size_t>(n) < erbeten) break;
    }
    inhalt.resize(gelesen);
    return true;
}

// Eigentümer, Rechte und Attribute einer neuen Datei wie die der Vorlage. Wer
// sie nicht setzen darf, bekommt einen Fehler statt einer Datei, die nun ihm
// gehört oder weiter lesbar ist als die Vorlage.
bool WieVorlage(plattform::TNeueDatei& datei, const TGelesen& vorlage, TRechte rechte) {
    static const std::uint32_t benutzer = plattform::EigenerBenutzer();
    static const std::uint32_t gruppe = plattform::EigeneGruppe();
    const plattform::TInfo& info = vorlage.Info;
    if ((info.Eigentuemer != benutzer || info.Gruppe != gruppe) &&
        !datei.EigentuemerSetzen(info.Eigentuemer, info.Gruppe))
        return false;
    return datei.RechteSetzen(rechte) &&
           (!vorlage.Datei.Offen() || datei.AttributeUebernehmen(vorlage.Datei));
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

std::string DateiInhaltLesen(const std::string& pfad) {
    plattform::TDatei datei = plattform::ZumLesenOeffnen(pfad);
    const auto info = datei.Offen() ? datei.Info() : std::nullopt;
    std::string inhalt;
    if (!info || info->Art != TArt::Datei || !AllesLesen(datei, info->Groesse, inhalt))
        Werfen(MeldungNichtGeoeffnet(pfad), pfad);
    return inhalt;
}

void OhneNulByte(std::string_view inhalt, const std::string& pfad) {
    if (inhalt.find('\0') != std::string_view::npos) Werfen(MeldungNulByte(pfad), pfad);
}

void ErgebnisPruefen(std::string_view ergebnis, const std::string& ziel) {
    if (ergebnis.find('\0') != std::string_view::npos) Werfen(MeldungSchreibfehler, ziel);
}

plattform::TOrdner OrdnerOeffnen(const TSeitenOrt& ort, std::string& name) {
    plattform::TOrdner ordner = plattform::TOrdner::Oeffnen(ort.Basis);
    std::string_view weg = ort.Relativ;
    for (auto trenner = weg.find('/'); ordner.Offen() && trenner != std::string_view::npos;
         trenner = weg.find('/')) {
        if (trenner > 0) ordner = ordner.Unterordner(std::string(weg.substr(0, trenner)));
        weg.remove_prefix(trenner + 1);
    }
    if (!ordner.Offen()) Werfen(MeldungNichtGeoeffnet(ort.Pfad()), ort.Pfad());
    name = std::string(weg);
    return ordner;
}

TGelesen SeiteLesen(const plattform::TOrdner& ordner, const std::string& name,
                    const std::string& anzeige) {
    const auto eintrag = ordner.EintragInfo(name);
    if (eintrag && eintrag->Art == TArt::Link) Werfen(MeldungLink(anzeige), anzeige);
    TGelesen gelesen;
    gelesen.Datei = ordner.ZumLesenOeffnen(name);
    const auto info = gelesen.Datei.Offen() ? gelesen.Datei.Info() : std::nullopt;
    if (!info || info->Art != TArt::Datei) Werfen(MeldungNichtGeoeffnet(anzeige), anzeige);
    if (info->Links > 1) Werfen(MeldungMehrereNamen(anzeige), anzeige);
    gelesen.Info = *info;
    if (!AllesLesen(gelesen.Datei, info->Groesse, gelesen.Inhalt))
        Werfen(MeldungNichtGeoeffnet(anzeige), anzeige);
    return gelesen;
}

TKopieNamen::TKopieNamen(const std::string& name) {
    const std::string_view endung = PfadZerlegen(name).Endung;
    stamm_ = name.substr(0, name.size() - endung.size()) + ".";
    kern_ = endung.empty() ? std::string() : std::string(endung.substr(1));
}

std::vector<std::string> KopienIm(const plattform::TOrdner& ordner, const std::string& name,
                                  const std::string& ordnerAnzeige) {
    const TKopieNamen namen(name);
    std::vector<std::string> kopien;
    for (;;) {
        const std::string kopie = namen.Name(kopien.size() + 1);
        const auto info = ordner.EintragInfo(kopie);
        if (!info) return kopien;
        if (info->Art != TArt::Datei)
            Werfen(MeldungKeineDatei(ordnerAnzeige + kopie), ordnerAnzeige + kopie);
        kopien.push_back(kopie);
    }
}

std::string KopieAnlegen(const plattform::TOrdner& ordner, const std::string& name,
                         std::string_view inhalt, const TGelesen& vorlage,
                         const std::string& ordnerAnzeige) {
    const TKopieNamen namen(name);
    // Der erste freie Name der Reihe; steht dort etwas anderes als eine Datei,
    // entsteht keine Kopie, und die Seite bleibt.
    const auto naechster = [&] {
        for (std::size_t n = 1;; ++n) {
            const std::string kopie = namen.Name(n);
            const auto info = ordner.EintragInfo(kopie);
            if (!info) return kopie;
            if (info->Art != TArt::Datei)
                Werfen(MeldungNichtErstellt(ordnerAnzeige + kopie), ordnerAnzeige + kopie);
        }
    };
    plattform::TNeueDatei datei(ordner, name, 0600);
    if (!datei.Offen() || !WieVorlage(datei, vorlage, vorlage.Info.Rechte & 0777)) {
        const std::string kopie = naechster();
        Werfen(MeldungNichtErstellt(ordnerAnzeige + kopie), ordnerAnzeige + kopie);
    }
    if (!datei.Schreiben(inhalt) || !datei.Synchronisieren()) {
        const std::string kopie = naechster();
        Werfen(MeldungSchreibfehler, ordnerAnzeige + kopie);
    }
    // Erst die vollständige Kopie bekommt ihren Namen, exklusiv. Die Grenze
    // fängt Namen ab, die nie frei werden.
    for (int versuch = 0;; ++versuch) {
        const std::string kopie = naechster();
        const TBenennung benennung = datei.Benennen(kopie);
        if (benennung == TBenennung::NameVergeben && versuch < 100) continue;
        if (benennung != TBenennung::Gelungen)
            Werfen(MeldungNichtErstellt(ordnerAnzeige + kopie), ordnerAnzeige + kopie);
        if (!datei.Abschliessen()) Werfen(MeldungSchreibfehler, ordnerAnzeige + kopie);
        // Der neue Name muss auf der Platte stehen, bevor die Seite ersetzt wird.
        if (!ordner.Synchronisieren()) Werfen(MeldungSchreibfehler, ordnerAnzeige + kopie);
        datei.Behalten();
        return kopie;
    }
}

void SeiteErsetzen(const plattform::TOrdner& ordner, const std::string& name,
                   std::string_view inhalt, const plattform::TInfo* alt, const TGelesen& vorlage,
                   TRechte rechte, const std::string& anzeige) {
    // Was gelesen wurde, wird ersetzt, sonst nichts: geprüft vor allem anderen
    // und zuletzt unmittelbar vor dem Umbenennen.
    const auto unveraendert = [&] {
        const auto jetzt = ordner.EintragInfo(name);
        if (!jetzt || !plattform::Unveraendert(*alt, *jetzt))
            throw EDateiUnterdessenGeaendert(MeldungUnterdessenGeaendert(anzeige), anzeige);
    };
    if (alt) unveraendert();
    // rename ginge auch über eine schreibgeschützte Datei hinweg; sie bleibt
    // aber geschützt wie beim Überschreiben an Ort und Stelle.
    if (alt && !ordner.Beschreibbar(name)) Werfen(MeldungNichtErstellt(anzeige), anzeige);
    plattform::TNeueDatei datei(ordner, name, 0600);
    if (!datei.Offen() || !WieVorlage(datei, vorlage, rechte))
        Werfen(MeldungNichtErstellt(anzeige), anzeige);
    if (!datei.Schreiben(inhalt) || !datei.Synchronisieren())
        Werfen(MeldungSchreibfehler, anzeige);

    if (!alt) {
        // Eine fehlende Seite entsteht neu, nie über eine, die jemand
        // unterdessen angelegt hat.
        const TBenennung benennung = datei.Benennen(name);
        if (benennung == TBenennung::NameVergeben)
            throw EDateiUnterdessenGeaendert(MeldungUnterdessenGeaendert(anzeige), anzeige);
        if (benennung != TBenennung::Gelungen) Werfen(MeldungNichtErstellt(anzeige), anzeige);
        if (!datei.Abschliessen()) Werfen(MeldungSchreibfehler, anzeige);
        datei.Behalten();
    } else {
        if (!datei.Verstecken()) Werfen(MeldungNichtErstellt(anzeige), anzeige);
        if (!datei.Abschliessen()) Werfen(MeldungSchreibfehler, anzeige);
        unveraendert();
        if (!datei.UmbenennenZu(name)) Werfen(MeldungNichtErstellt(anzeige), anzeige);
    }
    if (!ordner.Synchronisieren()) Werfen(MeldungSchreibfehler, anzeige);
}

void ResteEntfernen(const plattform::TOrdner& ordner) {
    static std::mutex schutz;
    static std::set<std::pair<std::uint64_t, std::uint64_t>> erledigt;
    const auto info = ordner.Info();
    if (!info) return;
    {
        const std::lock_guard<std::mutex> sperre(schutz);
        if (!erledigt.emplace(info->Geraet, info->Nummer).second) return;
    }
    const auto eintraege = ordner.Eintraege();
    if (!eintraege) return;
    for (const plattform::TEintrag& e : *eintraege)
        if (e.Art == TArt::Datei && plattform::IstZwischenname(e.Name)) ordner.Entfernen(e.Name);
}
