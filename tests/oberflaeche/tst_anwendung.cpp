// Das Anwendungsobjekt: allgemeine Fehlerbehandlung (ein Fehler aus einer
// Behandlung endet in ihr als Fehlerkasten), Deutsch auch in Qts eigenen Teilen, eine
// Schrift für alle Fenster, Programmsymbol und Desktop-Name.
#include "oberflaeche/anwendung.h"
#include "oberflaeche/hauptform.h"
#include "oberflaeche/optionen.h"
#include "oberflaeche/richedit.h"
#include "oberflaeche/ueber.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <set>

#include <stdexcept>

namespace {

// LC_ALL, bevor die Anwendung entstand.
QByteArray umgebungVorher;
// A separate flag is needed because qgetenv returns an empty array both for a variable that is
// unset and for one that is set to nothing. Main fills the flag and the value before TAnwendung
// exists; DeutschInJederUmgebung compares both with the state afterwards.
bool umgebungGesetzt = false;

// Receiver whose handler throws either a std::exception or a plain int, so that FehlerAusEreignis
// reaches both kinds of error handling. Standard has to be set before the event loop delivers the
// trigger.
class TWerfer : public QObject {
  public:
    bool Standard = true;

    void Werfen() {
        // The text deliberately carries no full stop: the expected message in
        // FehlerAusEreignis_data ends with one, so the handling has to add it.
        if (Standard) throw std::runtime_error("Datei /tmp/ä.htm kann nicht erstellt werden");
        throw 42;
    }
};

// Die Texte der Einträge ohne Tastenkürzel; Trennlinien fallen weg.
QStringList Eintraege(const QMenu& menue) {
    QStringList texte;
    for (const QAction* aktion : menue.actions()) {
        // Qt puts the shortcut behind a tab in the same text. Field 0 of "&Kopieren", tab,
        // "Ctrl+C" is "&Kopieren"; a text without a tab comes back whole.
        if (!aktion->isSeparator()) texte << aktion->text().section(QLatin1Char('\t'), 0, 0);
    }
    return texte;
}

// The data table stores these values as int and the test casts them back, so the enum needs no
// registration as a metatype.
enum TQtTeil { qtEditorMenue, qtFeldMenue, qtDateidialog };

QStringList Texte(TQtTeil teil) {
    switch (teil) {
    case qtEditorMenue: {
        TRichEdit editor;
        editor.setPlainText(QStringLiteral("x"));
        // The caller owns a menu from createStandardContextMenu. Declared after the editor, it is
        // destroyed first, while the editor its actions refer to still exists.
        const std::unique_ptr<QMenu> menue(editor.createStandardContextMenu());
        return Eintraege(*menue);
    }
    case qtFeldMenue: {
        QLineEdit feld(QStringLiteral("x"));
        const std::unique_ptr<QMenu> menue(feld.createStandardContextMenu());
        return Eintraege(*menue);
    }
    case qtDateidialog: {
        QFileDialog dialog;
        // A native dialog has no Qt child widgets, and the searches below would find nothing. The
        // labels are looked up by the object names Qt gives them in its own dialog.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QStringList texte;
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
            texte << dialog.findChild<QLabel*>(QLatin1String(name))->text();
        for (const QAbstractButton* knopf : dialog.findChild<QDialogButtonBox*>()->buttons())
            texte << knopf->text();
        return texte;
    }
    }
    return {};
}

} // namespace

class TAnwendungTest : public QObject {
    Q_OBJECT
  private slots:
    void FehlerAusEreignis_data();
    void FehlerAusEreignis();
    void QtSprichtDeutsch_data();
    void QtSprichtDeutsch();
    void DeutschInJederUmgebung();
    void EineSchrift();
    void Symbol();
};

void TAnwendungTest::FehlerAusEreignis_data() {
    QTest::addColumn<bool>("standard");
    QTest::addColumn<QString>("meldung");
    QTest::newRow("std::exception")
        << true << QStringLiteral("Datei /tmp/ä.htm kann nicht erstellt werden.");
    QTest::newRow("anderer Fehler") << false << QStringLiteral("Unbekannter Fehler.");
}

void TAnwendungTest::FehlerAusEreignis() {
    QFETCH(bool, standard);
    QFETCH(QString, meldung);
    QString titel, text;
    QMessageBox::Icon symbol = QMessageBox::NoIcon;
    QTimer schliessen;
    // The error box is modal and runs its own event loop, in which this timer keeps firing. The
    // properties are read before done() closes the box, because afterwards the box may be gone.
    connect(&schliessen, &QTimer::timeout, [&] {
        if (auto* kasten = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            titel = kasten->windowTitle();
            text = kasten->text();
            symbol = kasten->icon();
            kasten->done(QMessageBox::Ok);
        }
    });
    schliessen.start(10);
    TWerfer werfer;
    werfer.Standard = standard;
    // Aus der Ereignisschleife wie jede Behandlung: was durchkäme, beendete den Test.
    QTimer ausloeser;
    ausloeser.setSingleShot(true);
    Verbinden(&ausloeser, &QTimer::timeout, &werfer, &TWerfer::Werfen);
    ausloeser.start(0);
    // The title is filled only once a box has been caught, so waiting for it covers both the
    // delayed trigger and the poll every 10 ms. Without a box the wait times out and the test
    // fails.
    QTRY_VERIFY(!titel.isEmpty());
    QCOMPARE(titel, QStringLiteral("Seiten-Mantel"));
    QCOMPARE(text, meldung);
    QCOMPARE(symbol, QMessageBox::Critical);
}

void TAnwendungTest::QtSprichtDeutsch_data() {
    QTest::addColumn<int>("teil");
    QTest::addColumn<QStringList>("erwartet");
    const QStringList bearbeiten{"&Rückgängig", "Wieder&herstellen", "&Ausschneiden",  "&Kopieren",
                                 "Einf&ügen",   "Löschen",           "Alles auswählen"};
    QTest::newRow("Kontextmenü eines Editors") << int(qtEditorMenue) << bearbeiten;
    QTest::newRow("Kontextmenü eines Eingabefelds") << int(qtFeldMenue) << bearbeiten;
    QTest::newRow("Dateidialog") << int(qtDateidialog)
                                 << QStringList{"Suchen in:", "Datei&name:", "Dateien des Typs:",
                                                "&Öffnen", "Abbrechen"};
}

void TAnwendungTest::QtSprichtDeutsch() {
    QFETCH(int, teil);
    QFETCH(QStringList, erwartet);
    QCOMPARE(Texte(TQtTeil(teil)), erwartet);
}

// ctest startet diesen Test mit LANG und LC_ALL auf C.UTF-8, wie eine Shell
// oft eingestellt ist: Größen und Daten im Dateidialog sind trotzdem deutsch,
// und Programme, die das Programm startet, bekommen die Umgebung unverändert.
void TAnwendungTest::DeutschInJederUmgebung() {
    QCOMPARE(QLocale::system().name(), QStringLiteral("de_DE"));
    QCOMPARE(QLocale().name(), QStringLiteral("de_DE"));
    QCOMPARE(qEnvironmentVariableIsSet("LC_ALL"), umgebungGesetzt);
    QCOMPARE(qgetenv("LC_ALL"), umgebungVorher);

    QTemporaryDir ordner;
    QVERIFY(ordner.isValid());
    const QString pfad = ordner.filePath(QStringLiteral("seite.htm"));
    QFile datei(pfad);
    QVERIFY(datei.open(QIODevice::WriteOnly));
    // The size is chosen for its decimals: 12493 / 1024 is 12.2002, shown as "12,20 KiB". The
    // comma is the German decimal sign; a C locale would give a point.
    datei.write(QByteArray(12493, 'x'));
    // Flushed before the time is set: data still in the buffer would be written at close() and
    // move the modification time to the present.
    QVERIFY(datei.flush());
    QVERIFY(datei.setFileTime(QDateTime(QDate(2026, 12, 17), QTime(14, 5)),
                              QFileDevice::FileModificationTime));
    datei.close();
    QFileDialog dialog(nullptr, QString(), ordner.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    auto* modell = dialog.findChild<QFileSystemModel*>();
    QVERIFY(modell);
    // QFileSystemModel reads the folder in the background, so the size column is waited for. Once
    // it is there, the date in column 3 can be compared directly.
    QTRY_COMPARE(modell->data(modell->index(pfad).siblingAtColumn(1)).toString(),
                 QStringLiteral("12,20 KiB"));
    QCOMPARE(modell->data(modell->index(pfad).siblingAtColumn(3)).toString(),
             QStringLiteral("17.12.26 14:05"));
}

// Menüs, Meldungen, Dialoge und der Fortschritt sind eigene Fenster und erben
// die Schrift des Hauptfensters nicht von selbst.
void TAnwendungTest::EineSchrift() {
    THauptForm form;
    // QFontInfo describes the font really used after matching, so the comparison below holds even
    // when two QFont requests differ but end in the same family and size.
    const QFontInfo soll(form.font());
    QMessageBox kasten(&form);
    QFileDialog dialog(&form);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QDialog fortschritt(&form);
    auto* balken = new QProgressBar(&fortschritt);
    const QWidget* fenster[] = {form.MMProgramm,
                                form.MMHilfe,
                                &kasten,
                                &dialog,
                                dialog.findChild<QLabel*>(QStringLiteral("lookInLabel")),
                                balken};
    for (const QWidget* w : fenster) {
        const QFontInfo ist(w->font());
        QCOMPARE(ist.family(), soll.family());
        QCOMPARE(ist.pixelSize(), soll.pixelSize());
    }
}

void TAnwendungTest::Symbol() {
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("seitenmantel"));
    THauptForm form;
    QMessageBox kasten(&form);
    const QWidget* fenster[] = {&form, &form.OptionForm, &form.UeberForm, &kasten};
    for (const QWidget* w : fenster) {
        const QIcon symbol = w->windowIcon();
        for (const int groesse : {16, 24, 32, 48, 64, 128, 256})
            QVERIFY2(symbol.availableSizes().contains(QSize(groesse, groesse)),
                     qPrintable(QString::number(groesse)));
    }
    // Lesbar heißt hier: ein eigenes Bild mit mehreren Farben, keine leere Fläche.
    const QImage klein = form.windowIcon().pixmap(16, 16).toImage();
    std::set<QRgb> farben;
    for (int y = 0; y < klein.height(); ++y)
        for (int x = 0; x < klein.width(); ++x)
            farben.insert(klein.pixel(x, y));
    // The set holds each colour value once, transparency included, so an empty or single-coloured
    // image yields a size of 1 and fails.
    QVERIFY(farben.size() >= 5);
    // Auf ganzen Pixeln gezeichnet: keine halbdurchsichtigen Kantenpixel, die
    // das kleine Symbol verwischen.
    for (const int groesse : {16, 24}) {
        const QImage bild = form.windowIcon().pixmap(groesse, groesse).toImage();
        for (int y = 0; y < bild.height(); ++y)
            for (int x = 0; x < bild.width(); ++x) {
                const int alpha = qAlpha(bild.pixel(x, y));
                QVERIFY2(alpha == 0 || alpha == 255,
                         qPrintable(QStringLiteral("%1: %2,%3").arg(groesse).arg(x).arg(y)));
            }
    }
}

int main(int argc, char** argv) {
    // Both reads must come before TAnwendung is constructed; afterwards they would record what its
    // constructor left and the comparison in DeutschInJederUmgebung would prove nothing.
    umgebungGesetzt = qEnvironmentVariableIsSet("LC_ALL");
    umgebungVorher = qgetenv("LC_ALL");
    TAnwendung anwendung(argc, argv);
    TAnwendungTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_anwendung.moc"
