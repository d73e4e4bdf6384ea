/*
 * Feeds argument lists to ArgumenteLesen and checks the outcome code, the filled TAufruf and the
 * text it hands back. Three table-driven suites cover accepted calls, rejected calls and calls
 * that go on with warnings; a row of a table becomes one test, whose body makes a single call and
 * compares. Weiter means the program may go on and leaves the text empty in the accepted rows,
 * ExitAufruf comes with an error message, and ExitFertig with text meant for standard output. Two
 * plain tests at the end of their groups cover help, version and the link option. The table rows
 * share no state, since the test bodies create a new TAufruf and string for their call.
 */
#include "kommandozeile/kommandozeile.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// One accepted call. The arguments are given without a program name, so an empty list is a call
// with no arguments, as in the row Vorgaben.
struct TGueltigFall {
    const char* name;
    std::vector<std::string> argumente;
    // Looks at the fields this row is about and leaves the others unchecked, so a new field in
    // TAufruf breaks no row. The lambdas capture nothing; what they need is in the TAufruf passed
    // to them.
    std::function<void(const TAufruf&)> pruefen;
};

// GoogleTest finds this overload through the namespace of the argument type and uses it when it
// prints a parameter. Without it a failing row would show up as a dump of raw bytes, because the
// struct has no output operator. The parameter type must stay exactly this struct for the lookup
// to work.
void PrintTo(const TGueltigFall& fall, std::ostream* aus) {
    *aus << fall.name;
}

// Carries no state of its own; it ties the test body below to the table through the parameter
// type.
class GueltigerAufruf : public testing::TestWithParam<TGueltigFall> {};

TEST_P(GueltigerAufruf, WirdUebernommen) {
    TAufruf aufruf;
    std::string text;
    // ASSERT ends the test here if the call was rejected, so pruefen does not run on a half-filled
    // TAufruf. The message in text is printed with the failure and tells why the arguments were
    // refused.
    ASSERT_EQ(ArgumenteLesen(GetParam().argumente, aufruf, text), Weiter) << text;
    // An accepted call must not leave a message behind. Warnings travel in a field of TAufruf
    // instead, see the suite Wirkungslos.
    EXPECT_EQ(text, "");
    GetParam().pruefen(aufruf);
}

// Shared by the four rows that spell the same choice differently: value as the next argument,
// after an equals sign, after the short option, and glued to the short option as in -mhtml.
void IstHtml(const TAufruf& a) {
    EXPECT_EQ(a.Optionen.Codierung, cdHTML);
}

// The lambda at the end turns name into the test name, so names must be unique within the table
// and made of letters, digits and underscores. For --jeden the rows stand on both ends of the
// 32-bit range, 2147483647 and -2147483648, and show that -5 after the option is taken as its
// value. Subjects come back as UTF-8 whatever -z says: byte 80 under windows-1252 becomes E2 82
// AC, byte F0 under koi8-r becomes D0 9F.
INSTANTIATE_TEST_SUITE_P(
    Optionen, GueltigerAufruf,
    testing::Values(
        TGueltigFall{"Vorgaben",
                     {},
                     [](const TAufruf& a) {
                         // With no arguments at all the call is a filter, the same kind that a
                         // single dash gives further down. The checks in this row pin the
                         // defaults, so a changed default has to be changed here too.
                         EXPECT_EQ(a.Art, TArt::Filter);
                         EXPECT_EQ(a.Optionen.Codierung, cdJavaScript);
                         EXPECT_EQ(a.Optionen.WieOft, 0);
                         EXPECT_TRUE(a.Optionen.ZeilenumbruchBleibt);
                         EXPECT_FALSE(a.Optionen.KommentareLoeschen);
                         EXPECT_EQ(a.Optionen.Zeichensatz, zsAutomatisch);
                         EXPECT_TRUE(a.Sicherungskopien);
                         EXPECT_FALSE(a.Rekursiv);
                         // Tested as a truth value here and compared with a string in the row
                         // Ausgabe: the field tells "not given" apart from a given name.
                         EXPECT_FALSE(a.Ausgabe);
                     }},
        TGueltigFall{"ModusGetrennt", {"--modus", "html"}, IstHtml},
        TGueltigFall{"ModusMitGleich", {"--modus=html"}, IstHtml},
        TGueltigFall{"ModusKurz", {"-m", "html"}, IstHtml},
        TGueltigFall{"ModusKurzAngehaengt", {"-mhtml"}, IstHtml},
        TGueltigFall{"ModusJs2",
                     {"-m", "js2"},
                     [](const TAufruf& a) { EXPECT_EQ(a.Optionen.Codierung, cdJavaScriptVer2); }},
        TGueltigFall{"ModusMail",
                     {"--modus", "mail"},
                     [](const TAufruf& a) { EXPECT_EQ(a.Optionen.Codierung, cdMail); }},
        TGueltigFall{"LetzterModusGilt",
                     {"-m", "html", "--modus", "js"},
                     [](const TAufruf& a) { EXPECT_EQ(a.Optionen.Codierung, cdJavaScript); }},
        TGueltigFall{"JedenNegativ",
                     {"--jeden", "-5"},
                     [](const TAufruf& a) { EXPECT_EQ(a.Optionen.WieOft, -5); }},
        TGueltigFall{"JedenMitPlus",
                     {"--jeden", "+7"},
                     [](const TAufruf& a) { EXPECT_EQ(a.Optionen.WieOft, 7); }},
        TGueltigFall{"JedenGroesste",
                     {"-n", "2147483647"},
                     [](const TAufruf& a) { EXPECT_EQ(a.Optionen.WieOft, 2147483647); }},
        TGueltigFall{"JedenKleinste",
                     {"--jeden=-2147483648"},
                     [](const TAufruf& a) { EXPECT_EQ(a.Optionen.WieOft, INT32_MIN); }},
        TGueltigFall{"Schalter",
                     {"--ohne-zeilenumbruch", "--kommentare-loeschen"},
                     [](const TAufruf& a) {
                         // Both switches turn a default round, one from true to false and the
                         // other from false to true, so a switch that was ignored would fail here.
                         EXPECT_FALSE(a.Optionen.ZeilenumbruchBleibt);
                         EXPECT_TRUE(a.Optionen.KommentareLoeschen);
                     }},
        TGueltigFall{"ZeichensatzUtf8",
                     {"-z", "utf-8"},
                     [](const TAufruf& a) { EXPECT_EQ(a.Optionen.Zeichensatz, zsUTF8); }},
        TGueltigFall{"ZeichensatzWindows",
                     {"--zeichensatz=windows-1252"},
                     [](const TAufruf& a) { EXPECT_EQ(a.Optionen.Zeichensatz, zsWindows1252); }},
        // Jede Bezeichnung, die ein Browser kennt, in jeder Schreibweise.
        TGueltigFall{"ZeichensatzLatin1",
                     {"-z", "Latin1"},
                     [](const TAufruf& a) { EXPECT_EQ(a.Optionen.Zeichensatz, zsWindows1252); }},
        TGueltigFall{"ZeichensatzFremd",
                     {"--zeichensatz", " X-SJIS "},
                     [](const TAufruf& a) {
                         // The label is given with blanks around it and in capitals, and it is an
                         // alias. It is still recognised, and the name kept is the canonical
                         // Shift_JIS rather than the text typed. Latin1 one row up ends in
                         // zsWindows1252 instead, because browsers treat that label as
                         // windows-1252.
                         EXPECT_EQ(a.Optionen.Zeichensatz, zsFremd);
                         EXPECT_EQ(a.Optionen.ZeichensatzName, "Shift_JIS");
                     }},
        TGueltigFall{"DateienInReihenfolge",
                     {"b.htm", "--keine-sicherung", "a.htm"},
                     [](const TAufruf& a) {
                         // An option between two names does not end the list of files. The names
                         // keep the order of the command line, b.htm before a.htm, and are not
                         // sorted.
                         EXPECT_EQ(a.Art, TArt::Dateien);
                         EXPECT_EQ(a.Eingaben, (std::vector<std::string>{"b.htm", "a.htm"}));
                         EXPECT_FALSE(a.Sicherungskopien);
                     }},
        TGueltigFall{"KurzeSchalterZusammen",
                     {"-rmhtml", "web"},
                     [](const TAufruf& a) {
                         // In a bundle the letters are read from left to right: r takes no value,
                         // m does and swallows the rest, html. With the letters the other way
                         // round, as -mrhtml, the mode would be rhtml.
                         EXPECT_TRUE(a.Rekursiv);
                         EXPECT_EQ(a.Optionen.Codierung, cdHTML);
                         EXPECT_EQ(a.Eingaben, std::vector<std::string>{"web"});
                     }},
        TGueltigFall{"NachDoppelstrichNurDateien",
                     {"--", "-x.htm", "--modus"},
                     [](const TAufruf& a) {
                         // After the double dash even --modus is a file name, so it neither asks
                         // for a value nor changes the mode. The double dash itself is not kept in
                         // Eingaben.
                         EXPECT_EQ(a.Eingaben, (std::vector<std::string>{"-x.htm", "--modus"}));
                     }},
        TGueltigFall{"Ausgabe",
                     {"-o", "aus.htm", "ein.htm"},
                     [](const TAufruf& a) {
                         EXPECT_EQ(a.Art, TArt::Dateien);
                         EXPECT_EQ(a.Ausgabe, "aus.htm");
                     }},
        TGueltigFall{"StrichIstFilter",
                     {"-"},
                     [](const TAufruf& a) {
                         // A lone dash leaves Eingaben empty, so code that handles a filter call
                         // must not expect an entry for standard input there.
                         EXPECT_EQ(a.Art, TArt::Filter);
                         EXPECT_TRUE(a.Eingaben.empty());
                     }},
        TGueltigFall{"Mail",
                     {"--mail", "a@b", "--beschreibung", "Mail", "--beschreibung-nicht-codieren"},
                     [](const TAufruf& a) {
                         EXPECT_EQ(a.Art, TArt::Mail);
                         EXPECT_EQ(a.Mail, "a@b");
                         EXPECT_EQ(a.Beschreibung, "Mail");
                         // The switch turns a default of encoding the description off; the subject
                         // was not given and therefore stays unset.
                         EXPECT_FALSE(a.BeschreibungCodieren);
                         EXPECT_FALSE(a.Betreff);
                     }},
        TGueltigFall{"MailMitBetreff",
                     {"--mail", "a@b",
                      "--betreff=Gr\xC3\xBC\xC3\x9F"
                      "e & Co"},
                     [](const TAufruf& a) {
                         // The literal is split before the e because a hex escape takes as many
                         // hex digits as follow: written in one piece, \x9Fe would be read as a
                         // single escape too large for a char.
                         EXPECT_EQ(a.Art, TArt::Mail);
                         EXPECT_EQ(a.Betreff, "Gr\xC3\xBC\xC3\x9F"
                                              "e & Co");
                     }},
        // -z gilt für den Betreff wie für die Beschreibung, ob vor oder hinter ihm.
        TGueltigFall{
            "BetreffInWindows1252",
            {"--mail", "a@b", "--betreff", "Gr\xFC\xDF\x80", "-z", "windows-1252"},
            [](const TAufruf& a) { EXPECT_EQ(a.Betreff, "Gr\xC3\xBC\xC3\x9F\xE2\x82\xAC"); }},
        // Eine Nonce steht, wie sie gegeben ist, auch als Platzhalter einer Vorlage.
        TGueltigFall{"NoncePlatzhalter",
                     {"--nonce", "<?= $nonce ?>", "--modus=js2"},
                     [](const TAufruf& a) { EXPECT_EQ(a.Optionen.Nonce, "<?= $nonce ?>"); }},
        TGueltigFall{"NonceMitGleich",
                     {"--nonce={{ csp_nonce }}"},
                     [](const TAufruf& a) { EXPECT_EQ(a.Optionen.Nonce, "{{ csp_nonce }}"); }},
        TGueltigFall{"SkriptHashesMitDateien",
                     {"--skript-hashes", "a.htm"},
                     [](const TAufruf& a) {
                         // The hashes go to standard output. That is free here, because the page
                         // is written back to a.htm.
                         EXPECT_TRUE(a.SkriptHashes);
                         EXPECT_EQ(a.Art, TArt::Dateien);
                     }},
        TGueltigFall{"SkriptHashesFilterMitAusgabe",
                     {"--skript-hashes", "-o", "aus.htm"},
                     [](const TAufruf& a) {
                         // The page comes from standard input, but -o sends it to a file, which
                         // leaves standard output to the hashes. The kind stays Filter: -o alone
                         // does not make it a file call.
                         EXPECT_TRUE(a.SkriptHashes);
                         EXPECT_EQ(a.Art, TArt::Filter);
                     }},
        TGueltigFall{"BetreffInKoi8r",
                     {"-z", "koi8-r", "--mail", "a@b", "--betreff", "\xF0\xD2\xC9"},
                     [](const TAufruf& a) { EXPECT_EQ(a.Betreff, "\xD0\x9F\xD1\x80\xD0\xB8"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// One rejected call with the message it must produce.
struct TFehlerFall {
    const char* name;
    std::vector<std::string> argumente;
    // The whole message, compared byte for byte, including the German quotation marks and the
    // rejected value inside them. The table expects no program name in front and no line break at
    // the end.
    std::string meldung;
};

void PrintTo(const TFehlerFall& fall, std::ostream* aus) {
    *aus << fall.name;
}

class FalscherAufruf : public testing::TestWithParam<TFehlerFall> {};

// The outcome code is the same for the whole table; what tells the rows apart is the message.
TEST_P(FalscherAufruf, MeldungUndExitCode2) {
    TAufruf aufruf;
    std::string text;
    // EXPECT instead of ASSERT, so that the message is compared and shown even when the code is
    // wrong.
    EXPECT_EQ(ArgumenteLesen(GetParam().argumente, aufruf, text), ExitAufruf);
    EXPECT_EQ(text, GetParam().meldung);
}

// Messages name the long option even if the short one was typed: -n with 3x complains about
// --jeden. The range rows lie one step outside the limits, 2147483648 and -2147483649. A missing
// value and an empty one are different errors: --modus at the end lacks a value, --mail= has an
// empty one. Modes must match in case, so HTML is refused, while character set labels are not
// case-sensitive; latin-1 fails for its hyphen. In -rk the r is accepted and the message names k
// alone.
INSTANTIATE_TEST_SUITE_P(
    Fehler, FalscherAufruf,
    testing::Values(
        TFehlerFall{"UnbekannterModus",
                    {"--modus", "xml"},
                    "unbekannter Modus „xml“ (erlaubt: js, html, js2, mail)"},
        TFehlerFall{"ModusGrossgeschrieben",
                    {"-m", "HTML"},
                    "unbekannter Modus „HTML“ (erlaubt: js, html, js2, mail)"},
        TFehlerFall{
            "JedenKeineZahl", {"--jeden", "abc"}, "--jeden verlangt eine ganze Zahl, nicht „abc“"},
        TFehlerFall{"JedenLeer", {"--jeden="}, "--jeden verlangt eine ganze Zahl, nicht „“"},
        TFehlerFall{"JedenMitRest", {"-n", "3x"}, "--jeden verlangt eine ganze Zahl, nicht „3x“"},
        TFehlerFall{
            "JedenPlusMinus", {"-n", "+-3"}, "--jeden verlangt eine ganze Zahl, nicht „+-3“"},
        TFehlerFall{
            "JedenLeerzeichen", {"-n", " 3"}, "--jeden verlangt eine ganze Zahl, nicht „ 3“"},
        TFehlerFall{"JedenZuGross",
                    {"--jeden", "2147483648"},
                    "--jeden: „2147483648“ liegt außerhalb des Bereichs von -2147483648 bis "
                    "2147483647"},
        TFehlerFall{"JedenZuKlein",
                    {"--jeden", "-2147483649"},
                    "--jeden: „-2147483649“ liegt außerhalb des Bereichs von -2147483648 bis "
                    "2147483647"},
        TFehlerFall{"UnbekannterZeichensatz",
                    {"-z", "latin-1"},
                    "unbekannter Zeichensatz „latin-1“ (erlaubt: auto oder eine Bezeichnung wie "
                    "utf-8, windows-1252, iso-8859-15, shift_jis)"},
        TFehlerFall{"Utf16AlsZeichensatz",
                    {"-z", "utf-16le"},
                    "unbekannter Zeichensatz „utf-16le“ (erlaubt: auto oder eine Bezeichnung wie "
                    "utf-8, windows-1252, iso-8859-15, shift_jis)"},
        TFehlerFall{"PruefenUndOhne",
                    {"--pruefen", "--ohne-pruefung", "a.htm"},
                    "--pruefen und --ohne-pruefung schließen sich aus"},
        TFehlerFall{
            "AlleOhneZuruecksetzen", {"--alle", "a.htm"}, "--alle gehört zu --zuruecksetzen"},
        TFehlerFall{"ZuruecksetzenOhneDateien",
                    {"--zuruecksetzen"},
                    "--zuruecksetzen nimmt Dateien oder Ordner, keine Standardeingabe, kein "
                    "--ausgabe und kein --mail"},
        TFehlerFall{"ZuruecksetzenStandardeingabe",
                    {"--zuruecksetzen", "a.htm", "-"},
                    "--zuruecksetzen nimmt Dateien oder Ordner, keine Standardeingabe, kein "
                    "--ausgabe und kein --mail"},
        TFehlerFall{"ProbelaufFilter",
                    {"--probelauf"},
                    "--probelauf nimmt Dateien oder Ordner, keine Standardeingabe, kein "
                    "--ausgabe und kein --mail"},
        TFehlerFall{"ProbelaufAusgabe",
                    {"--probelauf", "-o", "aus.htm", "a.htm"},
                    "--probelauf nimmt Dateien oder Ordner, keine Standardeingabe, kein "
                    "--ausgabe und kein --mail"},
        TFehlerFall{"MailLeer", {"--mail", ""}, "--mail verlangt eine Adresse, sie ist leer"},
        TFehlerFall{"MailLeerMitGleich", {"--mail="}, "--mail verlangt eine Adresse, sie ist leer"},
        TFehlerFall{"WertFehlt", {"--modus"}, "Option --modus verlangt einen Wert"},
        TFehlerFall{"KurzWertFehlt", {"-n"}, "Option --jeden verlangt einen Wert"},
        TFehlerFall{"UnbekannteLangeOption", {"--modi=js"}, "unbekannte Option „--modi“"},
        TFehlerFall{"UnbekannteKurzeOption", {"-rk"}, "unbekannte Option „-k“"},
        TFehlerFall{
            "SchalterMitWert", {"--rekursiv=ja", "web"}, "Option --rekursiv nimmt keinen Wert"},
        TFehlerFall{"BeschreibungOhneMail",
                    {"--beschreibung", "x"},
                    "--beschreibung und --beschreibung-nicht-codieren gehören zu --mail"},
        TFehlerFall{"BetreffOhneMail", {"--betreff", "x"}, "--betreff gehört zu --mail"},
        TFehlerFall{"BetreffKeinUtf8",
                    {"--mail", "a@b", "--betreff",
                     "Gr\xFC\xDF"
                     "e"},
                    "--betreff verlangt UTF-8, „Gr\xFC\xDF"
                    "e“ ist keins"},
        TFehlerFall{"BetreffKeinUtf8MitZ",
                    {"--mail", "a@b", "--betreff", "Gr\xFC\xDF", "-z", "utf-8"},
                    "--betreff verlangt UTF-8, „Gr\xFC\xDF“ ist keins"},
        TFehlerFall{"MailMitDatei",
                    {"--mail", "a@b", "x.htm"},
                    "--mail gibt nur den Link aus und nimmt keine Dateien, kein --ausgabe und "
                    "kein --rekursiv"},
        TFehlerFall{"AusgabeZuVieleEingaben",
                    {"-o", "aus.htm", "a.htm", "b.htm"},
                    "--ausgabe nimmt genau eine Eingabe, ohne --rekursiv"},
        TFehlerFall{"AusgabeLeer", {"--ausgabe="}, "--ausgabe verlangt einen Dateinamen"},
        TFehlerFall{"ZweimalStandardeingabe",
                    {"-", "a.htm", "-"},
                    "\"-\" (Standardeingabe) darf nur einmal vorkommen"},
        TFehlerFall{"RekursivOhneOrdner", {"-r"}, "--rekursiv verlangt einen Ordner"},
        TFehlerFall{"NonceLeer", {"--nonce="}, "--nonce verlangt einen Wert, er ist leer"},
        TFehlerFall{"NonceMitAnfuehrung",
                    {"--nonce", "a\"b"},
                    "--nonce: Die Nonce darf kein Anführungszeichen (\") enthalten."},
        TFehlerFall{"NonceMitZeilenumbruch",
                    {"--nonce", "a\nb"},
                    "--nonce: Die Nonce darf keine Steuerzeichen und keinen Zeilenumbruch "
                    "enthalten."},
        // Die Hashes gingen sonst mit der Seite auf die Standardausgabe.
        TFehlerFall{"SkriptHashesFilter",
                    {"--skript-hashes"},
                    "--skript-hashes schreibt auf die Standardausgabe; das Ergebnis dann mit "
                    "--ausgabe in eine Datei"},
        TFehlerFall{"SkriptHashesAusgabeStrich",
                    {"--skript-hashes", "-o", "-", "a.htm"},
                    "--skript-hashes schreibt auf die Standardausgabe; das Ergebnis dann mit "
                    "--ausgabe in eine Datei"},
        TFehlerFall{"SkriptHashesMitStrich",
                    {"--skript-hashes", "a.htm", "-"},
                    "--skript-hashes schreibt auf die Standardausgabe; das Ergebnis dann mit "
                    "--ausgabe in eine Datei"},
        TFehlerFall{"SkriptHashesZuruecksetzen",
                    {"--skript-hashes", "--zuruecksetzen", "a.htm"},
                    "--skript-hashes gehört zum Umwandeln, nicht zu --mail oder --zuruecksetzen"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both options end with ExitFertig and hand their text to the caller instead of printing it, which
// is why it can be checked here.
TEST(HilfeUndVersion, TextFuerDieStandardausgabe) {
    // The loop variable is a std::string, made anew from the literal in each round, so it can
    // stand in the argument list next to the other strings.
    for (const std::string option : {"-h", "--help"}) {
        TAufruf aufruf;
        std::string text;
        EXPECT_EQ(ArgumenteLesen({"-m", "html", option}, aufruf, text), ExitFertig) << option;
        // Just the first line is compared, so the list of options below it can grow without
        // touching this test.
        EXPECT_TRUE(text.starts_with("Aufruf: seitenmantel-cli [OPTIONEN] [DATEI...]\n")) << text;
    }
    // Erste Zeile wie bei GNU-Programmen; help2man liest sie für die Handbuchseite.
    for (const std::string option : {"-V", "--version"}) {
        TAufruf aufruf;
        std::string text;
        // The mode bunt does not exist and would be an error by itself. Because the version option
        // stands before it, the call still ends with ExitFertig.
        EXPECT_EQ(ArgumenteLesen({option, "-m", "bunt"}, aufruf, text), ExitFertig) << option;
        // The version number is spelled out here, so raising it in the program means raising it in
        // this line as well.
        EXPECT_TRUE(text.starts_with("seitenmantel-cli (Seitenmantel) 1.2.1\n")) << text;
    }
}

// One call that is accepted although some of its options have no effect. An empty list in
// warnungen demands that nothing is warned about.
struct TWarnFall {
    const char* name;
    std::vector<std::string> argumente;
    std::vector<std::string> warnungen;
};

void PrintTo(const TWarnFall& fall, std::ostream* aus) {
    *aus << fall.name;
}

class Wirkungslos : public testing::TestWithParam<TWarnFall> {};

// Die Warnung nennt die Option und den Modus, in dem sie wirkt; der Aufruf
// geht trotzdem weiter.
TEST_P(Wirkungslos, Warnungen) {
    TAufruf aufruf;
    std::string text;
    // Ineffective options must not stop the call, so anything but Weiter ends the test before the
    // warnings are compared.
    ASSERT_EQ(ArgumenteLesen(GetParam().argumente, aufruf, text), Weiter) << text;
    // Compares the whole list, so an extra warning, a missing one or another order fails.
    EXPECT_EQ(aufruf.Warnungen, GetParam().warnungen);
}

// The order of warnings does not follow the command line: in HtmlSchalterInJs
// --kommentare-loeschen is typed first, yet the warning about --ohne-zeilenumbruch comes first.
// Whether an option has an effect is judged by the final mode, so -n before -m js is fine. With
// --mail the sentence about --jeden has its own wording, since no mode applies to a mail link.
INSTANTIATE_TEST_SUITE_P(
    Optionen, Wirkungslos,
    testing::Values(
        TWarnFall{"JedenInHtml",
                  {"-m", "html", "-n", "1"},
                  {"--jeden wirkt nur im Modus js; übergangen"}},
        TWarnFall{"HtmlSchalterInJs",
                  {"-m", "js", "--kommentare-loeschen", "--ohne-zeilenumbruch"},
                  {"--ohne-zeilenumbruch wirkt nur im Modus html; übergangen",
                   "--kommentare-loeschen wirkt nur im Modus html; übergangen"}},
        TWarnFall{"HinweisLinkInMail",
                  {"-m", "mail", "--hinweis-link", "https://a.de/"},
                  {"--hinweis-link wirkt nur in den Modi js und js2; übergangen"}},
        TWarnFall{
            "JedenInJs2", {"-m", "js2", "-n", "3"}, {"--jeden wirkt nur im Modus js; übergangen"}},
        TWarnFall{"MailLink",
                  {"--mail", "a@b.de", "-n", "2"},
                  {"--jeden wirkt nur im Modus js, nicht beim Mail-Link; übergangen"}},
        // Was wirkt, warnt nicht; auch nicht, wenn der Modus erst danach kommt.
        TWarnFall{"AllesPasst", {"-n", "2", "--hinweis-link", "https://a.de/", "-m", "js"}, {}},
        TWarnFall{
            "HtmlSchalterInHtml", {"--ohne-zeilenumbruch", "--kommentare-loeschen", "-mhtml"}, {}},
        TWarnFall{"HinweisLinkInJs2", {"--hinweis-link=https://a.de/", "-m", "js2"}, {}},
        TWarnFall{"NonceUndHashesInHtml",
                  {"-m", "html", "--nonce", "n", "--skript-hashes", "a.htm"},
                  {"--nonce wirkt nur in den Modi js und js2; übergangen",
                   "--skript-hashes wirkt nur in den Modi js und js2; übergangen"}},
        TWarnFall{
            "NonceUndHashesInJs2", {"-m", "js2", "--nonce", "n", "--skript-hashes", "a.htm"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HinweisLink, InDenOptionen) {
    TAufruf aufruf;
    std::string text;
    ASSERT_EQ(ArgumenteLesen({"--hinweis-link", "https://eigene.de/?a=1&b=2"}, aufruf, text),
              Weiter);
    // The address arrives as typed; the question mark and the ampersand are not encoded at this
    // stage.
    EXPECT_EQ(aufruf.Optionen.HinweisLink, "https://eigene.de/?a=1&b=2");
    // The same TAufruf and string are used again, so the first call's values may still be in
    // aufruf. That is why only the outcome code and the message are looked at from here on.
    EXPECT_EQ(ArgumenteLesen({"--hinweis-link="}, aufruf, text), ExitAufruf);
    EXPECT_EQ(text, "--hinweis-link verlangt eine Adresse, sie ist leer");
}

} // namespace
