// Hilfen der Dateitests: temporärer Ordner, Dateien als Bytes, Aktionen als
// gewöhnlicher Benutzer in einem Kindprozess.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace testhilfen {

// Frischer Ordner unter dem temporären Verzeichnis, am Ende samt Inhalt entfernt.
class TTempOrdner {
  public:
    TTempOrdner();
    ~TTempOrdner();
    TTempOrdner(const TTempOrdner&) = delete;
    TTempOrdner& operator=(const TTempOrdner&) = delete;
    const std::filesystem::path& Pfad() const { return pfad_; }
    std::string operator/(const std::string& name) const { return (pfad_ / name).string(); }

  private:
    std::filesystem::path pfad_;
};

void Schreiben(const std::string& pfad, const std::string& inhalt);
std::string Lesen(const std::string& pfad);

// Namen aller Einträge des Ordners, auch versteckter, ohne Unterordner-Inhalt.
std::set<std::string> Eintraege(const std::filesystem::path& ordner);

// Ergebnis einer Aktion im Kindprozess: die Meldung des geworfenen Fehlers,
// oder nichts, wenn sie gelang.
using TMeldung = std::optional<std::string>;

// Führt die Aktion in einem Kindprozess aus, der keine Sonderrechte hat: als
// root wird der Baum dem Benutzer nobody übergeben und der Kindprozess läuft
// als nobody, sonst als der aufrufende Benutzer. So greifen Rechte-Fehler auch
// für root. vorher läuft im Kindprozess vor dem Rechteabgeben (etwa setrlimit).
TMeldung ImKindprozess(const std::filesystem::path& baum, const std::function<void()>& aktion,
                       const std::function<void()>& vorher = {});

} // namespace testhilfen
