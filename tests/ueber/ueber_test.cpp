// Der Dialog "Über das Programm" und die Ziele, die er und "Liesmich" der Arbeitsumgebung
// übergeben.
#include "codierung/einstellungen.h"
#include "oberflaeche/hauptform.h"
#include "oberflaeche/shell.h"
#include "oberflaeche/ueber.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

namespace {
// Tests the dialog TUeberForm and the commands that open liesmich.txt, without starting a browser
// or mail program. Before each run init() diverts the shell calls into the list geoeffnet; the
// tests click labels, buttons or menu actions and then compare that list with the expected
// targets. Other tests build the dialog with fixed addresses and check its texts, fonts, positions
// and sizes. Modal dialogs block their caller, so the tests queue the closing click before they
// open one.
QString AusUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Eine beim Bauen eingestellte Homepage und Mailadresse; die Vorgabe ist keine.
constexpr std::string_view Homepage = "https://seitenmantel.example.org/";
constexpr std::string_view Mail = "kontakt@seitenmantel.example.org";

// Expected second part of the text in LFreeware; hinweis() compares it word for word.
const QString Verweis =
    QStringLiteral("Zum Sinn und Zweck sowie zur Funktionsweise siehe Datei liesmich.txt");
} // namespace

// Qt Test calls each private slot as a test. A slot ending in _data fills the table for the slot
// of the same name, which then runs once per row; init() and cleanup() enclose each of these runs.
class UeberTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void texte_data();
    void texte();
    void hinweis();
    void autorzeile();
    void ohneAdressen_data();
    void ohneAdressen();
    void schrift();
    void ohneSchema_data();
    void ohneSchema();
    void links_data();
    void links();
    void keinLinkKlick_data();
    void keinLinkKlick();
    void schliessenUndWiederOeffnen();
    void lage_data();
    void lage();
    void nichtsAbgeschnitten();
    void liesmichNebenDemProgramm();
    void menueLiesmich();
    void menueUeber();
    void bildschirmfoto();

  private:
    // Targets in the order they were handed to the shell. Since init() empties the list, a size of
    // 1 means that this run opened exactly one target.
    QList<QUrl> geoeffnet;
};

void UeberTest::init() {
    geoeffnet.clear();
    // The lambda holds this, so it must not stay installed longer than the test object lives;
    // cleanup() replaces it with an empty function.
    ShellUmleiten([this](const QUrl& ziel) { geoeffnet.append(ziel); });
}

void UeberTest::cleanup() {
    ShellUmleiten({});
}

void UeberTest::texte_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("Programmname") << "LProgname"
                                  << "Seitenmantel 1.2.1";
    QTest::newRow("Mail-Beschriftung") << "Label1"
                                       << "Mail:";
    QTest::newRow("Mailadresse") << "LMailadresse" << AusUtf8(Mail);
    // Unabhängig von OhneSchema ermittelt: QUrl ohne Schema lässt "//" vorn stehen.
    QTest::newRow("Homepage ohne Schema")
        << "LHomepage" << QUrl(AusUtf8(Homepage)).toString(QUrl::RemoveScheme).mid(2);
}

void UeberTest::texte() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    // The controls are found by object name, so the names in the table must match those set in the
    // dialog. QVERIFY leaves the function if none is found, before the pointer is used.
    TUeberForm form(nullptr, Homepage, Mail);
    auto* label = form.findChild<QLabel*>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
}

void UeberTest::hinweis() {
    TUeberForm form(nullptr, Homepage, Mail);
    // Three line breaks in a row separate the terms from the reference to liesmich.txt. Exactly
    // two parts means that this separator occurs once.
    const QStringList teile = form.LFreeware->text().split(QStringLiteral("\r\n\r\n\r\n"));
    QCOMPARE(teile.size(), 2);
    QCOMPARE(teile[1], Verweis);
    const QString bedingungen = teile[0];
    // Ein Absatz aus drei Sätzen, ohne eigene Zeilenumbrüche.
    QVERIFY(!bedingungen.contains(QLatin1Char('\r')) && !bedingungen.contains(QLatin1Char('\n')));
    QVERIFY(bedingungen.endsWith(QLatin1Char('.')));
    // Three sentences have two full stops followed by a space; the third stands at the end of the
    // text and is checked above.
    QCOMPARE(bedingungen.count(QStringLiteral(". ")), 2);
    QVERIFY(form.LFreeware->wordWrap());
    QCOMPARE(form.windowTitle(), QStringLiteral("Über das Programm"));
    QCOMPARE(form.BUeberSchliessen->text(), QStringLiteral("Schließen"));
}

void UeberTest::autorzeile() {
    TUeberForm form(nullptr, Homepage, Mail);
    const QString zeile = form.Label2->text();
    QVERIFY2(zeile.startsWith(QStringLiteral("Autor: ")), qPrintable(zeile));
    QVERIFY2(zeile.endsWith(QStringLiteral(", Homepage:")), qPrintable(zeile));
    // The beginning and end would also match with nothing between them. Only a line longer than
    // these 18 characters contains a name.
    QVERIFY(zeile.size() > QStringLiteral("Autor: , Homepage:").size());
}

void UeberTest::ohneAdressen_data() {
    QTest::addColumn<QString>("homepage");
    QTest::addColumn<QString>("mail");
    QTest::newRow("keine") << ""
                           << "";
    QTest::newRow("nur Homepage") << "https://a.de/"
                                  << "";
    QTest::newRow("nur Mail") << ""
                              << "a@b.de";
}

// Was nicht eingestellt ist, zeigt der Dialog nicht, auch keinen Platzhalter;
// das Übrige bleibt, wie es ist.
void UeberTest::ohneAdressen() {
    QFETCH(QString, homepage);
    QFETCH(QString, mail);
    // Declared before the form and therefore destroyed after it, so the characters stay valid
    // throughout its life.
    const std::string h = homepage.toStdString();
    const std::string m = mail.toStdString();
    TUeberForm form(nullptr, h, m);
    // isVisible() is true only once the window itself is shown; before that, the checks below
    // would see every label as hidden.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.LHomepage->isVisible(), !homepage.isEmpty());
    QCOMPARE(form.Label1->isVisible(), !mail.isEmpty());
    QCOMPARE(form.LMailadresse->isVisible(), !mail.isEmpty());
    QCOMPARE(form.Label2->text(), homepage.isEmpty()
                                      ? QStringLiteral("Autor: Seitenmantel-Projekt")
                                      : QStringLiteral("Autor: Seitenmantel-Projekt, Homepage:"));
    QVERIFY(form.LFreeware->geometry().bottom() < form.Label2->y());
}

void UeberTest::schrift() {
    TUeberForm form(nullptr, Homepage, Mail);
    QVERIFY(form.LProgname->font().bold());
    // pixelSize() returns -1 for a font set in points, so this comparison also requires LProgname
    // to have its size set in pixels.
    QVERIFY(form.LProgname->font().pixelSize() > form.LFreeware->font().pixelSize());
    for (QLabel* label : {form.LFreeware, form.Label2, form.LHomepage, form.LMailadresse})
        QVERIFY2(!label->font().bold(), qPrintable(label->objectName()));
}

// The rows expect a cut only after a real scheme: a letter first, then letters, digits or signs
// such as plus, followed by "://". Anything else has to come back unchanged.
void UeberTest::ohneSchema_data() {
    QTest::addColumn<QString>("adresse");
    QTest::addColumn<QString>("anzeige");
    QTest::newRow("https") << "https://seitenmantel.example.org/"
                           << "seitenmantel.example.org/";
    QTest::newRow("http mit Pfad") << "http://a.de/x/y.htm"
                                   << "a.de/x/y.htm";
    QTest::newRow("nur das erste Schema") << "https://a.de/?z=http://b.de"
                                          << "a.de/?z=http://b.de";
    QTest::newRow("ohne Schema") << "www.a.de"
                                 << "www.a.de";
    QTest::newRow("Schema mit Plus und Ziffer") << "svn+ssh2://a.de/r"
                                                << "a.de/r";
    // A search for the first "://" alone would leave "b.de" here. The text before it contains "/"
    // and "?", so it is no scheme.
    QTest::newRow("ohne Schema, :// im Parameter") << "www.a.de/?z=http://b.de"
                                                   << "www.a.de/?z=http://b.de";
    QTest::newRow("Schema beginnt mit Ziffer") << "1a://b.de"
                                               << "1a://b.de";
    QTest::newRow("nur ://") << "://a.de"
                             << "://a.de";
    QTest::newRow("Doppelpunkt ohne Schrägstriche") << "mailto:a@b.de"
                                                    << "mailto:a@b.de";
    QTest::newRow("leer") << ""
                          << "";
}

void UeberTest::ohneSchema() {
    QFETCH(QString, adresse);
    QFETCH(QString, anzeige);
    // The view below points into this array, so it needs a name; a temporary would be gone after
    // its own statement.
    const QByteArray bytes = adresse.toUtf8();
    QCOMPARE(OhneSchema(std::string_view(bytes.constData(), bytes.size())), anzeige);
}

void UeberTest::links_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ziel");
    // Die Homepage mit Schema, obwohl die Beschriftung es nicht zeigt.
    QTest::newRow("Homepage") << "LHomepage" << AusUtf8(Homepage);
    QTest::newRow("Mail") << "LMailadresse"
                          << QStringLiteral("mailto:") + AusUtf8(Mail) +
                                 QStringLiteral("?subject=Seitenmantel");
}

void UeberTest::links() {
    QFETCH(QString, name);
    QFETCH(QString, ziel);
    TUeberForm form(nullptr, Homepage, Mail);
    auto* label = form.findChild<QLabel*>(name);
    QVERIFY(label);
    // Without a position, mouseClick hits the centre of the label.
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(geoeffnet.size(), 1);
    QCOMPARE(geoeffnet[0].toString(), ziel);
    QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
}

// Two groups: the links must ignore the right button, and the plain labels must ignore the left
// one that works on links.
void UeberTest::keinLinkKlick_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Qt::MouseButton>("taste");
    QTest::newRow("rechte Taste auf Homepage") << "LHomepage" << Qt::RightButton;
    QTest::newRow("rechte Taste auf Mail") << "LMailadresse" << Qt::RightButton;
    QTest::newRow("Autorzeile") << "Label2" << Qt::LeftButton;
    QTest::newRow("Mail-Beschriftung") << "Label1" << Qt::LeftButton;
    QTest::newRow("Hinweis") << "LFreeware" << Qt::LeftButton;
}

void UeberTest::keinLinkKlick() {
    QFETCH(QString, name);
    QFETCH(Qt::MouseButton, taste);
    TUeberForm form(nullptr, Homepage, Mail);
    auto* label = form.findChild<QLabel*>(name);
    QVERIFY(label);
    QTest::mouseClick(label, taste);
    QVERIFY(geoeffnet.isEmpty());
}

void UeberTest::schliessenUndWiederOeffnen() {
    TUeberForm form(nullptr, Homepage, Mail);
    // Takes a snapshot of all labels in the panel as name=text, so that a text changed by closing
    // or reopening shows up in the comparison.
    const auto texte = [&form] {
        QStringList ergebnis;
        for (QLabel* label : form.Panel->findChildren<QLabel*>())
            ergebnis << label->objectName() + QLatin1Char('=') + label->text();
        return ergebnis;
    };
    const QStringList vorher = texte();
    for (int mal = 0; mal < 2; ++mal) {
        // exec() returns only when the dialog closes, so the click has to be queued first. The
        // timer fires as soon as the dialog's own event loop runs. The second round uses the same
        // object and so tests reopening.
        QTimer::singleShot(0, form.BUeberSchliessen, [&form] {
            QVERIFY(form.isVisible());
            form.BUeberSchliessen->click();
        });
        form.exec();
        QVERIFY(form.isHidden());
        QCOMPARE(texte(), vorher);
    }
}

// Positions relative to the parent widget, valid while LFreeware is 121 pixels high; lage() adds
// any growth.
void UeberTest::lage_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("ort");
    QTest::newRow("Panel") << "Panel" << QPoint(0, 0);
    QTest::newRow("LProgname") << "LProgname" << QPoint(66, 12);
    QTest::newRow("LFreeware") << "LFreeware" << QPoint(6, 36);
    QTest::newRow("Label2") << "Label2" << QPoint(6, 168);
    QTest::newRow("Label1") << "Label1" << QPoint(108, 186);
    QTest::newRow("LMailadresse") << "LMailadresse" << QPoint(156, 186);
}

// Links und oben wie in der Vorlage; nur nach rechts und unten darf der Dialog wachsen,
// wenn längere Texte es verlangen.
void UeberTest::lage() {
    QFETCH(QString, name);
    QFETCH(QPoint, ort);
    TUeberForm form(nullptr, Homepage, Mail);
    auto* w = form.findChild<QWidget*>(name);
    QVERIFY(w);
    // Example: if LFreeware is 150 pixels high, zuwachs is 29 and Label2 is expected at (6, 197)
    // instead of (6, 168).
    const int zuwachs = form.LFreeware->height() - 121;
    QVERIFY(zuwachs >= 0);
    // Only controls below LFreeware move down with it. Those above 168, such as LProgname at 12,
    // must keep their place.
    const int unten = w->y() >= 168 ? zuwachs : 0;
    QCOMPARE(w->pos(), ort + QPoint(0, unten));
}

void UeberTest::nichtsAbgeschnitten() {
    TUeberForm form(nullptr, Homepage, Mail);
    QVERIFY(form.width() >= 301 && form.height() >= 238);
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.Panel->width(), form.width());

    const QRect tafel = form.Panel->contentsRect();
    for (QLabel* label : form.Panel->findChildren<QLabel*>()) {
        const QString name = label->objectName();
        QVERIFY2(tafel.contains(label->geometry()), qPrintable(name));
        // A wrapping label can be wide enough and still lose its last lines, so its height for the
        // given width counts. For a single line the width decides.
        if (label->wordWrap())
            QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(name));
        else
            QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(name));
    }
    // QRect::right() and bottom() name the last pixel inside the rectangle, so "less than" allows
    // neighbours to touch but not to overlap.
    QVERIFY(form.Label2->geometry().right() < form.LHomepage->x());
    QVERIFY(form.Label1->geometry().right() < form.LMailadresse->x());
    QVERIFY(form.LHomepage->geometry().bottom() < form.LMailadresse->y());
    QVERIFY(form.LFreeware->geometry().bottom() < form.Label2->y());

    // Der Knopf unter der Tafel, mit dem Abstand zum rechten Rand wie in der Vorlage.
    const QRect knopf = form.BUeberSchliessen->geometry();
    QCOMPARE(knopf.size(), QSize(75, 25));
    // The distance from the button's left edge to the right border stays 79 pixels. If the dialog
    // grows to 340, the button must stand at x = 261.
    QCOMPARE(form.width() - knopf.x(), 301 - 222);
    QVERIFY(knopf.y() > form.Panel->geometry().bottom());
    QVERIFY(form.rect().contains(knopf));
    // sizeHint() des Knopfs enthält die Mindestbreite des Stils; es zählt nur die Beschriftung.
    const QFontMetrics masse(form.BUeberSchliessen->font());
    // With 12 pixels reserved for the border, the caption may take up at most 63 of the 75 pixels.
    QVERIFY(masse.horizontalAdvance(form.BUeberSchliessen->text()) + 12 <= knopf.width());
}

void UeberTest::liesmichNebenDemProgramm() {
    QTemporaryDir anderswo;
    QVERIFY(anderswo.isValid());
    const QString vorher = QDir::currentPath();
    QVERIFY(QDir::setCurrent(anderswo.path()));
    // Liegt im Arbeitsordner eine liesmich.txt, darf trotzdem nur die beim Programm zählen.
    QFile falsche(QDir(anderswo.path()).filePath(QStringLiteral("liesmich.txt")));
    QVERIFY(falsche.open(QIODevice::WriteOnly));
    falsche.close();

    LiesmichOeffnen();
    // Queried while the working directory is still the other one; a path that depends on it would
    // differ from erwartet.
    const QString pfad = LiesmichPfad();
    // Restored before the comparisons, because a failed one leaves the function at once and later
    // tests would start in the wrong directory. The temporary directory is also no longer in use
    // when it is deleted.
    QVERIFY(QDir::setCurrent(vorher));

    QCOMPARE(geoeffnet.size(), 1);
    QVERIFY(geoeffnet[0].isLocalFile());
    const QString erwartet =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("liesmich.txt"));
    QCOMPARE(geoeffnet[0].toLocalFile(), erwartet);
    QCOMPARE(pfad, erwartet);
    QVERIFY(QFileInfo(pfad).isAbsolute());
}

// Der Menübefehl des Hauptfensters, nicht nur die Hilfsfunktion.
void UeberTest::menueLiesmich() {
    THauptForm hauptForm;
    QTemporaryDir anderswo;
    QVERIFY(anderswo.isValid());
    const QString vorher = QDir::currentPath();
    QVERIFY(QDir::setCurrent(anderswo.path()));
    // trigger() runs directly connected slots before it returns, so the command does its work
    // while the other directory is current.
    hauptForm.MMLiesmich->trigger();
    QVERIFY(QDir::setCurrent(vorher));

    QCOMPARE(geoeffnet.size(), 1);
    QCOMPARE(geoeffnet[0].toLocalFile(),
             QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("liesmich.txt")));
}

void UeberTest::menueUeber() {
    THauptForm hauptForm;
    TUeberForm* ueberForm = &hauptForm.UeberForm;
    bool modalGezeigt = false;
    // Queued before trigger(), which does not return while the modal dialog is open. The lambda
    // only records what it sees and always clicks, so the dialog closes even if the state is
    // wrong; the check follows afterwards.
    QTimer::singleShot(0, ueberForm, [&] {
        // Being visible is not enough: a dialog opened with show() alone would not be the active
        // modal widget.
        modalGezeigt = ueberForm->isVisible() && QApplication::activeModalWidget() == ueberForm;
        ueberForm->BUeberSchliessen->click();
    });
    hauptForm.MMUeber->trigger();
    QVERIFY(modalGezeigt);
    QVERIFY(ueberForm->isHidden());
    // Opening and closing the dialog must not start a link by itself.
    QVERIFY(geoeffnet.isEmpty());
}

void UeberTest::bildschirmfoto() {
    TUeberForm form(nullptr, Homepage, Mail);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QImage bild = form.grab().toImage();
    // grab() delivers device pixels. At a ratio of 2, a form of 301 by 238 gives an image of 602
    // by 476, which the division brings back to the size of the form.
    QCOMPARE(bild.size() / bild.devicePixelRatio(), form.size());
    const QString datei =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ueber.png"));
    // The image lies next to the test program and replaces the one from the previous run; on
    // failure the message names the path.
    QVERIFY2(bild.save(datei), qPrintable(datei));
}

// Creates main() with a QApplication, which the widgets need. The moc file has to be included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(UeberTest)
#include "ueber_test.moc"
