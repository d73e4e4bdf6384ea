// Grenze zwischen Editortext und Bytetexten der Engine.
#include "oberflaeche/zeichensatz.h"

#include <QTest>

#include <string>

// Both column types must be known to QVariant, which QFETCH uses to read them back.
Q_DECLARE_METATYPE(TZeichensatz)
Q_DECLARE_METATYPE(std::string)

class TZeichensatzTest : public QObject {
    Q_OBJECT
  private slots:
    void TextAlsBytes_data();
    void TextAlsBytes();
    void BytesAlsText_data();
    void BytesAlsText();
    void ZeichensatzFuerMehrereTexte();
};

// Each row gives the chosen character set, the one it resolves to and the bytes. Automatic
// resolves to Windows-1252 as long as the text fits it, and to UTF-8 otherwise; the euro sign
// counts as not fitting.
void TZeichensatzTest::TextAlsBytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<TZeichensatz>("gewaehlt");
    QTest::addColumn<TZeichensatz>("aufgeloest");
    QTest::addColumn<std::string>("bytes");

    QTest::newRow("ASCII automatisch")
        << QStringLiteral("<p>a</p>") << zsAutomatisch << zsWindows1252 << std::string("<p>a</p>");
    QTest::newRow("Umlaute automatisch") << QStringLiteral("äÖßÿ") << zsAutomatisch << zsWindows1252
                                         << std::string("\xE4\xD6\xDF\xFF");
    // In Windows-1252 läge "€" auf 0x80: die Engine schriebe "&#128;".
    QTest::newRow("Euro automatisch wird UTF-8")
        << QStringLiteral("ä€") << zsAutomatisch << zsUTF8 << std::string("\xC3\xA4\xE2\x82\xAC");
    // With Windows-1252 chosen outright, U+2013 (8211) and U+20AC (8364) are written as decimal
    // references instead of switching to UTF-8.
    QTest::newRow("Gedankenstrich in Windows-1252 als Zeichenreferenz")
        << QStringLiteral("a–b€") << zsWindows1252 << zsWindows1252
        << std::string("a&#8211;b&#8364;");
    // The literal is split because b is a hex digit and would otherwise become part of the escape.
    QTest::newRow("geschütztes Leerzeichen")
        << QStringLiteral("a\u00A0b") << zsAutomatisch << zsWindows1252
        << std::string("a\xA0"
                       "b");
    QTest::newRow("Pfeil automatisch wird UTF-8")
        << QStringLiteral("ä→") << zsAutomatisch << zsUTF8 << std::string("\xC3\xA4\xE2\x86\x92");
    QTest::newRow("Pfeil in Windows-1252 als Zeichenreferenz")
        << QStringLiteral("a→b") << zsWindows1252 << zsWindows1252 << std::string("a&#8594;b");
    // The surrogate pair must be joined first: 0x1F600 is 128512, one reference and not two.
    QTest::newRow("Zeichen jenseits U+FFFF als ein Codepunkt")
        << QStringLiteral("x\U0001F600") << zsWindows1252 << zsWindows1252
        << std::string("x&#128512;");
    // Byte 0x80 means the euro sign in Windows-1252, so the control character U+0080 cannot use it
    // and becomes a reference.
    QTest::newRow("C1-Steuerzeichen ohne Platz in Windows-1252")
        << QStringLiteral("\u0080") << zsWindows1252 << zsWindows1252 << std::string("&#128;");
    QTest::newRow("freie Stelle 0x81 bleibt erhalten")
        << QStringLiteral("\u0081") << zsAutomatisch << zsWindows1252 << std::string("\x81");
    QTest::newRow("UTF-8 gewählt")
        << QStringLiteral("€") << zsUTF8 << zsUTF8 << std::string("\xE2\x82\xAC");
    QTest::newRow("leer") << QString() << zsAutomatisch << zsWindows1252 << std::string();
}

void TZeichensatzTest::TextAlsBytes() {
    QFETCH(QString, text);
    QFETCH(TZeichensatz, gewaehlt);
    QFETCH(TZeichensatz, aufgeloest);
    QFETCH(std::string, bytes);
    QCOMPARE(ZeichensatzFuer({text}, gewaehlt), aufgeloest);
    // The leading colons pick the global function; inside the class the name means the test slot.
    // Repeating the call with the resolved set must give the same bytes, so resolving early and
    // converting later is equivalent.
    QCOMPARE(::TextAlsBytes(text, gewaehlt), bytes);
    QCOMPARE(::TextAlsBytes(text, aufgeloest), bytes);
}

void TZeichensatzTest::BytesAlsText_data() {
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<TZeichensatz>("zeichensatz");
    QTest::addColumn<QString>("text");

    QTest::newRow("Windows-1252 obere Hälfte") << std::string("\x80\x8A\x99\x9F\xA0\xE4\xFF")
                                               << zsWindows1252 << QStringLiteral("€Š™Ÿ\u00A0äÿ");
    QTest::newRow("Windows-1252 freie Stellen")
        << std::string("\x81\x8D\x8F\x90\x9D") << zsWindows1252
        << QStringLiteral("\u0081\u008D\u008F\u0090\u009D");
    QTest::newRow("UTF-8") << std::string("\xC3\xA4\xE2\x82\xAC") << zsUTF8 << QStringLiteral("ä€");
    // The byte FF cannot occur in UTF-8; it becomes U+FFFD and the text before it is kept.
    QTest::newRow("ungültiges UTF-8")
        << std::string("a\xFF") << zsUTF8 << QStringLiteral("a\uFFFD");
    // The length 3 is needed in both calls, as without it the literal would end at the NUL.
    QTest::newRow("NUL mitten im Text")
        << std::string("a\0b", 3) << zsWindows1252 << QString::fromLatin1("a\0b", 3);
}

void TZeichensatzTest::BytesAlsText() {
    QFETCH(std::string, bytes);
    QFETCH(TZeichensatz, zeichensatz);
    QFETCH(QString, text);
    QCOMPARE(::BytesAlsText(bytes, zeichensatz), text);
}

void TZeichensatzTest::ZeichensatzFuerMehrereTexte() {
    // Ein einziges fremdes Zeichen in irgendeinem Text entscheidet für beide.
    QCOMPARE(ZeichensatzFuer({QStringLiteral("ä"), QStringLiteral("→")}, zsAutomatisch), zsUTF8);
    QCOMPARE(ZeichensatzFuer({QStringLiteral("ä"), QStringLiteral("€")}, zsAutomatisch), zsUTF8);
    QCOMPARE(ZeichensatzFuer({QStringLiteral("ä"), QStringLiteral("ÿ")}, zsAutomatisch),
             zsWindows1252);
}

// Runs without an application object, since only text functions are called.
QTEST_APPLESS_MAIN(TZeichensatzTest)
#include "tst_zeichensatz.moc"
