#include "oberflaeche/hauptform.h"

#include "codierung/maillink.h"
#include "codierung/richtlinie.h"
#include "codierung/seite.h"
#include "dateien/dateien.h"
#include "oberflaeche/anwendung.h"
#include "oberflaeche/bericht.h"
#include "oberflaeche/bilder.h"
#include "oberflaeche/dateiliste.h"
#include "oberflaeche/formular.h"
#include "oberflaeche/optionen.h"
#include "oberflaeche/richedit.h"
#include "oberflaeche/shell.h"
#include "oberflaeche/ueber.h"
#include "oberflaeche/zeichensatz.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// Entwurfsgrößen, auf die sich die Lagen der Steuerelemente beziehen: die
// Client-Fläche des Fensters (573 x 471 mit Rahmen, Titel und Menü) und die
// Fläche einer Registerseite, in die Liste und Editoren bündig passen.
constexpr QSize FensterEntwurf(565, 425);
// So breit, dass "Zurücksetzen" neben dem Schalter der Sicherungskopien Platz hat.
constexpr QSize FensterMinimum(547, 374);
constexpr QSize SeitenEntwurf(559, 355);

const QString MeldungFertig = QStringLiteral("Fertig! Die Konvertierung ist abgeschlossen!");
const QString MeldungZurueckgesetzt = QStringLiteral("Fertig! Das Zurücksetzen ist abgeschlossen!");
const QString DialogTitel =
    QStringLiteral("HTML-Dateien wählen (Mehrfachauswahl mit Strg/Shift möglich)");

QPushButton* Knopf(QWidget* eltern, const QString& text, const QRect& lage) {
    auto* knopf = new QPushButton(text, eltern);
    knopf->setGeometry(lage);
    return knopf;
}

QPushButton* BildKnopf(QWidget* eltern, const QString& text, const QIcon& bild, const QRect& lage) {
    auto* knopf = Knopf(eltern, text, lage);
    knopf->setIcon(bild);
    knopf->setIconSize(QSize(17, 17));
    return knopf;
}

TRichEdit* Editor(QWidget* eltern, const QRect& lage) {
    auto* editor = new TRichEdit(eltern);
    editor->setGeometry(lage);
    return editor;
}

// Ein Bereich des Dokuments, dessen Zeichen oder Absätze dasselbe Format haben.
struct TLauf {
    int anfang, ende;
    int format;
};

// Hängt einen Bereich an oder verlängert den letzten, wenn das Format gleich
// ist; dazwischen liegen dann nur Absatzgrenzen und leere Absätze.
void Anhaengen(std::vector<TLauf>& laeufe, int anfang, int ende, int format) {
    if (!laeufe.empty() && laeufe.back().format == format) {
        laeufe.back().ende = ende;
    } else {
        laeufe.push_back({anfang, ende, format});
    }
}

// Gibt dem ganzen Inhalt ein einheitliches Aussehen und setzt die Schreibmarke
// ohne Auswahl an den Anfang der bisherigen Auswahl. Ein Aufruf je Bereich
// gleichen Formats statt je Stück: eine eingefügte Seite hat zehntausende
// Absätze, aber nur wenige Formate.
void EinheitlichFormatieren(TRichEdit& editor) {
    QTextDocument& dokument = *editor.document();
    const int anfang = editor.textCursor().selectionStart();
    // Erst sammeln, dann ändern: das Ändern verschmilzt Stücke.
    std::vector<TLauf> stuecke;
    std::vector<TLauf> absaetze;
    for (QTextBlock block = dokument.begin(); block.isValid(); block = block.next()) {
        // Das Format des Absatzes bestimmt die Höhe leerer Zeilen.
        Anhaengen(absaetze, block.position(), block.position(), block.charFormatIndex());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment teil = it.fragment();
            Anhaengen(stuecke, teil.position(), teil.position() + teil.length(),
                      teil.charFormatIndex());
        }
    }
    const QList<QTextFormat> formate = dokument.allFormats();
    // Ein Bereich, der schon so aussieht, bleibt: ein Ergebnis von Megabytes
    // kommt schon einheitlich (TRichEdit::DokumentBauen), und es neu zu
    // formatieren hielte das Fenster fest.
    const auto neu = [&](const TLauf& lauf) -> std::optional<QTextCharFormat> {
        const QTextCharFormat alt = formate[lauf.format].toCharFormat();
        const QTextCharFormat einheitlich = TRichEdit::Vereinheitlicht(alt);
        if (einheitlich == alt) return std::nullopt;
        return einheitlich;
    };
    QTextCursor cursor(&dokument);
    editor.NurFormatieren([&] {
        cursor.beginEditBlock();
        for (const TLauf& lauf : absaetze) {
            if (const auto format = neu(lauf)) {
                cursor.setPosition(lauf.anfang);
                cursor.setPosition(lauf.ende, QTextCursor::KeepAnchor);
                cursor.setBlockCharFormat(*format);
            }
        }
        for (const TLauf& lauf : stuecke) {
            if (const auto format = neu(lauf)) {
                cursor.setPosition(lauf.anfang);
                cursor.setPosition(lauf.ende, QTextCursor::KeepAnchor);
                cursor.setCharFormat(*format);
            }
        }
        cursor.endEditBlock();
    });
    QTextCursor schreibmarke = editor.textCursor();
    schreibmarke.setPosition(anfang);
    editor.setTextCursor(schreibmarke);
}

void Kopieren(TRichEdit& editor) {
    if (!editor.textCursor().hasSelection()) editor.selectAll();
    editor.copy();
    editor.setFocus();
}

// Fortschritt eines Dateilaufs. Nicht modal: ein modales Fenster sperrte auch
// das Schließfeld des Hauptfensters, und Schließen muss fragen können; die
// übrigen Eingaben sperrt THauptForm::Laufen. "Abbrechen" (auch Esc) hält den
// Lauf nach der laufenden Datei an: eine halb geschriebene Datei gibt es nicht.
class TFortschritt : public QDialog {
  public:
    // taetigkeit: was mit jeder Datei geschieht ("konvertiert").
    TFortschritt(QWidget* eltern, int anzahl, const QString& taetigkeit,
                 std::atomic<bool>& abbrechen)
        : QDialog(eltern, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
          BAbbrechen(new QPushButton(QStringLiteral("Abbrechen"), this)), text_(new QLabel(this)),
          balken_(new QProgressBar(this)), anzahl_(anzahl), taetigkeit_(taetigkeit),
          abbrechen_(abbrechen) {
        setWindowTitle(AnwendungsTitel);
        balken_->setRange(0, anzahl);
        auto* anordnung = new QVBoxLayout(this);
        anordnung->addWidget(text_);
        anordnung->addWidget(balken_);
        auto* knopfzeile = new QHBoxLayout;
        knopfzeile->addStretch();
        knopfzeile->addWidget(BAbbrechen);
        anordnung->addLayout(knopfzeile);
        setMinimumWidth(320);
        QObject::connect(BAbbrechen, &QPushButton::clicked, this, [this] { Abbrechen(); });
        Datei(1);
    }
    void Datei(int nummer) {
        if (abbrechen_) return;
        text_->setText(
            QStringLiteral("Datei %1 von %2 wird %3 …").arg(nummer).arg(anzahl_).arg(taetigkeit_));
        balken_->setValue(nummer - 1);
    }
    void Abbrechen() {
        abbrechen_ = true;
        BAbbrechen->setEnabled(false);
        text_->setText(QStringLiteral("Wird nach der laufenden Datei abgebrochen …"));
    }
    void reject() override { Abbrechen(); }

    QPushButton* BAbbrechen;

  protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }

  private:
    QLabel* text_;
    QProgressBar* balken_;
    int anzahl_;
    QString taetigkeit_;
    std::atomic<bool>& abbrechen_;
};

// Die Dateien ab i (ab 0), die ein Lauf nicht mehr erreicht hat.
QList<TBerichtForm::TZeile> Rest(const std::vector<std::string>& pfade, std::size_t ab) {
    QList<TBerichtForm::TZeile> zeilen;
    for (std::size_t i = ab; i < pfade.size(); ++i)
        zeilen.append({QStringLiteral("Datei %1: nicht bearbeitet")
                           .arg(QFile::decodeName(QByteArray::fromStdString(pfade[i]))),
                       false});
    return zeilen;
}

// Die Zeile eines Berichts mit den Zählern: "Konvertiert: 3, übersprungen: 1,
// Fehler: 0"; nicht Bearbeitetes nur, wenn es das gibt.
QString Zaehlung(std::initializer_list<std::pair<QString, qsizetype>> zaehler,
                 std::size_t nichtBearbeitet) {
    QStringList teile;
    for (const auto& [name, anzahl] : zaehler)
        teile << QStringLiteral("%1: %2").arg(name).arg(anzahl);
    if (nichtBearbeitet > 0) teile << QStringLiteral("nicht bearbeitet: %1").arg(nichtBearbeitet);
    QString zeile = teile.join(QStringLiteral(", "));
    zeile[0] = zeile[0].toUpper();
    return zeile;
}

QString Umgewandelt(const std::string& pfad, const TUmgewandelt& u) {
    QString zeile = QStringLiteral("Datei %1: %2 -> %3 Bytes")
                        .arg(QFile::decodeName(QByteArray::fromStdString(pfad)))
                        .arg(u.GroesseVorher)
                        .arg(u.GroesseNachher);
    if (!u.Kopie.empty())
        zeile += QStringLiteral(", Sicherungskopie %1")
                     .arg(QFile::decodeName(QByteArray::fromStdString(u.Kopie)));
    return zeile;
}

} // namespace

THauptForm::THauptForm(QWidget* parent)
    : QMainWindow(parent), OptionForm(*new TOptionForm(this)), UeberForm(*new TUeberForm(this)) {
    FensterAnlegen();
    SeiteDateienAnlegen();
    SeiteTextAnlegen();
    SeiteEMailAnlegen();
    MenueAnlegen();
    TabOrderSetzen();
    Verdrahten();
    resize(FensterEntwurf.width(), FensterEntwurf.height() + menuBar()->sizeHint().height());
}

// Eine Arbeit der Textseite endet erst; ihr Ergebnis kommt nirgends mehr an.
THauptForm::~THauptForm() {
    if (textFaden_) textFaden_->wait();
}

void THauptForm::FensterAnlegen() {
    setWindowTitle(QStringLiteral("Seitenmantel"));
    setFont(FormularSchrift());
    auto* flaeche = new QWidget(this);
    flaeche->resize(FensterEntwurf);
    flaeche->setMinimumSize(FensterMinimum);
    setCentralWidget(flaeche);
    ankerFenster_ = std::make_unique<TAnkerliste>(flaeche, FensterEntwurf);

    PageControl = new QTabWidget(flaeche);
    PageControl->setGeometry(0, 0, 565, 379);
    Label6 =
        new QLabel(QStringLiteral("Seiten-Mantel versteckt den HTML-Text vor neugierigen "
                                  "Blicken. Dies ist kein sicheres Verschlüsselungsverfahren!"),
                   flaeche);
    Label6->setWordWrap(true);
    // Zwei Zeilen wie vorgesehen, auch wenn die Ersatzschrift etwas breiter
    // läuft: dann wird die Beschriftung breiter, höchstens bis vor den Knopf.
    int breite = 279;
    while (Label6->heightForWidth(breite) > 26 && breite < 440)
        ++breite;
    Label6->setGeometry(6, 384, breite, 26);
    // G: jeder andere Buchstabe ist auf einer der Seiten, einer Registerkarte
    // oder im Menü schon vergeben.
    BProgrammende = Knopf(flaeche, QStringLiteral("Pro&grammende"), {450, 385, 105, 25});

    ankerFenster_->Setzen(PageControl, akLeft | akTop | akRight | akBottom);
    // Unten verankert statt oben: sonst verschwände der Hinweis beim Vergrößern
    // hinter den Registerseiten.
    ankerFenster_->Setzen(Label6, akLeft | akBottom);
    ankerFenster_->Setzen(BProgrammende, akRight | akBottom);

    TabSheetDateien = new QWidget;
    TabSheetText = new QWidget;
    TabSheetEMail = new QWidget;
    PageControl->addTab(TabSheetDateien, QStringLiteral("&Dateien"));
    PageControl->addTab(TabSheetText, QStringLiteral("&Text"));
    PageControl->addTab(TabSheetEMail, QStringLiteral("&e-Mail"));
    PageControl->setCurrentWidget(TabSheetDateien);

    TimerKlartext = new QTimer(this);
    TimerCode = new QTimer(this);
    for (QTimer* timer : {TimerKlartext, TimerCode})
        timer->setInterval(2000);
}

void THauptForm::SeiteDateienAnlegen() {
    QWidget* seite = TabSheetDateien;
    ankerDateien_ = std::make_unique<TAnkerliste>(seite, SeitenEntwurf);
    Label5 = Beschriftung(seite, QStringLiteral("gewählte Dateien"), {6, 6, 83, 13});
    LBDateien = new TDateiListe(seite);
    LBDateien->setGeometry(0, 24, 559, 277);
    BDateienWaehlen = Knopf(seite, QStringLiteral("Dateien &wählen"), {6, 309, 127, 37});
    BDateienKonvertieren = Knopf(seite, QStringLiteral("&Konvertieren"), {144, 309, 127, 37});
    BDateienZuruecksetzen = Knopf(seite, QStringLiteral("&Zurücksetzen"), {451, 309, 90, 37});
    CBSicherungskopien = Knopfart<QCheckBox>(seite, QStringLiteral("Sicherungskopien erstellen"),
                                             {288, 309, 157, 17});
    CBSicherungskopien->setChecked(true);
    Label2 = Beschriftung(seite, QStringLiteral(" (*.~htm; *.~html)"), {306, 327, 79, 13});

    ankerDateien_->Setzen(LBDateien, akLeft | akTop | akRight | akBottom);
    // Unten verankert statt oben: die wachsende Liste deckte den Knopf sonst zu.
    ankerDateien_->Setzen(BDateienWaehlen, akLeft | akBottom);
    ankerDateien_->Setzen(BDateienKonvertieren, akLeft | akBottom);
    ankerDateien_->Setzen(BDateienZuruecksetzen, akLeft | akBottom);
    ankerDateien_->Setzen(CBSicherungskopien, akLeft | akBottom);
    ankerDateien_->Setzen(Label2, akLeft | akBottom);
}

void THauptForm::SeiteTextAnlegen() {
    QWidget* seite = TabSheetText;
    ankerText_ = std::make_unique<TAnkerliste>(seite, SeitenEntwurf);
    // Jede Beschriftung und jeder Knopf mit eigenem Buchstaben, wie auf der e-Mail-Seite.
    Label1 = Beschriftung(seite, QStringLiteral("K&lartext"), {6, 2, 35, 13});
    REdKlar = Editor(seite, {0, 18, 559, 127});
    Label1->setBuddy(REdKlar);
    BBTextEinfuegen =
        BildKnopf(seite, QStringLiteral("Ein&fügen"), EinfuegenBild(), {476, 150, 75, 25});
    BTextCodieren = Knopf(seite, QStringLiteral("&Konvertieren"), {48, 162, 127, 37});
    BTextAnsehen = Knopf(seite, QStringLiteral("Im &Browser ansehen"), {186, 162, 127, 37});
    BBTextkopieren =
        BildKnopf(seite, QStringLiteral("Kop&ieren"), KopierenBild(), {476, 180, 75, 25});
    LabelCode = Beschriftung(seite, QStringLiteral("&Code"), {6, 192, 25, 13});
    REdCode = Editor(seite, {0, 222, 559, 127});
    LabelCode->setBuddy(REdCode);
    LabelStatus = new QLabel(seite);
    LabelStatus->setGeometry(322, 174, 148, 13);

    ankerText_->Setzen(REdKlar, akLeft | akTop | akRight);
    ankerText_->Setzen(BBTextEinfuegen, akTop | akRight);
    ankerText_->Setzen(BBTextkopieren, akTop | akRight);
    ankerText_->Setzen(REdCode, akLeft | akRight | akBottom);
}

void THauptForm::SeiteEMailAnlegen() {
    QWidget* seite = TabSheetEMail;
    ankerEMail_ = std::make_unique<TAnkerliste>(seite, SeitenEntwurf);
    // Jede Beschriftung, jeder Schalter und Knopf mit eigenem Buchstaben; keiner
    // der Registerkarten (D, T, E) und des Menüs (P, O, H).
    Label3 = Beschriftung(seite, QStringLiteral("e-&Mail-Adresse"), {6, 12, 69, 13});
    EdEmail = new QLineEdit(seite);
    EdEmail->setGeometry(0, 30, 559, 21);
    Label3->setBuddy(EdEmail);
    // Unter der Adresse eine Zeile für den Betreff; alles darunter rückt um sie nach unten.
    LabelBetreff = Beschriftung(seite, QStringLiteral("&Betreff"), {6, 60, 36, 13});
    EdBetreff = new QLineEdit(seite);
    EdBetreff->setGeometry(0, 78, 559, 21);
    LabelBetreff->setBuddy(EdBetreff);
    CBManuelleBeschreibung = Knopfart<QCheckBox>(
        seite, QStringLiteral("Beschreibung = Mail&adresse"), {138, 108, 169, 17});
    CBManuelleBeschreibung->setChecked(true);
    CBBeschrCodieren = Knopfart<QCheckBox>(seite, QStringLiteral("Beschreibung auch &codieren"),
                                           {306, 108, 169, 17});
    CBBeschrCodieren->setChecked(true);
    Label4 = Beschriftung(seite, QStringLiteral("Be&schreibungstext"), {6, 120, 87, 13});
    EdBeschreibungstext = new QLineEdit(seite);
    EdBeschreibungstext->setGeometry(0, 138, 559, 21);
    Label4->setBuddy(EdBeschreibungstext);
    BMailCodieren = Knopf(seite, QStringLiteral("&Konvertieren"), {6, 174, 127, 37});
    BBMailKopieren =
        BildKnopf(seite, QStringLiteral("Kop&ieren"), KopierenBild(), {476, 192, 75, 25});
    REdMailcodiert = Editor(seite, {0, 228, 557, 127});
    REdMailcodiert->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    REdMailcodiert->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    REdMailcodiert->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    ankerEMail_->Setzen(EdEmail, akLeft | akTop | akRight);
    ankerEMail_->Setzen(EdBetreff, akLeft | akTop | akRight);
    ankerEMail_->Setzen(EdBeschreibungstext, akLeft | akTop | akRight);
    ankerEMail_->Setzen(BBMailKopieren, akTop | akRight);
    ankerEMail_->Setzen(REdMailcodiert, akLeft | akRight | akBottom);
}

void THauptForm::MenueAnlegen() {
    MMProgramm = menuBar()->addMenu(QStringLiteral("&Programm"));
    MMImBrowserAnsehen = MMProgramm->addAction(QStringLiteral("Im &Browser ansehen"));
    MMProgramm->addSeparator();
    MMBeenden = MMProgramm->addAction(QStringLiteral("&Beenden"));
    MMOptionen = menuBar()->addAction(QStringLiteral("&Optionen"));
    MMHilfe = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    MMLiesmich = MMHilfe->addAction(QStringLiteral("&Liesmich"));
    N1 = MMHilfe->addSeparator();
    MMUeber = MMHilfe->addAction(QStringLiteral("Ü&ber..."));
}

void THauptForm::TabOrderSetzen() {
    // Eine Kette durch alle Seiten, wie die Elemente stehen: von oben nach
    // unten, in einer Zeile von links nach rechts; verborgene Seiten
    // überspringt Qt.
    const QWidget* reihe[] = {PageControl,
                              LBDateien,
                              BDateienWaehlen,
                              BDateienKonvertieren,
                              CBSicherungskopien,
                              BDateienZuruecksetzen,
                              REdKlar,
                              BBTextEinfuegen,
                              BTextCodieren,
                              BTextAnsehen,
                              BBTextkopieren,
                              REdCode,
                              EdEmail,
                              EdBetreff,
                              CBManuelleBeschreibung,
                              CBBeschrCodieren,
                              EdBeschreibungstext,
                              BMailCodieren,
                              BBMailKopieren,
                              REdMailcodiert,
                              BProgrammende};
    for (std::size_t i = 0; i + 1 < std::size(reihe); ++i) {
        setTabOrder(const_cast<QWidget*>(reihe[i]), const_cast<QWidget*>(reihe[i + 1]));
    }
    // Enter auf einem Knopf mit Fokus drückt ihn, wie es Windows-Benutzer erwarten.
    for (QPushButton* knopf : findChildren<QPushButton*>())
        knopf->setAutoDefault(true);
}

void THauptForm::Verdrahten() {
    Verbinden(PageControl, &QTabWidget::currentChanged, this, &THauptForm::PageControlChange);
    connect(LBDateien, &TDateiListe::TasteGedrueckt, this,
            [this](int taste, Qt::KeyboardModifiers umschalter) {
                Abgesichert([&] { LBDateienKeyDown(taste, umschalter); });
            });
    // Erst nach dem Ablegen: ein modaler Bericht mitten im Ziehen hielte den Dateimanager fest.
    connect(
        LBDateien, &TDateiListe::Uebergangen, this,
        [this](const QStringList& meldungen) {
            QList<TBerichtForm::TZeile> zeilen;
            for (const QString& meldung : meldungen)
                zeilen.append({meldung, false});
            Berichten(QMessageBox::Information, QStringLiteral("Information"),
                      QStringLiteral("Beim Ablegen übergangen:"), zeilen);
        },
        Qt::QueuedConnection);
    connect(LBDateien, &TDateiListe::AnzahlGeaendert, this, [this](int anzahl) {
        // Die Zahl steht hinter der Überschrift der Liste, die dafür mitwächst.
        Label5->setText(anzahl == 0 ? QStringLiteral("gewählte Dateien")
                                    : QStringLiteral("gewählte Dateien (%1)").arg(anzahl));
        Label5->resize(std::max(83, Label5->sizeHint().width()), Label5->height());
    });
    Verbinden(BDateienWaehlen, &QPushButton::clicked, this, &THauptForm::BDateienWaehlenClick);
    Verbinden(BDateienKonvertieren, &QPushButton::clicked, this,
              &THauptForm::BDateienKonvertierenClick);
    Verbinden(BDateienZuruecksetzen, &QPushButton::clicked, this,
              &THauptForm::BDateienZuruecksetzenClick);
    Verbinden(REdKlar, &TRichEdit::textChanged, this, &THauptForm::REdKlarChange);
    connect(REdKlar, &TRichEdit::DateienAbgelegt, this, [this](const QStringList& pfade) {
        Abgesichert([&] { REdKlarDateienAbgelegt(pfade); });
    });
    connect(REdKlar, &TRichEdit::GrossesEinfuegen, this,
            [this](const QString& text) { Abgesichert([&] { REdKlarGrossesEinfuegen(text); }); });
    Verbinden(REdCode, &TRichEdit::textChanged, this, &THauptForm::REdCodeChange);
    Verbinden(BTextCodieren, &QPushButton::clicked, this, &THauptForm::BTextCodierenClick);
    Verbinden(BTextAnsehen, &QPushButton::clicked, this, &THauptForm::BTextAnsehenClick);
    Verbinden(MMImBrowserAnsehen, &QAction::triggered, this, &THauptForm::BTextAnsehenClick);
    Verbinden(BBTextEinfuegen, &QPushButton::clicked, this, &THauptForm::BBTextEinfuegenClick);
    Verbinden(BBTextkopieren, &QPushButton::clicked, this, &THauptForm::BBTextkopierenClick);
    Verbinden(EdEmail, &QLineEdit::textChanged, this, &THauptForm::EdEmailChange);
    Verbinden(BMailCodieren, &QPushButton::clicked, this, &THauptForm::BMailCodierenClick);
    Verbinden(BBMailKopieren, &QPushButton::clicked, this, &THauptForm::BBMailKopierenClick);
    Verbinden(BProgrammende, &QPushButton::clicked, this, &THauptForm::BProgrammendeClick);
    Verbinden(MMBeenden, &QAction::triggered, this, &THauptForm::MMBeendenClick);
    Verbinden(MMOptionen, &QAction::triggered, this, &THauptForm::MMOptionenClick);
    Verbinden(MMLiesmich, &QAction::triggered, this, &THauptForm::MMLiesmichClick);
    Verbinden(MMUeber, &QAction::triggered, this, &THauptForm::MMUeberClick);
    Verbinden(TimerKlartext, &QTimer::timeout, this, &THauptForm::TimerKlartextTimer);
    Verbinden(TimerCode, &QTimer::timeout, this, &THauptForm::TimerCodeTimer);
}

void THauptForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (gezeigt_) FormResize();
}

void THauptForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!gezeigt_) {
        gezeigt_ = true;
        AufBildschirmMitte(*this);
        FormResize();
    }
}

void THauptForm::FormResize() {
    // Zuerst die Anker, von außen nach innen: die Seiten haben ihre Größe erst,
    // wenn die Registerkarten die ihre haben.
    ankerFenster_->Anwenden();
    // Qt gibt nur der vordersten Seite die Größe der Anzeigefläche; die übrigen
    // bekommen sie hier, damit ihre Lage schon stimmt, bevor sie nach vorn kommen.
    const QRect anzeige = PageControl->currentWidget()->geometry();
    for (QWidget* seite : {TabSheetDateien, TabSheetText, TabSheetEMail})
        seite->setGeometry(anzeige);
    ankerDateien_->Anwenden();
    ankerText_->Anwenden();
    ankerEMail_->Anwenden();

    // Die beiden Editoren der Textseite teilen sich die Höhe, dazwischen ein
    // Band von 80 Pixeln weniger dem halben Pixel einer ungeraden Höhe.
    const int hoeheText = TabSheetText->height();
    const int breiteText = TabSheetText->width();
    const int hoeheEMail = TabSheetEMail->height();
    const int breiteEMail = TabSheetEMail->width();
    const auto setzeTop = [](QWidget* w, int top) { w->move(w->x(), top); };
    const auto setzeHoehe = [](QWidget* w, int hoehe) { w->resize(w->width(), hoehe); };
    const auto setzeBreite = [](QWidget* w, int breite) { w->resize(breite, w->height()); };

    setzeHoehe(REdKlar, (hoeheText - 80) / 2);
    setzeHoehe(REdCode, REdKlar->height());
    setzeTop(REdCode, hoeheText - REdCode->height());
    setzeTop(LabelCode, REdCode->y() - 18);
    const int h = BTextCodieren->height();
    setzeTop(BTextCodieren, REdKlar->y() + REdKlar->height() + (80 - h) / 2 - h / 4);
    setzeTop(BTextAnsehen, BTextCodieren->y());
    setzeTop(LabelStatus, BTextCodieren->y() + (h - LabelStatus->height()) / 2);
    setzeTop(BBTextEinfuegen, REdKlar->y() + REdKlar->height() + 5);
    setzeTop(BBTextkopieren, REdCode->y() - 5 - BBTextkopieren->height());
    setzeTop(REdMailcodiert, BMailCodieren->y() + BMailCodieren->height() + 18);
    setzeHoehe(REdMailcodiert, hoeheEMail - REdMailcodiert->y());
    setzeTop(BBMailKopieren, REdMailcodiert->y() - 5 - BBMailKopieren->height());
    setzeBreite(REdMailcodiert, breiteEMail);
    setzeBreite(REdKlar, breiteText);
    setzeBreite(REdCode, breiteText);
}

// "&Optionen" bleibt auf jeder Seite wählbar: auch der Mail-Link hängt vom
// Zeichensatz der Optionen ab.
void THauptForm::PageControlChange() {
    MMOptionen->setEnabled(true);
}

void THauptForm::LBDateienKeyDown(int key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Delete) return;
    // Von hinten, damit die Nummern der noch zu prüfenden Einträge bleiben.
    for (int i = LBDateien->count() - 1; i >= 0; --i) {
        if (LBDateien->item(i)->isSelected()) delete LBDateien->takeItem(i);
    }
}

QStringList THauptForm::OpenDialogExecute() {
    QFileDialog dialog(this, DialogTitel);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Qts eigener Dialog: deutsch und in der Schrift des Programms, auch wo die
    // Arbeitsumgebung einen anderen anböte.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(
        {QStringLiteral("HTML-Dateien (*.htm *.html)"), QStringLiteral("alle Dateien (*)")});
    dialog.setDefaultSuffix(QStringLiteral("htm"));
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

// Wer eine Datei im Dialog noch einmal wählt, meint sie: sie kommt noch einmal
// in die Liste. Nur Ablegen lässt aus, was schon dasteht.
void THauptForm::BDateienWaehlenClick() {
    for (const QString& pfad : OpenDialogExecute()) {
        LBDateien->addItem(QDir::toNativeSeparators(pfad));
    }
}

void THauptForm::BDateienKonvertierenClick() {
    BDateienKonvertieren->setEnabled(false);
    // Auch nach einem Dateifehler wieder frei, sonst bliebe der Knopf für den Rest
    // des Laufs tot.
    const auto freigeben = qScopeGuard([this] { BDateienKonvertieren->setEnabled(true); });
    // Auch nach einem Fehler: wer während des Laufs schließen wollte, schließt danach.
    const auto schliessen = qScopeGuard([this] { NachLaufSchliessen(); });
    const std::vector<std::string> pfade = ListenPfade();
    const bool sicherungskopie = CBSicherungskopien->isChecked();
    if (const QString fehler = OptionForm.NonceFehler(); !fehler.isEmpty())
        throw std::runtime_error(fehler.chopped(1).toStdString());
    const TCodierOptionen optionen = OptionForm.AktuelleOptionen();
    const TDateilauf lauf = DateienKonvertieren(pfade, sicherungskopie, optionen);
    // Wer beenden wollte, hat den Lauf dafür abgebrochen und wartet auf nichts mehr.
    if (schliessenNachLauf_) return;
    if (pfade.empty()) {
        QMessageBox::information(this, QStringLiteral("Information"), MeldungFertig);
        return;
    }
    const std::size_t gescheitert = lauf.Fehler.isEmpty() ? 0 : 1;
    const QString zaehlung = Zaehlung({{QStringLiteral("konvertiert"), lauf.Umgewandelt.size()},
                                       {QStringLiteral("übersprungen"), lauf.Uebersprungen.size()},
                                       {QStringLiteral("Fehler"), qsizetype(gescheitert)}},
                                      pfade.size() - lauf.Fertig - gescheitert);
    // Übersprungene und umgewandelte Seiten stehen in jedem Bericht hinter den übrigen.
    const QList<TBerichtForm::TZeile> zeilen = lauf.Uebersprungen + lauf.Umgewandelt;
    if (!lauf.Fehler.isEmpty()) {
        // Der erste Fehler beendet den Lauf; der Bericht sagt, was übrig ist.
        Berichten(QMessageBox::Critical, AnwendungsTitel,
                  lauf.Fehler + u'.' + u'\n' + u'\n' + zaehlung,
                  QList<TBerichtForm::TZeile>{{lauf.Fehler + u'.', true}} +
                      Rest(pfade, lauf.Fertig + 1) + zeilen);
    } else if (lauf.Fertig < pfade.size()) {
        Berichten(QMessageBox::Information, QStringLiteral("Information"),
                  QStringLiteral("Abgebrochen.\n") + zaehlung, Rest(pfade, lauf.Fertig) + zeilen);
    } else {
        Berichten(QMessageBox::Information, QStringLiteral("Information"),
                  MeldungFertig + u'\n' + zaehlung, zeilen);
    }
}

// Wie beim Konvertieren; eine Datei, die scheitert, hält die anderen nicht
// auf. Eine Seite ohne Sicherungskopie ist kein Fehler, es gibt bei ihr nur
// nichts zurückzusetzen (so nach einem zweiten Zurücksetzen oder einem
// abgebrochenen Lauf). Der Bericht zählt alles und nennt jede Datei.
void THauptForm::BDateienZuruecksetzenClick() {
    BDateienZuruecksetzen->setEnabled(false);
    const auto freigeben = qScopeGuard([this] { BDateienZuruecksetzen->setEnabled(true); });
    const auto schliessen = qScopeGuard([this] { NachLaufSchliessen(); });
    const std::vector<std::string> pfade = ListenPfade();
    TZuruecksetzlauf lauf = DateienZuruecksetzen(pfade, false);
    if (!lauf.Geaendert.empty()) GeaenderteZuruecksetzen(lauf);
    if (schliessenNachLauf_) return;
    const qsizetype fehler = lauf.Fehler.size();
    const QString zaehlung =
        Zaehlung({{QStringLiteral("zurückgesetzt"), lauf.Zurueckgesetzt.size()},
                  {QStringLiteral("nichts zurückzusetzen"), lauf.Nichts.size()},
                  {QStringLiteral("Fehler"), fehler}},
                 pfade.size() - lauf.Fertig);
    QString urteil =
        fehler == 0 ? MeldungZurueckgesetzt
                    : QStringLiteral("%1 von %2 Dateien %3 nicht zurückgesetzt werden.")
                          .arg(fehler)
                          .arg(pfade.size())
                          .arg(fehler == 1 ? QStringLiteral("konnte") : QStringLiteral("konnten"));
    QList<TBerichtForm::TZeile> zeilen = lauf.Fehler;
    if (lauf.Fertig < pfade.size()) {
        urteil = QStringLiteral("Abgebrochen nach %1 von %2 Dateien.")
                     .arg(lauf.Fertig)
                     .arg(pfade.size());
        zeilen += Rest(pfade, lauf.Fertig);
    }
    Berichten(fehler == 0 ? QMessageBox::Information : QMessageBox::Critical,
              fehler == 0 ? QStringLiteral("Information") : AnwendungsTitel,
              urteil + u'\n' + zaehlung, zeilen + lauf.Zurueckgesetzt + lauf.Nichts);
}

// Seiten, die nach dem Umwandeln geändert wurden, setzt nur zurück, wer es nach
// einer Rückfrage will; die geänderte Fassung bleibt als weitere Kopie.
void THauptForm::GeaenderteZuruecksetzen(TZuruecksetzlauf& lauf) {
    const auto& geaendert = lauf.Geaendert;
    // Nach "Abbrechen" oder beim Schließen fragt nichts mehr; die Seiten bleiben.
    const QString frage =
        (geaendert.size() == 1
             ? QStringLiteral("Eine Datei wurde nach dem Umwandeln geändert:\n%1\n\n")
                   .arg(QFile::decodeName(QByteArray::fromStdString(geaendert.front().first)))
             : QStringLiteral("%1 Dateien wurden nach dem Umwandeln geändert.\n\n")
                   .arg(geaendert.size())) +
        QStringLiteral("Trotzdem zurücksetzen? Die geänderte Fassung bleibt jeweils als weitere "
                       "Sicherungskopie erhalten.");
    if (!abbrechen_ &&
        QMessageBox::question(this, AnwendungsTitel, frage, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) == QMessageBox::Yes) {
        std::vector<std::string> pfade;
        for (const auto& [pfad, meldung] : geaendert)
            pfade.push_back(pfad);
        const TZuruecksetzlauf erzwungen = DateienZuruecksetzen(pfade, true);
        lauf.Fehler += erzwungen.Fehler;
        lauf.Zurueckgesetzt += erzwungen.Zurueckgesetzt;
        lauf.Nichts += erzwungen.Nichts;
        return;
    }
    QList<TBerichtForm::TZeile> gelassen;
    for (const auto& [pfad, meldung] : geaendert)
        gelassen.append({meldung, true});
    lauf.Fehler = gelassen + lauf.Fehler;
}

void THauptForm::Berichten(QMessageBox::Icon art, const QString& titel, const QString& text,
                           const QList<TBerichtForm::TZeile>& zeilen) {
    TBerichtForm bericht(this, art, titel, text, zeilen);
    bericht.exec();
}

std::vector<std::string> THauptForm::ListenPfade() const {
    std::vector<std::string> pfade;
    for (int i = 0; i < LBDateien->count(); ++i) {
        pfade.push_back(QFile::encodeName(LBDateien->item(i)->text()).toStdString());
    }
    return pfade;
}

namespace {

// Die Arbeit läuft in einem eigenen Faden, während der Fortschritt steht und das
// Fenster weiter zeichnet; ihr Fehler kommt danach im Fensterfaden an.
void ImHintergrund(TFortschritt& fortschritt, const std::function<void()>& arbeit) {
    std::exception_ptr fehler;
    const std::unique_ptr<QThread> faden(QThread::create([&] {
        try {
            arbeit();
        } catch (...) {
            fehler = std::current_exception();
        }
    }));
    QEventLoop schleife;
    QObject::connect(faden.get(), &QThread::finished, &schleife, &QEventLoop::quit);
    fortschritt.show();
    faden->start();
    schleife.exec();
    faden->wait();
    if (fehler) std::rethrow_exception(fehler);
}

// Meldet Datei i (ab 0) an den Fortschritt, aus dem Arbeitsfaden.
void DateiMelden(TFortschritt& fortschritt, std::size_t i) {
    const int nummer = static_cast<int>(i) + 1;
    QMetaObject::invokeMethod(
        &fortschritt, [&fortschritt, nummer] { fortschritt.Datei(nummer); }, Qt::QueuedConnection);
}

} // namespace

THauptForm::TZuruecksetzlauf THauptForm::DateienZuruecksetzen(const std::vector<std::string>& pfade,
                                                              bool erzwingen) {
    TZuruecksetzlauf lauf;
    if (pfade.empty()) return lauf;
    const auto laufend = Laufen();
    TFortschritt fortschritt(this, static_cast<int>(pfade.size()), QStringLiteral("zurückgesetzt"),
                             abbrechen_);
    // Eine Datei, die scheitert, hält die übrigen nicht auf; etwa zu wenig
    // Speicher beendet den Lauf.
    ImHintergrund(fortschritt, [&] {
        for (std::size_t& i = lauf.Fertig; i < pfade.size() && !abbrechen_; ++i) {
            DateiMelden(fortschritt, i);
            try {
                const TZuruecksetzen z = DateiZuruecksetzen(pfade[i], false, false, erzwingen);
                const QString zeile = QString::fromStdString(ZuruecksetzenBeschreiben(pfade[i], z));
                // Nur veraltete Kopien (ein früherer Lauf endete vor dem
                // Ersetzen): die Seite war nicht umgewandelt.
                if (z.Quelle.empty())
                    lauf.Nichts.append({zeile, false, true});
                else
                    lauf.Zurueckgesetzt.append({zeile, false});
            } catch (const EDateiGeaendert& e) {
                const QString meldung = QString::fromStdString(e.what()) + u'.';
                if (erzwingen)
                    lauf.Fehler.append({meldung, true});
                else
                    lauf.Geaendert.emplace_back(pfade[i], meldung);
            } catch (const EKeineSicherungskopie& e) {
                lauf.Nichts.append(
                    {QString::fromStdString(e.what()) + QStringLiteral("; nichts zurückzusetzen"),
                     false, true});
            } catch (const EDateiFehler& e) {
                lauf.Fehler.append({QString::fromStdString(e.what()) + u'.', true});
            }
        }
    });
    return lauf;
}

THauptForm::TDateilauf THauptForm::DateienKonvertieren(const std::vector<std::string>& pfade,
                                                       bool sicherungskopie,
                                                       const TCodierOptionen& optionen) {
    TDateilauf lauf;
    if (pfade.empty()) return lauf;
    const auto laufend = Laufen();
    TFortschritt fortschritt(this, static_cast<int>(pfade.size()), QStringLiteral("konvertiert"),
                             abbrechen_);
    // Der erste Fehler beendet den Lauf; zwischen zwei Dateien hält "Abbrechen" ihn an.
    ImHintergrund(fortschritt, [&] {
        for (; lauf.Fertig < pfade.size() && !abbrechen_; ++lauf.Fertig) {
            DateiMelden(fortschritt, lauf.Fertig);
            try {
                const TUmgewandelt u =
                    DateiKonvertieren(pfade[lauf.Fertig], sicherungskopie, optionen);
                if (u.Art == TUmwandlung::Umgewandelt)
                    lauf.Umgewandelt.append({::Umgewandelt(pfade[lauf.Fertig], u), false});
                else
                    lauf.Uebersprungen.append(
                        {QString::fromStdString(UebersprungenBeschreiben(pfade[lauf.Fertig], u)),
                         false, true});
            } catch (const EDateiFehler& e) {
                lauf.Fehler = QString::fromUtf8(e.what());
                return;
            }
        }
    });
    return lauf;
}

// Während eines Laufs: abbrechen_ gilt für ihn, und das Schließen des
// Fensters fragt erst. Nur Schließen (Schließfeld, "Programmende", "&Beenden")
// und "&Liesmich" bleiben wählbar; alles andere wartet auf das Ende des Laufs.
std::shared_ptr<void> THauptForm::Laufen() {
    abbrechen_ = false;
    laufend_ = true;
    const auto sperren = [this](bool gesperrt) {
        PageControl->setEnabled(!gesperrt);
        MMOptionen->setEnabled(!gesperrt);
        MMUeber->setEnabled(!gesperrt);
        MenueFreigeben();
    };
    sperren(true);
    return std::shared_ptr<void>(nullptr, [this, sperren](void*) {
        laufend_ = false;
        sperren(false);
    });
}

void THauptForm::MenueFreigeben() {
    MMImBrowserAnsehen->setEnabled(!laufend_ && !textFaden_);
}

void THauptForm::TextSperren(bool gesperrt, const QString& status) {
    for (QWidget* knopf : {BTextCodieren, BTextAnsehen, BBTextEinfuegen})
        knopf->setEnabled(!gesperrt);
    // Was jetzt getippt würde, ginge mit dem Ergebnis verloren.
    REdKlar->setReadOnly(gesperrt);
    MenueFreigeben();
    LabelStatus->setText(status);
    if (gesperrt)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Aufbau eines Dokuments von Megabytes braucht Sekunden; im Fensterfaden
// stünde das Fenster so lange still.
void THauptForm::TextArbeit(bool gross, const QString& status, std::function<TImFenster()> arbeit) {
    if (!gross) {
        arbeit()();
        return;
    }
    // Die Knöpfe sind gesperrt; was dennoch kommt (eine abgelegte Datei), wartet nicht.
    if (textFaden_) return;
    auto imFenster = std::make_shared<TImFenster>();
    auto fehler = std::make_shared<std::exception_ptr>();
    textFaden_.reset(QThread::create([arbeit = std::move(arbeit), imFenster, fehler] {
        try {
            *imFenster = arbeit();
        } catch (...) {
            *fehler = std::current_exception();
        }
    }));
    connect(textFaden_.get(), &QThread::finished, this, [this, imFenster, fehler] {
        textFaden_->wait();
        textFaden_.release()->deleteLater();
        TextSperren(false, {});
        Abgesichert([&] {
            if (*fehler) std::rethrow_exception(*fehler);
            (*imFenster)();
        });
    });
    TextSperren(true, status);
    textFaden_->start();
}

void THauptForm::NachLaufSchliessen() {
    if (schliessenNachLauf_) {
        schliessenNachLauf_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

// Ein Lauf endet nach seiner laufenden Datei; ohne Rückfrage bliebe eine
// Liste halb umgewandelt, ohne dass es jemand merkt.
void THauptForm::closeEvent(QCloseEvent* event) {
    if (!laufend_) {
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    if (schliessenNachLauf_) return;
    const auto antwort = QMessageBox::question(
        this, AnwendungsTitel,
        QStringLiteral("Die Dateien werden noch bearbeitet. Nach der laufenden Datei abbrechen "
                       "und das Programm beenden?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (antwort != QMessageBox::Yes || !laufend_) return;
    schliessenNachLauf_ = true;
    abbrechen_ = true;
}

// Ein laufender Zeitgeber wird nicht neu gestartet: die Neuformatierung kommt
// zwei Sekunden nach der ersten Änderung, spätere schieben sie nicht hinaus.
void THauptForm::REdKlarChange() {
    if (!TimerKlartext->isActive()) TimerKlartext->start();
    // Ein leerer Klartext kommt aus keiner Datei mehr.
    if (REdKlar->document()->isEmpty()) herkunft_.clear();
}

// Eine abgelegte Seite kommt als ihr Text in den Klartext; was dort schon
// steht, wird nur nach Rückfrage ersetzt. Von mehreren Dateien zählt die erste.
void THauptForm::REdKlarDateienAbgelegt(const QStringList& pfade) {
    const QString pfad = pfade.value(0);
    const QFileInfo info(pfad);
    if (!info.isFile()) return;
    const QString anzeige = QDir::toNativeSeparators(pfad);
    if (!REdKlar->document()->isEmpty() &&
        QMessageBox::question(
            this, AnwendungsTitel,
            QStringLiteral("Den Klartext durch den Inhalt der Datei %1 ersetzen?").arg(anzeige),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    const QFont schrift = REdKlar->document()->defaultFont();
    QThread* fensterfaden = thread();
    TextArbeit(info.size() >= TRichEdit::GrossAb, QStringLiteral("Datei wird geladen …"),
               [this, pfad, anzeige, schrift, fensterfaden]() -> TImFenster {
                   QFile datei(pfad);
                   if (!datei.open(QIODevice::ReadOnly))
                       throw EDateiFehler(MeldungNichtGeoeffnet(anzeige.toStdString()));
                   const QByteArray inhalt = datei.readAll();
                   const std::string_view bytes(inhalt.constData(),
                                                static_cast<std::size_t>(inhalt.size()));
                   // Wie beim Umwandeln von Dateien: die Zeilenregeln endeten am ersten NUL-Byte.
                   if (bytes.find('\0') != std::string_view::npos)
                       throw EDateiFehler(MeldungNulByte(anzeige.toStdString()));
                   auto dokument = std::make_shared<std::unique_ptr<QTextDocument>>(
                       TRichEdit::DokumentBauen(SeitentextAlsText(bytes), schrift, fensterfaden));
                   return [this, dokument, pfad] {
                       REdKlar->DokumentSetzen(std::move(*dokument));
                       herkunft_ = QFileInfo(pfad).absolutePath();
                       REdKlar->setFocus();
                   };
               });
}

// Ein großer Text ersetzt die Auswahl in einem neu gebauten Dokument; die
// Schreibmarke steht danach hinter ihm.
void THauptForm::REdKlarGrossesEinfuegen(const QString& text) {
    const QTextCursor auswahl = REdKlar->textCursor();
    const QString vorher = REdKlar->Auszug(0, auswahl.selectionStart());
    const QString nachher =
        REdKlar->Auszug(auswahl.selectionEnd(), REdKlar->document()->characterCount() - 1);
    const QFont schrift = REdKlar->document()->defaultFont();
    QThread* fensterfaden = thread();
    TextArbeit(true, QStringLiteral("Text wird eingefügt …"),
               [this, vorher, text, nachher, schrift, fensterfaden]() -> TImFenster {
                   const qsizetype hinten = TRichEdit::Dokumentlaenge(nachher);
                   auto dokument = std::make_shared<std::unique_ptr<QTextDocument>>(
                       TRichEdit::DokumentBauen(vorher + text + nachher, schrift, fensterfaden));
                   return [this, dokument, hinten] {
                       REdKlar->DokumentSetzen(std::move(*dokument));
                       QTextCursor schreibmarke = REdKlar->textCursor();
                       schreibmarke.setPosition(std::max(0, REdKlar->document()->characterCount() -
                                                                1 - static_cast<int>(hinten)));
                       REdKlar->setTextCursor(schreibmarke);
                       REdKlar->ensureCursorVisible();
                       REdKlar->setFocus();
                   };
               });
}

void THauptForm::REdCodeChange() {
    if (!TimerCode->isActive()) TimerCode->start();
}

void THauptForm::BTextCodierenClick() {
    TextKonvertieren({});
}

// Umwandeln und das Dokument des Ergebnisses bauen, bei großen Texten neben
// dem Fenster; danach läuft, wenn das Ergebnis im Editor steht.
void THauptForm::TextKonvertieren(const std::function<void()>& danach) {
    if (const QString fehler = OptionForm.NonceFehler(); !fehler.isEmpty())
        throw std::runtime_error(fehler.chopped(1).toStdString());
    const TCodierOptionen gewaehlt = OptionForm.AktuelleOptionen();
    const QString klartext = REdKlar->Text();
    const QFont schrift = REdCode->document()->defaultFont();
    QThread* fensterfaden = thread();
    TextArbeit(klartext.size() >= TRichEdit::GrossAb, QStringLiteral("Wird konvertiert …"),
               [this, gewaehlt, klartext, schrift, fensterfaden, danach]() -> TImFenster {
                   TCodierOptionen optionen = gewaehlt;
                   optionen.Zeichensatz = ZeichensatzFuer({klartext}, optionen.Zeichensatz);
                   const std::string text = TextAlsBytes(klartext, optionen.Zeichensatz);
                   // Was die Seite unter ihrer Richtlinie unbrauchbar machte, wird nicht
                   // umgewandelt.
                   if (const std::string grund = RichtlinieVerbietet(text, optionen);
                       !grund.empty())
                       throw std::runtime_error(grund);
                   const std::string ergebnis = SeiteCodieren(text, optionen);
                   auto dokument =
                       std::make_shared<std::unique_ptr<QTextDocument>>(TRichEdit::DokumentBauen(
                           BytesAlsText(ergebnis, optionen.Zeichensatz), schrift, fensterfaden));
                   return [this, dokument, danach] {
                       REdCode->DokumentSetzen(std::move(*dokument));
                       if (danach) danach();
                   };
               });
}

// Das Ergebnis der Textseite, wie ein Besucher es sieht: als Datei im Browser
// der Arbeitsumgebung. Ohne Ergebnis wird erst konvertiert.
void THauptForm::BTextAnsehenClick() {
    if (REdCode->document()->isEmpty()) {
        TextKonvertieren([this] { VorschauOeffnen(); });
        return;
    }
    VorschauOeffnen();
}

// Die Dateien liegen in einem eigenen Ordner, der mit dem Programm
// verschwindet. UTF-8 mit BOM: so liest jeder Browser die Zeichen des Editors,
// welchen Zeichensatz die Seite auch angibt. Kam der Klartext aus einer
// Datei, löst ein <base> relative Adressen (Stilvorlagen, Bilder) in deren
// Ordner auf, außer die Seite hat selbst eines.
void THauptForm::VorschauOeffnen() {
    if (!vorschauOrdner_) vorschauOrdner_ = std::make_unique<QTemporaryDir>();
    if (!vorschauOrdner_->isValid())
        throw std::runtime_error("Vorschau-Ordner " + vorschauOrdner_->path().toStdString() +
                                 " kann nicht erstellt werden");
    QString code = REdCode->Text();
    if (!herkunft_.isEmpty() && REdKlar->document()->find(QStringLiteral("<base")).isNull()) {
        const QString basis =
            QStringLiteral("<base href=\"%1\">")
                .arg(QString::fromLatin1(QUrl::fromLocalFile(herkunft_ + u'/').toEncoded())
                         .toHtmlEscaped());
        // Hinter dem Doctype, sonst zeigte der Browser die Seite im Quirks-Modus.
        static const QRegularExpression doctype(QStringLiteral("^\\s*<!doctype[^>]*>"),
                                                QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch treffer = doctype.match(code);
        code.insert(treffer.hasMatch() ? treffer.capturedEnd() : 0, basis);
    }
    const QString pfad =
        vorschauOrdner_->filePath(QStringLiteral("vorschau-%1.htm").arg(++vorschauNummer_));
    QFile datei(pfad);
    const QByteArray bytes = QByteArrayLiteral("\xEF\xBB\xBF") + code.toUtf8();
    if (!datei.open(QIODevice::WriteOnly) || datei.write(bytes) != bytes.size() || !datei.flush())
        throw std::runtime_error("Datei " + QDir::toNativeSeparators(pfad).toStdString() +
                                 " kann nicht erstellt werden");
    datei.close();
    ShellOeffnen(QUrl::fromLocalFile(pfad));
}

void THauptForm::BBTextEinfuegenClick() {
    REdKlar->paste();
    REdKlar->setFocus();
}

void THauptForm::BBTextkopierenClick() {
    Kopieren(*REdCode);
}

void THauptForm::EdEmailChange() {
    if (CBManuelleBeschreibung->isChecked()) EdBeschreibungstext->setText(EdEmail->text());
}

void THauptForm::BMailCodierenClick() {
    const QString adresse = EdEmail->text();
    if (adresse.isEmpty()) return;
    const QString beschreibung = EdBeschreibungstext->text();
    TCodierOptionen optionen = OptionForm.AktuelleOptionen();
    optionen.Zeichensatz = ZeichensatzFuer({adresse, beschreibung}, optionen.Zeichensatz);
    // Der Betreff geht prozentcodiert als UTF-8 in das Ziel, wie es URLs verlangen.
    const std::string ergebnis = MailLinkCodieren(TextAlsBytes(adresse, optionen.Zeichensatz),
                                                  TextAlsBytes(beschreibung, optionen.Zeichensatz),
                                                  CBBeschrCodieren->isChecked(), optionen,
                                                  EdBetreff->text().toUtf8().toStdString());
    REdMailcodiert->TextSetzen(BytesAlsText(ergebnis, optionen.Zeichensatz));
}

void THauptForm::BBMailKopierenClick() {
    Kopieren(*REdMailcodiert);
}

void THauptForm::BProgrammendeClick() {
    close();
}

void THauptForm::MMBeendenClick() {
    close();
}

void THauptForm::MMOptionenClick() {
    OptionForm.exec();
}

void THauptForm::MMLiesmichClick() {
    LiesmichOeffnen();
}

void THauptForm::MMUeberClick() {
    UeberForm.exec();
}

void THauptForm::TimerKlartextTimer() {
    EinheitlichFormatieren(*REdKlar);
    // Erst danach aus: die Änderungsmeldung der Formatierung trifft den
    // Zeitgeber noch an und startet ihn nicht neu.
    TimerKlartext->stop();
}

void THauptForm::TimerCodeTimer() {
    EinheitlichFormatieren(*REdCode);
    TimerCode->stop();
}
