// Optionsdialog: seine Steuerelemente sind der einzige Speicher der Einstellungen.
#pragma once

#include "codierung/optionen.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TSpinEdit;

class TOptionForm : public QDialog {
    Q_OBJECT
  public:
    explicit TOptionForm(QWidget* parent = nullptr);

    // Momentaufnahme der Steuerelemente; ändert nichts, auch wenn verborgen.
    TCodierOptionen AktuelleOptionen() const;
    // Warum die Nonce nicht in das Attribut passt, oder leer.
    QString NonceFehler() const;

    QRadioButton* RBJavaScriptCodierungVer1;
    QLabel* Ljeden;
    // Its value goes into the options in each mode, even while the field is disabled.
    TSpinEdit* SpEdWieOft;
    QLabel* LBuchstaben;
    QRadioButton* RBHTMLCodierung;
    QCheckBox* CBZeilenumbruchBleibt;
    QCheckBox* CBKommentareLoeschen;
    QRadioButton* RBMailAdressen;
    QLabel* LZeichensatz;
    QComboBox* CBZeichensatz;
    QLabel* LHinweisLink;
    QLineEdit* EdHinweisLink;
    QLabel* LNonce;
    // Trimmed and read only while enabled, so text typed here stays in the field but is left out
    // of the options in HTML or mail mode.
    QLineEdit* EdNonce;
    QLabel* LOhneSkript;
    QPushButton* BOptionenSchliessen;
    // AktuelleOptionen falls back to this mode when none of the other three buttons is checked.
    QRadioButton* RBJavaScriptCodierungVer2;

  public slots:
    // Connected to toggled, which also fires for the button losing its check; each mode slot
    // therefore acts only if its own button is checked.
    void RBJavaScriptCodierungVer1Click();
    void RBHTMLCodierungClick();
    void RBMailAdressenClick();
    void RBJavaScriptCodierungVer2Click();
    void BOptionenSchliessenClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // The last flag also decides whether AktuelleOptionen picks up the nonce.
    void Freigeben(bool jeden, bool wieOft, bool buchstaben, bool zeilenumbruch, bool kommentare,
                   bool skript);
};
