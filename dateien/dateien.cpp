#include "dateien/dateien.h"

#include "codierung/erkennung.h"
#include "codierung/pruefung.h"
#include "codierung/richtlinie.h"
#include "codierung/skripthash.h"
#include "codierung/textmodell.h"
#include "dateien/dateizugriff.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

using plattform::TArt;

std::string SicherungskopieName(const std::string& pfad) {
    const TPfadTeile teile = PfadZerlegen(pfad);
    const TKopieNamen namen{std::string(teile.Name)};
    const std::string ordner(teile.Ordner);
    std::size_t n = 1;
    while (DateiExistiert(ordner + namen.Name(n)))
        ++n;
    return ordner + namen.Name(n);
}

std::vector<std::string> Sicherungskopien(const std::string& pfad) {
    const TPfadTeile teile = PfadZerlegen(pfad);
    const TKopieNamen namen{std::string(teile.Name)};
    const std::string ordner(teile.Ordner);
    std::vector<std::string> kopien;
    while (plattform::EintragInfo(ordner + namen.Name(kopien.size() + 1)))
        kopien.push_back(ordner + namen.Name(kopien.size() + 1));
    return kopien;
}

std::string SeitentextLesen(const TSeitenOrt& ort) {
    std::string name;
    const plattform::TOrdner ordner = OrdnerOeffnen(ort, name);
    const std::string pfad = ort.Pfad();
    std::string text = SeiteLesen(ordner, name, pfad, true).Inhalt;
    // Die Zeilenregeln enden beim ersten NUL; alles danach ginge verloren.
    OhneNulByte(text, pfad);
    ZeilenNormalisieren(text);
    return text;
}

std::string SeitentextCodieren(std::string_view text, TCodierOptionen optionen,
                               const std::string& ziel, TCodierer codierer, bool pruefen) {
    // Vor dem Codieren: Eine Seite, deren Richtlinie die Skripte verböte,
    // bliebe sonst leer.
    if (const std::string grund = RichtlinieVerbietet(text, optionen); !grund.empty())
        throw EDateiPfadFehler(MeldungRichtlinieVerbietet(ziel, grund), ziel);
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

// Eine Seite mit ihrem offenen Ordner, dem Namen darin und den Pfaden für
// Meldungen.
struct TOffeneSeite {
    plattform::TOrdner Ordner;
    std::string Name;
    std::string Anzeige;       // die Seite
    std::string OrdnerAnzeige; // ihr Ordner, mit Trenner, oder leer
};

// Nie über einen Link: wessen Links gemeint sind, der hat sie vorher aufgelöst
// (OrtAufgeloest).
TOffeneSeite SeiteOeffnen(const TSeitenOrt& ort) {
    TOffeneSeite s;
    s.Ordner = OrdnerOeffnen(ort, s.Name);
    s.Anzeige = ort.Pfad();
    s.OrdnerAnzeige = s.Anzeige.substr(0, s.Anzeige.size() - PfadZerlegen(s.Anzeige).Name.size());
    return s;
}

} // namespace

namespace {

std::vector<std::string> VeralteteEntfernen(const TOffeneSeite& s, std::vector<std::string>& kopien,
                                            const TGelesen& seite, bool probelauf);

// Ein anderer Ordner oder eine Seite, die schon wartet: erst abschließen. Hält
// der Stapel den Ordner, hält er auch seine Sperre; sonst wird gesperrt. Gibt
// zurück, ob der Stapel den Ordner hält.
bool StapelVorbereiten(TStapel* stapel, const TOffeneSeite& s,
                       std::optional<TOrdnerSperre>& sperre) {
    if (stapel && !stapel->Leer() &&
        (!stapel->HaeltOrdner(s.Ordner) || stapel->Wartet(s.Name) || stapel->Voll()))
        stapel->Abschliessen();
    const bool imStapel = stapel && stapel->HaeltOrdner(s.Ordner);
    if (!imStapel) sperre.emplace(s.Ordner, s.OrdnerAnzeige);
    return imStapel;
}

// Schreibt die neue Seite (und mit kopie ihre Kopie) versteckt in den Ordner
// und lässt das Ersetzen im Stapel warten.
void InStapel(TStapel& stapel, bool imStapel, TOffeneSeite& s, std::optional<TOrdnerSperre>& sperre,
              const TGelesen& seite, plattform::TRechte rechte, std::string_view neu,
              const std::string* kopie, std::vector<std::string> danach = {}) {
    // Ersetzen ginge auch über eine schreibgeschützte Datei hinweg; sie bleibt
    // aber geschützt wie beim Überschreiben an Ort und Stelle.
    if (!s.Ordner.Beschreibbar(s.Name))
        throw EDateiPfadFehler(MeldungNichtErstellt(s.Anzeige), s.Anzeige);
    TStapelEintrag e;
    e.Nummer = stapel.Nummer();
    e.Name = s.Name;
    e.Anzeige = s.Anzeige;
    e.OrdnerAnzeige = s.OrdnerAnzeige;
    e.Alt = seite.Info;
    e.Danach = std::move(danach);
    if (kopie)
        e.KopieVersteckt = VerstecktSchreiben(s.Ordner, s.Name, *kopie, seite,
                                              seite.Info.Rechte & 0777, s.Anzeige);
    try {
        e.Neu = VerstecktSchreiben(s.Ordner, s.Name, neu, seite, rechte, s.Anzeige);
    } catch (...) {
        if (!e.KopieVersteckt.empty()) s.Ordner.Entfernen(e.KopieVersteckt);
        throw;
    }
    stapel.Aufnehmen(std::move(e), imStapel ? nullptr : &s.Ordner, sperre ? &*sperre : nullptr);
}

} // namespace

TUmgewandelt SeiteUmwandeln(const TSeitenOrt& ort, TCodierOptionen optionen,
                            const TDateiRegeln& regeln, TCodierer codierer, TStapel* stapel) {
    TOffeneSeite s = SeiteOeffnen(ort);
    std::optional<TOrdnerSperre> sperre;
    const bool imStapel = StapelVorbereiten(stapel, s, sperre);
    if (!regeln.Probelauf) ResteEntfernen(s.Ordner);
    const TGelesen seite = SeiteLesen(s.Ordner, s.Name, s.Anzeige);
    OhneNulByte(seite.Inhalt, s.Anzeige);

    TUmgewandelt u;
    u.GroesseVorher = seite.Inhalt.size();
    // Eine Kopie, die der Seite gleicht, stammt von einem Lauf, der vor dem
    // Ersetzen endete: die Seite ist nicht umgewandelt, die Kopie fällt weg,
    // statt dass eine weitere Generation entsteht.
    // Was dort keine Datei ist, meldet erst das Anlegen der Kopie.
    std::vector<std::string> kopien = KopienIm(s.Ordner, s.Name, s.OrdnerAnzeige, false);
    u.Veraltet = VeralteteEntfernen(s, kopien, seite, regeln.Probelauf);
    if (!regeln.Erneut) {
        if ((u.Erkannt = BereitsCodiert(seite.Inhalt))) {
            u.Art = TUmwandlung::BereitsUmgewandelt;
            u.GroesseNachher = u.GroesseVorher;
            if (regeln.SkriptHashes) u.SkriptHashes = SkriptHashes(seite.Inhalt);
            return u;
        }
    }
    // Jede Zeile mit CR LF: das sieht der Codierer. Die Sicherungskopie
    // bekommt die Datei, wie sie war.
    std::string text = seite.Inhalt;
    ZeilenNormalisieren(text);
    const std::string ergebnis =
        SeitentextCodieren(text, optionen, s.Anzeige, codierer, regeln.Pruefen);
    u.GroesseNachher = ergebnis.size();
    if (regeln.SkriptHashes) u.SkriptHashes = SkriptHashes(ergebnis);
    if (ergebnis == seite.Inhalt) {
        u.Art = TUmwandlung::Unveraendert;
        return u;
    }
    // Der Name der nächsten Kopie über den offenen Ordner: so stimmt er auch bei
    // sehr langen Pfaden.
    const std::string naechste = TKopieNamen(s.Name).Name(kopien.size() + 1);
    if (regeln.Probelauf) {
        if (regeln.Sicherungskopie) u.Kopie = s.OrdnerAnzeige + naechste;
        return u;
    }
    if (stapel) {
        if (regeln.Sicherungskopie && s.Ordner.EintragInfo(naechste))
            throw EDateiPfadFehler(MeldungNichtErstellt(s.OrdnerAnzeige + naechste),
                                   s.OrdnerAnzeige + naechste);
        if (regeln.Sicherungskopie) u.Kopie = s.OrdnerAnzeige + naechste;
        InStapel(*stapel, imStapel, s, sperre, seite, seite.Info.Rechte, ergebnis,
                 regeln.Sicherungskopie ? &seite.Inhalt : nullptr);
        return u;
    }
    std::string kopie;
    if (regeln.Sicherungskopie) {
        kopie = KopieAnlegen(s.Ordner, s.Name, seite.Inhalt, seite, s.OrdnerAnzeige);
        u.Kopie = s.OrdnerAnzeige + kopie;
    }
    try {
        SeiteErsetzen(s.Ordner, s.Name, ergebnis, &seite.Info, seite, seite.Info.Rechte, s.Anzeige);
    } catch (const EDateiUnterdessenGeaendert&) {
        // Hat jemand die Seite unterdessen gespeichert, gehört die Kopie zu
        // einem Stand, den es nicht mehr gibt: alles bleibt, wie es war.
        if (!kopie.empty()) s.Ordner.Entfernen(kopie);
        throw;
    }
    return u;
}

TUmgewandelt DateiKonvertieren(const std::string& pfad, bool sicherungskopie,
                               TCodierOptionen optionen, TCodierer codierer, bool pruefen) {
    TDateiRegeln regeln;
    regeln.Sicherungskopie = sicherungskopie;
    regeln.Pruefen = pruefen;
    // Gewählt ist, worauf ein Link zeigt; dort entsteht auch die Kopie.
    return SeiteUmwandeln(OrtAufgeloest(pfad), optionen, regeln, codierer);
}

void DateiSchreiben(const std::string& pfad, std::string_view inhalt, bool sicherungskopie,
                    bool linksFolgen) {
    TOffeneSeite s = SeiteOeffnen(linksFolgen ? OrtAufgeloest(pfad) : OrtVonPfad(pfad));
    const TOrdnerSperre sperre(s.Ordner, s.OrdnerAnzeige);
    ResteEntfernen(s.Ordner);
    if (s.Ordner.EintragInfo(s.Name)) {
        const TGelesen alt = SeiteLesen(s.Ordner, s.Name, s.Anzeige);
        if (sicherungskopie) KopieAnlegen(s.Ordner, s.Name, alt.Inhalt, alt, s.OrdnerAnzeige);
        SeiteErsetzen(s.Ordner, s.Name, inhalt, &alt.Info, alt, alt.Info.Rechte, s.Anzeige);
        return;
    }
    // Neu wie mit open(): 0666 ohne die umask, dem Aufrufer gehörend.
    TGelesen vorlage;
    vorlage.Info.Eigentuemer = plattform::EigenerBenutzer();
    vorlage.Info.Gruppe = plattform::EigeneGruppe();
    SeiteErsetzen(s.Ordner, s.Name, inhalt, nullptr, vorlage, 0666 & ~plattform::Umask(),
                  s.Anzeige);
}

void DateilisteKonvertieren(const std::vector<std::string>& pfade, bool sicherungskopie,
                            TCodierOptionen optionen,
                            const std::function<void(std::size_t)>& vorher,
                            const std::function<void(std::size_t)>& nachher, TCodierer codierer,
                            bool pruefen) {
    for (std::size_t i = 0; i < pfade.size(); ++i) {
        if (vorher) vorher(i);
        DateiKonvertieren(pfade[i], sicherungskopie, optionen, codierer, pruefen);
        if (nachher) nachher(i);
    }
}

namespace {

std::string KopieLesen(const TOffeneSeite& s, const std::string& kopie) {
    return SeiteLesen(s.Ordner, kopie, s.OrdnerAnzeige + kopie).Inhalt;
}

// Je Kopie ab der zweiten, und zuletzt für die Seite (falls es sie gibt): ist
// sie nur ein Ergebnis der vorigen? Sonst steckt darin Arbeit, die nach dem
// Umwandeln kam.
std::vector<bool> Abgeleitet(const TOffeneSeite& s, const std::vector<std::string>& kopien,
                             std::size_t erste, const std::optional<TGelesen>& seite) {
    std::vector<bool> abgeleitet(kopien.size() + 1, false);
    std::string vorige = KopieLesen(s, kopien[erste]);
    for (std::size_t i = erste + 1; i < kopien.size(); ++i) {
        std::string kopie = KopieLesen(s, kopien[i]);
        abgeleitet[i] = IstCodierungVon(vorige, kopie);
        vorige = std::move(kopie);
    }
    if (seite) abgeleitet.back() = IstCodierungVon(vorige, seite->Inhalt);
    return abgeleitet;
}

// Veraltete Kopien: Gleicht die Seite der Kopie j und ist jede spätere nur ein
// Ergebnis der vorigen, endete ein Lauf zwischen dem Schreiben der Kopie und dem
// Ersetzen der Seite (oder ein Zurücksetzen zwischen Ersetzen und Entfernen).
// Die Seite ist dann, was sie vor diesem Lauf war. Gibt j zurück, sonst die
// Zahl der Kopien.
std::size_t VeralteteAb(const TOffeneSeite& s, const std::vector<std::string>& kopien,
                        const TGelesen& seite) {
    for (std::size_t j = kopien.size(); j-- > 0;) {
        const auto info = s.Ordner.EintragInfo(kopien[j]);
        if (!info || info->Groesse != seite.Info.Groesse) continue;
        if (KopieLesen(s, kopien[j]) != seite.Inhalt) continue;
        const std::vector<bool> abgeleitet = Abgeleitet(s, kopien, j, std::nullopt);
        for (std::size_t i = j + 1; i < kopien.size(); ++i)
            if (!abgeleitet[i]) return kopien.size();
        return j;
    }
    return kopien.size();
}

void KopieEntfernen(const TOffeneSeite& s, const std::string& kopie) {
    if (!s.Ordner.Entfernen(kopie))
        throw EDateiPfadFehler(MeldungNichtEntfernt(s.OrdnerAnzeige + kopie),
                               s.OrdnerAnzeige + kopie);
}

// Entfernt veraltete Kopien (neueste zuerst, so bleibt die Reihe ohne Lücke)
// und gibt ihre Pfade zurück.
std::vector<std::string> VeralteteEntfernen(const TOffeneSeite& s, std::vector<std::string>& kopien,
                                            const TGelesen& seite, bool probelauf) {
    std::vector<std::string> entfernt;
    const std::size_t ab = VeralteteAb(s, kopien, seite);
    while (kopien.size() > ab) {
        if (!probelauf) KopieEntfernen(s, kopien.back());
        entfernt.push_back(s.OrdnerAnzeige + kopien.back());
        kopien.pop_back();
    }
    return entfernt;
}

enum class TRolle { Bleibt, Quelle, Faellt };

// Ordnet die Reihe um zu [bleibende in ihrer Reihenfolge, Quelle, fallende]:
// benachbarte Einträge werden in einem Schritt getauscht, so fehlt nie ein
// Name, und jeder Stand steht jederzeit unter einem. Falsch, wenn das
// Dateisystem nicht tauschen kann.
bool Umordnen(const TOffeneSeite& s, const std::vector<std::string>& kopien,
              std::vector<TRolle>& rollen) {
    for (bool getauscht = true; getauscht;) {
        getauscht = false;
        for (std::size_t i = 0; i + 1 < rollen.size(); ++i) {
            if (rollen[i] <= rollen[i + 1]) continue;
            if (!s.Ordner.Tauschen(kopien[i], kopien[i + 1])) return false;
            std::swap(rollen[i], rollen[i + 1]);
            getauscht = true;
        }
    }
    return true;
}

// Erzwungen: die Seite ist gesichert (als neueste Kopie, falls sie bleibt);
// die Quelle kommt in die Seite, jeder bleibende Stand rückt in ihrer
// Reihenfolge auf die ersten Namen, die abgeleiteten fallen weg.
void ErzwungenErsetzen(const TOffeneSeite& s, const std::vector<std::string>& kopien,
                       std::vector<TRolle> rollen, const std::function<void()>& seiteErsetzen) {
    const std::size_t bleibende =
        static_cast<std::size_t>(std::count(rollen.begin(), rollen.end(), TRolle::Bleibt));
    if (Umordnen(s, kopien, rollen)) {
        for (std::size_t i = kopien.size(); i-- > bleibende + 1;)
            KopieEntfernen(s, kopien[i]);
        // Zwischen Ersetzen und Entfernen gleicht die Seite der neuesten Kopie:
        // der nächste Lauf erkennt sie als veraltet.
        seiteErsetzen();
        KopieEntfernen(s, kopien[bleibende]);
    } else {
        seiteErsetzen();
        std::size_t ziel = 0;
        for (std::size_t i = 0; i < kopien.size(); ++i) {
            if (rollen[i] != TRolle::Bleibt) continue;
            if (i != ziel && !s.Ordner.Umbenennen(kopien[i], kopien[ziel]))
                throw EDateiPfadFehler(MeldungNichtEntfernt(s.OrdnerAnzeige + kopien[ziel]),
                                       s.OrdnerAnzeige + kopien[ziel]);
            ++ziel;
        }
        // Was umbenannt wurde, steht nicht mehr unter seinem alten Namen.
        for (std::size_t i = kopien.size(); i-- > ziel;)
            if (s.Ordner.EintragInfo(kopien[i])) KopieEntfernen(s, kopien[i]);
    }
}

// Erzwungen: die geänderte Seite kommt zuerst als neueste Kopie hinzu (endet
// der Lauf gleich danach, gleicht sie ihr und die Kopie ist veraltet), dann
// wird umgeordnet und ersetzt. Im Probelauf nur die Namen.
void ErzwungenAusfuehren(const TOffeneSeite& s, std::vector<std::string> kopien,
                         std::vector<TRolle> rollen, const std::optional<TGelesen>& seite,
                         bool seiteBleibt, bool probelauf,
                         const std::function<void()>& seiteErsetzen, TZuruecksetzen& z) {
    std::vector<std::string> vorher;
    for (const std::string& k : kopien)
        vorher.push_back(s.OrdnerAnzeige + k);
    if (seiteBleibt) {
        kopien.push_back(
            probelauf ? TKopieNamen(s.Name).Name(kopien.size() + 1)
                      : KopieAnlegen(s.Ordner, s.Name, seite->Inhalt, *seite, s.OrdnerAnzeige));
        rollen.push_back(TRolle::Bleibt);
        vorher.push_back(s.Anzeige);
    }
    std::size_t ziel = 0;
    const std::size_t quelle = static_cast<std::size_t>(
        std::find(rollen.begin(), rollen.end(), TRolle::Quelle) - rollen.begin());
    for (std::size_t i = 0; i < kopien.size(); ++i) {
        if (rollen[i] != TRolle::Bleibt) continue;
        const std::string neu = s.OrdnerAnzeige + kopien[ziel++];
        if (i < quelle) continue;
        if (vorher[i] == s.Anzeige)
            z.Gesichert = neu;
        else
            z.Behalten.push_back({vorher[i], neu});
    }
    z.Entfernt.clear();
    for (std::size_t i = kopien.size(); i-- > ziel;)
        if (i < vorher.size() && vorher[i] != s.Anzeige) z.Entfernt.push_back(vorher[i]);
    if (!probelauf) ErzwungenErsetzen(s, kopien, rollen, seiteErsetzen);
}

} // namespace

TZuruecksetzen SeiteZuruecksetzen(const TSeitenOrt& ort, bool alle, const TDateiRegeln& regeln,
                                  TStapel* stapel) {
    TOffeneSeite s = SeiteOeffnen(ort);
    std::optional<TOrdnerSperre> sperre;
    const bool imStapel = StapelVorbereiten(stapel, s, sperre);
    if (!regeln.Probelauf) ResteEntfernen(s.Ordner);
    std::vector<std::string> kopien = KopienIm(s.Ordner, s.Name, s.OrdnerAnzeige);
    if (kopien.empty())
        throw EKeineSicherungskopie(MeldungKeineSicherungskopie(s.Anzeige), s.Anzeige);
    std::optional<TGelesen> seite;
    if (s.Ordner.EintragInfo(s.Name)) seite = SeiteLesen(s.Ordner, s.Name, s.Anzeige);

    TZuruecksetzen z;
    z.GroesseVorher = seite ? seite->Info.Groesse : 0;
    if (seite) z.Veraltet = VeralteteEntfernen(s, kopien, *seite, regeln.Probelauf);
    if (kopien.empty()) {
        z.GroesseNachher = z.GroesseVorher;
        return z;
    }
    const std::size_t quelle = alle ? 0 : kopien.size() - 1;
    z.Quelle = s.OrdnerAnzeige + kopien[quelle];
    const TGelesen inhalt = SeiteLesen(s.Ordner, kopien[quelle], z.Quelle);
    // Das Umwandeln gibt jeder Kopie den Eigentümer der Seite. Eine andere
    // (etwa eine fremde Datei, die jemand an ihre Stelle gelegt hat) käme sonst
    // in die Hand des Eigentümers der Seite, auch mit --erzwingen.
    if (seite && inhalt.Info.Eigentuemer != seite->Info.Eigentuemer)
        throw EDateiPfadFehler(MeldungFremdeKopie(z.Quelle), z.Quelle);
    z.GroesseNachher = inhalt.Inhalt.size();

    const std::vector<bool> abgeleitet = Abgeleitet(s, kopien, quelle, seite);
    std::vector<TRolle> rollen(kopien.size(), TRolle::Bleibt);
    rollen[quelle] = TRolle::Quelle;
    std::string geaendert;
    for (std::size_t i = quelle + 1; i < kopien.size(); ++i) {
        rollen[i] = abgeleitet[i] ? TRolle::Faellt : TRolle::Bleibt;
        if (!abgeleitet[i] && geaendert.empty()) geaendert = s.OrdnerAnzeige + kopien[i];
    }
    const bool seiteBleibt = seite && !abgeleitet.back();
    if (seiteBleibt && geaendert.empty()) geaendert = s.Anzeige;
    if (!geaendert.empty() && !regeln.Erzwingen)
        throw EDateiGeaendert(MeldungNachUmwandelnGeaendert(geaendert), geaendert);
    for (std::size_t i = kopien.size(); i-- > quelle;)
        z.Entfernt.push_back(s.OrdnerAnzeige + kopien[i]);

    // Nie weiter lesbar als Seite und Kopie es waren.
    const TGelesen& vorlage = seite ? *seite : inhalt;
    // Die Sonderbits (setgid, sticky) hat nur die Seite; Kopien tragen sie nicht.
    const plattform::TRechte rechte =
        seite ? ((seite->Info.Rechte & 07000) | (seite->Info.Rechte & inhalt.Info.Rechte & 0777))
              : (inhalt.Info.Rechte & 0777);
    const auto seiteErsetzen = [&] {
        SeiteErsetzen(s.Ordner, s.Name, inhalt.Inhalt, seite ? &seite->Info : nullptr, vorlage,
                      rechte, s.Anzeige);
    };
    if (geaendert.empty()) {
        if (regeln.Probelauf) return z;
        if (stapel && seite) {
            std::vector<std::string> danach(kopien.rbegin(),
                                            kopien.rend() - static_cast<std::ptrdiff_t>(quelle));
            InStapel(*stapel, imStapel, s, sperre, *seite, rechte, inhalt.Inhalt, nullptr,
                     std::move(danach));
            return z;
        }
        // Erst die Seite, dann die Kopien von oben: endet der Lauf dazwischen,
        // gleicht die Seite einer Kopie, über der nur Abgeleitetes steht.
        seiteErsetzen();
        for (std::size_t i = kopien.size(); i-- > quelle;)
            KopieEntfernen(s, kopien[i]);
    } else {
        ErzwungenAusfuehren(s, kopien, rollen, seite, seiteBleibt, regeln.Probelauf, seiteErsetzen,
                            z);
    }
    if (!regeln.Probelauf && !s.Ordner.Synchronisieren())
        throw EDateiPfadFehler(MeldungSchreibfehler, s.Anzeige);
    return z;
}

TZuruecksetzen DateiZuruecksetzen(const std::string& pfad, bool alle, bool probelauf,
                                  bool erzwingen) {
    TDateiRegeln regeln;
    regeln.Probelauf = probelauf;
    regeln.Erzwingen = erzwingen;
    return SeiteZuruecksetzen(OrtAufgeloest(pfad), alle, regeln);
}

namespace {

std::string Liste(const std::vector<std::string>& pfade) {
    std::string liste;
    for (std::size_t i = 0; i < pfade.size(); ++i)
        liste += (i > 0 ? ", " : "") + pfade[i];
    return liste;
}

} // namespace

std::string ZuruecksetzenBeschreiben(const std::string& pfad, const TZuruecksetzen& z) {
    std::string zeile = "Datei " + pfad + ": ";
    if (z.Quelle.empty()) {
        zeile += "nichts zurückzusetzen";
    } else {
        zeile += std::to_string(z.GroesseVorher) + " -> " + std::to_string(z.GroesseNachher) +
                 " Bytes aus " + z.Quelle;
        if (!z.Entfernt.empty()) zeile += ", entfernt " + Liste(z.Entfernt);
    }
    if (!z.Veraltet.empty())
        zeile += "; veraltete Sicherungskopie entfernt (sie glich der Seite): " + Liste(z.Veraltet);
    for (const auto& [vorher, nachher] : z.Behalten)
        zeile += "; der neuere Stand " + vorher + " steht nun in " + nachher;
    if (!z.Gesichert.empty()) zeile += "; die geänderte Seite steht in " + z.Gesichert;
    return zeile;
}

std::string UebersprungenBeschreiben(const std::string& pfad, const TUmgewandelt& u) {
    if (u.Art == TUmwandlung::Unveraendert)
        return "Datei " + pfad + ": nichts umzuwandeln, sie bleibt, wie sie ist";
    std::string modus = "einer Codierung";
    if (u.Erkannt == cdJavaScript) modus = "der JavaScript-Codierung";
    if (u.Erkannt == cdJavaScriptVer2) modus = "der JavaScript-Array-Codierung";
    if (u.Erkannt == cdHTML) modus = "der HTML-Codierung";
    return "Datei " + pfad + " ist schon ein Ergebnis " + modus + "; übersprungen";
}
