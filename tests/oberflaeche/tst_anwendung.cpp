// Allgemeine Fehlerbehandlung: ein Fehler aus einem Ereignis endet als
// Fehlerkasten und verlässt die Ereignisverteilung nicht.
#include "oberflaeche/anwendung.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

class TWerfer : public QObject {
  public:
    bool Standard = true;

  protected:
    bool event(QEvent* ereignis) override {
        if (ereignis->type() != QEvent::User) return QObject::event(ereignis);
        if (Standard) throw std::runtime_error("Datei /tmp/ä.htm kann nicht erstellt werden");
        throw 42;
    }
};

} // namespace

class TAnwendungTest : public QObject {
    Q_OBJECT
  private slots:
    void FehlerAusEreignis_data();
    void FehlerAusEreignis();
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
    QEvent ereignis(QEvent::User);
    QCOMPARE(QApplication::sendEvent(&werfer, &ereignis), false);
    QCOMPARE(titel, QStringLiteral("Seiten-Mantel"));
    QCOMPARE(text, meldung);
    QCOMPARE(symbol, QMessageBox::Critical);
}

int main(int argc, char** argv) {
    TAnwendung anwendung(argc, argv);
    TAnwendungTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_anwendung.moc"
