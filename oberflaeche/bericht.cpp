/*
 * Shows a modal report made of a message and a list of result lines, sizes it to the screen and
 * copies its lines as text. The constructor creates and connects the widgets; showEvent settles
 * the size later, from the filled list and the screen the window is on. The button, the shortcut
 * and the key filter on the list all end in BKopierenClick, which reads texts and selection
 * straight from the list widget, so the lines are not stored a second time.
 */
#include "oberflaeche/bericht.h"

#include "oberflaeche/anwendung.h"
#include "oberflaeche/formular.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The default branch also covers QMessageBox::NoIcon, so a report without a special kind gets the
// information symbol.
QIcon Symbol(const QStyle& stil, QMessageBox::Icon art) {
    switch (art) {
    case QMessageBox::Critical: return stil.standardIcon(QStyle::SP_MessageBoxCritical);
    case QMessageBox::Warning: return stil.standardIcon(QStyle::SP_MessageBoxWarning);
    case QMessageBox::Question: return stil.standardIcon(QStyle::SP_MessageBoxQuestion);
    default: return stil.standardIcon(QStyle::SP_MessageBoxInformation);
    }
}

} // namespace

// BKopieren is created through Knoepfe, so Knoepfe must stay declared before it in the class:
// members are initialised in the order of their declaration.
TBerichtForm::TBerichtForm(QWidget* eltern, QMessageBox::Icon art, const QString& titel,
                           const QString& text, const QList<TZeile>& zeilen)
    : QDialog(eltern), LSymbol(new QLabel(this)), LText(new QLabel(text, this)),
      LBZeilen(new QListWidget(this)), Knoepfe(new QDialogButtonBox(QDialogButtonBox::Ok, this)),
      BKopieren(Knoepfe->addButton(QStringLiteral("&Kopieren"), QDialogButtonBox::ActionRole)),
      art_(art) {
    setWindowTitle(titel);
    setModal(true);
    const int symbolGroesse = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    LSymbol->setPixmap(Symbol(*style(), art).pixmap(symbolGroesse, symbolGroesse));
    LSymbol->setAlignment(Qt::AlignTop);
    LText->setWordWrap(true);
    // Without this the label would guess the format, and a text containing tags such as "<b>"
    // could be rendered instead of shown literally.
    LText->setTextFormat(Qt::PlainText);
    LText->setTextInteractionFlags(Qt::TextSelectableByMouse);

    const QIcon fehlerSymbol = style()->standardIcon(QStyle::SP_MessageBoxCritical);
    for (const TZeile& zeile : zeilen) {
        // Passing the list as parent appends the item and gives the list ownership of it.
        auto* eintrag = new QListWidgetItem(zeile.Text, LBZeilen);
        if (zeile.Fehler) eintrag->setIcon(fehlerSymbol);
        // The disabled colour is only a look taken from the palette; the item stays enabled and
        // can be selected and copied.
        if (zeile.Grau) eintrag->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
    }
    LBZeilen->setIconSize(QSize(16, 16));
    LBZeilen->setVisible(!zeilen.isEmpty());
    LBZeilen->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LBZeilen->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(Knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    BKopieren->setVisible(!zeilen.isEmpty());
    // Ein Knopf der Rolle ActionRole schlösse den Dialog nicht; Kopieren soll es auch nicht.
    BKopieren->setAutoDefault(false);
    Verbinden(BKopieren, &QPushButton::clicked, this, &TBerichtForm::BKopierenClick);
    LBZeilen->installEventFilter(this);
    // Serves the copy key while the focus is outside the list, for example on the OK button;
    // inside the list eventFilter catches the key press.
    auto* strgC = new QShortcut(QKeySequence::Copy, this);
    Verbinden(strgC, &QShortcut::activated, this, &TBerichtForm::BKopierenClick);

    auto* oben = new QHBoxLayout;
    oben->addWidget(LSymbol);
    oben->addWidget(LText, 1);
    auto* anordnung = new QVBoxLayout(this);
    anordnung->addLayout(oben);
    anordnung->addWidget(LBZeilen, 1);
    anordnung->addWidget(Knoepfe);
    Knoepfe->button(QDialogButtonBox::Ok)->setDefault(true);
}

void TBerichtForm::BKopierenClick() {
    QStringList texte;
    const bool alle = LBZeilen->selectedItems().isEmpty();
    // Walking the rows by index keeps the copied lines in list order, whatever order they were
    // selected in.
    for (int i = 0; i < LBZeilen->count(); ++i) {
        const QListWidgetItem* eintrag = LBZeilen->item(i);
        if (alle || eintrag->isSelected()) texte << eintrag->text();
    }
    // The last line is terminated too: rows "a" and "b" become "a\nb\n".
    QGuiApplication::clipboard()->setText(texte.join(u'\n') + u'\n');
}

bool TBerichtForm::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (objekt == LBZeilen && ereignis->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(ereignis)->matches(QKeySequence::Copy)) {
        Abgesichert([this] { BKopierenClick(); });
        // True ends the handling here; otherwise the list's own copy would run next and overwrite
        // the clipboard.
        return true;
    }
    return QDialog::eventFilter(objekt, ereignis);
}

// Höchstens so groß wie die freie Fläche des Bildschirms; bei vielen Zeilen
// so hoch, dass etwa 15 zu sehen sind, den Rest zeigt die Liste beim Scrollen.
void TBerichtForm::showEvent(QShowEvent* ereignis) {
    const QScreen* bildschirm = screen() ? screen() : QGuiApplication::primaryScreen();
    if (bildschirm) {
        const QRect frei = bildschirm->availableGeometry();
        // Der Rahmen des Fensters kommt hinzu; er ist vor dem ersten Zeigen unbekannt.
        const QSize grenze = frei.size() - QSize(40, 80);
        // Applies to a report without lines as well, and also limits later resizing by the user. A
        // free area of 1920 x 1080 gives 1880 x 1000.
        setMaximumSize(grenze);
        if (LBZeilen->count() > 0) {
            const int zeile = std::max(LBZeilen->sizeHintForRow(0), 1);
            const int breite =
                std::min(grenze.width(), std::max(LBZeilen->sizeHintForColumn(0) + 40, 480));
            // With rows 20 pixels high, 3 lines give 68 and 40 lines give 20 * 15 + 8 = 308.
            const int listenHoehe = zeile * std::min(LBZeilen->count(), 15) + 8;
            // The dialog's size hint already contains the list's own hint, so that part is taken
            // out and replaced by listenHoehe: 300 - 192 + 308 = 416.
            resize(breite,
                   std::min(grenze.height(),
                            sizeHint().height() - LBZeilen->sizeHint().height() + listenHoehe));
        }
    }
    QDialog::showEvent(ereignis);
    // Runs last, when the size chosen above is already in effect.
    AufBildschirmMitte(*this);
}
