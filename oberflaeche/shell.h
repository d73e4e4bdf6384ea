// Übergabe von Adressen und Dateien an die Arbeitsumgebung (Browser, Mailprogramm, Editor).
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// Reicht das Ziel an das Programm weiter, das die Arbeitsumgebung ihm zuordnet.
// Lässt sich keines starten (kein Browser, keine Zuordnung; unter Linux endet
// xdg-open dann mit einem Fehlercode), meldet ein Fehlerkasten es mit dem
// Ziel, bei einer Datei mit ihrem Pfad (auch, wenn es sie nicht gibt). Die
// Meldung kann nachkommen: das Fenster wartet nicht auf das gestartete Programm.
void ShellOeffnen(const QUrl& ziel);

// Naht für Tests: solange eine Funktion gesetzt ist, erhält sie das Ziel, statt dass
// etwas geöffnet wird. Eine leere Funktion stellt das Öffnen wieder her.
void ShellUmleiten(std::function<void(const QUrl&)> f);

// Naht für Tests: der Befehl, der unter Linux öffnet, mit dem Ziel als letztem
// Argument; leer stellt xdg-open wieder her.
void ShellBefehlSetzen(QStringList befehl);

// liesmich.txt im Ordner der laufenden Programmdatei, nie im Arbeitsordner.
QString LiesmichPfad();

// Öffnet liesmich.txt; fehlt die Datei, sagt der Fehlerkasten es mit ihrem Pfad.
void LiesmichOeffnen();
