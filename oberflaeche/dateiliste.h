// Die Dateiliste: mehrfach auswählbar, unsortiert, nimmt Dateien aus dem
// Dateimanager per Ziehen und Ablegen an.
#pragma once

#include <QListWidget>

class QMimeData;

class TDateiListe : public QListWidget {
    Q_OBJECT
  public:
    explicit TDateiListe(QWidget* parent = nullptr);

    // Hängt die Dateien unter den abgelegten Adressen an; Ordner und entfernte
    // Adressen nicht, wie der Auswahldialog nur vorhandene Dateien annimmt.
    // Falsch, wenn nichts davon eine Datei war.
    bool Ablegen(const QMimeData* daten);

  signals:
    // Vor der eigenen Behandlung der Taste durch die Liste.
    void TasteGedrueckt(int taste, Qt::KeyboardModifiers umschalter);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
