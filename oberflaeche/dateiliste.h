// Die Dateiliste: mehrfach auswählbar, unsortiert, nimmt Dateien aus dem
// Dateimanager per Ziehen und Ablegen an.
#pragma once

#include <QListWidget>

class QMimeData;

class TDateiListe : public QListWidget {
    Q_OBJECT
  public:
    explicit TDateiListe(QWidget* parent = nullptr);
    ~TDateiListe() override;

    // Hängt die Dateien unter den abgelegten Adressen an, die noch nicht in der
    // Liste stehen (Hinzufuegen), für einen Ordner
    // seine Seiten nach denselben Regeln wie "seitenmantel-cli -r" (sortiert,
    // ohne versteckte Ordner und node_modules, ohne Links). Entfernte Adressen
    // nicht, wie der Auswahldialog nur vorhandene Dateien annimmt. Was
    // übergangen wurde, meldet Uebergangen. Falsch, wenn nichts angehängt wurde.
    bool Ablegen(const QMimeData* daten);
    // Hängt die Pfade an, die noch nicht in der Liste stehen, in ihrer
    // Reihenfolge; gibt zurück, wie viele es waren.
    int Hinzufuegen(const QStringList& pfade);

  signals:
    // Meldungen eines abgelegten Ordners: übergangene Links, unlesbare Ordner,
    // ein Ordner ohne Seiten.
    void Uebergangen(const QStringList& meldungen);

    // Nach jeder Änderung der Zahl der Einträge.
    void AnzahlGeaendert(int anzahl);

    // Vor der eigenen Behandlung der Taste durch die Liste.
    void TasteGedrueckt(int taste, Qt::KeyboardModifiers umschalter);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
