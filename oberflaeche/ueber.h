// Der Dialog "Über das Programm": Name und Version, Nutzungsbedingungen, Homepage und Mail.
#pragma once

#include "codierung/einstellungen.h"

#include <QDialog>
#include <QString>
#include <string>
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
    // Homepage und Mailadresse sind die des Programms; leer: nicht gezeigt.
    explicit TUeberForm(QWidget* parent = nullptr, std::string_view homepage = HomepageURL,
                        std::string_view mailadresse = KontaktMailadresse);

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

    std::string homepage_;
    std::string mailadresse_;
};
