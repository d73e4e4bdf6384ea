// Optionsdialog: Momentaufnahme, Freigaben, Leseregel und Begrenzung des Zahlenfelds.
#include "oberflaeche/optionen.h"
#include "oberflaeche/spinedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <memory>

// QFETCH and addColumn carry their values in a QVariant, so the enum must be a known metatype
// before Zeichensatz_data can use it as a column type.
Q_DECLARE_METATYPE(TZeichensatz)

class TOptionenTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls init and cleanup around each test function and around each row of a data
    // table, so a row starts with a fresh form and sees nothing of the row before it.
    void init();
    void cleanup();
    void HinweiseUmgebrochen();

    void Anfangszustand();
    void ZeileFuerDenViertenModus();
    void Modi_data();
    void Modi();
    void KaestchenBehaltenWertInJedemModus();
    void HinweisLink_data();
    void HinweisLink();
    void Nonce_data();
    void Nonce();
    void OhneSkriptGenannt();
    void Zeichensatz_data();
    void Zeichensatz();
    void Leseregel_data();
    void Leseregel();
    void FokusWechselBegrenzt_data();
    void FokusWechselBegrenzt();
    void SchliessfeldBegrenztNicht();
    void Pfeile_data();
    void Pfeile();
    void Tastenfilter_data();
    void Tastenfilter();
    void EnterSchliesstNicht();
    void WiederOeffnenBehaeltAlles();

  private:
    void Zeigen();
    std::unique_ptr<TOptionForm> form;
};

void TOptionenTest::init() {
    form = std::make_unique<TOptionForm>();
}

void TOptionenTest::cleanup() {
    form.reset();
}

// Shows the form and waits until its window is active. isVisible is true only below a shown
// window, and setFocus gives a widget the keyboard focus only in the active window, so tests of
// visibility or focus call this first.
void TOptionenTest::Zeigen() {
    form->show();
    QApplication::setActiveWindow(form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void TOptionenTest::Anfangszustand() {
    const TCodierOptionen o = form->AktuelleOptionen();
    QCOMPARE(o.Codierung, cdJavaScript);
    QCOMPARE(o.WieOft, 0);
    QCOMPARE(o.ZeilenumbruchBleibt, true);
    QCOMPARE(o.KommentareLoeschen, false);
    QCOMPARE(o.Zeichensatz, zsAutomatisch);
    QCOMPARE(form->SpEdWieOft->text(), QStringLiteral("0"));
    QVERIFY(form->SpEdWieOft->isEnabled());
    // The two check boxes belong to the HTML part and stay locked in the JavaScript mode the form
    // starts in, although ZeilenumbruchBleibt already reads true in the snapshot.
    QVERIFY(!form->CBZeilenumbruchBleibt->isEnabled());
    QVERIFY(!form->CBKommentareLoeschen->isEnabled());
    // Before showing, isVisible would be false for both buttons, and the check on the hidden
    // version 2 button would prove nothing.
    Zeigen();
    QVERIFY(!form->RBJavaScriptCodierungVer2->isVisible());
    QVERIFY(form->RBMailAdressen->isVisible());
    QVERIFY(!form->RBMailAdressen->isChecked());
    QCOMPARE(form->RBMailAdressen->text(), QStringLiteral("nur E-&Mail-Adressen"));
}

// Der vierte Modus hat eine eigene Zeile unter den Schaltern der HTML-Codierung;
// Zeichensatz und "Schließen" rücken um sie nach unten, nichts überlappt.
void TOptionenTest::ZeileFuerDenViertenModus() {
    QCOMPARE(form->size(), QSize(215, 313));
    // Listed from top to bottom. A widget added to this column belongs here at its place, since
    // the loop compares neighbours only.
    const QWidget* reihe[] = {
        form->RBHTMLCodierung, form->CBZeilenumbruchBleibt, form->CBKommentareLoeschen,
        form->RBMailAdressen,  form->CBZeichensatz,         form->EdHinweisLink,
        form->EdNonce,         form->LOhneSkript,           form->BOptionenSchliessen};
    // Nine widgets give eight pairs, i from 0 to 7. bottom() is y + height - 1, so a widget at y
    // 10 with height 20 ends at 29 and the next one may start at 30.
    for (std::size_t i = 0; i + 1 < std::size(reihe); ++i)
        QVERIFY2(reihe[i]->geometry().bottom() < reihe[i + 1]->y(),
                 qPrintable(reihe[i + 1]->objectName() + QString::number(i)));
    QVERIFY(form->BOptionenSchliessen->geometry().bottom() < form->height());
    QCOMPARE(form->RBMailAdressen->x(), form->RBHTMLCodierung->x());
}

void TOptionenTest::Modi_data() {
    QTest::addColumn<QString>(
        "folge"); // gewählte Optionsfelder: j = JavaScript, h = HTML, m = Mail, 2 = Version 2
    QTest::addColumn<int>("codierung");
    QTest::addColumn<bool>("javaScriptTeilFrei");
    QTest::addColumn<bool>("htmlTeilFrei");

    QTest::newRow("HTML") << "h" << int(cdHTML) << false << true;
    QTest::newRow("HTML und zurück") << "hj" << int(cdJavaScript) << true << false;
    QTest::newRow("gewählte erneut anklicken") << "hh" << int(cdHTML) << false << true;
    QTest::newRow("nur E-Mail-Adressen") << "m" << int(cdMail) << false << false;
    QTest::newRow("HTML, dann Mail") << "hm" << int(cdMail) << false << false;
    QTest::newRow("Mail und zurück zu HTML") << "mh" << int(cdHTML) << false << true;
    // The version 2 button is hidden from the user, but click() works on it all the same. Both
    // parts are locked here, yet the link and nonce fields stay open because the mode still writes
    // a script.
    QTest::newRow("Version 2 nur aus dem Code") << "2" << int(cdJavaScriptVer2) << false << false;
}

void TOptionenTest::Modi() {
    QFETCH(QString, folge);
    QFETCH(int, codierung);
    QFETCH(bool, javaScriptTeilFrei);
    QFETCH(bool, htmlTeilFrei);
    // The number is set before the clicks and must come back as 7 in each row, even where the mode
    // locks the field: locking does not reset the value.
    form->SpEdWieOft->setText(QStringLiteral("7"));
    for (const QChar c : folge) {
        QRadioButton* knopf = c == u'h'   ? form->RBHTMLCodierung
                              : c == u'j' ? form->RBJavaScriptCodierungVer1
                              : c == u'm' ? form->RBMailAdressen
                                          : form->RBJavaScriptCodierungVer2;
        knopf->click();
    }
    const TCodierOptionen o = form->AktuelleOptionen();
    QCOMPARE(int(o.Codierung), codierung);
    QCOMPARE(o.WieOft, 7);
    QCOMPARE(form->Ljeden->isEnabled(), javaScriptTeilFrei);
    QCOMPARE(form->SpEdWieOft->isEnabled(), javaScriptTeilFrei);
    QCOMPARE(form->LBuchstaben->isEnabled(), javaScriptTeilFrei);
    QCOMPARE(form->CBZeilenumbruchBleibt->isEnabled(), htmlTeilFrei);
    QCOMPARE(form->CBKommentareLoeschen->isEnabled(), htmlTeilFrei);
    QVERIFY(form->CBZeichensatz->isEnabled());
    // Nur die Skript-Codierungen schreiben den Hinweis mit dem Link.
    const bool skript = o.Codierung == cdJavaScript || o.Codierung == cdJavaScriptVer2;
    QCOMPARE(form->EdHinweisLink->isEnabled(), skript);
    QCOMPARE(form->LHinweisLink->isEnabled(), skript);
    QCOMPARE(form->EdNonce->isEnabled(), skript);
    QCOMPARE(form->LNonce->isEnabled(), skript);
}

// The field text goes into the options as UTF-8 without the blanks around it. An empty field gives
// an empty string, which stands for the default link.
void TOptionenTest::HinweisLink_data() {
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<QByteArray>("link");
    QTest::newRow("leer: die Vorgabe") << "" << QByteArray();
    QTest::newRow("eigene Seite") << "https://www.beispiel.de/"
                                  << QByteArray("https://www.beispiel.de/");
    QTest::newRow("Leerraum außen weg") << "  https://a.de/x  " << QByteArray("https://a.de/x");
    QTest::newRow("Umlaut als UTF-8") << "https://bär.de/" << QByteArray("https://b\xC3\xA4r.de/");
}

void TOptionenTest::Nonce_data() {
    QTest::addColumn<QString>("modi"); // j, 2, h, m: die gewählten Modi nacheinander
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<QByteArray>("nonce");
    QTest::addColumn<bool>("gueltig");
    QTest::newRow("leer: ohne") << "j"
                                << "" << QByteArray() << true;
    QTest::newRow("Wert") << "j"
                          << "r4nd0m+/=" << QByteArray("r4nd0m+/=") << true;
    QTest::newRow("Platzhalter wie gegeben")
        << "2"
        << " {{ csp_nonce }} " << QByteArray("{{ csp_nonce }}") << true;
    QTest::newRow("PHP") << "j"
                         << "<?= $nonce ?>" << QByteArray("<?= $nonce ?>") << true;
    // The quotation mark makes NonceFehler report an error, but the snapshot still holds the text
    // as typed: reading the options does not filter it.
    QTest::newRow("Anführungszeichen") << "j"
                                       << "a\"b" << QByteArray("a\"b") << false;
    QTest::newRow("in html ohne Wirkung") << "h"
                                          << "abc" << QByteArray() << true;
    // The same text that is an error in a script mode is accepted here: in mail mode the snapshot
    // has an empty nonce and NonceFehler has nothing to report.
    QTest::newRow("in mail ohne Wirkung") << "jm"
                                          << "a\"b" << QByteArray() << true;
}

void TOptionenTest::Nonce() {
    QFETCH(QString, modi);
    QFETCH(QString, eingabe);
    QFETCH(QByteArray, nonce);
    QFETCH(bool, gueltig);
    for (const QChar c : modi)
        (c == u'h'   ? form->RBHTMLCodierung
         : c == u'm' ? form->RBMailAdressen
         : c == u'j' ? form->RBJavaScriptCodierungVer1
                     : form->RBJavaScriptCodierungVer2)
            ->setChecked(true);
    // buddy() returns a QWidget pointer, and QCOMPARE wants both sides of one type, hence the
    // cast.
    QCOMPARE(form->LNonce->buddy(), static_cast<QWidget*>(form->EdNonce));
    form->EdNonce->setText(eingabe);
    QCOMPARE(QByteArray::fromStdString(form->AktuelleOptionen().Nonce), nonce);
    QCOMPARE(form->NonceFehler().isEmpty(), gueltig);
}

// Wer unter einer strengen Richtlinie veröffentlicht, liest im Dialog, welche
// Modi ohne Skript auskommen, und der Text passt ganz in seine Fläche.
void TOptionenTest::OhneSkriptGenannt() {
    Zeigen();
    const QLabel* l = form->LOhneSkript;
    QVERIFY(l->isVisible());
    QVERIFY(l->text().contains(QStringLiteral("HTML-Codierung")));
    QVERIFY(l->text().contains(QString(form->RBMailAdressen->text()).remove(u'&')));
    QVERIFY(l->text().contains(QStringLiteral("Ohne Skript")));
    // heightForWidth gives the height the wrapped text needs at the present width. If it exceeded
    // the label's height, the last line would be cut off; the message then prints the needed
    // height.
    QVERIFY2(l->heightForWidth(l->width()) <= l->height(),
             qPrintable(QString::number(l->heightForWidth(l->width()))));
    QVERIFY(l->geometry().right() < form->width());
}

void TOptionenTest::HinweisLink() {
    QFETCH(QString, eingabe);
    QFETCH(QByteArray, link);
    QCOMPARE(form->LHinweisLink->buddy(), static_cast<QWidget*>(form->EdHinweisLink));
    form->EdHinweisLink->setText(eingabe);
    QCOMPARE(QByteArray::fromStdString(form->AktuelleOptionen().HinweisLink), link);
}

// One click turns ZeilenumbruchBleibt from true to false and KommentareLoeschen from false to
// true. Going back to JavaScript locks both boxes, but the snapshot must still carry the changed
// values.
void TOptionenTest::KaestchenBehaltenWertInJedemModus() {
    form->RBHTMLCodierung->click();
    form->CBZeilenumbruchBleibt->click();
    form->CBKommentareLoeschen->click();
    form->RBJavaScriptCodierungVer1->click();
    QVERIFY(!form->CBZeilenumbruchBleibt->isEnabled());
    QVERIFY(!form->CBZeilenumbruchBleibt->isChecked());
    const TCodierOptionen o = form->AktuelleOptionen();
    QCOMPARE(o.ZeilenumbruchBleibt, false);
    QCOMPARE(o.KommentareLoeschen, true);
}

// Entry 0 has no name, UTF-8 and Windows-1252 have enum values of their own, and the other entries
// in the table share zsFremd, where only the name tells them apart.
void TOptionenTest::Zeichensatz_data() {
    QTest::addColumn<int>("eintrag");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TZeichensatz>("zeichensatz");
    QTest::addColumn<QString>("name");
    QTest::newRow("automatisch") << 0 << "automatisch" << zsAutomatisch << "";
    QTest::newRow("UTF-8") << 1 << "UTF-8" << zsUTF8 << "UTF-8";
    QTest::newRow("Windows-1252") << 2 << "Windows-1252" << zsWindows1252 << "windows-1252";
    QTest::newRow("ISO-8859-15") << 3 << "ISO-8859-15" << zsFremd << "ISO-8859-15";
    QTest::newRow("KOI8-R") << 7 << "KOI8-R" << zsFremd << "KOI8-R";
    QTest::newRow("Shift_JIS") << 8 << "Shift_JIS" << zsFremd << "Shift_JIS";
    QTest::newRow("EUC-KR") << 12 << "EUC-KR" << zsFremd << "EUC-KR";
}

void TOptionenTest::Zeichensatz() {
    QFETCH(int, eintrag);
    QFETCH(QString, text);
    QFETCH(TZeichensatz, zeichensatz);
    QFETCH(QString, name);
    form->RBHTMLCodierung->click();
    QCOMPARE(form->CBZeichensatz->count(), 13);
    form->CBZeichensatz->setCurrentIndex(eintrag);
    QCOMPARE(form->CBZeichensatz->currentText(), text);
    QCOMPARE(form->AktuelleOptionen().Zeichensatz, zeichensatz);
    QCOMPARE(QString::fromStdString(form->AktuelleOptionen().ZeichensatzName), name);
}

// The rule the rows pin down: leading spaces, an optional sign, an optional hex prefix ($, x or 0x
// in either case), then digits up to the end of the text. Anything else reads as 0, as does a
// number outside the 32-bit signed range. No limit of 0 to 1000 applies here.
void TOptionenTest::Leseregel_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("wert");
    QTest::newRow("12") << "12" << 12;
    QTest::newRow("Leerzeichen vorn") << " 12" << 12;
    QTest::newRow("Leerzeichen hinten") << "12 " << 0;
    QTest::newRow("Dezimalkomma") << "1,5" << 0;
    QTest::newRow("leer") << "" << 0;
    QTest::newRow("Dollar hex") << "$1F" << 31;
    QTest::newRow("negativ") << "-7" << -7;
    QTest::newRow("Plus") << "+5" << 5;
    QTest::newRow("0x") << "0x10" << 16;
    QTest::newRow("0X") << "0X1f" << 31;
    QTest::newRow("x") << "x10" << 16;
    QTest::newRow("X") << "X10" << 16;
    QTest::newRow("negativ hex") << "-$10" << -16;
    QTest::newRow("größte Zahl") << "2147483647" << 2147483647;
    // Written as a subtraction because 2147483648 does not fit into an int, and the minus sign is
    // applied only after the literal has got its type.
    QTest::newRow("kleinste Zahl") << "-2147483648" << int(-2147483647 - 1);
    QTest::newRow("Überlauf") << "2147483648" << 0;
    QTest::newRow("Unterlauf") << "-2147483649" << 0;
    // Hex 80000000 is 2147483648, one above the largest int. It must read as 0 and not wrap round
    // to the negative end.
    QTest::newRow("Überlauf hex") << "$80000000" << 0;
    QTest::newRow("lange Ziffernfolge") << "99999999999999999999" << 0;
    QTest::newRow("führende Nullen") << "0007" << 7;
    QTest::newRow("Vorzeichen allein") << "-" << 0;
    QTest::newRow("Präfix allein") << "$" << 0;
    QTest::newRow("0x ohne Ziffern") << "0x" << 0;
    QTest::newRow("Buchstaben") << "abc" << 0;
    QTest::newRow("Hexziffer dezimal") << "1F" << 0;
    QTest::newRow("Lücke") << "1 2" << 0;
    QTest::newRow("Leerzeichen nach Vorzeichen") << "- 1" << 0;
    QTest::newRow("Tabulator vorn") << "\t5" << 0;
}

void TOptionenTest::Leseregel() {
    QFETCH(QString, text);
    QFETCH(int, wert);
    form->SpEdWieOft->setText(text);
    QCOMPARE(form->AktuelleOptionen().WieOft, wert);
    // Lesen allein ändert nichts am Feld.
    QCOMPARE(form->SpEdWieOft->text(), text);
}

// Losing the focus limits a readable number to 0 to 1000. Text that is no number stays as typed
// and reads as 0, and $10 is 16, in range, so even its hex spelling stays.
void TOptionenTest::FokusWechselBegrenzt_data() {
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<QString>("danach");
    QTest::addColumn<int>("wert");
    QTest::newRow("zu groß") << "5000"
                             << "1000" << 1000;
    QTest::newRow("negativ") << "-7"
                             << "0" << 0;
    QTest::newRow("keine Zahl bleibt stehen") << "1,5"
                                              << "1,5" << 0;
    QTest::newRow("im Bereich") << "500"
                                << "500" << 500;
    QTest::newRow("Hex im Bereich bleibt Text") << "$10"
                                                << "$10" << 16;
}

void TOptionenTest::FokusWechselBegrenzt() {
    QFETCH(QString, eingabe);
    QFETCH(QString, danach);
    QFETCH(int, wert);
    Zeigen();
    // The field has to hold the focus first, or the click on the button would take none away and
    // nothing would be limited.
    form->SpEdWieOft->setFocus();
    form->SpEdWieOft->setText(eingabe);
    QTest::mouseClick(form->BOptionenSchliessen, Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QCOMPARE(form->SpEdWieOft->text(), danach);
    QCOMPARE(form->AktuelleOptionen().WieOft, wert);
}

// The counterpart to FokusWechselBegrenzt: closing the window directly leaves 5000 in the field,
// and the snapshot hands it on. A caller of AktuelleOptionen must therefore expect numbers outside
// 0 to 1000.
void TOptionenTest::SchliessfeldBegrenztNicht() {
    Zeigen();
    form->SpEdWieOft->setFocus();
    form->SpEdWieOft->setText(QStringLiteral("5000"));
    form->close();
    QVERIFY(!form->isVisible());
    QCOMPARE(form->SpEdWieOft->text(), QStringLiteral("5000"));
    QCOMPARE(form->AktuelleOptionen().WieOft, 5000);
}

// An arrow reads the text by the same rule as the snapshot, adds or subtracts 1 and limits the
// result: -7 gives -6 and then 0, 5000 gives 4999 and then 1000. The outcome is written in
// decimal, so $10 becomes 17.
void TOptionenTest::Pfeile_data() {
    QTest::addColumn<QString>("vorher");
    QTest::addColumn<int>("richtung");
    QTest::addColumn<QString>("nachher");
    QTest::newRow("Wort hoch") << "abc" << 1 << "1";
    QTest::newRow("5 hoch") << "5" << 1 << "6";
    QTest::newRow("5 runter") << "5" << -1 << "4";
    QTest::newRow("1000 hoch") << "1000" << 1 << "1000";
    QTest::newRow("0 runter") << "0" << -1 << "0";
    QTest::newRow("negativ hoch") << "-7" << 1 << "0";
    QTest::newRow("weit drüber runter") << "5000" << -1 << "1000";
    QTest::newRow("größte Zahl hoch") << "2147483647" << 1 << "1000";
    QTest::newRow("kleinste Zahl runter") << "-2147483648" << -1 << "0";
    QTest::newRow("hex hoch") << "$10" << 1 << "17";
}

void TOptionenTest::Pfeile() {
    QFETCH(QString, vorher);
    QFETCH(int, richtung);
    QFETCH(QString, nachher);
    TSpinEdit* feld = form->SpEdWieOft;
    // Einmal über die Taste, einmal über den Pfeilknopf: beide müssen gleich rechnen.
    feld->setText(vorher);
    QTest::keyClick(feld, richtung > 0 ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(feld->text(), nachher);
    // The key press has changed the text, so the start value is set again before the button gets
    // its turn.
    feld->setText(vorher);
    (richtung > 0 ? feld->BHoch : feld->BRunter)->click();
    QCOMPARE(feld->text(), nachher);
    QVERIFY(feld->BHoch->autoRepeat());
    QCOMPARE(feld->BHoch->autoRepeatDelay(), 400);
    QCOMPARE(feld->BHoch->autoRepeatInterval(), 100);
}

// The filter works on typed characters one by one, not on the number as a whole: +-5 gets through
// although it reads as no number. setText bypasses it, which is how $10 gets into the field in
// other tests.
void TOptionenTest::Tastenfilter_data() {
    QTest::addColumn<QString>("getippt");
    QTest::addColumn<QString>("text");
    // The permitted separator depends on the system's locale, so the row is built from it instead
    // of a fixed comma.
    const QString komma = QLocale::system().decimalPoint();
    QTest::newRow("Ziffern") << "123"
                             << "123";
    QTest::newRow("Buchstaben abgewiesen") << "1a2B"
                                           << "12";
    QTest::newRow("Vorzeichen") << "+-5"
                                << "+-5";
    QTest::newRow("Dezimaltrennzeichen") << "1" + komma + "5"
                                         << "1" + komma + "5";
    QTest::newRow("Leerzeichen und Dollar abgewiesen") << " $1"
                                                       << "1";
}

void TOptionenTest::Tastenfilter() {
    QFETCH(QString, getippt);
    QFETCH(QString, text);
    // A new form shows 0 in this field; without clearing, the typed digits would be added to it.
    form->SpEdWieOft->clear();
    QTest::keyClicks(form->SpEdWieOft, getippt);
    QCOMPARE(form->SpEdWieOft->text(), text);
}

// Enter in the number field neither closes the dialog nor limits the text, so the 5000 must still
// be there afterwards.
void TOptionenTest::EnterSchliesstNicht() {
    Zeigen();
    form->SpEdWieOft->setFocus();
    form->SpEdWieOft->setText(QStringLiteral("5000"));
    QTest::keyClick(form->SpEdWieOft, Qt::Key_Return);
    QVERIFY(form->isVisible());
    QCOMPARE(form->SpEdWieOft->text(), QStringLiteral("5000"));
}

void TOptionenTest::WiederOeffnenBehaeltAlles() {
    Zeigen();
    form->RBHTMLCodierung->click();
    form->CBKommentareLoeschen->click();
    form->CBZeichensatz->setCurrentIndex(1);
    form->SpEdWieOft->setText(QStringLiteral("42"));
    form->BOptionenSchliessen->click();
    QVERIFY(!form->isVisible());
    Zeigen();
    QVERIFY(form->RBHTMLCodierung->isChecked());
    QVERIFY(form->CBKommentareLoeschen->isChecked());
    QVERIFY(form->CBKommentareLoeschen->isEnabled());
    QCOMPARE(form->SpEdWieOft->text(), QStringLiteral("42"));
    QCOMPARE(form->AktuelleOptionen().Zeichensatz, zsUTF8);
}

// Lange Hinweise brechen um, statt als eine Zeile quer über den Bildschirm zu laufen.
void TOptionenTest::HinweiseUmgebrochen() {
    Zeigen();
    for (QLineEdit* feld : {form->EdNonce, form->EdHinweisLink}) {
        QToolTip::showText(feld->mapToGlobal(QPoint(5, 5)), feld->toolTip(), feld);
        QWidget* hinweis = nullptr;
        // QTipLabel is a private class of Qt without a public header, so the window is found by
        // its class name among the visible top-level widgets.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible()) hinweis = w;
        QVERIFY(hinweis);
        QVERIFY2(hinweis->width() <= 500, qPrintable(QString::number(hinweis->width())));
        QVERIFY(QToolTip::text().contains(QStringLiteral("Seitenmantel")) ||
                QToolTip::text().contains(QStringLiteral("nonce")));
        QToolTip::hideText();
    }
}

// Supplies main with a QApplication, which widgets need. The moc output is included below because
// the class with Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TOptionenTest)
#include "tst_optionen.moc"
