// Hauptfenster: Umwandeln auf Text- und e-Mail-Seite, Zwischenablage,
// Registerwechsel und die Dateiliste mit ihrem Lauf.
#include "codierung/maillink.h"
#include "codierung/seite.h"
#include "oberflaeche/dateiliste.h"
#include "oberflaeche/hauptform.h"
#include "oberflaeche/optionen.h"
#include "oberflaeche/richedit.h"
#include "oberflaeche/spinedit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <string>

Q_DECLARE_METATYPE(TZeichensatz)
Q_DECLARE_METATYPE(std::string)

namespace {

// Hauptfenster mit vorgegebener Dateiauswahl statt des modalen Dialogs.
class TPruefForm : public THauptForm {
  public:
    QStringList Auswahl;

    QStringList EchterDialog() { return THauptForm::OpenDialogExecute(); }

  protected:
    QStringList OpenDialogExecute() override { return Auswahl; }
};

struct TMeldung {
    QString titel;
    QString text;
    QMessageBox::Icon symbol;
    bool knopfFrei; // Zustand von "&Konvertieren", während die Meldung steht
};

// Schließt jeden Meldungskasten, sobald er modal erscheint, und merkt ihn sich.
class TMeldungsfaenger {
  public:
    explicit TMeldungsfaenger(const QPushButton* knopf) : knopf_(knopf) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* kasten = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!kasten) return;
            Meldungen.append(
                {kasten->windowTitle(), kasten->text(), kasten->icon(), knopf_->isEnabled()});
            kasten->done(QMessageBox::Ok);
        });
        timer_.start(10);
    }
    QList<TMeldung> Meldungen;

  private:
    const QPushButton* knopf_;
    QTimer timer_;
};

QByteArray Lesen(const QString& pfad) {
    QFile datei(pfad);
    return datei.open(QIODevice::ReadOnly) ? datei.readAll() : QByteArray("(fehlt)");
}

void Schreiben(const QString& pfad, const QByteArray& inhalt) {
    QFile datei(pfad);
    QVERIFY(datei.open(QIODevice::WriteOnly));
    datei.write(inhalt);
}

QString OhneCR(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace

class THauptFormTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    void Anfangszustand();
    void TextKonvertieren_data();
    void TextKonvertieren();
    void MailLink_data();
    void MailLink();
    void BetreffUnterDerAdresse();
    void TextImMailModus();
    void Spiegeln_data();
    void Spiegeln();
    void Kopieren_data();
    void Kopieren();
    void Registerwechsel_data();
    void Registerwechsel();
    void AltKNurVordersteSeite();
    void MenueOptionenZeigtEigenenDialog();
    void Dateidialog();
    void DateienWaehlen_data();
    void DateienWaehlen();
    void Entfernen_data();
    void Entfernen();
    void Ablegen();
    void LeereListe();
    void DateilaufMitFehler();
    void Zuruecksetzen();
    void ZuruecksetzenMitFehlern();
    void Dateilauf_data();
    void Dateilauf();

  private:
    void Zeigen();
    std::unique_ptr<TPruefForm> form;
    TOptionForm* optionen = nullptr;
};

void THauptFormTest::init() {
    form = std::make_unique<TPruefForm>();
    optionen = &form->OptionForm;
}

void THauptFormTest::cleanup() {
    form.reset();
}

void THauptFormTest::Zeigen() {
    form->show();
    QApplication::setActiveWindow(form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void THauptFormTest::Anfangszustand() {
    Zeigen();
    QCOMPARE(form->PageControl->currentWidget(), form->TabSheetDateien);
    QVERIFY(form->MMOptionen->isEnabled());
    QVERIFY(form->CBSicherungskopien->isChecked());
    QVERIFY(form->CBManuelleBeschreibung->isChecked());
    QVERIFY(form->CBBeschrCodieren->isChecked());
    QVERIFY(!form->TimerKlartext->isActive());
    QVERIFY(!form->TimerCode->isActive());
    QCOMPARE(form->TimerKlartext->interval(), 2000);
    QCOMPARE(form->TimerCode->interval(), 2000);
}

void THauptFormTest::TextKonvertieren_data() {
    QTest::addColumn<bool>("html");
    QTest::addColumn<int>("zeichensatzWahl");
    QTest::addColumn<QString>("klartext");
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<TZeichensatz>("zeichensatz");

    const QString seite = QStringLiteral("<p>Grüße €</p>\n<b>x</b>");
    const std::string seite1252 = "<p>Gr\xFC\xDF"
                                  "e \x80</p>\r\n<b>x</b>";
    QTest::newRow("JavaScript") << false << 0 << seite << seite1252 << zsWindows1252;
    QTest::newRow("HTML") << true << 0 << seite << seite1252 << zsWindows1252;
    QTest::newRow("leerer Editor") << false << 0 << QString() << std::string() << zsWindows1252;
    QTest::newRow("automatisch mit fremdem Zeichen")
        << true << 0 << QStringLiteral("<p>ä→</p>") << std::string("<p>\xC3\xA4\xE2\x86\x92</p>")
        << zsUTF8;
    QTest::newRow("Windows-1252 mit fremdem Zeichen")
        << true << 2 << QStringLiteral("<p>ä→</p>") << std::string("<p>\xE4&#8594;</p>")
        << zsWindows1252;
    QTest::newRow("UTF-8 gewählt")
        << false << 1 << QStringLiteral("ä") << std::string("\xC3\xA4") << zsUTF8;
    // Im Editor stehen Zeichen: Shift_JIS codiert dieselben Codepunkte wie UTF-8.
    QTest::newRow("Shift_JIS gewählt") << true << 8 << QStringLiteral("<p>日本</p>")
                                       << std::string("<p>\xE6\x97\xA5\xE6\x9C\xAC</p>") << zsUTF8;
}

void THauptFormTest::TextKonvertieren() {
    QFETCH(bool, html);
    QFETCH(int, zeichensatzWahl);
    QFETCH(QString, klartext);
    QFETCH(std::string, bytes);
    QFETCH(TZeichensatz, zeichensatz);
    if (html) optionen->RBHTMLCodierung->click();
    optionen->CBZeichensatz->setCurrentIndex(zeichensatzWahl);
    optionen->SpEdWieOft->setText(QStringLiteral("3"));
    form->REdKlar->setPlainText(klartext);
    form->REdCode->setPlainText(QStringLiteral("alt"));

    form->BTextCodieren->click();

    TCodierOptionen erwartet = optionen->AktuelleOptionen();
    erwartet.Zeichensatz = zeichensatz;
    const std::string ergebnis = SeiteCodieren(bytes, erwartet);
    const QString text =
        zeichensatz == zsUTF8 ? QString::fromUtf8(ergebnis) : QString::fromLatin1(ergebnis);
    QCOMPARE(form->REdCode->toPlainText(), OhneCR(text));
    QCOMPARE(form->REdKlar->toPlainText(), klartext);
}

void THauptFormTest::MailLink_data() {
    QTest::addColumn<QString>("adresse");
    QTest::addColumn<QString>("beschreibung");
    QTest::addColumn<bool>("codieren");
    QTest::addColumn<QString>("ergebnis");
    QTest::addColumn<QString>("betreff");

    const QString ziel = QStringLiteral("&#109;&#97;&#105;&#108;&#116;&#111;&#58;");
    // "?subject=Gr%C3%BC%C3%9Fe%20%26%20Co" als Referenzen.
    const QString betreff = QStringLiteral(
        "&#63;&#115;&#117;&#98;&#106;&#101;&#99;&#116;&#61;&#71;&#114;&#37;&#67;&#51;&#37;&#66;"
        "&#67;&#37;&#67;&#51;&#37;&#57;&#70;&#101;&#37;&#50;&#48;&#37;&#50;&#54;&#37;&#50;&#48;"
        "&#67;&#111;");
    QTest::newRow("leere Adresse lässt alles stehen") << ""
                                                      << "Text" << true << "vorher" << QString();
    QTest::newRow("nur Leerzeichen wird umgewandelt")
        << "   "
        << "   " << true << "<a href=\"" + ziel + "   \">   </a>" << QString();
    QTest::newRow("Adresse als Beschreibung")
        << "a@b"
        << "a@b" << true << "<a href=\"" + ziel + "&#97;&#64;&#98;\">&#97;&#64;&#98;</a>"
        << QString();
    QTest::newRow("Beschreibung uncodiert")
        << "a@b"
        << "<b>Mail</b>" << false << "<a href=\"" + ziel + "&#97;&#64;&#98;\"><b>Mail</b></a>"
        << QString();
    QTest::newRow("Umlaut als Codepunkt")
        << "ä@b"
        << "" << true << "<a href=\"" + ziel + "&#228;&#64;&#98;\"></a>" << QString();
    // Der Betreff geht als UTF-8 prozentcodiert ins Ziel, unabhängig vom Zeichensatz.
    QTest::newRow("Betreff mit Umlauten und &")
        << "a@b"
        << "Mail" << false << "<a href=\"" + ziel + "&#97;&#64;&#98;" + betreff + "\">Mail</a>"
        << QStringLiteral("Grüße & Co");
    QTest::newRow("Betreff ohne Adresse lässt alles stehen")
        << ""
        << "Mail" << false << "vorher" << QStringLiteral("Grüße");
}

void THauptFormTest::MailLink() {
    QFETCH(QString, adresse);
    QFETCH(QString, beschreibung);
    QFETCH(bool, codieren);
    QFETCH(QString, ergebnis);
    QFETCH(QString, betreff);
    form->REdMailcodiert->setPlainText(QStringLiteral("vorher"));
    form->EdEmail->setText(adresse);
    form->EdBetreff->setText(betreff);
    form->EdBeschreibungstext->setText(beschreibung);
    form->CBBeschrCodieren->setChecked(codieren);
    form->BMailCodieren->click();
    QCOMPARE(form->REdMailcodiert->toPlainText(), ergebnis);
}

// Das Feld steht unter der Adresse, Tab führt von ihr dorthin, Tippen ändert die
// Beschreibung nicht.
void THauptFormTest::BetreffUnterDerAdresse() {
    form->PageControl->setCurrentWidget(form->TabSheetEMail);
    Zeigen();
    QCOMPARE(form->LabelBetreff->text(), QStringLiteral("Betreff"));
    QVERIFY(form->EdBetreff->y() > form->EdEmail->y() + form->EdEmail->height());
    QVERIFY(form->EdBetreff->y() + form->EdBetreff->height() < form->CBManuelleBeschreibung->y());
    QCOMPARE(form->EdBetreff->width(), form->EdEmail->width());
    form->EdEmail->setFocus();
    QTest::keyClicks(form->EdEmail, QStringLiteral("a@b"));
    QTest::keyClick(form->EdEmail, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->EdBetreff);
    QTest::keyClicks(form->EdBetreff, QStringLiteral("Ä&"));
    QCOMPARE(form->EdBeschreibungstext->text(), QStringLiteral("a@b"));
    form->BMailCodieren->click();
    QVERIFY(form->REdMailcodiert->toPlainText().contains(
        QStringLiteral("&#37;&#67;&#51;&#37;&#56;&#52;&#37;&#50;&#54;\"")));
}

// Die Text-Seite im vierten Modus: nur die Adresse wird zu Referenzen.
void THauptFormTest::TextImMailModus() {
    optionen->RBMailAdressen->click();
    form->REdKlar->setPlainText(QStringLiteral("<p>Grüße an a@b.de</p>\n<!-- c@d.de -->"));
    form->BTextCodieren->click();
    QCOMPARE(form->REdCode->toPlainText(),
             QStringLiteral("<p>Grüße an &#97;&#64;&#98;&#46;&#100;&#101;</p>\n<!-- c@d.de -->"));
}

void THauptFormTest::Spiegeln_data() {
    QTest::addColumn<bool>("anVorher");
    QTest::addColumn<bool>("anNachher");
    QTest::addColumn<QString>("nachUmschalten");
    QTest::addColumn<QString>("nachTaste");
    // Getippt wird "a", dann "frei" in die Beschreibung, dann umgeschaltet, dann "b".
    QTest::newRow("an") << true << true << "frei"
                        << "ab";
    QTest::newRow("aus") << false << false << "frei"
                         << "frei";
    QTest::newRow("wieder an wartet auf die nächste Änderung") << false << true << "frei"
                                                               << "ab";
}

void THauptFormTest::Spiegeln() {
    QFETCH(bool, anVorher);
    QFETCH(bool, anNachher);
    QFETCH(QString, nachUmschalten);
    QFETCH(QString, nachTaste);
    form->CBManuelleBeschreibung->setChecked(anVorher);
    QTest::keyClicks(form->EdEmail, QStringLiteral("a"));
    QCOMPARE(form->EdBeschreibungstext->text(), anVorher ? QStringLiteral("a") : QString());
    form->EdBeschreibungstext->setText(QStringLiteral("frei"));
    form->CBManuelleBeschreibung->setChecked(anNachher);
    QCOMPARE(form->EdBeschreibungstext->text(), nachUmschalten);
    QTest::keyClicks(form->EdEmail, QStringLiteral("b"));
    QCOMPARE(form->EdBeschreibungstext->text(), nachTaste);
}

void THauptFormTest::Kopieren_data() {
    QTest::addColumn<bool>("mail");
    QTest::addColumn<int>("von");
    QTest::addColumn<int>("bis");
    QTest::addColumn<QString>("kopiert");
    QTest::addColumn<QString>("auswahlDanach");
    QTest::newRow("Text mit Auswahl") << false << 2 << 5 << "cde"
                                      << "cde";
    QTest::newRow("Text ohne Auswahl") << false << 3 << 3 << "abcdef\nzweite"
                                       << "abcdef\u2029zweite";
    QTest::newRow("Mail mit Auswahl") << true << 0 << 1 << "a"
                                      << "a";
    QTest::newRow("Mail ohne Auswahl") << true << 0 << 0 << "abcdef\nzweite"
                                       << "abcdef\u2029zweite";
}

void THauptFormTest::Kopieren() {
    QFETCH(bool, mail);
    QFETCH(int, von);
    QFETCH(int, bis);
    QFETCH(QString, kopiert);
    QFETCH(QString, auswahlDanach);
    form->PageControl->setCurrentWidget(mail ? form->TabSheetEMail : form->TabSheetText);
    Zeigen();
    TRichEdit* editor = mail ? form->REdMailcodiert : form->REdCode;
    editor->setPlainText(QStringLiteral("abcdef\nzweite"));
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(von);
    cursor.setPosition(bis, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    QApplication::clipboard()->setText(QStringLiteral("leer"));

    (mail ? form->BBMailKopieren : form->BBTextkopieren)->click();

    QCOMPARE(QApplication::clipboard()->text(), kopiert);
    QCOMPARE(editor->textCursor().selectedText(), auswahlDanach);
    QVERIFY(editor->hasFocus());
}

void THauptFormTest::Registerwechsel_data() {
    QTest::addColumn<QList<int>>("tasten"); // Alt + Buchstabe, nacheinander
    QTest::addColumn<bool>("optionenFrei");
    QTest::newRow("e-Mail") << QList<int>{Qt::Key_E} << false;
    QTest::newRow("e-Mail, dann Text") << QList<int>{Qt::Key_E, Qt::Key_T} << true;
    QTest::newRow("e-Mail, dann Dateien") << QList<int>{Qt::Key_E, Qt::Key_D} << true;
    QTest::newRow("Text") << QList<int>{Qt::Key_T} << true;
}

void THauptFormTest::Registerwechsel() {
    QFETCH(QList<int>, tasten);
    QFETCH(bool, optionenFrei);
    Zeigen();
    for (const int taste : tasten)
        QTest::keyClick(form.get(), Qt::Key(taste), Qt::AltModifier);
    QCOMPARE(form->MMOptionen->isEnabled(), optionenFrei);
}

void THauptFormTest::AltKNurVordersteSeite() {
    form->PageControl->setCurrentWidget(form->TabSheetText);
    Zeigen();
    TMeldungsfaenger faenger(form->BDateienKonvertieren);
    form->REdKlar->setPlainText(QStringLiteral("<p>x</p>"));
    QTest::keyClick(form.get(), Qt::Key_K, Qt::AltModifier);
    // Ein Kürzel drückt den Knopf sichtbar und löst ihn erst danach aus.
    QTRY_VERIFY(!form->REdCode->toPlainText().isEmpty());
    QVERIFY(faenger.Meldungen.isEmpty());
}

// Der Dialog des Menüs ist der, dessen Einstellungen die Umwandlung liest.
void THauptFormTest::MenueOptionenZeigtEigenenDialog() {
    Zeigen();
    QWidget* gezeigt = nullptr;
    QTimer::singleShot(0, [&] {
        gezeigt = QApplication::activeModalWidget();
        optionen->RBHTMLCodierung->click();
        optionen->BOptionenSchliessen->click();
    });
    form->MMOptionen->trigger();
    QCOMPARE(gezeigt, static_cast<QWidget*>(&form->OptionForm));
    QVERIFY(optionen->isHidden());
    form->REdKlar->setPlainText(QStringLiteral("<p>ä</p>"));
    form->BTextCodieren->click();
    QVERIFY2(form->REdCode->toPlainText().startsWith(QStringLiteral("<p>&#228;</p>")),
             qPrintable(form->REdCode->toPlainText()));
}

void THauptFormTest::Dateidialog() {
    QString titel, endung;
    QStringList filter;
    QFileDialog::FileMode modus = QFileDialog::AnyFile;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        titel = dialog->windowTitle();
        filter = dialog->nameFilters();
        endung = dialog->defaultSuffix();
        modus = dialog->fileMode();
        QCOMPARE(dialog->selectedNameFilter(), filter.value(0));
        dialog->reject();
    });
    QVERIFY(form->EchterDialog().isEmpty());
    QCOMPARE(titel, QStringLiteral("HTML-Dateien wählen (Mehrfachauswahl mit Strg/Shift möglich)"));
    QCOMPARE(filter, (QStringList{"HTML-Dateien (*.htm *.html)", "alle Dateien (*)"}));
    QCOMPARE(endung, QStringLiteral("htm"));
    QCOMPARE(modus, QFileDialog::ExistingFiles);
}

void THauptFormTest::DateienWaehlen_data() {
    QTest::addColumn<QStringList>("auswahl");
    QTest::addColumn<QStringList>("liste");
    QTest::newRow("zwei Dateien hinten angehängt")
        << QStringList{"/d/b.htm", "/d/c.html"} << QStringList{"/d/a.htm", "/d/b.htm", "/d/c.html"};
    QTest::newRow("abgebrochen") << QStringList{} << QStringList{"/d/a.htm"};
    QTest::newRow("gleiche Datei noch einmal")
        << QStringList{"/d/a.htm"} << QStringList{"/d/a.htm", "/d/a.htm"};
}

void THauptFormTest::DateienWaehlen() {
    QFETCH(QStringList, auswahl);
    QFETCH(QStringList, liste);
    form->LBDateien->addItem(QStringLiteral("/d/a.htm"));
    form->Auswahl = auswahl;
    form->BDateienWaehlen->click();
    QStringList eintraege;
    for (int i = 0; i < form->LBDateien->count(); ++i)
        eintraege << form->LBDateien->item(i)->text();
    QCOMPARE(eintraege, liste);
}

void THauptFormTest::Entfernen_data() {
    QTest::addColumn<QList<int>>("gewaehlt");
    QTest::addColumn<int>("taste");
    QTest::addColumn<int>("umschalter");
    QTest::addColumn<QStringList>("bleiben");
    const QStringList alle{"0", "1", "2", "3", "4"};
    QTest::newRow("Entf mit drei gewählten") << QList<int>{1, 3, 4} << int(Qt::Key_Delete)
                                             << int(Qt::NoModifier) << QStringList{"0", "2"};
    QTest::newRow("Umschalt+Entf") << QList<int>{0, 4} << int(Qt::Key_Delete)
                                   << int(Qt::ShiftModifier) << QStringList{"1", "2", "3"};
    QTest::newRow("Strg+Entf") << QList<int>{2} << int(Qt::Key_Delete) << int(Qt::ControlModifier)
                               << QStringList{"0", "1", "3", "4"};
    QTest::newRow("alle") << QList<int>{0, 1, 2, 3, 4} << int(Qt::Key_Delete) << int(Qt::NoModifier)
                          << QStringList{};
    QTest::newRow("nichts gewählt")
        << QList<int>{} << int(Qt::Key_Delete) << int(Qt::NoModifier) << alle;
    QTest::newRow("andere Taste") << QList<int>{1} << int(Qt::Key_Backspace) << int(Qt::NoModifier)
                                  << alle;
}

void THauptFormTest::Entfernen() {
    QFETCH(QList<int>, gewaehlt);
    QFETCH(int, taste);
    QFETCH(int, umschalter);
    QFETCH(QStringList, bleiben);
    form->LBDateien->addItems({"0", "1", "2", "3", "4"});
    form->LBDateien->clearSelection();
    for (const int i : gewaehlt)
        form->LBDateien->item(i)->setSelected(true);
    QTest::keyClick(form->LBDateien, Qt::Key(taste), Qt::KeyboardModifiers(umschalter));
    QStringList eintraege;
    for (int i = 0; i < form->LBDateien->count(); ++i)
        eintraege << form->LBDateien->item(i)->text();
    QCOMPARE(eintraege, bleiben);
}

void THauptFormTest::Ablegen() {
    QTemporaryDir ordner;
    QVERIFY(ordner.isValid());
    const QString a = ordner.filePath(QStringLiteral("a.htm"));
    const QString b = ordner.filePath(QStringLiteral("b.txt"));
    Schreiben(a, "x");
    Schreiben(b, "y");
    QMimeData daten;
    daten.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(ordner.path()),
                   QUrl(QStringLiteral("https://example.org/c.htm")), QUrl::fromLocalFile(b)});
    QVERIFY(form->LBDateien->Ablegen(&daten));
    QCOMPARE(form->LBDateien->count(), 2);
    QCOMPARE(form->LBDateien->item(0)->text(), a);
    QCOMPARE(form->LBDateien->item(1)->text(), b);
    QMimeData ordnerAllein;
    ordnerAllein.setUrls({QUrl::fromLocalFile(ordner.path())});
    QVERIFY(!form->LBDateien->Ablegen(&ordnerAllein));
    QCOMPARE(form->LBDateien->count(), 2);
}

void THauptFormTest::LeereListe() {
    TMeldungsfaenger faenger(form->BDateienKonvertieren);
    form->BDateienKonvertieren->click();
    QCOMPARE(faenger.Meldungen.size(), 1);
    const TMeldung& m = faenger.Meldungen.first();
    QCOMPARE(m.titel, QStringLiteral("Information"));
    QCOMPARE(m.text, QStringLiteral("Fertig! Die Konvertierung ist abgeschlossen!"));
    QCOMPARE(m.symbol, QMessageBox::Information);
    QVERIFY(!m.knopfFrei);
    QVERIFY(form->BDateienKonvertieren->isEnabled());
}

void THauptFormTest::DateilaufMitFehler() {
    QTemporaryDir ordner;
    QVERIFY(ordner.isValid());
    const QString a = ordner.filePath(QStringLiteral("a.htm"));
    const QString fehlt = ordner.filePath(QStringLiteral("fehlt.htm"));
    const QString c = ordner.filePath(QStringLiteral("c.htm"));
    Schreiben(a, "<p>a</p>\r\n");
    Schreiben(c, "<p>c</p>\r\n");
    form->LBDateien->addItems({a, fehlt, c});
    Zeigen();
    TMeldungsfaenger faenger(form->BDateienKonvertieren);

    form->BDateienKonvertieren->click();

    QCOMPARE(faenger.Meldungen.size(), 1);
    const TMeldung& m = faenger.Meldungen.first();
    QCOMPARE(m.titel, QStringLiteral("Seiten-Mantel"));
    QCOMPARE(m.text, QStringLiteral("Datei %1 kann nicht geöffnet werden.").arg(fehlt));
    QCOMPARE(m.symbol, QMessageBox::Critical);
    QVERIFY(form->BDateienKonvertieren->isEnabled());
    QVERIFY(Lesen(a) != "<p>a</p>\r\n");
    QCOMPARE(Lesen(ordner.filePath(QStringLiteral("a.~htm"))), QByteArray("<p>a</p>\r\n"));
    QCOMPARE(Lesen(c), QByteArray("<p>c</p>\r\n"));
    QVERIFY(!QFile::exists(ordner.filePath(QStringLiteral("c.~htm"))));
    QCOMPARE(form->LBDateien->count(), 3);
}

void THauptFormTest::Dateilauf_data() {
    QTest::addColumn<bool>("html");
    QTest::addColumn<bool>("sicherung");
    QTest::addColumn<int>("zeichensatzWahl");
    QTest::addColumn<QByteArray>("kennzeichen"); // so steht das Byte 0xE4 im Ergebnis
    QTest::newRow("HTML ohne Sicherung") << true << false << 0 << QByteArray("&#228;");
    QTest::newRow("JavaScript mit Sicherung") << false << true << 0 << QByteArray("%E4");
    // In einer Datei sind es Bytes: KOI8-R liest 0xE4 als "Д".
    QTest::newRow("KOI8-R gewählt") << true << false << 7 << QByteArray("&#1044;");
}

void THauptFormTest::Dateilauf() {
    QFETCH(bool, html);
    QFETCH(bool, sicherung);
    QFETCH(int, zeichensatzWahl);
    QFETCH(QByteArray, kennzeichen);
    QTemporaryDir ordner;
    QVERIFY(ordner.isValid());
    const QString a = ordner.filePath(QStringLiteral("a.htm"));
    const QByteArray vorher("<p>\xE4</p>\r\n");
    Schreiben(a, vorher);
    form->LBDateien->addItem(a);
    form->CBSicherungskopien->setChecked(sicherung);
    if (html) optionen->RBHTMLCodierung->click();
    optionen->CBZeichensatz->setCurrentIndex(zeichensatzWahl);
    TMeldungsfaenger faenger(form->BDateienKonvertieren);

    form->BDateienKonvertieren->click();

    QCOMPARE(faenger.Meldungen.size(), 1);
    QCOMPARE(faenger.Meldungen.first().titel, QStringLiteral("Information"));
    QVERIFY2(Lesen(a).contains(kennzeichen), Lesen(a).constData());
    const QString kopie = ordner.filePath(QStringLiteral("a.~htm"));
    QCOMPARE(QFile::exists(kopie), sicherung);
    if (sicherung) QCOMPARE(Lesen(kopie), vorher);
    QVERIFY(form->BDateienKonvertieren->isEnabled());
}

// Konvertieren und Zurücksetzen über die Knöpfe: zurück kommt, was die
// Sicherungskopie hält, und die Kopie ist weg.
void THauptFormTest::Zuruecksetzen() {
    QTemporaryDir ordner;
    QVERIFY(ordner.isValid());
    const QString a = ordner.filePath(QStringLiteral("a.htm"));
    Schreiben(a, "<p>\xE4</p>\n");
    form->LBDateien->addItem(a);
    TMeldungsfaenger faenger(form->BDateienZuruecksetzen);
    form->BDateienKonvertieren->click();
    form->BDateienKonvertieren->click();
    const QByteArray erste = Lesen(ordner.filePath(QStringLiteral("a.~~htm")));

    form->BDateienZuruecksetzen->click();
    QCOMPARE(Lesen(a), erste);
    QVERIFY(!QFile::exists(ordner.filePath(QStringLiteral("a.~~htm"))));
    form->BDateienZuruecksetzen->click();
    QCOMPARE(Lesen(a), QByteArray("<p>\xE4</p>\r\n"));
    QVERIFY(!QFile::exists(ordner.filePath(QStringLiteral("a.~htm"))));

    QCOMPARE(faenger.Meldungen.size(), 4);
    for (const int i : {2, 3}) {
        const TMeldung& m = faenger.Meldungen.at(i);
        QCOMPARE(m.titel, QStringLiteral("Information"));
        QCOMPARE(m.text, QStringLiteral("Fertig! Das Zurücksetzen ist abgeschlossen!"));
        QVERIFY(!m.knopfFrei);
    }
    QVERIFY(form->BDateienZuruecksetzen->isEnabled());
}

// Eine Datei ohne Kopie und eine mit einem Ordner als Kopie werden gemeldet und
// bleiben; die anderen werden trotzdem zurückgesetzt.
void THauptFormTest::ZuruecksetzenMitFehlern() {
    QTemporaryDir ordner;
    QVERIFY(ordner.isValid());
    const QString a = ordner.filePath(QStringLiteral("a.htm"));
    const QString b = ordner.filePath(QStringLiteral("b.htm"));
    const QString c = ordner.filePath(QStringLiteral("c.htm"));
    Schreiben(a, "neu a");
    Schreiben(ordner.filePath(QStringLiteral("a.~htm")), "alt a");
    Schreiben(b, "neu b");
    Schreiben(c, "neu c");
    QVERIFY(QDir(ordner.path()).mkdir(QStringLiteral("c.~htm")));
    form->LBDateien->addItems({b, a, c});
    Zeigen();
    TMeldungsfaenger faenger(form->BDateienZuruecksetzen);

    form->BDateienZuruecksetzen->click();

    QCOMPARE(faenger.Meldungen.size(), 1);
    const TMeldung& m = faenger.Meldungen.first();
    QCOMPARE(m.titel, QStringLiteral("Seiten-Mantel"));
    QCOMPARE(m.text, QStringLiteral("Datei %1 hat keine Sicherungskopie.\n"
                                    "Sicherungskopie %2 ist keine Datei.")
                         .arg(b, ordner.filePath(QStringLiteral("c.~htm"))));
    QCOMPARE(m.symbol, QMessageBox::Critical);
    QCOMPARE(Lesen(a), QByteArray("alt a"));
    QCOMPARE(Lesen(b), QByteArray("neu b"));
    QCOMPARE(Lesen(c), QByteArray("neu c"));
    QVERIFY(!QFile::exists(ordner.filePath(QStringLiteral("a.~htm"))));
    QVERIFY(form->BDateienZuruecksetzen->isEnabled());
}

QTEST_MAIN(THauptFormTest)
#include "tst_hauptform.moc"
