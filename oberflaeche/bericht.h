// Bericht eines Dateilaufs: eine Meldung und darunter eine Liste, die
// scrollt. Ein Meldungskasten mit hunderten Zeilen würde höher als der
// Bildschirm, sein OK-Knopf läge außer Sicht.
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QStringList>

class QDialogButtonBox;
class QLabel;
class QListWidget;
class QPushButton;

class TBerichtForm : public QDialog {
    Q_OBJECT
  public:
    // Zeilen der Liste; Fehlerzeilen tragen das Fehlersymbol, graue sagen,
    // dass es bei einer Datei nichts zu tun gab.
    struct TZeile {
        QString Text;
        bool Fehler = false;
        bool Grau = false;
    };

    TBerichtForm(QWidget* eltern, QMessageBox::Icon art, const QString& titel, const QString& text,
                 const QList<TZeile>& zeilen);

    QMessageBox::Icon Art() const { return art_; }

    // Die gewählten Zeilen, ohne Auswahl alle, je Zeile eine, in die Zwischenablage.
    void BKopierenClick();

    QLabel* LSymbol;
    QLabel* LText;
    QListWidget* LBZeilen;
    QDialogButtonBox* Knoepfe;
    QPushButton* BKopieren;

  protected:
    void showEvent(QShowEvent* ereignis) override;
    // Strg+C in der Liste: alle gewählten Zeilen, nicht nur die aktuelle.
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

  private:
    QMessageBox::Icon art_;
};
