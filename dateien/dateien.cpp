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

std::string SeitentextLesen(const std::string& pfad) {
    std::string text = DateiInhaltLesen(pfad);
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

TOffeneSeite SeiteOeffnen(const TSeitenOrt& ort, bool linksFolgen) {
    TOffeneSeite s;
    s.Ordner = OrdnerOeffnen(ort, s.Name);
    s.Anzeige = ort.Pfad();
    if (linksFolgen) {
        const auto eintrag = s.Ordner.EintragInfo(s.Name);
        if (eintrag && eintrag->Art == TArt::Link) {
            // Der Benutzer hat den Link genannt: gemeint ist die Datei dahinter,
            // und dort entsteht auch die Sicherungskopie.
            const auto echt = plattform::EchterPfad(s.Anzeige);
            if (!echt) throw EDateiPfadFehler(MeldungNichtGeoeffnet(s.Anzeige), s.Anzeige);
            s.Ordner = OrdnerOeffnen(OrtVonPfad(*echt), s.Name);
        }
    }
    s.OrdnerAnzeige = s.Anzeige.substr(0, s.Anzeige.size() - PfadZerlegen(s.Anzeige).Name.size());
    return s;
}

} // namespace

TUmgewandelt SeiteUmwandeln(const TSeitenOrt& ort, TCodierOptionen optionen,
                            const TDateiRegeln& regeln, TCodierer codierer) {
    TOffeneSeite s = SeiteOeffnen(ort, regeln.LinksFolgen);
    const TOrdnerSperre sperre(s.Ordner);
    if (!regeln.Probelauf) ResteEntfernen(s.Ordner);
    const TGelesen seite = SeiteLesen(s.Ordner, s.Name, s.Anzeige);
    OhneNulByte(seite.Inhalt, s.Anzeige);

    TUmgewandelt u;
    u.GroesseVorher = seite.Inhalt.size();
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
    if (regeln.Probelauf) {
        if (regeln.Sicherungskopie) u.Kopie = SicherungskopieName(s.Anzeige);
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
    regeln.LinksFolgen = true;
    return SeiteUmwandeln(OrtVonPfad(pfad), optionen, regeln, codierer);
}

void DateiSchreiben(const std::string& pfad, std::string_view inhalt, bool sicherungskopie,
                    bool linksFolgen) {
    TOffeneSeite s = SeiteOeffnen(OrtVonPfad(pfad), linksFolgen);
    const TOrdnerSperre sperre(s.Ordner);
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

// Ist jede Kopie der Reihe ein Ergebnis der vorigen (ab erste), und die Seite
// eines der letzten? Sonst wurde etwas nach dem Umwandeln geändert: dessen
// Pfad, oder leer.
std::string GeaendertNachUmwandeln(const TOffeneSeite& s, const std::vector<std::string>& kopien,
                                   std::size_t erste, const std::optional<TGelesen>& seite) {
    std::string vorige;
    for (std::size_t i = erste; i < kopien.size(); ++i) {
        const std::string anzeige = s.OrdnerAnzeige + kopien[i];
        TGelesen kopie = SeiteLesen(s.Ordner, kopien[i], anzeige);
        if (i > erste && !IstCodierungVon(vorige, kopie.Inhalt)) return anzeige;
        vorige = std::move(kopie.Inhalt);
    }
    if (seite && !IstCodierungVon(vorige, seite->Inhalt)) return s.Anzeige;
    return {};
}

} // namespace

TZuruecksetzen SeiteZuruecksetzen(const TSeitenOrt& ort, bool alle, const TDateiRegeln& regeln) {
    TOffeneSeite s = SeiteOeffnen(ort, regeln.LinksFolgen);
    const TOrdnerSperre sperre(s.Ordner);
    if (!regeln.Probelauf) ResteEntfernen(s.Ordner);
    const std::vector<std::string> kopien = KopienIm(s.Ordner, s.Name, s.OrdnerAnzeige);
    if (kopien.empty()) throw EDateiPfadFehler(MeldungKeineSicherungskopie(s.Anzeige), s.Anzeige);
    std::optional<TGelesen> seite;
    if (s.Ordner.EintragInfo(s.Name)) seite = SeiteLesen(s.Ordner, s.Name, s.Anzeige);

    const std::string& quelle = alle ? kopien.front() : kopien.back();
    const std::string quelleAnzeige = s.OrdnerAnzeige + quelle;
    const TGelesen inhalt = SeiteLesen(s.Ordner, quelle, quelleAnzeige);
    // Das Umwandeln gibt jeder Kopie den Eigentümer der Seite. Eine andere
    // (etwa eine fremde Datei, die jemand an ihre Stelle gelegt hat) käme sonst
    // in die Hand des Eigentümers der Seite, auch mit --erzwingen.
    if (seite && inhalt.Info.Eigentuemer != seite->Info.Eigentuemer)
        throw EDateiPfadFehler(MeldungFremdeKopie(quelleAnzeige), quelleAnzeige);

    TZuruecksetzen z;
    z.Quelle = quelleAnzeige;
    for (auto k = kopien.rbegin(); k != kopien.rend(); ++k) {
        if (!alle && *k != quelle) continue;
        z.Entfernt.push_back(s.OrdnerAnzeige + *k);
    }
    z.GroesseVorher = seite ? seite->Info.Groesse : 0;
    z.GroesseNachher = inhalt.Inhalt.size();

    const std::string geaendert =
        GeaendertNachUmwandeln(s, kopien, alle ? 0 : kopien.size() - 1, seite);
    if (!geaendert.empty() && !regeln.Erzwingen)
        throw EDateiGeaendert(MeldungNachUmwandelnGeaendert(geaendert), geaendert);
    const bool sichern = seite && geaendert == s.Anzeige;
    const TKopieNamen namen(s.Name);
    if (sichern) z.Gesichert = s.OrdnerAnzeige + namen.Name(alle ? 1 : kopien.size());
    if (regeln.Probelauf) return z;

    // Erzwungen: die geänderte Seite zuerst ans Ende der Reihe, so geht auch
    // bei einem Abbruch nichts verloren; zuletzt rückt sie auf die frei
    // gewordene Stelle.
    std::string gesichert;
    if (sichern) gesichert = KopieAnlegen(s.Ordner, s.Name, seite->Inhalt, *seite, s.OrdnerAnzeige);

    // Nie weiter lesbar als Seite und Kopie es waren.
    const TGelesen& vorlage = seite ? *seite : inhalt;
    const plattform::TRechte rechte =
        seite ? (seite->Info.Rechte & inhalt.Info.Rechte) : (inhalt.Info.Rechte & 0777);
    SeiteErsetzen(s.Ordner, s.Name, inhalt.Inhalt, seite ? &seite->Info : nullptr, vorlage, rechte,
                  s.Anzeige);
    // Neueste zuerst: scheitert eine, bleibt die Reihe ohne Lücke.
    for (auto k = kopien.rbegin(); k != kopien.rend(); ++k) {
        if (!alle && *k != quelle) continue;
        if (!s.Ordner.Entfernen(*k))
            throw EDateiPfadFehler(MeldungNichtEntfernt(s.OrdnerAnzeige + *k),
                                   s.OrdnerAnzeige + *k);
    }
    if (sichern) {
        const std::string ziel = namen.Name(alle ? 1 : kopien.size());
        if (!s.Ordner.Umbenennen(gesichert, ziel)) z.Gesichert = s.OrdnerAnzeige + gesichert;
    }
    if (!s.Ordner.Synchronisieren()) throw EDateiPfadFehler(MeldungSchreibfehler, s.Anzeige);
    return z;
}

TZuruecksetzen DateiZuruecksetzen(const std::string& pfad, bool alle, bool probelauf,
                                  bool erzwingen) {
    TDateiRegeln regeln;
    regeln.LinksFolgen = true;
    regeln.Probelauf = probelauf;
    regeln.Erzwingen = erzwingen;
    return SeiteZuruecksetzen(OrtVonPfad(pfad), alle, regeln);
}

std::string ZuruecksetzenBeschreiben(const std::string& pfad, const TZuruecksetzen& z) {
    std::string zeile = "Datei " + pfad + ": " + std::to_string(z.GroesseVorher) + " -> " +
                        std::to_string(z.GroesseNachher) + " Bytes aus " + z.Quelle + ", entfernt ";
    for (std::size_t i = 0; i < z.Entfernt.size(); ++i)
        zeile += (i > 0 ? ", " : "") + z.Entfernt[i];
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
