/*
 * About dialog that is laid out at fixed coordinates and then enlarged where its text needs more
 * room. The constructor runs SteuerelementeAnlegen, FormCreate and Einpassen in that order,
 * because measuring needs labels that exist and already carry their text. The stored addresses
 * feed both the visible labels and the click targets; an empty one hides its label. Clicks on the
 * link labels arrive through eventFilter, whose handlers pass a URL to ShellOeffnen.
 */
#include "oberflaeche/ueber.h"

#include "oberflaeche/anwendung.h"
#include "oberflaeche/formular.h"
#include "oberflaeche/shell.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <algorithm>

namespace {

QString AusUtf8(std::string_view text) {
    // The length is passed along because a string_view need not end in a zero byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// CR LF dreimal lässt zwischen den Bedingungen und dem Verweis zwei Leerzeilen.
const QString Hinweis =
    QStringLiteral("Seitenmantel ist Freeware und darf kostenlos benutzt werden. Verkauf und "
                   "Veränderung des Programms sind nicht gestattet. Die Weitergabe auf "
                   "Datenträgern oder in Sammlungen bedarf der vorherigen Zustimmung des Autors."
                   "\r\n\r\n\r\n"
                   "Zum Sinn und Zweck sowie zur Funktionsweise siehe Datei liesmich.txt");

// Abstand der Beschriftungen zum rechten Rand der Tafel, wie links bei LFreeware.
constexpr int Rand = 6;
// Abstand zwischen "Homepage:" und der Adresse, wenn die Autorzeile länger wird.
constexpr int Luecke = 5;

QLabel* LabelAnlegen(QWidget* eltern, const QString& name, const QRect& lage) {
    auto* label = new QLabel(eltern);
    label->setObjectName(name);
    // Plain text keeps QLabel from detecting rich text, so a character such as "<" is shown
    // literally.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(lage);
    return label;
}

} // namespace

QString OhneSchema(std::string_view adresse) {
    const auto trenner = adresse.find("://");
    // Position 0 is ruled out here, so schema.front() below has a character to read.
    if (trenner == std::string_view::npos || trenner == 0) return AusUtf8(adresse);
    // Ein "://" weiter hinten (etwa in einem Parameter) beendet kein Schema:
    // das besteht aus einem Buchstaben, dann Buchstaben, Ziffern, "+", "-" und ".".
    const auto buchstabe = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto schemazeichen = [&](char c) {
        return buchstabe(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    };
    const std::string_view schema = adresse.substr(0, trenner);
    if (!buchstabe(schema.front()) || !std::all_of(schema.begin(), schema.end(), schemazeichen))
        return AusUtf8(adresse);
    return AusUtf8(adresse.substr(trenner + 3));
}

// Both views are copied into strings, so the caller's buffers need not outlive the constructor
// call.
TUeberForm::TUeberForm(QWidget* parent, std::string_view homepage, std::string_view mailadresse)
    : QDialog(parent), homepage_(homepage), mailadresse_(mailadresse) {
    setObjectName(QStringLiteral("UeberForm"));
    setWindowTitle(QStringLiteral("Über das Programm"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Set before the controls are created and measured: they inherit this font, and Einpassen
    // reckons with its widths.
    setFont(FormularSchrift());
    resize(301, 238);
    SteuerelementeAnlegen();
    FormCreate();
    Einpassen();
}

void TUeberForm::SteuerelementeAnlegen() {
    // Der Knopf zuerst, damit er in der Tab-Reihenfolge vor der Tafel liegt.
    BUeberSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    BUeberSchliessen->setObjectName(QStringLiteral("BUeberSchliessen"));
    BUeberSchliessen->setGeometry(222, 210, 75, 25);
    connect(BUeberSchliessen, &QPushButton::clicked, this, &TUeberForm::BUeberSchliessenClick);

    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel->setLineWidth(1);
    Panel->setGeometry(0, 0, 301, 205);

    LProgname = LabelAnlegen(Panel, QStringLiteral("LProgname"), {66, 12, 155, 20});
    QFont fett = FormularSchrift();
    fett.setPixelSize(16);
    fett.setBold(true);
    LProgname->setFont(fett);

    LFreeware = LabelAnlegen(Panel, QStringLiteral("LFreeware"), {6, 36, 289, 121});
    // Word wrap is also what lets heightForWidth in Einpassen give a height for a chosen width.
    LFreeware->setWordWrap(true);

    Label2 = LabelAnlegen(Panel, QStringLiteral("Label2"), {6, 168, 157, 13});
    // Ohne Homepage keine Adresse, auch keine ausgedachte.
    Label2->setText(homepage_.empty() ? QStringLiteral("Autor: Seitenmantel-Projekt")
                                      : QStringLiteral("Autor: Seitenmantel-Projekt, Homepage:"));
    LHomepage = LabelAnlegen(Panel, QStringLiteral("LHomepage"), {168, 168, 111, 13});
    Label1 = LabelAnlegen(Panel, QStringLiteral("Label1"), {108, 186, 22, 13});
    Label1->setText(QStringLiteral("Mail:"));
    LMailadresse = LabelAnlegen(Panel, QStringLiteral("LMailadresse"), {156, 186, 127, 13});

    for (QLabel* link : {LHomepage, LMailadresse}) {
        QPalette farben = link->palette();
        farben.setColor(QPalette::WindowText, farben.color(QPalette::Highlight));
        link->setPalette(farben);
        link->setCursor(Qt::PointingHandCursor);
        // QLabel has no clicked signal, so the dialog watches the events of both labels itself.
        link->installEventFilter(this);
    }
}

void TUeberForm::FormCreate() {
    // Only the display loses the schema; LHomepageClick opens the full homepage_.
    LHomepage->setText(OhneSchema(homepage_));
    LMailadresse->setText(AusUtf8(mailadresse_));
    LHomepage->setVisible(!homepage_.empty());
    Label1->setVisible(!mailadresse_.empty());
    LMailadresse->setVisible(!mailadresse_.empty());
    LProgname->setText(QStringLiteral("Seitenmantel ") + AusUtf8(ProgrammVersion));
    LFreeware->setText(Hinweis);
}

// Die Maße gelten für die Schrift und die Adressen des Originals. Sind die
// Adressen länger oder die Ersatzschrift breiter, würde der Dialog sonst
// Text abschneiden; er wächst deshalb, statt zu kürzen.
void TUeberForm::Einpassen() {
    for (QLabel* label : {LProgname, LHomepage, LMailadresse, Label1})
        label->resize(label->sizeHint());
    // Label2 only grows. At its design width it ends at 6 + 157 = 163, and with Luecke the address
    // may start at 168, where it already stands; a width of 180 moves the address to 191.
    if (Label2->sizeHint().width() > Label2->width()) {
        Label2->resize(Label2->sizeHint().width(), Label2->height());
        LHomepage->move(std::max(LHomepage->x(), Label2->geometry().right() + 1 + Luecke),
                        LHomepage->y());
    }

    // Starting from the present width keeps the dialog from shrinking. right() is x + width - 1,
    // hence the + 1: an address 200 wide at x = 156 needs 156 + 200 + 6 = 362.
    int breite = width();
    for (QLabel* label : {LProgname, Label2, LHomepage, Label1, LMailadresse})
        breite = std::max(breite, label->geometry().right() + 1 + Rand);

    // Measured only now, since the wrapped height depends on the final width. At 301 the text gets
    // 289; if it needs a height of 150 there instead of 121, mehr is 29 and everything below moves
    // down by 29.
    const int hinweisHoehe = LFreeware->heightForWidth(breite - 2 * Rand);
    const int mehr = std::max(0, hinweisHoehe - LFreeware->height());
    LFreeware->resize(breite - 2 * Rand, LFreeware->height() + mehr);
    for (QLabel* label : {Label2, LHomepage, Label1, LMailadresse})
        label->move(label->x(), label->y() + mehr);

    // Taken before setFixedSize changes width(); with it the button keeps its distance to the
    // right edge.
    const int zuwachs = breite - width();
    Panel->resize(breite, Panel->height() + mehr);
    BUeberSchliessen->move(BUeberSchliessen->x() + zuwachs, BUeberSchliessen->y() + mehr);
    setFixedSize(breite, height() + mehr);
}

bool TUeberForm::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (ereignis->type() == QEvent::MouseButtonRelease) {
        auto* maus = static_cast<QMouseEvent*>(ereignis);
        auto* label = qobject_cast<QLabel*>(objekt);
        // Wie ein Klick: nur wenn die linke Taste über dem Text losgelassen wird.
        if (label && maus->button() == Qt::LeftButton &&
            label->rect().contains(maus->position().toPoint())) {
            Abgesichert([&] {
                if (label == LHomepage) LHomepageClick();
                if (label == LMailadresse) LMailadresseClick();
            });
            // The event ends here, so a handled click does not go on to the label itself.
            return true;
        }
    }
    return QDialog::eventFilter(objekt, ereignis);
}

// Runs at each showing; by then the constructor has already fixed the size.
void TUeberForm::showEvent(QShowEvent* ereignis) {
    // Mitte des Bildschirms, nicht des Hauptfensters.
    AufBildschirmMitte(*this);
    QDialog::showEvent(ereignis);
}

void TUeberForm::BUeberSchliessenClick() {
    close();
}

void TUeberForm::LHomepageClick() {
    ShellOeffnen(QUrl(AusUtf8(homepage_)));
}

// For an address A the target is mailto:A?subject=Seitenmantel, which hands the mail program a
// subject along with the recipient.
void TUeberForm::LMailadresseClick() {
    ShellOeffnen(QUrl(QStringLiteral("mailto:") + AusUtf8(mailadresse_) +
                      QStringLiteral("?subject=Seitenmantel")));
}
