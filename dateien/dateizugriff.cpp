#include "dateien/dateizugriff.h"

#include "dateien/dateifehler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

using plattform::TArt;
using plattform::TBenennung;
using plattform::TRechte;

namespace {

[[noreturn]] void Werfen(const std::string& meldung, const std::string& pfad) {
    throw EDateiPfadFehler(meldung, pfad);
}

enum class TLesen { Gelesen, Fehler, Veraendert };

// Liest die offene Datei ganz, bis read 0 liefert: Manche Dateisysteme (FUSE,
// Netz) antworten in Stücken, und Linux liefert je Aufruf höchstens knapp
// 2 GiB. groesse ist ihre Größe beim Öffnen; wer anderes liest, hat eine Datei
// gelesen, die jemand unterdessen schreibt.
TLesen AllesLesen(plattform::TDatei& datei, std::uint64_t groesse, std::string& inhalt) {
    // Ein Byte Luft: so fällt das Ende ohne Vergrößern auf.
    inhalt.reserve(static_cast<std::size_t>(groesse) + 1);
    plattform::GrosseSeitenAnfordern(inhalt.data(), inhalt.capacity());
    inhalt.resize(static_cast<std::size_t>(groesse) + 1);
    std::size_t gelesen = 0;
    for (;;) {
        if (gelesen == inhalt.size()) inhalt.resize(inhalt.size() * 2);
        const std::ptrdiff_t n = datei.Lesen(inhalt.data() + gelesen, inhalt.size() - gelesen);
        if (n < 0) return TLesen::Fehler;
        if (n == 0) break;
        gelesen += static_cast<std::size_t>(n);
    }
    inhalt.resize(gelesen);
    return gelesen == groesse ? TLesen::Gelesen : TLesen::Veraendert;
}

void Einlesen(plattform::TDatei& datei, std::uint64_t groesse, std::string& inhalt,
              const std::string& anzeige) {
    switch (AllesLesen(datei, groesse, inhalt)) {
    case TLesen::Gelesen: return;
    case TLesen::Fehler: Werfen(MeldungNichtGeoeffnet(anzeige), anzeige);
    case TLesen::Veraendert: Werfen(MeldungBeimLesenGeaendert(anzeige), anzeige);
    }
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

enum class TEinsetzen { Gelungen, Geaendert, Fehler };

// Setzt die versteckte Datei an die Stelle der Seite name, die noch alt sein
// muss. Mit dem Tausch in einem Schritt wird geprüft, was herauskam: hat jemand
// die Seite nach der letzten Prüfung gespeichert, wird zurückgetauscht. Das
// Herausgekommene bleibt unter dem versteckten Namen, bis der Aufrufer es
// entfernt.
TEinsetzen Einsetzen(const plattform::TOrdner& ordner, const std::string& versteckt,
                     const std::string& name, const plattform::TInfo& alt) {
    const auto jetzt = ordner.EintragInfo(name);
    if (!jetzt || !plattform::Unveraendert(alt, *jetzt)) return TEinsetzen::Geaendert;
    if (!ordner.Tauschen(versteckt, name))
        return ordner.Umbenennen(versteckt, name) ? TEinsetzen::Gelungen : TEinsetzen::Fehler;
    // Der Tausch ändert die Statuszeit; Inhalt und Datei bleiben zu vergleichen.
    const auto heraus = ordner.EintragInfo(versteckt);
    if (heraus && heraus->Geraet == alt.Geraet && heraus->Nummer == alt.Nummer &&
        heraus->Groesse == alt.Groesse && heraus->Geaendert == alt.Geaendert)
        return TEinsetzen::Gelungen;
    return ordner.Tauschen(versteckt, name) ? TEinsetzen::Geaendert : TEinsetzen::Fehler;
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

void OhneNulByte(std::string_view inhalt, const std::string& pfad) {
    if (inhalt.find('\0') != std::string_view::npos) Werfen(MeldungNulByte(pfad), pfad);
}

void ErgebnisPruefen(std::string_view ergebnis, const std::string& ziel) {
    if (ergebnis.find('\0') != std::string_view::npos) Werfen(MeldungSchreibfehler, ziel);
}

plattform::TOrdner OrdnerOeffnen(const TSeitenOrt& ort, std::string& name) {
    std::string link;
    plattform::TOrdner ordner = plattform::TOrdner::Oeffnen(ort.Basis, &link);
    std::string_view weg = ort.Relativ;
    for (auto trenner = weg.find('/'); ordner.Offen() && trenner != std::string_view::npos;
         trenner = weg.find('/')) {
        if (trenner > 0) ordner = ordner.Unterordner(std::string(weg.substr(0, trenner)));
        weg.remove_prefix(trenner + 1);
    }
    if (!link.empty()) Werfen(MeldungUeberLink(ort.Pfad(), link), ort.Pfad());
    if (!ordner.Offen()) Werfen(MeldungNichtGeoeffnet(ort.Pfad()), ort.Pfad());
    name = std::string(weg);
    return ordner;
}

TGelesen SeiteLesen(const plattform::TOrdner& ordner, const std::string& name,
                    const std::string& anzeige, bool mehrereNamen) {
    const auto eintrag = ordner.EintragInfo(name);
    if (eintrag && eintrag->Art == TArt::Link) Werfen(MeldungLink(anzeige), anzeige);
    TGelesen gelesen;
    gelesen.Datei = ordner.ZumLesenOeffnen(name);
    const auto info = gelesen.Datei.Offen() ? gelesen.Datei.Info() : std::nullopt;
    if (!info || info->Art != TArt::Datei) Werfen(MeldungNichtGeoeffnet(anzeige), anzeige);
    if (info->Links > 1 && !mehrereNamen) Werfen(MeldungMehrereNamen(anzeige), anzeige);
    gelesen.Info = *info;
    Einlesen(gelesen.Datei, info->Groesse, gelesen.Inhalt, anzeige);
    return gelesen;
}

TKopieNamen::TKopieNamen(const std::string& name) {
    const std::string_view endung = PfadZerlegen(name).Endung;
    stamm_ = name.substr(0, name.size() - endung.size()) + ".";
    kern_ = endung.empty() ? std::string() : std::string(endung.substr(1));
}

std::vector<std::string> KopienIm(const plattform::TOrdner& ordner, const std::string& name,
                                  const std::string& ordnerAnzeige, bool werfen) {
    const TKopieNamen namen(name);
    std::vector<std::string> kopien;
    for (;;) {
        const std::string kopie = namen.Name(kopien.size() + 1);
        const auto info = ordner.EintragInfo(kopie);
        if (!info || (info->Art != TArt::Datei && !werfen)) return kopien;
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
    if (!datei.Schreiben(inhalt) || !datei.Synchronisieren()) Werfen(MeldungSchreibfehler, anzeige);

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
        // Getauscht steht die alte Seite unter dem versteckten Namen, den das
        // Ende von datei entfernt.
        switch (Einsetzen(ordner, datei.Name(), name, *alt)) {
        case TEinsetzen::Gelungen: break;
        case TEinsetzen::Geaendert:
            throw EDateiUnterdessenGeaendert(MeldungUnterdessenGeaendert(anzeige), anzeige);
        case TEinsetzen::Fehler: Werfen(MeldungNichtErstellt(anzeige), anzeige);
        }
    }
    if (!ordner.Synchronisieren()) Werfen(MeldungSchreibfehler, anzeige);
}

TOrdnerSperre::TOrdnerSperre(const plattform::TOrdner& ordner, const std::string& anzeige)
    : ordner_(ordner) {
    for (int gewartet = 0; !(gesperrt_ = ordner_.SperreVersuchen()); gewartet += 20) {
        if (gewartet >= SperreWarten) {
            const std::string name = anzeige.empty() ? std::string(".") : anzeige;
            Werfen(MeldungGesperrt(name), name);
        }
        plattform::Warten(20);
    }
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

std::string VerstecktSchreiben(const plattform::TOrdner& ordner, const std::string& name,
                               std::string_view inhalt, const TGelesen& vorlage, TRechte rechte,
                               const std::string& anzeige) {
    plattform::TNeueDatei datei(ordner, name, 0600);
    if (!datei.Offen() || !WieVorlage(datei, vorlage, rechte))
        Werfen(MeldungNichtErstellt(anzeige), anzeige);
    if (!datei.Schreiben(inhalt)) Werfen(MeldungSchreibfehler, anzeige);
    if (!datei.Verstecken()) Werfen(MeldungNichtErstellt(anzeige), anzeige);
    if (!datei.Abschliessen()) Werfen(MeldungSchreibfehler, anzeige);
    std::string versteckt = datei.Name();
    datei.Behalten();
    return versteckt;
}

TStapel::~TStapel() {
    // Ein Abbruch durch eine Ausnahme: Wartendes fällt weg, die Seiten bleiben.
    for (const TStapelEintrag& e : eintraege_) {
        ordner_.Entfernen(e.Neu);
        if (!e.KopieVersteckt.empty()) ordner_.Entfernen(e.KopieVersteckt);
    }
    if (ordner_.Offen()) ordner_.Entsperren();
}

bool TStapel::HaeltOrdner(const plattform::TOrdner& ordner) const {
    if (!ordner_.Offen()) return false;
    const auto a = ordner_.Info();
    const auto b = ordner.Info();
    return a && b && a->Geraet == b->Geraet && a->Nummer == b->Nummer;
}

bool TStapel::Wartet(const std::string& name) const {
    return std::any_of(eintraege_.begin(), eintraege_.end(),
                       [&](const TStapelEintrag& e) { return e.Name == name; });
}

void TStapel::Aufnehmen(TStapelEintrag eintrag, plattform::TOrdner* ordner, TOrdnerSperre* sperre) {
    if (!ordner_.Offen() && ordner) {
        ordner_ = std::move(*ordner);
        if (sperre) sperre->Uebergeben();
    }
    eintraege_.push_back(std::move(eintrag));
}

void TStapel::Scheitern(TStapelEintrag& e, const std::string& meldung) {
    gescheitert_[static_cast<std::size_t>(&e - eintraege_.data())] = true;
    fehler_.emplace_back(e.Nummer, meldung);
    ordner_.Entfernen(e.Neu);
    if (!e.KopieVersteckt.empty()) ordner_.Entfernen(e.KopieVersteckt);
}

// Jede Kopie bekommt exklusiv den nächsten freien Namen ihrer Reihe.
void TStapel::KopienBenennen() {
    for (std::size_t i = 0; i < eintraege_.size(); ++i) {
        TStapelEintrag& e = eintraege_[i];
        if (gescheitert_[i] || e.KopieVersteckt.empty()) continue;
        const TKopieNamen namen(e.Name);
        std::string kopie;
        std::string name;
        // Steht in der Reihe etwas anderes als eine Datei, entsteht keine Kopie.
        for (std::size_t n = 1; n < 100000 && kopie.empty(); ++n) {
            name = namen.Name(n);
            if (const auto info = ordner_.EintragInfo(name)) {
                if (info->Art == TArt::Datei) continue;
                break;
            }
            if (ordner_.Verknuepfen(e.KopieVersteckt, name))
                kopie = name;
            else if (!ordner_.EintragInfo(name))
                break;
        }
        if (kopie.empty()) {
            Scheitern(e, MeldungNichtErstellt(e.OrdnerAnzeige + name));
            continue;
        }
        ordner_.Entfernen(e.KopieVersteckt);
        e.KopieVersteckt.clear();
        e.Kopie = kopie;
    }
}

void TStapel::SeitenErsetzen() {
    for (std::size_t i = 0; i < eintraege_.size(); ++i) {
        TStapelEintrag& e = eintraege_[i];
        if (gescheitert_[i]) continue;
        // Was gelesen wurde, wird ersetzt, sonst nichts.
        const TEinsetzen einsetzen = Einsetzen(ordner_, e.Neu, e.Name, e.Alt);
        if (einsetzen != TEinsetzen::Gelungen) {
            // Hat jemand die Seite unterdessen gespeichert, gehört die Kopie zu
            // einem Stand, den es nicht mehr gibt.
            if (einsetzen == TEinsetzen::Geaendert && !e.Kopie.empty()) ordner_.Entfernen(e.Kopie);
            Scheitern(e, einsetzen == TEinsetzen::Geaendert ? MeldungUnterdessenGeaendert(e.Anzeige)
                                                            : MeldungNichtErstellt(e.Anzeige));
            continue;
        }
        // Getauscht steht die alte Seite noch unter dem versteckten Namen.
        ordner_.Entfernen(e.Neu);
        for (const std::string& kopie : e.Danach)
            if (!ordner_.Entfernen(kopie))
                fehler_.emplace_back(e.Nummer, MeldungNichtEntfernt(e.OrdnerAnzeige + kopie));
    }
}

void TStapel::Abschliessen() {
    gescheitert_.assign(eintraege_.size(), false);
    if (!eintraege_.empty()) {
        // Erst alle Inhalte (in einem Zug), dann die Namen der Kopien, dann
        // erst die Seiten:
        // so steht keine Seite ersetzt da, deren Kopie nicht ganz auf der Platte ist.
        std::vector<std::string> inhalte;
        for (const TStapelEintrag& e : eintraege_) {
            inhalte.push_back(e.Neu);
            if (!e.KopieVersteckt.empty()) inhalte.push_back(e.KopieVersteckt);
        }
        if (!ordner_.DateienSynchronisieren(inhalte)) {
            for (TStapelEintrag& e : eintraege_)
                Scheitern(e, MeldungSchreibfehler);
        }
        KopienBenennen();
        if (!ordner_.Synchronisieren())
            for (std::size_t i = 0; i < eintraege_.size(); ++i)
                if (!gescheitert_[i]) Scheitern(eintraege_[i], MeldungSchreibfehler);
        SeitenErsetzen();
        if (!ordner_.Synchronisieren())
            for (std::size_t i = 0; i < eintraege_.size(); ++i)
                if (!gescheitert_[i])
                    fehler_.emplace_back(eintraege_[i].Nummer, MeldungSchreibfehler);
    }
    eintraege_.clear();
    if (ordner_.Offen()) ordner_.Entsperren();
    ordner_ = plattform::TOrdner();
}

std::vector<std::pair<std::size_t, std::string>> TStapel::FehlerAbholen() {
    return std::exchange(fehler_, {});
}
