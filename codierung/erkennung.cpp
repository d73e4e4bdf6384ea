// Erkennung eigener Ergebnisse. Übersprungen wird nur eine Seite, die ganz ein
// Ergebnis ist: Was daneben lesbar steht (Text, Kommentare, Skripte), würde
// sonst nie versteckt, und der Lauf meldete die Seite als erledigt.
#include "codierung/erkennung.h"

#include "codierung/fremdzeichensatz.h"
#include "codierung/javascript.h"
#include "codierung/pruefung.h"
#include "codierung/seitenscanner.h"
#include "codierung/textmodell.h"
#include "codierung/zeichensatz.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view CRLF = "\r\n";

std::string_view OhneCRLF(std::string_view s) {
    return s.ends_with(CRLF) ? s.substr(0, s.size() - CRLF.size()) : s;
}

// --- Skript-Codierungen ---

// Hinter der Zeile, die ab p mit anfang beginnt, einen Wert bis zum nächsten
// Anführungszeichen trägt und mit "\">" und CR LF endet; sonst npos.
std::size_t MetaZeileEnde(std::string_view t, std::size_t p, std::string_view anfang) {
    if (t.substr(p, anfang.size()) != anfang) return npos;
    const std::size_t zu = t.find('"', p + anfang.size());
    if (zu == npos || zu == p + anfang.size() || t.substr(zu, 4) != "\">\r\n") return npos;
    return zu + 4;
}

// Ende dessen, was die Skript-Codierungen vor das erste Skript schreiben: BOM,
// Doctype (mit einer XML-Deklaration davor), Zeichensatz-Angabe und Tags der
// Richtlinie, jedes so, wie sie es schreiben; npos bei allem anderen.
std::size_t SkriptVorspannEnde(std::string_view t) {
    std::size_t p = t.starts_with(Utf8BOM) ? Utf8BOM.size() : 0;
    std::size_t q = p;
    if (TeilIst(t, q, "<?xml", true)) {
        // Ohne Doctype dahinter stünde die Deklaration im Skript.
        const std::size_t e = t.find("?>", q);
        if (e == npos) return npos;
        q = e + 2;
        while (q < t.size() && (t[q] == ' ' || t[q] == '\t' || t[q] == '\r' || t[q] == '\n'))
            ++q;
        if (!TeilIst(t, q, "<!doctype", true)) return npos;
    }
    if (TeilIst(t, q, "<!doctype", true)) {
        const std::size_t e = t.find('>', q);
        if (e == npos || t.substr(e + 1, CRLF.size()) != CRLF) return npos;
        p = e + 1 + CRLF.size();
    }
    if (const std::size_t e = MetaZeileEnde(t, p, "<meta charset=\""); e != npos) p = e;
    constexpr std::string_view richtlinie =
        "<meta http-equiv=\"Content-Security-Policy\" content=\"";
    for (std::size_t e; (e = MetaZeileEnde(t, p, richtlinie)) != npos;)
        p = e;
    return p;
}

// Hinter den Skripten steht nur der Hinweis, mit irgendeinem Link oder ohne,
// in einer Datei mit CR LF dahinter.
bool HinweisPasst(std::string_view nachspann) {
    nachspann = OhneCRLF(nachspann);
    return nachspann == NoscriptHinweis(HinweisLinkAblesen(nachspann).value_or(std::string()));
}

// Der Rahmen eines Ergebnisses von js oder js2: Vorspann, die Öffnung des
// ersten Skripts, am Ende ein Skriptende und der Hinweis. Die Skripte
// dazwischen liest er nicht.
struct TSkriptRahmen {
    TSkriptArt art;
    std::size_t skripte;      // wo das erste Skript beginnt
    std::string nonce;        // die des ersten Skripts
    std::string_view hinweis; // ohne CR LF dahinter
};

std::optional<TSkriptRahmen> SkriptRahmenLesen(std::string_view text) {
    const std::size_t anfang = SkriptVorspannEnde(text);
    if (anfang == npos) return std::nullopt;
    text = OhneCRLF(text);
    for (const TSkriptArt art : {TSkriptArt::Escape, TSkriptArt::Array}) {
        std::string_view nonce;
        if (SkriptOeffnungLesen(text.substr(anfang), art, nullptr, &nonce) == 0) continue;
        const std::string_view ende = art == TSkriptArt::Escape ? EscapeEnde : ArrayEnde;
        const std::size_t hinweis = text.rfind("<noscript>");
        if (hinweis == npos || hinweis < anfang + ende.size() ||
            text.substr(hinweis - ende.size(), ende.size()) != ende ||
            !HinweisPasst(text.substr(hinweis)))
            return std::nullopt;
        return TSkriptRahmen{art, anfang, std::string(nonce), text.substr(hinweis)};
    }
    return std::nullopt;
}

// Ganz ein Ergebnis von js oder js2: im Rahmen ein oder zwei Skripte, wie nur
// der Codierer sie schreibt, und hinter ihnen nichts als der Hinweis.
std::optional<TSkriptRahmen> SkriptErgebnis(std::string_view text) {
    auto rahmen = SkriptRahmenLesen(text);
    TSkriptForm form;
    if (!rahmen || !SkriptFormLesen(text.substr(rahmen->skripte), rahmen->art, form).empty() ||
        form.teile > 2 || !HinweisPasst(form.nachspann))
        return std::nullopt;
    return rahmen;
}

// Die Stelle des ersten escapten Buchstabens oder der ersten escapten Ziffer
// unter denen seines Teils, wie SkriptFormLesen sie nennt, für ein Skript, das
// die Prüfung ohnehin ganz liest: nur über die Escapes, roh steht zwischen
// ihnen nur, was die Codierung nicht escapt.
std::int32_t ErstesEscapt(std::string_view skripte) {
    const auto ziffer = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::size_t p = 0;
    while (const std::size_t oeffnung =
               SkriptOeffnungLesen(skripte.substr(p), TSkriptArt::Escape, nullptr)) {
        p += oeffnung;
        const std::size_t ende = skripte.find('"', p);
        if (ende == npos) return 0;
        std::int64_t zaehler = 0;
        // Escapes stehen dicht: Byte für Byte statt einer Suche je "%".
        for (; p < ende; ++p) {
            if (skripte[p] != '%') {
                ++zaehler;
                continue;
            }
            if (p + 3 > ende) return 0;
            const char h = skripte[p + 1];
            const int c = h == 'u' ? 0x100 : ziffer(h) * 16 + ziffer(skripte[p + 2]);
            if ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'))
                return static_cast<std::int32_t>(
                    std::min<std::int64_t>(zaehler + 1, std::numeric_limits<std::int32_t>::max()));
            p += h == 'u' ? 5 : 2;
        }
        p = ende + EscapeEnde.size();
    }
    return 0;
}

// --- HTML-Codierung ---

constexpr bool Leerraum(char c) {
    return c == ' ' || c == '\t' || c == '\f' || c == '\v';
}

// Liest eine Seite mit den Bereichen der HTML-Codierung (ohne Löschen) und hält
// am ersten Byte an, das lesbar bliebe: eines des Fließtexts, das die Codierung
// noch als Referenz schriebe, oder eines außer Leerraum in einem Skript, einem
// HTML-Kommentar oder Rohtext. Referenzen und Tags verfolgt er wie dort.
class THtmlErgebnisLeser final : public intern::TSeitenScanner<THtmlErgebnisLeser, 2> {
  public:
    // Nichts lesbar, und mindestens eine Referenz "&#" im Fließtext.
    bool Vollstaendig(std::string_view text) && {
        SeiteLesen(text);
        return !lesbar_ && referenz_;
    }

  private:
    friend class intern::TSeitenScanner<THtmlErgebnisLeser, 2>;
    // Im Skript: noch im Start-Tag, oder im Inhalt.
    enum class TSkriptStand { Keins, Tag, Inhalt };

    bool Aufhoeren() const { return lesbar_; }
    intern::TBereich& Entity() { return Eigener(0); }
    const intern::TBereich& Entity() const { return Eigener(0); }
    intern::TBereich& Tag() { return Eigener(1); }
    const intern::TBereich& Tag() const { return Eigener(1); }
    bool TagMoeglich() const { return !skript.an && !kommentar.an && Roh() == intern::TRoh::Keins; }
    bool Rohtext() const {
        return Roh() == intern::TRoh::Rohtext || Roh() == intern::TRoh::Plaintext;
    }
    bool Fliesstext() const { return !skript.an && !kommentar.an && !stil.an && !Rohtext(); }
    intern::TKlassen EigeneTestklassen() const {
        return static_cast<intern::TKlassen>(
            intern::kUnd | Entity().an * intern::kEntityEnde |
            (static_cast<unsigned>(Tag().an) & static_cast<unsigned>(TagMoeglich())) *
                intern::kGroesser);
    }

    void ZeileBeginnen();
    void ZeileBeenden() {}
    void Lauf(std::size_t p, std::size_t q) { Pruefen(p, q); }
    std::size_t Ausgeben(std::size_t p) {
        Pruefen(p, p + 1);
        return 1;
    }
    std::size_t FliesstextAmStueck(std::size_t p);
    void VorTests(std::size_t p);
    void NachTests(std::size_t p);
    void ZeilenkommentarOeffnen(std::size_t p);
    void SkriptEndet() {}
    std::size_t ReferenzLesen(std::size_t p);
    void Pruefen(std::size_t p, std::size_t q);
    void SkriptPruefen(std::size_t p, std::size_t q);
    bool NurLeerraum(std::size_t p, std::size_t q, std::string_view auch = {}) const {
        for (; p < q; ++p)
            if (!Leerraum(zeile_[p]) && auch.find(zeile_[p]) == npos) return false;
        return true;
    }

    bool lesbar_ = false;
    bool referenz_ = false;
    TSkriptStand skriptStand_ = TSkriptStand::Keins;
    std::size_t skriptTagEnde_ = npos; // hinter dem ">" des Start-Tags auf seiner Zeile
    intern::TTagZustand skriptTagZustand_ = intern::TTagZustand::Name;
    std::size_t letzterKommentarSchluss_ = npos;
    bool schlussGesucht_ = false;
};

void THtmlErgebnisLeser::ZeileBeginnen() {
    Entity().an = false;
    EndeAufheben(Entity());
    schlussGesucht_ = false;
    if (skriptStand_ != TSkriptStand::Tag) return;
    if (skriptTagEnde_ != npos) {
        skriptStand_ = TSkriptStand::Inhalt;
        return;
    }
    intern::TagZeilenumbruch(skriptTagZustand_);
    skriptTagEnde_ = intern::TagLesen(zeile_, 0, skriptTagZustand_);
}

void THtmlErgebnisLeser::VorTests(std::size_t p) {
    const char c = zeile_[p];
    if (!skript.an) skriptStand_ = TSkriptStand::Keins;
    if (c == '&') {
        if (!Entity().an && !Tag().an && Fliesstext()) ReferenzLesen(p);
        Entity().an = true;
    }
    if ((c == ';' || c == ' ') && Entity().an) EndetNach(Entity(), p, 1);
}

void THtmlErgebnisLeser::NachTests(std::size_t p) {
    if (skript.an && skriptStand_ == TSkriptStand::Keins) {
        skriptStand_ = TSkriptStand::Tag;
        skriptTagZustand_ = intern::TTagZustand::Name;
        skriptTagEnde_ = intern::TagLesen(zeile_, p + 1, skriptTagZustand_);
    }
    if (ImTag(p)) return;
    if (zeile_[p] == '>' && Tag().an && !skript.an && !kommentar.an) {
        EndetNach(Tag(), p, 1);
        // Eine Referenz aus dem Tag ("?a=1&b=2") reicht für die Codierung bis
        // zum nächsten ";" oder Leerzeichen und nähme Text dahinter mit: Hier
        // endet sie mit dem Tag, und der Text zählt.
        if (Entity().an) EndetNach(Entity(), p, 1);
        return;
    }
    if (!TagMoeglich()) return;
    if (zeile_[p] == '<') {
        Tag().an = true;
        // Ein "<", das im Browser kein Tag beginnt, hielte die Codierung bis
        // zum nächsten ">" für eines: was dazwischen steht, bliebe lesbar.
        const unsigned char n = p + 1 < zeile_.size() ? zeile_[p + 1] : ' ';
        if (!(((n | 0x20) >= 'a' && (n | 0x20) <= 'z') || n == '/' || n == '!' || n == '?'))
            lesbar_ = true;
    }
    if (Tag().an && zeile_[p] == '>') {
        EndetNach(Tag(), p, 1);
        if (Entity().an) EndetNach(Entity(), p, 1);
    }
}

// Wie die HTML-Codierung: ein "//", hinter dem auf der Zeile "-->" folgt, ist
// kein Zeilenkommentar. Davon hängt ab, wo der Kern Literale liest.
void THtmlErgebnisLeser::ZeilenkommentarOeffnen(std::size_t p) {
    if (SkriptDoppelt()) {
        zeilenKommentarBehalten = true;
        return;
    }
    if (!schlussGesucht_) {
        letzterKommentarSchluss_ = intern::LetztesVorkommen(zeile_, "-->");
        schlussGesucht_ = true;
    }
    zeilenKommentar = !(letzterKommentarSchluss_ != npos && letzterKommentarSchluss_ >= p);
    zeilenKommentarBehalten = !zeilenKommentar;
}

// Im Fließtext eines Ergebnisses steht "&" nur vor einer Referenz ("&#" mit
// Ziffern, "&#x" mit Hex-Ziffern oder ein Name, mit ";") oder allein vor einem
// Leerzeichen: Den Rest von "&Geheim" hielte die Codierung für eine Referenz.
// Gibt zurück, wo die Referenz mit ihrem Ende endet.
std::size_t THtmlErgebnisLeser::ReferenzLesen(std::size_t p) {
    const std::string_view z = zeile_;
    const std::size_t n = z.size();
    std::size_t i = p + 1;
    if (i == n) return i;
    if (z[i] == ' ') return i + 1;
    const auto ziffer = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
    const auto buchstabe = [](char c) { return static_cast<unsigned char>((c | 0x20) - 'a') < 26; };
    const bool numerisch = z[i] == '#';
    std::size_t anfang;
    if (!numerisch) {
        anfang = i;
        while (i < n && (ziffer(z[i]) || buchstabe(z[i])))
            ++i;
    } else if (i + 1 < n && (z[i + 1] | 0x20) == 'x') {
        anfang = i += 2;
        while (i < n && (ziffer(z[i]) || static_cast<unsigned char>((z[i] | 0x20) - 'a') < 6))
            ++i;
    } else {
        anfang = ++i;
        while (i < n && ziffer(z[i]))
            ++i;
    }
    if (i == anfang || i == n || z[i] != ';') {
        lesbar_ = true;
        return p;
    }
    referenz_ = referenz_ || numerisch;
    return i + 1;
}

// Fließtext mit schlichten Tags und Referenzen am Stück, wie die HTML-Codierung
// ihn liest: Leerzeichen, Referenzen bis zu ihrem Ende, Tags ohne "&" bis zu
// ihrem ">" auf der Zeile. An allem anderen gehen die Tests weiter; ein
// anderes Zeichen schriebe die Codierung als Referenz.
std::size_t THtmlErgebnisLeser::FliesstextAmStueck(std::size_t p) {
    if (Entity().an || Tag().an) return p;
    const std::string_view z = zeile_;
    while (p < z.size() && !lesbar_) {
        switch (z[p]) {
        case ' ': ++p; break;
        case '&': p = ReferenzLesen(p); break;
        case '<': {
            if (!SchlichtesTag(p) || !EchtesTag(p)) return p;
            const std::size_t e = TagEndeAufZeile(p);
            if (e == npos || z.substr(p, e - p).find('&') != npos) return p;
            p = e;
            break;
        }
        default: lesbar_ = true; break;
        }
    }
    return p;
}

void THtmlErgebnisLeser::Pruefen(std::size_t p, std::size_t q) {
    if (lesbar_) return;
    if (skript.an) {
        SkriptPruefen(p, q);
    } else if (kommentar.an) {
        // "<!--", "-->" und "--!>" sind Markup, der Rest ist Inhalt.
        lesbar_ = !NurLeerraum(p, q, "<!->");
    } else if (Rohtext()) {
        lesbar_ = !NurLeerraum(p, q);
    } else if (!stil.an && !Entity().an && !Tag().an) {
        for (; p < q && !lesbar_; ++p)
            lesbar_ = zeile_[p] != ' ';
    }
}

// Start- und End-Tag eines Skripts sind Markup; sein Inhalt darf nur Leerraum sein.
void THtmlErgebnisLeser::SkriptPruefen(std::size_t p, std::size_t q) {
    if (skript.EndeSteht()) return;
    if (skriptStand_ == TSkriptStand::Tag) {
        if (skriptTagEnde_ == npos || q <= skriptTagEnde_) return;
        p = std::max(p, skriptTagEnde_);
        skriptStand_ = TSkriptStand::Inhalt;
    }
    lesbar_ = !NurLeerraum(p, q);
}

bool HtmlErgebnis(std::string_view text) {
    if (text.find("&#") == npos) return false;
    if (text.starts_with(Utf8BOM)) text.remove_prefix(Utf8BOM.size());
    return THtmlErgebnisLeser().Vollstaendig(text);
}

} // namespace

std::optional<TCodierung> BereitsCodiert(std::string_view text) {
    // NUL schreibt keine Codierung; dahinter läsen die Scanner nicht weiter.
    if (text.find('\0') != npos) return std::nullopt;
    if (const auto r = SkriptErgebnis(text))
        return r->art == TSkriptArt::Escape ? cdJavaScript : cdJavaScriptVer2;
    if (HtmlErgebnis(text)) return cdHTML;
    return std::nullopt;
}

namespace {

// --- Gewählter Zeichensatz ---
//
// Mit -z liest die Umwandlung die Seite in einem anderen Zeichensatz als dem,
// den sie angibt. Welchem, steht nirgends; aber jedes Zeichen über 127, das
// das Ergebnis zeigt, muss aus einem Byte der Seite in diesem Zeichensatz
// stammen. Geprüft werden nur Zeichensätze, die das erklären, und von denen,
// die jedes Byte der Seite gleich lesen (und so dasselbe Ergebnis gäben), nur einer.

using TEinheiten = std::vector<char16_t>; // sortiert, ohne Doppelte

constexpr std::size_t HoechstensEinheiten = 64;

void Einheit(TEinheiten& e, char32_t cp) {
    if (cp > 0xFFFF) {
        cp -= 0x10000;
        e.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        cp = 0xDC00 + (cp & 0x3FF);
    }
    e.push_back(static_cast<char16_t>(cp));
}

void Ordnen(TEinheiten& e) {
    std::sort(e.begin(), e.end());
    e.erase(std::unique(e.begin(), e.end()), e.end());
}

// Die Einheiten über 127, die die Skripte schreiben (die ersten verschiedenen).
TEinheiten EinheitenDerSkripte(std::string_view skripte, TSkriptArt art) {
    TDekodiert dekodiert;
    SkripteDekodieren(skripte, art, dekodiert);
    TEinheiten e;
    std::vector<bool> gesehen(0x10000);
    for (const TSkriptTeil& teil : dekodiert.teile)
        for (const char16_t c : teil.text)
            if (c >= 0x80 && !gesehen[c] && e.size() < HoechstensEinheiten) {
                gesehen[c] = true;
                e.push_back(c);
            }
    Ordnen(e);
    return e;
}

// Die Codepunkte der Referenzen "&#N;" über 127 im Text, höchstens grenze verschiedene.
std::vector<char32_t> DezimalReferenzen(std::string_view text, std::size_t grenze) {
    std::vector<char32_t> refs;
    for (std::size_t p = text.find("&#"); p != npos && refs.size() < grenze;
         p = text.find("&#", p + 2)) {
        std::size_t i = p + 2;
        char32_t n = 0;
        while (i < text.size() && i - p < 10 && text[i] >= '0' && text[i] <= '9')
            n = n * 10 + static_cast<char32_t>(text[i++] - '0');
        if (i == p + 2 || i == text.size() || text[i] != ';' || n < 0x80 || n > 0x10FFFF) continue;
        if (std::find(refs.begin(), refs.end(), n) == refs.end()) refs.push_back(n);
    }
    return refs;
}

// Die Zeichen über 127, die die HTML-Codierung als Referenz geschrieben hat:
// die Referenzen des Ergebnisses ohne die, die schon im Original standen.
TEinheiten EinheitenDerReferenzen(std::string_view original, std::string_view ergebnis) {
    std::vector<char32_t> eigene = DezimalReferenzen(original, npos);
    std::sort(eigene.begin(), eigene.end());
    TEinheiten e;
    for (const char32_t cp : DezimalReferenzen(ergebnis, HoechstensEinheiten + eigene.size()))
        if (!std::binary_search(eigene.begin(), eigene.end(), cp) && e.size() < HoechstensEinheiten)
            Einheit(e, cp);
    Ordnen(e);
    return e;
}

// Anders liest ein anderer Zeichensatz nur Bytes über 127 und ESC (ISO-2022-JP).
bool ZeichensatzZaehlt(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80 || c == '\x1B'; });
}

const std::vector<char16_t>& Windows1252Hoch() {
    static const std::vector<char16_t> hoch = [] {
        std::vector<char16_t> t;
        for (int b = 0x80; b < 0x100; ++b) {
            const char32_t cp = Windows1252Codepunkt(static_cast<unsigned char>(b));
            t.push_back(static_cast<char16_t>(cp != 0 ? cp : static_cast<char32_t>(b)));
        }
        return t;
    }();
    return hoch;
}

} // namespace

namespace {

// Die Zeichensätze außer dem, den die Seite selbst angibt, in denen eine
// Umwandlung sie gelesen haben kann: UTF-8, Windows-1252, dann die fremden.
class TZeichensatzSuche {
  public:
    TZeichensatzSuche(std::string_view text, TEinheiten zuErklaeren)
        : text_(text), zuErklaeren_(std::move(zuErklaeren)) {
        for (const char c : text)
            if (static_cast<unsigned char>(c) >= 0x80)
                hoch_[static_cast<unsigned char>(c) - 0x80] = true;
        wirksamName_ = FremderZeichensatz(text);
        if (!wirksamName_.empty()) {
            wirksam_ = zsFremd;
            for (const TFremderZeichensatz& z : FremdeZeichensaetze())
                if (z.Name == wirksamName_ && !z.Hoch.empty()) Neu(z.Hoch);
        } else if (ZeichensatzErmitteln(text, zsAutomatisch) == zsUTF8) {
            wirksam_ = zsUTF8;
        } else {
            Neu(Windows1252Hoch());
        }
    }

    // pruefen(optionen mit dem Zeichensatz) für jeden, der in Frage kommt,
    // bis einer passt. Zeigt das Ergebnis kein Zeichen über 127, gäbe jeder
    // dasselbe wie der eigene der Seite. Zeigt es nur Zeichen, die auch der
    // eigene aus der Seite liest, wurde sie nach dem Umwandeln geändert: Ein
    // anderer Zeichensatz läse wenigstens ein Byte anders, und dass der eigene
    // ein anderes Byte der Seite genau so liest, ist ein Zufall, den die Suche
    // einem geänderten Ergebnis nicht bei jeder Seite opfert.
    template <class F> bool Jeder(TCodierOptionen optionen, F&& pruefen) {
        if (zuErklaeren_.empty() || Erklaert(EigenesBild(), false)) return false;
        optionen.Zeichensatz = zsUTF8;
        if (wirksam_ != zsUTF8 && Erklaert(Bild(AlsUtf16(text_, true))) && pruefen(optionen))
            return true;
        optionen.Zeichensatz = zsWindows1252;
        if (Neu(Windows1252Hoch()) && Erklaert(Bild(Windows1252Hoch(), true)) && pruefen(optionen))
            return true;
        optionen.Zeichensatz = zsFremd;
        for (const TFremderZeichensatz& z : FremdeZeichensaetze()) {
            if (wirksam_ == zsFremd && z.Name == wirksamName_) continue;
            // Die Zeichensätze aus mehreren Bytes (Japanisch, Chinesisch,
            // Koreanisch) liest nur ICU über die ganze Seite: nur, wenn das
            // Ergebnis Zeichen dieser Schriften zeigt.
            const bool moeglich =
                z.Hoch.empty()
                    ? Ostasiatisch() && Erklaert(Bild(AlsUtf16(NachUtf8(text_, z.Name), true)))
                    : Neu(z.Hoch) && Erklaert(Bild(z.Hoch));
            optionen.ZeichensatzName = z.Name;
            if (moeglich && pruefen(optionen)) return true;
        }
        return false;
    }

  private:
    // Kana, Hangul, CJK-Zeichen (mit Satzzeichen), Zeichen außerhalb der BMP
    // und Formen voller oder halber Breite.
    bool Ostasiatisch() const {
        return std::any_of(zuErklaeren_.begin(), zuErklaeren_.end(), [](char16_t c) {
            return (c >= 0x3000 && c <= 0xDFFF) || (c >= 0xF900 && c <= 0xFAFF) ||
                   (c >= 0xFF00 && c <= 0xFFEF);
        });
    }
    // Liest der Ein-Byte-Zeichensatz die Bytes der Seite anders als jeder bisher?
    bool Neu(const std::vector<char16_t>& hoch) {
        std::vector<char16_t> schluessel;
        for (std::size_t b = 0; b < hoch_.size(); ++b)
            if (hoch_[b]) schluessel.push_back(hoch[b]);
        if (std::find(gesehen_.begin(), gesehen_.end(), schluessel) != gesehen_.end()) return false;
        gesehen_.push_back(std::move(schluessel));
        return true;
    }
    // Die Zeichen über 127, die die Seite in einem Ein-Byte-Zeichensatz ergibt;
    // mit bytes auch die Bytewerte selbst: Die HTML-Codierung schreibt in
    // Windows-1252 den Wert des Bytes, "&#128;" zeigt der Browser als "€".
    TEinheiten Bild(const std::vector<char16_t>& hoch, bool bytes = false) const {
        TEinheiten e;
        for (std::size_t b = 0; b < hoch_.size(); ++b) {
            if (hoch_[b]) e.push_back(hoch[b]);
            if (hoch_[b] && bytes) e.push_back(static_cast<char16_t>(0x80 + b));
        }
        Ordnen(e);
        return e;
    }
    // Dasselbe aus der ganzen gelesenen Seite.
    static TEinheiten Bild(const std::u16string& gelesen) {
        TEinheiten e;
        std::vector<bool> gesehen(0x10000);
        for (const char16_t c : gelesen)
            if (c >= 0x80 && !gesehen[c]) {
                gesehen[c] = true;
                e.push_back(c);
            }
        Ordnen(e);
        return e;
    }
    // Die Zeichen über 127, die der eigene Zeichensatz der Seite aus ihr liest.
    TEinheiten EigenesBild() const {
        if (wirksam_ == zsUTF8) return Bild(AlsUtf16(text_, true));
        // Ohne die Bytewerte: Dieses Bild entscheidet, ob gesucht wird.
        if (wirksam_ == zsWindows1252) return Bild(Windows1252Hoch());
        for (const TFremderZeichensatz& z : FremdeZeichensaetze())
            if (z.Name == wirksamName_ && !z.Hoch.empty()) return Bild(z.Hoch);
        return Bild(AlsUtf16(NachUtf8(text_, wirksamName_), true));
    }
    // U+FFFD (aus unlesbaren Bytes) erklärt jeder, außer ohne ersatz nur, wer es liest.
    bool Erklaert(const TEinheiten& bild, bool ersatz = true) const {
        return std::all_of(zuErklaeren_.begin(), zuErklaeren_.end(), [&bild, ersatz](char16_t c) {
            return (ersatz && c == 0xFFFD) || std::binary_search(bild.begin(), bild.end(), c);
        });
    }

    std::string_view text_;
    TEinheiten zuErklaeren_;
    std::array<bool, 128> hoch_{}; // welche Bytes über 127 die Seite hat
    TZeichensatz wirksam_ = zsWindows1252;
    std::string wirksamName_;
    std::vector<std::vector<char16_t>> gesehen_;
};

// Ein Ergebnis von js oder js2: nur mit den Optionen, die es selbst zeigt (jedes
// wievielte Zeichen escapt, Link, Nonce), im Zeichensatz der Seite oder einem gewählten.
bool SkriptErgebnisVon(const std::string& text, std::string_view ergebnis, const TSkriptRahmen& r) {
    const std::string_view skripte = ergebnis.substr(r.skripte);
    TCodierOptionen optionen;
    optionen.Codierung = r.art == TSkriptArt::Escape ? cdJavaScript : cdJavaScriptVer2;
    optionen.HinweisLink = HinweisLinkAblesen(r.hinweis).value_or(std::string());
    optionen.Nonce = r.nonce;
    const auto passt = [&text, ergebnis](const TCodierOptionen& mit) {
        return CodierungPruefen(text, mit, ergebnis).empty();
    };
    // Meist ist kein Buchstabe escapt, und ErstesEscapt läse die ganzen
    // Skripte; sonst steht der erste escapte früh, und es hört dort auf.
    if (passt(optionen)) return true;
    if (r.art == TSkriptArt::Escape) {
        optionen.WieOft = ErstesEscapt(skripte);
        if (optionen.WieOft != 0 && passt(optionen)) return true;
    }
    return ZeichensatzZaehlt(text) &&
           TZeichensatzSuche(text, EinheitenDerSkripte(skripte, r.art)).Jeder(optionen, passt);
}

// Die HTML-Codierung mit jeder Wahl der Zeilen und Kommentare, die üblichen
// zuerst. Die Datei endet mit CR LF, auch wo das Ergebnis ohne endete; mit
// dem CR LF nur, wenn ohne es etwas fehlt. Das sagt die Prüfung nicht, wenn
// sie auch eine vorgerückte Zeichensatz-Angabe versucht (mitAngabe): Sie
// nennt dann die erste Abweichung.
bool HtmlErgebnisVon(const std::string& text, std::string_view datei, TCodierOptionen optionen,
                     bool mitAngabe) {
    for (const bool umbruch : {true, false})
        for (const bool loeschen : {false, true}) {
            optionen.ZeilenumbruchBleibt = umbruch;
            optionen.KommentareLoeschen = loeschen;
            const std::string grund = CodierungPruefen(text, optionen, OhneCRLF(datei));
            if (grund.empty()) return true;
            if (datei.ends_with(CRLF) && (mitAngabe || grund.ends_with("Ergebnis zu kurz")) &&
                CodierungPruefen(text, optionen, datei).empty())
                return true;
        }
    return false;
}

// Der Mail-Modus unterscheidet nur UTF-8, Windows-1252 und fremde Zeichensätze.
bool MailMitZeichensatz(const std::string& text, std::string_view datei) {
    TCodierOptionen mail;
    mail.Codierung = cdMail;
    for (const TZeichensatz z : {zsUTF8, zsWindows1252, zsFremd}) {
        if (z == zsFremd && FremdeZeichensaetze().empty()) break;
        mail.Zeichensatz = z;
        mail.ZeichensatzName = z == zsFremd ? FremdeZeichensaetze().front().Name : "";
        if (CodierungPruefen(text, mail, datei).empty()) return true;
    }
    return false;
}

// Der Mail-Modus zuerst: Er ändert nur Adressen, seine Prüfung codiert nichts,
// und sein Ergebnis endet wie die Seite mit CR LF.
bool MailOderHtmlVon(const std::string& text, std::string_view datei) {
    TCodierOptionen mail;
    mail.Codierung = cdMail;
    if (CodierungPruefen(text, mail, datei).empty()) return true;
    TCodierOptionen html;
    html.Codierung = cdHTML;
    const bool mitAngabe = !SichtbarerZeichensatz(text).empty();
    const auto htmlPasst = [&text, datei, mitAngabe](const TCodierOptionen& o) {
        return HtmlErgebnisVon(text, datei, o, mitAngabe);
    };
    if (htmlPasst(html)) return true;
    if (!ZeichensatzZaehlt(text)) return false;
    return MailMitZeichensatz(text, datei) ||
           TZeichensatzSuche(text, EinheitenDerReferenzen(text, datei)).Jeder(html, htmlPasst);
}

} // namespace

bool IstCodierungVon(std::string_view original, std::string_view ergebnis) {
    std::string text(original);
    ZeilenNormalisieren(text);
    // Die Form des Ergebnisses nennt den Modus, der zuerst geprüft wird; ganz
    // ein Skript-Ergebnis kann nur eines von js oder js2 sein.
    if (const auto r = SkriptRahmenLesen(ergebnis)) {
        if (SkriptErgebnisVon(text, OhneCRLF(ergebnis), *r)) return true;
        if (SkriptErgebnis(ergebnis)) return false;
    }
    return MailOderHtmlVon(text, ergebnis);
}
