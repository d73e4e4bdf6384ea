// Anwendungsobjekt und allgemeine Fehlerbehandlung: kein Fehler darf die
// Ereignisschleife von Qt durchqueren; er endet als Fehlerkasten.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTranslator>

#include <exception>

// Zeigt "Meldung." in einem modalen Fehlerkasten mit dem Programmtitel.
void FehlerMelden(const QString& meldung);

// Führt eine Ereignisbehandlung aus und meldet, was sie wirft. Jede Behandlung,
// die werfen kann, läuft hierdurch: ein Fehler, der Qts Ereignisschleife
// durchquerte, wäre undefiniertes Verhalten.
template <class Behandlung> void Abgesichert(Behandlung&& behandlung) noexcept {
    try {
        behandlung();
    } catch (const std::exception& fehler) {
        FehlerMelden(QString::fromUtf8(fehler.what()));
    } catch (...) {
        FehlerMelden(QStringLiteral("Unbekannter Fehler"));
    }
}

// Verbindet ein Signal mit einer Behandlung ohne Argumente, abgesichert.
template <class Sender, class Signal, class Ziel>
void Verbinden(const Sender* sender, Signal signal, Ziel* ziel, void (Ziel::*behandlung)()) {
    QObject::connect(sender, signal, ziel,
                     [ziel, behandlung] { Abgesichert([&] { (ziel->*behandlung)(); }); });
}

// Name der Desktop-Datei (ohne .desktop), unter der das Programm im Menü steht.
inline const QString DesktopName = QStringLiteral("seitenmantel");

// Qt liest die Sprache des Systems (QLocale::system(), nach der der
// Dateidialog Größen und Daten schreibt) einmal aus der Umgebung, während die
// Anwendung entsteht. Für diese Zeit steht dort Deutsch; danach gilt wieder
// die Umgebung des Benutzers, auch für Programme, die das Programm startet.
class TDeutscheUmgebung {
  protected:
    TDeutscheUmgebung();
    void Zuruecksetzen();

  private:
    bool hatte_;
    QByteArray alt_;
};

// Deutsch, Schrift und Symbol für alles, was Qt selbst zeigt: Dateidialog,
// Kontextmenüs, Meldungskästen, Menüs. Muss vor dem ersten Fenster laufen.
class TAnwendung : private TDeutscheUmgebung, public QApplication {
  public:
    TAnwendung(int& argc, char** argv);

  private:
    QTranslator qtUebersetzung_;
};
