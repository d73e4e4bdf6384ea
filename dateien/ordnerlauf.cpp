/*
 * Walks a folder tree and collects its pages, leaving links below the starting folder alone, and
 * splits paths into a base and a way beneath it. SeitenSuchen settles and opens the starting
 * folder, then hands it to TSuche, which goes from one open folder to the next and adds pages,
 * notices and errors to one shared result. A subfolder that cannot be read becomes an entry in
 * that result, while an unreadable start throws. Pages and notices are sorted only after the walk,
 * so the order of the directory entries does not show in them.
 */
#include "dateien/ordnerlauf.h"

#include "codierung/textmodell.h"
#include "dateien/dateifehler.h"
#include "dateien/dateizugriff.h"
#include "plattform/plattform.h"

#include <algorithm>
#include <fnmatch.h>

// The separator goes in only where Basis lacks one: "/" and "a.htm" give "/a.htm", "a" and "b.htm"
// give "a/b.htm". An empty Basis must not get a slash, or a relative path would turn into an
// absolute one.
std::string TSeitenOrt::Pfad() const {
    if (Basis.empty()) return Relativ;
    return Basis.ends_with('/') ? Basis + Relativ : Basis + "/" + Relativ;
}

TSeitenOrt OrtVonPfad(const std::string& pfad) {
    const TPfadTeile teile = PfadZerlegen(pfad);
    std::string basis(teile.Ordner);
    // "/" bleibt "/", "a/b/" wird "a/b": Pfad() setzt den Trenner wieder.
    if (basis.size() > 1 && basis.ends_with('/')) basis.pop_back();
    return {basis, std::string(teile.Name)};
}

// Tries the whole path first. If that fails, only the folder is resolved and the name stays as
// given; if that fails too, the path is split unresolved.
TSeitenOrt OrtAufgeloest(const std::string& pfad) {
    if (const auto echt = plattform::EchterPfad(pfad)) return OrtVonPfad(*echt);
    const TSeitenOrt ort = OrtVonPfad(pfad);
    if (const auto ordner = plattform::EchterPfad(ort.Basis.empty() ? "." : ort.Basis))
        return {*ordner, ort.Relativ};
    return ort;
}

bool HatSeitenEndung(const std::string& name, const std::vector<std::string>& endungen) {
    const std::string klein = KleinASCII(name);
    return std::any_of(endungen.begin(), endungen.end(), [&](const std::string& e) {
        // Ein Name, der nur aus der Endung besteht (".htm"), ist keine Seite.
        return klein.size() > e.size() && klein.ends_with(KleinASCII(e));
    });
}

namespace {

class TSuche {
  public:
    TSuche(const std::string& basis, const TSuchRegeln& regeln, TSuchErgebnis& ergebnis)
        : basis_(basis), regeln_(regeln), ergebnis_(ergebnis) {}

    // An empty weg stands for the starting folder itself. A folder that cannot be listed costs
    // only its own subtree: the error is noted and the caller goes on with the siblings.
    void Ordner(const plattform::TOrdner& ordner, const std::string& weg) {
        const auto eintraege = ordner.Eintraege();
        if (!eintraege) {
            ergebnis_.Fehler.push_back("Ordner " + Anzeige(weg) + " kann nicht gelesen werden");
            return;
        }
        for (const plattform::TEintrag& e : *eintraege) {
            const std::string unter = weg.empty() ? e.Name : weg + "/" + e.Name;
            // Comes before the kind of entry is looked at, so an excluded folder is not entered
            // and an excluded link leaves no notice.
            if (Uebergehen(e.Name, unter)) continue;
            switch (e.Art) {
            case plattform::TArt::Ordner: {
                const plattform::TOrdner kind = ordner.Unterordner(e.Name);
                if (kind.Offen())
                    Ordner(kind, unter);
                else if (const auto info = ordner.EintragInfo(e.Name);
                         info && info->Art == plattform::TArt::Link)
                    LinkMelden(unter); // unterdessen gegen einen Link getauscht
                else
                    ergebnis_.Fehler.push_back("Ordner " + Anzeige(unter) +
                                               " kann nicht gelesen werden");
                break;
            }
            case plattform::TArt::Link:
                // A link to a folder is reported whatever its name, a link to a file only if it is
                // named like a page.
                if (HatSeitenEndung(e.Name, regeln_.Endungen) || ZeigtAufOrdner(unter))
                    LinkMelden(unter);
                break;
            case plattform::TArt::Datei:
                if (HatSeitenEndung(e.Name, regeln_.Endungen))
                    ergebnis_.Seiten.push_back({basis_, unter});
                break;
            case plattform::TArt::Anderes:
                // Eine FIFO oder ein Gerät unter dem Namen einer Seite: nie
                // gelesen, aber nicht stillschweigend übergangen.
                if (HatSeitenEndung(e.Name, regeln_.Endungen))
                    ergebnis_.Hinweise.push_back("Datei " + Anzeige(unter) +
                                                 " ist keine gewöhnliche Datei (FIFO, Gerät "
                                                 "oder Socket); übersprungen");
                break;
            }
        }
    }

  private:
    std::string Anzeige(const std::string& weg) const {
        return weg.empty() ? basis_ : TSeitenOrt{basis_, weg}.Pfad();
    }

    bool Uebergehen(const std::string& name, const std::string& weg) const {
        // Zwischennamen eines abgebrochenen Laufs sind nie Seiten.
        if (name.find(plattform::ZwischenMarke) != std::string::npos && name.starts_with('.'))
            return true;
        if (!regeln_.Versteckte && (name.starts_with('.') || name == "node_modules")) return true;
        return std::any_of(regeln_.Ausschluesse.begin(), regeln_.Ausschluesse.end(),
                           [&](const std::string& muster) {
                               return ::fnmatch(muster.c_str(), name.c_str(), 0) == 0 ||
                                      ::fnmatch(muster.c_str(), weg.c_str(), FNM_PATHNAME) == 0;
                           });
    }

    bool ZeigtAufOrdner(const std::string& weg) const {
        const auto ziel = plattform::ZielInfo(Anzeige(weg));
        return ziel && ziel->Art == plattform::TArt::Ordner;
    }

    void LinkMelden(const std::string& weg) {
        ergebnis_.Hinweise.push_back("Link " + Anzeige(weg) + " übersprungen");
    }

    const std::string& basis_;
    const TSuchRegeln& regeln_;
    TSuchErgebnis& ergebnis_;
};

} // namespace

TSuchErgebnis SeitenSuchen(const std::string& genannt, const TSuchRegeln& regeln) {
    // Aufgelöst wird einmal, vorher: jede Seite wird danach über diesen Pfad
    // ohne Links geöffnet.
    const std::string ordner =
        regeln.LinksFolgen ? plattform::EchterPfad(genannt).value_or(genannt) : genannt;
    std::string link;
    const plattform::TOrdner wurzel = plattform::TOrdner::Oeffnen(ordner, &link);
    // Tested before Offen(), so that a link in the path gets its own message. Both messages show
    // the path as it was named, not the resolved one.
    if (!link.empty()) throw EDateiPfadFehler(MeldungOrdnerUeberLink(genannt, link), genannt);
    if (!wurzel.Offen())
        throw EDateiPfadFehler("Ordner " + genannt + " kann nicht gelesen werden", genannt);
    TSuchErgebnis ergebnis;
    TSuche(ordner, regeln, ergebnis).Ordner(wurzel, "");
    std::sort(ergebnis.Seiten.begin(), ergebnis.Seiten.end(),
              [](const TSeitenOrt& a, const TSeitenOrt& b) { return a.Relativ < b.Relativ; });
    std::sort(ergebnis.Hinweise.begin(), ergebnis.Hinweise.end());
    return ergebnis;
}
