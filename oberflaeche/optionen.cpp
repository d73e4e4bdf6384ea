#include "oberflaeche/optionen.h"

#include "codierung/einstellungen.h"
#include "codierung/fremdzeichensatz.h"
#include "codierung/skripttag.h"
#include "oberflaeche/formular.h"
#include "oberflaeche/spinedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstddef>
#include <iterator>

namespace {

// Qt bricht nur Hinweise in Rich Text um; als Klartext stünde ein langer
// Hinweis in einer Zeile quer über den Bildschirm.
QString Hinweistext(const QString& text) {
    return QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace

TOptionForm::TOptionForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Optionen"));
    setFont(FormularSchrift());
    // Fester Rahmen, nur das Schließfeld; unter "Kommentare löschen" sind eine
    // Zeile für den vierten Modus, eine für den Zeichensatz, eine für den Link
    // im noscript-Hinweis, eine für die Nonce und der Hinweis auf die Modi
    // ohne Skript hinzugekommen.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(215, 313);

    RBJavaScriptCodierungVer1 =
        Knopfart<QRadioButton>(this, QStringLiteral("&JavaScript-Codierung"), {9, 12, 187, 17});
    Ljeden = Beschriftung(this, QStringLiteral("j&eden"), {36, 36, 26, 13});
    SpEdWieOft = new TSpinEdit(this);
    SpEdWieOft->setGeometry(72, 30, 49, 22);
    Ljeden->setBuddy(SpEdWieOft);
    LBuchstaben = Beschriftung(this, QStringLiteral(". Buchstaben"), {126, 36, 63, 13});
    RBHTMLCodierung =
        Knopfart<QRadioButton>(this, QStringLiteral("&HTML-Codierung"), {9, 60, 151, 17});
    CBZeilenumbruchBleibt =
        Knopfart<QCheckBox>(this, QStringLiteral("&Zeilenumbruch beibehalten"), {36, 78, 181, 17});
    CBKommentareLoeschen =
        Knopfart<QCheckBox>(this, QStringLiteral("&Kommentare löschen"), {36, 102, 157, 17});
    RBMailAdressen =
        Knopfart<QRadioButton>(this, QStringLiteral("nur E-&Mail-Adressen"), {9, 126, 151, 17});
    LZeichensatz = Beschriftung(this, QStringLiteral("Zeichensa&tz"), {9, 157, 63, 13});
    CBZeichensatz = new QComboBox(this);
    CBZeichensatz->setGeometry(84, 152, 121, 22);
    LZeichensatz->setBuddy(CBZeichensatz);
    // Die gängigen Zeichensätze, jeder mit seiner Bezeichnung im Standard der
    // Browser; "automatisch" hat keine.
    CBZeichensatz->addItem(QStringLiteral("automatisch"));
    for (const char* name :
         {"UTF-8", "Windows-1252", "ISO-8859-15", "ISO-8859-2", "Windows-1250", "Windows-1251",
          "KOI8-R", "Shift_JIS", "EUC-JP", "GBK", "Big5", "EUC-KR"})
        CBZeichensatz->addItem(QString::fromLatin1(name), QString::fromLatin1(name).toLower());
    LHinweisLink = Beschriftung(this, QStringLiteral("Hinweis-&Link"), {9, 187, 63, 13});
    EdHinweisLink = new QLineEdit(this);
    EdHinweisLink->setGeometry(84, 182, 121, 22);
    LHinweisLink->setBuddy(EdHinweisLink);
    // Leer gilt die Homepage des Programms; ohne sie steht im Hinweis kein Link.
    EdHinweisLink->setPlaceholderText(
        HomepageURL.empty() ? QStringLiteral("ohne Link")
                            : QString::fromUtf8(HomepageURL.data(), qsizetype(HomepageURL.size())));
    EdHinweisLink->setToolTip(Hinweistext(
        QStringLiteral("Ziel des Links „Seitenmantel“ im Hinweis für Browser ohne JavaScript, "
                       "etwa die eigene Homepage")));
    LNonce = Beschriftung(this, QStringLiteral("&Nonce"), {9, 217, 63, 13});
    EdNonce = new QLineEdit(this);
    EdNonce->setGeometry(84, 212, 121, 22);
    LNonce->setBuddy(EdNonce);
    EdNonce->setPlaceholderText(QStringLiteral("ohne"));
    EdNonce->setToolTip(Hinweistext(
        QStringLiteral("Steht als nonce=\"…\" an jedem Skript, genau wie eingegeben, auch ein "
                       "Platzhalter der Vorlage wie {{ csp_nonce }}: für Seiten, deren Server eine "
                       "Content Security Policy mit Nonce schickt")));
    // Wer unter einer strengen Richtlinie veröffentlicht, soll hier sehen, welche
    // Modi ohne Skript auskommen.
    LOhneSkript = new QLabel(QStringLiteral("Ohne Skript, für jede Content Security Policy: "
                                            "HTML-Codierung und nur E-Mail-Adressen."),
                             this);
    LOhneSkript->setWordWrap(true);
    LOhneSkript->setGeometry(9, 242, 197, 40);
    BOptionenSchliessen = new QPushButton(QStringLiteral("&Schließen"), this);
    BOptionenSchliessen->setGeometry(138, 286, 75, 25);
    RBJavaScriptCodierungVer2 = Knopfart<QRadioButton>(
        this, QStringLiteral("JavaScript-Codierung &Version 2"), {9, 132, 112, 17});

    RBJavaScriptCodierungVer1->setChecked(true);
    CBZeilenumbruchBleibt->setChecked(true);
    CBZeilenumbruchBleibt->setEnabled(false);
    CBKommentareLoeschen->setEnabled(false);
    // Der dritte Modus bleibt unsichtbar und damit unwählbar.
    RBJavaScriptCodierungVer2->setVisible(false);

    // Tab geht von oben nach unten, wie die Elemente stehen.
    const QWidget* reihe[] = {RBJavaScriptCodierungVer1,
                              SpEdWieOft,
                              RBHTMLCodierung,
                              CBZeilenumbruchBleibt,
                              CBKommentareLoeschen,
                              RBMailAdressen,
                              RBJavaScriptCodierungVer2,
                              CBZeichensatz,
                              EdHinweisLink,
                              EdNonce,
                              BOptionenSchliessen};
    for (std::size_t i = 0; i + 1 < std::size(reihe); ++i)
        setTabOrder(const_cast<QWidget*>(reihe[i]), const_cast<QWidget*>(reihe[i + 1]));
    BOptionenSchliessen->setFocus();

    // toggled kommt nur beim Wechsel; der Aufbau oben hat noch keinen Empfänger.
    connect(RBJavaScriptCodierungVer1, &QRadioButton::toggled, this,
            &TOptionForm::RBJavaScriptCodierungVer1Click);
    connect(RBHTMLCodierung, &QRadioButton::toggled, this, &TOptionForm::RBHTMLCodierungClick);
    connect(RBMailAdressen, &QRadioButton::toggled, this, &TOptionForm::RBMailAdressenClick);
    connect(RBJavaScriptCodierungVer2, &QRadioButton::toggled, this,
            &TOptionForm::RBJavaScriptCodierungVer2Click);
    connect(BOptionenSchliessen, &QPushButton::clicked, this,
            &TOptionForm::BOptionenSchliessenClick);
}

TCodierOptionen TOptionForm::AktuelleOptionen() const {
    TCodierOptionen optionen;
    if (RBHTMLCodierung->isChecked()) {
        optionen.Codierung = cdHTML;
    } else if (RBMailAdressen->isChecked()) {
        optionen.Codierung = cdMail;
    } else if (RBJavaScriptCodierungVer1->isChecked()) {
        optionen.Codierung = cdJavaScript;
    } else {
        optionen.Codierung = cdJavaScriptVer2;
    }
    optionen.WieOft = SpEdWieOft->Value();
    optionen.ZeilenumbruchBleibt = CBZeilenumbruchBleibt->isChecked();
    optionen.KommentareLoeschen = CBKommentareLoeschen->isChecked();
    optionen.HinweisLink = EdHinweisLink->text().trimmed().toUtf8().toStdString();
    // Nur in den Skript-Codierungen: Sonst stünde eine Nonce in Optionen, die
    // keinen Modus mit Skript meinen.
    if (EdNonce->isEnabled()) optionen.Nonce = EdNonce->text().trimmed().toUtf8().toStdString();
    if (const auto wahl =
            ZeichensatzAufloesen(CBZeichensatz->currentData().toString().toStdString())) {
        optionen.Zeichensatz = wahl->Art;
        optionen.ZeichensatzName = wahl->Name;
    }
    return optionen;
}

void TOptionForm::RBJavaScriptCodierungVer1Click() {
    if (RBJavaScriptCodierungVer1->isChecked()) Freigeben(true, true, true, false, false, true);
}

void TOptionForm::RBHTMLCodierungClick() {
    if (RBHTMLCodierung->isChecked()) Freigeben(false, false, false, true, true, false);
}

// Der Mail-Modus hat keine eigenen Schalter; der Zeichensatz gilt in jedem Modus.
void TOptionForm::RBMailAdressenClick() {
    if (RBMailAdressen->isChecked()) Freigeben(false, false, false, false, false, false);
}

void TOptionForm::RBJavaScriptCodierungVer2Click() {
    if (RBJavaScriptCodierungVer2->isChecked()) Freigeben(false, false, false, false, false, true);
}

void TOptionForm::BOptionenSchliessenClick() {
    close();
}

void TOptionForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    AufBildschirmMitte(*this);
}

QString TOptionForm::NonceFehler() const {
    const TCodierOptionen o = AktuelleOptionen();
    return QString::fromStdString(::NonceFehler(o.Nonce));
}

void TOptionForm::Freigeben(bool jeden, bool wieOft, bool buchstaben, bool zeilenumbruch,
                            bool kommentare, bool skript) {
    Ljeden->setEnabled(jeden);
    SpEdWieOft->setEnabled(wieOft);
    LBuchstaben->setEnabled(buchstaben);
    CBZeilenumbruchBleibt->setEnabled(zeilenumbruch);
    CBKommentareLoeschen->setEnabled(kommentare);
    // Hinweis und Nonce schreiben nur die beiden Skript-Codierungen.
    LHinweisLink->setEnabled(skript);
    EdHinweisLink->setEnabled(skript);
    LNonce->setEnabled(skript);
    EdNonce->setEnabled(skript);
}
