// Rendert alle Fenster und Dialoge als PNG, zum Ansehen: Hauptfenster (jede
// Seite, auch in kleinster Größe), Menüs, Kontextmenü eines Editors,
// Optionen (auch mit aufgeklappter Zeichensatzliste), Über, Dateidialog, Fortschritt, Meldungen und
// das Programmsymbol.
#include "oberflaeche/anwendung.h"
#include "oberflaeche/bericht.h"
#include "oberflaeche/dateiliste.h"
#include "oberflaeche/hauptform.h"
#include "oberflaeche/optionen.h"
#include "oberflaeche/richedit.h"
#include "oberflaeche/ueber.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Target folder for all pictures, without a trailing slash. main sets it before the first picture
// is taken.
QString ziel;
// Stays false once a picture could not be saved or one of the 400 pages could not be opened; main
// turns it into the exit code.
bool gut = true;

void Speichern(QWidget& fenster, const QString& name) {
    const QString pfad = ziel + QLatin1Char('/') + name + QStringLiteral(".png");
    // The save stands left of && on purpose: the other way round, one failure would skip every
    // later picture. grab() renders the widget itself, so windows lying over it do not show.
    gut = fenster.grab().save(pfad) && gut;
    std::printf("%s\n", qPrintable(pfad));
}

// Das Hauptfenster mit dem echten Dateidialog statt eines Testersatzes.
class TFotoForm : public THauptForm {
  public:
    // Blocks until the dialog is closed, which the timer in ModalFotografieren does with reject().
    QStringList EchterDialog() { return THauptForm::OpenDialogExecute(); }
};

// Fotografiert jedes modale Fenster, das während der Aktion erscheint, einmal
// (ohne Namen keins); Meldungen und der Dateidialog werden danach geschlossen.
void ModalFotografieren(const std::function<QString(QWidget&)>& name,
                        const std::function<void()>& aktion) {
    // Kept per call, so a later call may photograph the same dialog again, for example the options
    // with other settings.
    QList<QWidget*> gesehen;
    QTimer faenger;
    // The timer can only fire while aktion runs an event loop, as a modal dialog does. When aktion
    // returns, the timer is destroyed and catches nothing more, so a window has to appear and
    // finish within aktion.
    QObject::connect(&faenger, &QTimer::timeout, [&] {
        QWidget* fenster = QApplication::activeModalWidget();
        // Der Fortschritt eines Laufs ist nicht modal, damit Schließen fragen kann.
        if (!fenster)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<QDialog*>(w) && w->isVisible() && !gesehen.contains(w))
                    fenster = w;
        if (!fenster || gesehen.contains(fenster)) return;
        gesehen << fenster;
        // An empty name only skips the picture; the window is still closed below.
        if (const QString n = name(*fenster); !n.isEmpty()) Speichern(*fenster, n);
        // The box is closed without a click on any of its buttons. Windows of other kinds, such as
        // the options or the progress, are left open here: aktion or the run itself has to end
        // them.
        if (auto* kasten = qobject_cast<QMessageBox*>(fenster)) {
            kasten->done(QMessageBox::Ok);
        } else if (auto* dialog = qobject_cast<QFileDialog*>(fenster)) {
            dialog->reject();
        } else if (auto* bericht = qobject_cast<TBerichtForm*>(fenster)) {
            bericht->accept();
        }
    });
    faenger.start(5);
    aktion();
}

// popup() returns at once, unlike exec(), so the menu can be drawn by processEvents, photographed
// and hidden again from here.
void MenueFotografieren(QMenu& menue, const QPoint& ort, const QString& name) {
    menue.popup(ort);
    QApplication::processEvents();
    Speichern(menue, name);
    menue.hide();
}

// Das Fenster mit der aufgeklappten Liste darüber, wie der Benutzer es sieht.
void ListeFotografieren(QComboBox& liste, const QString& name) {
    // The open list is a top-level window of its own and would be missing from a grab of the
    // dialog. Both are therefore grabbed separately and painted into one picture.
    QWidget& fenster = *liste.window();
    liste.showPopup();
    QApplication::processEvents();
    QWidget& aufgeklappt = *liste.view()->window();
    const QPoint versatz = aufgeklappt.mapToGlobal(QPoint()) - fenster.mapToGlobal(QPoint());
    // The area covers both windows in the coordinates of the dialog and may begin left of or above
    // it. Subtracting topLeft moves it to the image origin: with the list at (-10, 280) the area
    // starts at x = -10, so the dialog is painted at x = 10 and the list at x = 0.
    const QRect flaeche = fenster.rect().united(aufgeklappt.rect().translated(versatz));
    QImage bild(flaeche.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. Corners that neither window covers stay transparent
    // this way.
    bild.fill(Qt::transparent);
    QPainter maler(&bild);
    maler.drawPixmap(-flaeche.topLeft(), fenster.grab());
    maler.drawPixmap(versatz - flaeche.topLeft(), aufgeklappt.grab());
    maler.end();
    liste.hidePopup();
    const QString pfad = ziel + QLatin1Char('/') + name + QStringLiteral(".png");
    gut = bild.save(pfad) && gut;
    std::printf("%s\n", qPrintable(pfad));
}

void SymbolFotografieren() {
    const QIcon symbol = QApplication::windowIcon();
    QImage bild(860, 420, QImage::Format_ARGB32);
    bild.fill(QColor(0xef, 0xef, 0xef));
    QPainter maler(&bild);
    // Each icon starts 12 pixels after the one before: 8, 36, 72, 116, 176, 252 and 392. The
    // largest ends at x = 648 and y = 264, above the second row at 280.
    int x = 8;
    for (const int groesse : {16, 24, 32, 48, 64, 128, 256}) {
        maler.drawPixmap(x, 8, symbol.pixmap(groesse, groesse));
        x += groesse + 12;
    }
    // 16, 24 und 32 Pixel vergrößert, Pixel für Pixel; daneben 16 Pixel in
    // einer dunklen Leiste, wie in einer Taskleiste.
    maler.drawImage(QRect(8, 280, 128, 128), symbol.pixmap(16, 16).toImage());
    // 120 instead of 128, because only whole factors keep every pixel equally large: 24 times 5,
    // beside 16 times 8 and 32 times 4.
    maler.drawImage(QRect(150, 280, 120, 120), symbol.pixmap(24, 24).toImage());
    maler.drawImage(QRect(284, 280, 128, 128), symbol.pixmap(32, 32).toImage());
    // The bar is 28 pixels high and the icon 16, so y = 286 leaves 6 above and below.
    maler.fillRect(QRect(430, 280, 200, 28), QColor(0x30, 0x30, 0x36));
    for (int i = 0; i < 4; ++i)
        maler.drawPixmap(438 + i * 48, 286, symbol.pixmap(16, 16));
    // The same row on a light bar, to compare the icon's edges on both backgrounds.
    maler.fillRect(QRect(430, 320, 200, 28), QColor(0xe8, 0xe8, 0xe8));
    for (int i = 0; i < 4; ++i)
        maler.drawPixmap(438 + i * 48, 326, symbol.pixmap(16, 16));
    maler.end();
    const QString pfad = ziel + QStringLiteral("/symbol.png");
    gut = bild.save(pfad) && gut;
    std::printf("%s\n", qPrintable(pfad));
}

} // namespace

// Takes the target folder as its first argument, or the current one without it. The form is filled
// and shown first; the pictures are then taken in one long function inside the event loop, whose
// steps build on each other: later file runs need the pages and backup copies that earlier ones
// left. The exit code is 0 only if gut is still true at the end.
int main(int argc, char** argv) {
    TAnwendung anwendung(argc, argv);
    ziel = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(ziel);
    // Holds the generated pages and is deleted with them at the end. Declared before the form, it
    // outlives it.
    QTemporaryDir ordner;

    TFotoForm HauptForm;
    HauptForm.REdKlar->TextSetzen(
        QStringLiteral("<html><body>\n<p>Hallo Welt</p>\n</body></html>"));
    HauptForm.EdEmail->setText(QStringLiteral("info@example.org"));
    HauptForm.EdBetreff->setText(QStringLiteral("Grüße & Co"));
    // The clicks come after the input is set, so that the pictures of both pages show a result as
    // well.
    HauptForm.BMailCodieren->click();
    HauptForm.BTextCodieren->click();
    HauptForm.show();

    // Runs once exec() has started the event loop. Called directly, the exit() at the end would
    // have no loop to stop, and exec() would then wait on.
    QTimer::singleShot(0, [&] {
        // Viele Dateien, damit der Fortschritt lange genug steht.
        QStringList dateien;
        for (int i = 0; i < 400; ++i) {
            const QString pfad = ordner.filePath(QStringLiteral("seite%1.htm").arg(i));
            QFile datei(pfad);
            gut = datei.open(QIODevice::WriteOnly) && gut;
            // ü and ß are single bytes here, not UTF-8. The literal is split because the "e" would
            // otherwise count as a hex digit of \xDF. One line has 40 bytes, so a page has 80,000
            // and all 400 together have 32 million.
            datei.write(QByteArray("<html><body><p>Gr\xFC\xDF"
                                   "e</p></body></html>\r\n")
                            .repeated(2000));
            dateien << pfad;
        }
        // Three entries are enough for the picture of the file page; the complete list is added
        // before the runs.
        HauptForm.LBDateien->addItems(dateien.mid(0, 3));

        const char* namen[] = {"hauptfenster-dateien", "hauptfenster-text", "hauptfenster-email"};
        for (int seite = 0; seite < 3; ++seite) {
            HauptForm.PageControl->setCurrentIndex(seite);
            if (seite == 1) HauptForm.REdKlar->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            Speichern(HauptForm, QString::fromLatin1(namen[seite]));
        }

        HauptForm.PageControl->setCurrentIndex(1);
        // createStandardContextMenu hands the menu over to the caller, hence the unique_ptr. The
        // menus of the menu bar further down are only borrowed from the form.
        std::unique_ptr<QMenu> kontext(HauptForm.REdKlar->createStandardContextMenu());
        MenueFotografieren(*kontext, HauptForm.REdKlar->mapToGlobal(QPoint(40, 20)),
                           QStringLiteral("kontextmenue-editor"));
        std::unique_ptr<QMenu> feldKontext(HauptForm.EdEmail->createStandardContextMenu());
        MenueFotografieren(*feldKontext, HauptForm.mapToGlobal(QPoint(40, 80)),
                           QStringLiteral("kontextmenue-feld"));
        MenueFotografieren(*HauptForm.MMProgramm, HauptForm.mapToGlobal(QPoint(0, 20)),
                           QStringLiteral("menue-programm"));
        MenueFotografieren(*HauptForm.MMHilfe, HauptForm.mapToGlobal(QPoint(80, 20)),
                           QStringLiteral("menue-hilfe"));

        HauptForm.OptionForm.EdHinweisLink->setText(QStringLiteral("https://example.org/"));
        HauptForm.OptionForm.EdNonce->setText(QStringLiteral("{{ csp_nonce }}"));
        ModalFotografieren([](QWidget&) { return QStringLiteral("optionen"); },
                           [&] {
                               // Scheduled before the dialog opens, since the next call keeps
                               // control until it is closed. The 50 ms leave the catcher, which
                               // looks every 5 ms, several chances to take the picture first.
                               QTimer::singleShot(50, &HauptForm.OptionForm, &QDialog::close);
                               HauptForm.MMOptionen->trigger();
                           });
        // The empty name keeps the catcher from saving the plain dialog again. ListeFotografieren
        // takes this picture itself and must do so before the dialog closes, so both stand in the
        // same timer call.
        ModalFotografieren([](QWidget&) { return QString(); },
                           [&] {
                               QTimer::singleShot(50, [&] {
                                   ListeFotografieren(*HauptForm.OptionForm.CBZeichensatz,
                                                      QStringLiteral("optionen-zeichensatz"));
                                   HauptForm.OptionForm.close();
                               });
                               HauptForm.MMOptionen->trigger();
                           });
        HauptForm.OptionForm.RBMailAdressen->setChecked(true);
        ModalFotografieren([](QWidget&) { return QStringLiteral("optionen-mail"); },
                           [&] {
                               QTimer::singleShot(50, &HauptForm.OptionForm, &QDialog::close);
                               HauptForm.MMOptionen->trigger();
                           });
        ModalFotografieren([](QWidget&) { return QStringLiteral("ueber"); },
                           [&] {
                               QTimer::singleShot(50, &HauptForm.UeberForm, &QDialog::close);
                               HauptForm.MMUeber->trigger();
                           });
        ModalFotografieren([](QWidget&) { return QStringLiteral("dateidialog"); },
                           [&] {
                               // Im Ordner der Seiten, damit Größen zu sehen sind.
                               const QString vorher = QDir::currentPath();
                               QDir::setCurrent(ordner.path());
                               HauptForm.EchterDialog();
                               QDir::setCurrent(vorher);
                           });

        // Die Dateiläufe in der Vorgabe, der JavaScript-Codierung.
        HauptForm.OptionForm.RBJavaScriptCodierungVer1->setChecked(true);
        HauptForm.PageControl->setCurrentIndex(0);
        HauptForm.LBDateien->clear();
        HauptForm.LBDateien->addItems(dateien);
        // Picks the name by the type of window; what is neither message nor report counts as the
        // progress. Callers pass an empty text for windows that should only be closed.
        const auto art = [](QWidget& fenster, const QString& meldung, const QString& bericht,
                            const QString& fortschritt) {
            if (qobject_cast<QMessageBox*>(&fenster)) return meldung;
            if (qobject_cast<TBerichtForm*>(&fenster)) return bericht;
            return fortschritt;
        };
        // Abbrechen: der Fortschritt, nachdem "Abbrechen" gedrückt ist, dann der Bericht.
        ModalFotografieren(
            [&](QWidget& fenster) {
                // Two pictures of one window: the first is saved here, then the button is clicked
                // and processEvents lets the window react. The returned name makes the catcher
                // take the second.
                if (!qobject_cast<QMessageBox*>(&fenster) &&
                    !qobject_cast<TBerichtForm*>(&fenster)) {
                    Speichern(fenster, QStringLiteral("fortschritt"));
                    for (QPushButton* knopf : fenster.findChildren<QPushButton*>())
                        knopf->click();
                    QApplication::processEvents();
                    return QStringLiteral("fortschritt-abbrechen");
                }
                return art(fenster, QString(), QStringLiteral("bericht-abgebrochen"), QString());
            },
            [&] { HauptForm.BDateienKonvertieren->click(); });
        // The same 400 entries once more, after the cancelled run may already have converted some
        // of them.
        ModalFotografieren(
            [&](QWidget& fenster) {
                return art(fenster, QStringLiteral("meldung-fertig"),
                           QStringLiteral("bericht-uebersprungen"), QString());
            },
            [&] { HauptForm.BDateienKonvertieren->click(); });
        // Relies on the backup copies that the two conversions before it have left in the folder.
        ModalFotografieren(
            [&](QWidget& fenster) {
                return art(fenster, QString(), QStringLiteral("bericht-zurueckgesetzt"),
                           QStringLiteral("fortschritt-zuruecksetzen"));
            },
            [&] { HauptForm.BDateienZuruecksetzen->click(); });
        // Ein zweites Zurücksetzen: nichts mehr zurückzusetzen, kein Fehler.
        ModalFotografieren(
            [&](QWidget& fenster) {
                return art(fenster, QString(), QStringLiteral("bericht-nichts-zurueckzusetzen"),
                           QString());
            },
            [&] { HauptForm.BDateienZuruecksetzen->click(); });
        // Schließen während des Laufs fragt; "Nein" lässt ihn weiterlaufen. Große
        // Seiten, damit der Lauf noch läuft, wenn die Frage kommt.
        HauptForm.LBDateien->clear();
        // 14 bytes repeated 40,000 times make 560,000 bytes a page, seven times as much as the
        // pages above.
        const QByteArray gross = QByteArray("<p>Gr\xFC\xDF"
                                            "e</p>\r\n")
                                     .repeated(40000);
        for (int i = 0; i < 20; ++i) {
            const QString pfad = ordner.filePath(QStringLiteral("gross%1.htm").arg(i));
            QFile datei(pfad);
            if (datei.open(QIODevice::WriteOnly)) datei.write(gross);
            HauptForm.LBDateien->addItem(pfad);
        }
        ModalFotografieren(
            [&](QWidget& fenster) {
                if (qobject_cast<QMessageBox*>(&fenster)) return QStringLiteral("frage-schliessen");
                // Started by the progress window. The close is put off with a timer so that this
                // callback has returned before the question opens an event loop of its own; the
                // catcher can then find the question. windowHandle() is set because the form has
                // been shown.
                if (!qobject_cast<TBerichtForm*>(&fenster))
                    QTimer::singleShot(0, &HauptForm, [&] { HauptForm.windowHandle()->close(); });
                return QString();
            },
            [&] { HauptForm.BDateienKonvertieren->click(); });
        HauptForm.LBDateien->clear();
        HauptForm.LBDateien->addItems(dateien.mid(0, 2));
        // Was not created, and stands third among six entries, so that the report shows an error
        // with successful pages before and after it.
        HauptForm.LBDateien->addItem(ordner.filePath(QStringLiteral("fehlt.htm")));
        HauptForm.LBDateien->addItems(dateien.mid(2, 3));
        ModalFotografieren(
            [&](QWidget& fenster) {
                return art(fenster, QString(), QStringLiteral("bericht-konvertieren-fehler"),
                           QString());
            },
            [&] { HauptForm.BDateienKonvertieren->click(); });
        // 300 Seiten ohne Sicherungskopie: der Bericht bleibt auf dem Bildschirm.
        HauptForm.LBDateien->clear();
        // None of these 300 files exists, so every entry of the reset fails and the report gets as
        // long as the list.
        for (int i = 0; i < 300; ++i)
            HauptForm.LBDateien->addItem(ordner.filePath(QStringLiteral("ohne%1.htm").arg(i)));
        ModalFotografieren(
            [&](QWidget& fenster) {
                return art(fenster, QString(), QStringLiteral("bericht-zuruecksetzen-fehler"),
                           QString());
            },
            [&] { HauptForm.BDateienZuruecksetzen->click(); });
        HauptForm.LBDateien->clear();
        HauptForm.LBDateien->addItems(dateien.mid(0, 3));

        // Ein großer Text wird neben dem Fenster umgewandelt: der Hinweis in der
        // Knopfleiste, solange es dauert.
        HauptForm.PageControl->setCurrentWidget(HauptForm.TabSheetText);
        // A line has 33 characters, but the limit is divided by 30, which puts the text about a
        // tenth above it. Were GrossAb 3000, there would be 100 lines with 3300 characters.
        HauptForm.REdKlar->TextSetzen(
            QStringLiteral("<p>Grüße aus dem Hintergrund</p>\n").repeated(TRichEdit::GrossAb / 30));
        HauptForm.BTextCodieren->click();
        // Taken straight after the click, without processEvents in between, which could let the
        // result arrive and clear the note.
        Speichern(HauptForm, QStringLiteral("hauptfenster-text-arbeit"));
        // The status text becomes empty when the work is done. Waiting for that keeps the note out
        // of the small pictures that follow; events have to be handled meanwhile, or the result
        // could not reach the form.
        while (!HauptForm.LabelStatus->text().isEmpty())
            QApplication::processEvents(QEventLoop::AllEvents, 20);

        // Kleinste Fenstergröße: nichts darf sich überdecken.
        HauptForm.resize(HauptForm.minimumSizeHint());
        // Reuses the names from the first round with a suffix, so each page has its large and
        // small picture side by side.
        for (int seite = 0; seite < 3; ++seite) {
            HauptForm.PageControl->setCurrentIndex(seite);
            QApplication::processEvents();
            Speichern(HauptForm, QString::fromLatin1(namen[seite]) + QStringLiteral("-minimal"));
        }
        SymbolFotografieren();
        // Ends exec() below, which returns this value to main.
        anwendung.exit(gut ? 0 : 1);
    });
    return anwendung.exec();
}
