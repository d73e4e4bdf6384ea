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

class TBerichtForm : public QDialog {
    Q_OBJECT
  public:
    // Zeilen der Liste; Fehlerzeilen tragen das Fehlersymbol.
    struct TZeile {
        QString Text;
        bool Fehler = false;
    };

    TBerichtForm(QWidget* eltern, QMessageBox::Icon art, const QString& titel, const QString& text,
                 const QList<TZeile>& zeilen);

    QMessageBox::Icon Art() const { return art_; }

    QLabel* LSymbol;
    QLabel* LText;
    QListWidget* LBZeilen;
    QDialogButtonBox* Knoepfe;

  protected:
    void showEvent(QShowEvent* ereignis) override;

  private:
    QMessageBox::Icon art_;
};
