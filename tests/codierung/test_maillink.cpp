#include "codierung/maillink.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string MailtoAB = "&#109;&#97;&#105;&#108;&#116;&#111;&#58;&#97;&#64;&#98;";

struct TMailFall {
    const char* name;
    std::string adresse;
    std::string beschreibung;
    bool codieren;
    bool loeschen;
    std::string link;
};

void PrintTo(const TMailFall& f, std::ostream* os) {
    *os << f.name;
}

class MailLink : public testing::TestWithParam<TMailFall> {};

TEST_P(MailLink, ByteGenau) {
    const auto& f = GetParam();
    TCodierOptionen o;
    o.KommentareLoeschen = f.loeschen;
    EXPECT_EQ(MailLinkCodieren(f.adresse, f.beschreibung, f.codieren, o), f.link);
}

INSTANTIATE_TEST_SUITE_P(
    Beispiele, MailLink,
    testing::Values(
        TMailFall{"Codiert", "a@b", "a@b", true, false,
                  "<a href=\"" + MailtoAB + "\">&#97;&#64;&#98;</a>"},
        TMailFall{"Uncodiert", "a@b", "Mail", false, false,
                  "<a href=\"" + MailtoAB + "\">Mail</a>"},
        TMailFall{"MitLeerzeichen", "a@b", "Schreiben Sie mir", true, false,
                  "<a href=\"" + MailtoAB +
                      "\">&#83;&#99;&#104;&#114;&#101;&#105;&#98;&#101;&#110; &#83;&#105;&#101; "
                      "&#109;&#105;&#114;</a>"},
        TMailFall{"MitMarkup", "a@b", "<b>Mail</b>", true, false,
                  "<a href=\"" + MailtoAB + "\"><b>&#77;&#97;&#105;&#108;</b></a>"},
        TMailFall{"LeerzeichenInAdresse", "a b", "", true, false,
                  "<a href=\"&#109;&#97;&#105;&#108;&#116;&#111;&#58;&#97; &#98;\"></a>"},
        TMailFall{"UndInAdresse", "a&b", "x", false, false,
                  "<a href=\"&#109;&#97;&#105;&#108;&#116;&#111;&#58;&#97;&b\">x</a>"},
        TMailFall{"Umlaut", "\xE4@b", "", false, false,
                  "<a href=\"&#109;&#97;&#105;&#108;&#116;&#111;&#58;&#228;&#64;&#98;\"></a>"},
        TMailFall{"KommentarGeloescht", "a@b", "x<!--y-->", true, true,
                  "<a href=\"" + MailtoAB + "\">&#120;</a>"},
        TMailFall{"KommentarBleibt", "a@b", "x<!--y-->", true, false,
                  "<a href=\"" + MailtoAB + "\">&#120;<!--y--></a>"}));

} // namespace
