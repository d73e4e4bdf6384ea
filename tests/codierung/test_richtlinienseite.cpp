// Die Skript-Codierungen auf Seiten mit Content Security Policy: die Hashes,
// hier unabhängig vom Codierer berechnet (SHA256() und eigenes Base64), das
// verschobene Tag, die Nonce, und dass Prüfung, Erkennung und der Weg in
// Blöcken dasselbe sagen.
#include "codierung/erkennung.h"
#include "codierung/javascript.h"
#include "codierung/pruefung.h"
#include "codierung/seite.h"

#include <openssl/sha.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Base64(const unsigned char* p, std::size_t n) {
    static constexpr char Zeichen[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string aus;
    for (std::size_t i = 0; i < n; i += 3) {
        const unsigned v = p[i] << 16 | (i + 1 < n ? p[i + 1] << 8 : 0) | (i + 2 < n ? p[i + 2] : 0);
        aus += Zeichen[v >> 18 & 63];
        aus += Zeichen[v >> 12 & 63];
        aus += i + 1 < n ? Zeichen[v >> 6 & 63] : '=';
        aus += i + 2 < n ? Zeichen[v & 63] : '=';
    }
    return aus;
}

// Der Text jedes Skripts, das mit "<script language=" beginnt, wie der
// Browser ihn hasht (LF statt CR LF), und sein Start-Tag.
struct TSkript {
    std::string tag;
    std::string text;
};

std::vector<TSkript> Skripte(const std::string& ergebnis) {
    std::vector<TSkript> skripte;
    for (std::size_t p = 0; (p = ergebnis.find("<script language=", p)) != std::string::npos;) {
        const std::size_t text = ergebnis.find("\"><!-- ", p) + 2;
        const std::size_t ende = ergebnis.find("</script>", text);
        std::string t = ergebnis.substr(text, ende - text);
        for (std::size_t k; (k = t.find("\r\n")) != std::string::npos;)
            t.erase(k, 1);
        skripte.push_back({ergebnis.substr(p, text - p), t});
        p = ende;
    }
    return skripte;
}

std::string Quelle(const std::string& text) {
    unsigned char hash[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), hash);
    return "'sha256-" + Base64(hash, sizeof hash) + "'";
}

std::string Meta(const std::string& richtlinie) {
    return "<meta http-equiv=\"Content-Security-Policy\" content=\"" + richtlinie + "\">";
}

class Senke final : public TSenke {
  public:
    std::string text;
    void Schreiben(std::string_view block) override { text += block; }
};

struct TSeitenFall {
    const char* name;
    TCodierung codierung;
    std::string nonce;
};

void PrintTo(const TSeitenFall& f, std::ostream* os) {
    *os << f.name;
}

class MitRichtlinie : public testing::TestWithParam<TSeitenFall> {
  protected:
    TCodierOptionen Optionen() const {
        TCodierOptionen o;
        o.Codierung = GetParam().codierung;
        o.WieOft = 3;
        o.Nonce = GetParam().nonce;
        return o;
    }
};

// Das Tag der Seite kommt mit den Hashes der beiden Skripte hinter die
// Zeichensatz-Angabe, vor die Skripte; die Skripte schreiben es nicht mehr.
TEST_P(MitRichtlinie, HashesJedesSkriptsUndTagVorn) {
    const std::string seite = "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\">" +
                              Meta("default-src 'self'; script-src 'self' https://x.example") +
                              "<title>Grüße</title></head><body><p>Hallo</p></body></html>\r\n";
    const TCodierOptionen o = Optionen();
    const std::string ergebnis = SeiteCodieren(seite, o);
    const std::vector<TSkript> skripte = Skripte(ergebnis);
    ASSERT_EQ(skripte.size(), 2u) << ergebnis;
    const std::string tag = "<script language=\"JavaScript\" type=\"text/javascript\"" +
                            (o.Nonce.empty() ? "" : " nonce=\"" + o.Nonce + "\"") + ">";
    for (const TSkript& s : skripte)
        EXPECT_EQ(s.tag, tag);
    const std::string vorn = "<!DOCTYPE html>\r\n<meta charset=\"utf-8\">\r\n" +
                             Meta("default-src 'self'; script-src 'self' https://x.example " +
                                  Quelle(skripte[0].text) + " " + Quelle(skripte[1].text)) +
                             "\r\n" + tag;
    EXPECT_EQ(ergebnis.substr(0, vorn.size()), vorn);

    TDekodiert dekodiert;
    ASSERT_EQ(SkripteDekodieren(ergebnis.substr(ergebnis.find(tag)),
                                o.Codierung == cdJavaScript ? TSkriptArt::Escape
                                                            : TSkriptArt::Array,
                                dekodiert),
              "");
    EXPECT_EQ(dekodiert.nonce, o.Nonce);
    for (const TSkriptTeil& t : dekodiert.teile)
        EXPECT_EQ(t.text.find(u"Content-Security-Policy"), std::u16string::npos);
}

// Prüfung, Erwartung, Blöcke und Erkennung sehen dasselbe Ergebnis.
TEST_P(MitRichtlinie, PruefungBloeckeUndErkennung) {
    const std::string seite = "<html><head>" + Meta("script-src 'strict-dynamic'") +
                              "<script>\r\n// weg\r\nvar a = 1;\r\n</script></head><body>x\r\n";
    const TCodierOptionen o = Optionen();
    const std::string ergebnis = SeiteCodieren(seite, o);
    EXPECT_EQ(CodierungPruefen(seite, o, ergebnis), "");
    TErwartung erwartung;
    EXPECT_EQ(SeiteCodieren(seite, o, erwartung), ergebnis);
    EXPECT_EQ(CodierungPruefen(seite, o, ergebnis, erwartung), "");
    for (const std::size_t block : {std::size_t{7}, std::size_t{64}, StandardBlock}) {
        Senke senke;
        SeiteCodieren(seite, o, senke, block);
        EXPECT_EQ(senke.text, ergebnis) << block;
    }
    EXPECT_EQ(BereitsCodiert(ergebnis), o.Codierung);
    EXPECT_TRUE(IstCodierungVon(seite, ergebnis + "\r\n"));

    // Ein Hash, der nicht zu den Skripten passt, und eine andere Nonce fallen auf.
    std::string falsch = ergebnis;
    falsch[falsch.find("'sha256-") + 8] ^= 1;
    EXPECT_NE(CodierungPruefen(seite, o, falsch), "");
    TCodierOptionen andere = o;
    andere.Nonce = o.Nonce + "x";
    EXPECT_NE(CodierungPruefen(seite, andere, ergebnis), "");
}

INSTANTIATE_TEST_SUITE_P(
    Modi, MitRichtlinie,
    testing::Values(TSeitenFall{"Js", cdJavaScript, ""},
                    TSeitenFall{"Js2", cdJavaScriptVer2, ""},
                    TSeitenFall{"JsNonce", cdJavaScript, "r4nd0m+/="},
                    TSeitenFall{"Js2Vorlage", cdJavaScriptVer2, "{{ csp_nonce }}"},
                    TSeitenFall{"JsPhp", cdJavaScript, "<?= $nonce ?>"}),
    [](const auto& info) { return std::string(info.param.name); });

// Ohne Richtlinie, die die Skripte verböte, bleibt das Ergebnis, wie der
// Codierer es ohne diese Regel schreibt, Byte für Byte.
TEST(MitRichtlinie, SonstUnveraendert) {
    for (const std::string& seite :
         {std::string("<p>x</p>"), "<head>" + Meta("script-src 'unsafe-inline'") + "</head>x",
          "<head>" + Meta("img-src 'self'") + "</head>x", "<body>" + Meta("script-src 'self'")}) {
        TCodierOptionen o;
        EXPECT_EQ(SeiteCodieren(seite, o), JavaScriptCodieren(seite, o)) << seite;
    }
}

} // namespace
