// Übergabe von Adressen und Dateien an die Arbeitsumgebung (Browser, Mailprogramm, Editor).
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Reicht das Ziel an das Programm weiter, das die Arbeitsumgebung ihm zuordnet.
// Das Ergebnis wird bewusst nicht ausgewertet: was die Umgebung bei einem Fehler
// zeigt, ist alles, was der Benutzer sieht.
void ShellOeffnen(const QUrl& ziel);

// Naht für Tests: solange eine Funktion gesetzt ist, erhält sie das Ziel, statt dass
// etwas geöffnet wird. Eine leere Funktion stellt das Öffnen wieder her.
void ShellUmleiten(std::function<void(const QUrl&)> f);

// liesmich.txt im Ordner der laufenden Programmdatei, nie im Arbeitsordner.
QString LiesmichPfad();

// Öffnet liesmich.txt, ohne vorher zu prüfen, ob die Datei da ist.
void LiesmichOeffnen();
