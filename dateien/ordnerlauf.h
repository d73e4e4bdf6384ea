// Seiten in einem Ordnerbaum finden, für die Kommandozeile (-r) wie für die
// Oberfläche (ein abgelegter Ordner).
#pragma once

#include <string>
#include <vector>

// Wo eine Seite liegt: unter einem Ordner, den der Benutzer genannt hat (Links
// darin gelten, wie bei jedem Pfad, den er nennt), auf einem Weg, der nie über
// einen Link führt.
struct TSeitenOrt {
    std::string Basis;   // wie genannt; leer: der Arbeitsordner
    std::string Relativ; // darunter, mit "/" getrennt: "sub/index.htm"
    // Basis und Relativ zusammen, für Meldungen und Listen.
    std::string Pfad() const;
};

// Ein Pfad, wie der Benutzer ihn nennt: sein Ordner als Basis, der Name als Weg.
// Geöffnet wird er ohne Links (ein Link darin wird abgewiesen).
TSeitenOrt OrtVonPfad(const std::string& pfad);

// Derselbe Pfad, seine Links einmal aufgelöst: für Pfade, deren Links der
// Benutzer meint (--links-folgen, ein Pfad aus dem Dateidialog). Gibt es die
// Datei nicht, wird ihr Ordner aufgelöst.
TSeitenOrt OrtAufgeloest(const std::string& pfad);

struct TSuchRegeln {
    // Endungen mit Punkt; Groß/klein zählt nicht.
    std::vector<std::string> Endungen = {".htm", ".html"};
    // Auch versteckte Ordner und Dateien ("."-Namen) und node_modules.
    bool Versteckte = false;
    // Muster wie in der Shell ("*", "?", "[...]"); eines passt auf den Namen
    // eines Eintrags oder auf seinen Weg unter dem Ordner ("alt/*.htm").
    std::vector<std::string> Ausschluesse;
    // Ist der genannte Ordner (oder ein Ordner in seinem Pfad) ein Link, meint
    // er sein Ziel, einmal vor der Suche aufgelöst. Links darunter werden nie
    // verfolgt.
    bool LinksFolgen = true;
};

struct TSuchErgebnis {
    std::vector<TSeitenOrt> Seiten;    // nach Weg sortiert
    std::vector<std::string> Hinweise; // übersprungene Links, FIFOs und Geräte
    std::vector<std::string> Fehler;   // Ordner, die sich nicht lesen ließen
};

// Alle Seiten unter ordner. Links auf Dateien und Ordner werden nicht verfolgt,
// sondern mit einem Hinweis übergangen. Wirft EDateiPfadFehler, wenn ordner
// selbst kein lesbarer Ordner ist (ohne regeln.LinksFolgen auch, wenn sein Pfad
// über einen Link führt).
TSuchErgebnis SeitenSuchen(const std::string& ordner, const TSuchRegeln& regeln = {});

// Passt der Name zu einer der Endungen (und ist er mehr als die Endung)?
bool HatSeitenEndung(const std::string& name, const std::vector<std::string>& endungen);
