// Der Dialog "Über das Programm": Name und Version, Nutzungsbedingungen, Homepage und Mail.
#pragma once

#include <QDialog>
#include <QString>
#include <string_view>

class QFrame;
class QLabel;
class QPushButton;

// Die Adresse ohne Schema, Doppelpunkt und die beiden Schrägstriche danach;
// eine Adresse ohne "://" bleibt, wie sie ist.
QString OhneSchema(std::string_view adresse);

class TUeberForm : public QDialog {
    Q_OBJECT

  public:
    explicit TUeberForm(QWidget* parent = nullptr);

    QFrame* Panel = nullptr;
    QLabel* LProgname = nullptr;
    QLabel* LFreeware = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* LHomepage = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* LMailadresse = nullptr;
    QPushButton* BUeberSchliessen = nullptr;

  protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;
    void showEvent(QShowEvent* ereignis) override;

  private slots:
    void BUeberSchliessenClick();
    void LHomepageClick();
    void LMailadresseClick();

  private:
    void SteuerelementeAnlegen();
    void FormCreate();
    void Einpassen();
};
