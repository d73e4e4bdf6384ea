// Hauptfenster mit den Seiten Dateien, Text und e-Mail.
#pragma once

#include "oberflaeche/anker.h"
#include "oberflaeche/bericht.h"

#include <QMainWindow>
#include <QStringList>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTemporaryDir;
class QThread;
class QTimer;
class TDateiListe;
class TRichEdit;
class TOptionForm;
class TUeberForm;
struct TCodierOptionen;

class THauptForm : public QMainWindow {
    Q_OBJECT
  public:
    explicit THauptForm(QWidget* parent = nullptr);
    ~THauptForm() override;

    // Die Dialoge entstehen mit dem Hauptfenster und leben so lange wie es;
    // Schließen verbirgt sie nur.
    TOptionForm& OptionForm;
    TUeberForm& UeberForm;

    // Steuerelemente; öffentlich wie die Felder eines Formulars.
    QTabWidget* PageControl;
    QWidget* TabSheetDateien;
    QWidget* TabSheetText;
    QWidget* TabSheetEMail;
    QLabel* Label6;
    QPushButton* BProgrammende;

    QLabel* Label5;
    TDateiListe* LBDateien;
    QPushButton* BDateienWaehlen;
    QPushButton* BDateienKonvertieren;
    QPushButton* BDateienZuruecksetzen;
    QCheckBox* CBSicherungskopien;
    QLabel* Label2;

    QLabel* Label1;
    TRichEdit* REdKlar;
    QPushButton* BBTextEinfuegen;
    QPushButton* BTextCodieren;
    QPushButton* BTextAnsehen;
    QPushButton* BBTextkopieren;
    QLabel* LabelCode;
    TRichEdit* REdCode;
    // Was auf der Textseite gerade im Hintergrund läuft; sonst leer.
    QLabel* LabelStatus;

    QLabel* Label3;
    QLineEdit* EdEmail;
    QLabel* LabelBetreff;
    QLineEdit* EdBetreff;
    QCheckBox* CBManuelleBeschreibung;
    QCheckBox* CBBeschrCodieren;
    QLabel* Label4;
    QLineEdit* EdBeschreibungstext;
    QPushButton* BMailCodieren;
    QPushButton* BBMailKopieren;
    TRichEdit* REdMailcodiert;

    QMenu* MMProgramm;
    QAction* MMImBrowserAnsehen;
    QAction* MMBeenden;
    QAction* MMOptionen;
    QMenu* MMHilfe;
    QAction* MMLiesmich;
    QAction* N1;
    QAction* MMUeber;

    QTimer* TimerKlartext;
    QTimer* TimerCode;

  public slots:
    void FormResize();
    void PageControlChange();
    void LBDateienKeyDown(int key, Qt::KeyboardModifiers shift);
    void BDateienWaehlenClick();
    void BDateienKonvertierenClick();
    void BDateienZuruecksetzenClick();
    void REdKlarChange();
    void REdKlarDateienAbgelegt(const QStringList& pfade);
    void REdKlarGrossesEinfuegen(const QString& text);
    void REdCodeChange();
    void BTextCodierenClick();
    void BTextAnsehenClick();
    void BBTextEinfuegenClick();
    void BBTextkopierenClick();
    void EdEmailChange();
    void BMailCodierenClick();
    void BBMailKopierenClick();
    void BProgrammendeClick();
    void MMBeendenClick();
    void MMOptionenClick();
    void MMLiesmichClick();
    void MMUeberClick();
    void TimerKlartextTimer();
    void TimerCodeTimer();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // Naht für Tests: der Dateiauswahldialog; leer, wenn er abgebrochen wurde.
    virtual QStringList OpenDialogExecute();

  private:
    void FensterAnlegen();
    void SeiteDateienAnlegen();
    void SeiteTextAnlegen();
    void SeiteEMailAnlegen();
    void MenueAnlegen();
    void TabOrderSetzen();
    void Verdrahten();
    // Ausgang eines Konvertierlaufs: Fertig Dateien sind bearbeitet; Fehler
    // ist die Meldung der Datei danach, leer, wenn keine scheiterte.
    struct TDateilauf {
        std::size_t Fertig = 0;
        QString Fehler;
        QList<TBerichtForm::TZeile> Umgewandelt;
        // Seiten, die schon ein Ergebnis waren oder nichts umzuwandeln hatten.
        QList<TBerichtForm::TZeile> Uebersprungen;
    };
    // Wandelt die Dateien in einem Arbeitsfaden um; das Fenster zeichnet sich
    // derweil neu und zeigt den Fortschritt, nimmt aber nur das Schließen an.
    TDateilauf DateienKonvertieren(const std::vector<std::string>& pfade, bool sicherungskopie,
                                   const TCodierOptionen& optionen);
    // Ausgang eines Zurücksetzens, je Art der Zeilen eine Liste.
    struct TZuruecksetzlauf {
        std::size_t Fertig = 0;
        QList<TBerichtForm::TZeile> Fehler;
        QList<TBerichtForm::TZeile> Zurueckgesetzt;
        // Seiten ohne Sicherungskopie: kein Fehler, nur nichts zu tun.
        QList<TBerichtForm::TZeile> Nichts;
        // Seiten, die nach dem Umwandeln geändert wurden, mit ihrer Meldung.
        std::vector<std::pair<std::string, QString>> Geaendert;
    };
    // Ebenso das Zurücksetzen jeder Datei aus ihrer neuesten Sicherungskopie;
    // eine Datei, die scheitert, hält die anderen nicht auf. Seiten, die nach
    // dem Umwandeln geändert wurden, kommen nach Geaendert statt zu den
    // Fehlern, außer mit erzwingen, das auch sie zurücksetzt.
    TZuruecksetzlauf DateienZuruecksetzen(const std::vector<std::string>& pfade, bool erzwingen);
    void GeaenderteZuruecksetzen(TZuruecksetzlauf& lauf);
    // Was nach der Arbeit der Textseite im Fenster geschieht.
    using TImFenster = std::function<void()>;
    // Arbeit der Textseite: mit gross in einem eigenen Faden, mit Wartezeiger
    // und status neben den Knöpfen, und das Fenster bleibt bedienbar; sonst
    // gleich. arbeit fasst kein Steuerelement an und gibt zurück, was danach
    // im Fenster geschieht.
    void TextArbeit(bool gross, const QString& status, std::function<TImFenster()> arbeit);
    void TextSperren(bool gesperrt, const QString& status);
    void MenueFreigeben();
    void TextKonvertieren(const std::function<void()>& danach);
    void VorschauOeffnen();
    void Berichten(QMessageBox::Icon art, const QString& titel, const QString& text,
                   const QList<TBerichtForm::TZeile>& zeilen);
    // Für die Dauer eines Laufs, bis das Ergebnis freigegeben wird.
    std::shared_ptr<void> Laufen();
    void NachLaufSchliessen();
    std::vector<std::string> ListenPfade() const;

    std::unique_ptr<TAnkerliste> ankerFenster_;
    std::unique_ptr<TAnkerliste> ankerDateien_;
    std::unique_ptr<TAnkerliste> ankerText_;
    std::unique_ptr<TAnkerliste> ankerEMail_;
    bool gezeigt_ = false;
    // Gesetzt, während Dateien bearbeitet werden; abbrechen_ liest der Arbeitsfaden.
    bool laufend_ = false;
    bool schliessenNachLauf_ = false;
    std::atomic<bool> abbrechen_ = false;
    // Die Arbeit der Textseite im Hintergrund, solange sie läuft.
    std::unique_ptr<QThread> textFaden_;
    // Ordner der Datei, deren Text im Klartext steht: die Vorschau löst relative
    // Adressen dort auf.
    QString herkunft_;
    // Dateien für "Im Browser ansehen"; mit dem Fenster verschwinden sie.
    std::unique_ptr<QTemporaryDir> vorschauOrdner_;
    int vorschauNummer_ = 0;
};
