/*
 * Reads an HTML page byte by byte and returns it either cleaned or with its text turned into
 * numeric character references. Both functions at the end build one TOrakel and call Ergebnis,
 * which takes the page up to the first NUL line by line and feeds each byte through Byte. There,
 * regions whose end is reached are closed first, then Kern works out what the byte opens or
 * closes, and Ausgeben writes or drops it last. Tags, regions and script state live in members and
 * carry over between lines. The bits in abweichungen switch on single departures from the normal
 * reading.
 */
#include "orakel.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace orakel {

namespace {

// The largest value, which no position in a text reaches. It stands for "no end known" in TRegion
// and for a byte without a position in TagByte and Merken.
constexpr std::size_t Nie = static_cast<std::size_t>(-1);

char Klein(char c) {
    // ASCII only: A is 65 and a is 97, 32 apart. Bytes above 127 pass unchanged, whatever the
    // locale.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool Buchstabe(char c) {
    const char k = Klein(c);
    return k >= 'a' && k <= 'z';
}

// Leerraum im Sinn von HTML.
bool Leerraum(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Leerraum im Code von JavaScript (dazu VT).
bool JsLeerraum(char c) {
    return Leerraum(c) || c == '\v';
}

// Zeichen eines Bezeichners: ASCII-Buchstaben, Ziffern, "_", "$" und alles über 127.
bool Wortzeichen(char c) {
    const auto u = static_cast<unsigned char>(c);
    return Buchstabe(c) || (c >= '0' && c <= '9') || c == '_' || c == '$' || u >= 0x80;
}

// Steht token ab i in z? Mit klein ohne Rücksicht auf ASCII-Groß/klein.
bool Steht(std::string_view z, std::size_t i, std::string_view token, bool klein = false) {
    // The first test keeps z.size() - i from wrapping round when i lies behind the end. With klein
    // only z is folded, so the token has to be given in lower case.
    if (i > z.size() || z.size() - i < token.size()) return false;
    for (std::size_t k = 0; k < token.size(); ++k)
        if ((klein ? Klein(z[i + k]) : z[i + k]) != token[k]) return false;
    return true;
}

// Der Name eines Tags ab i, klein geschrieben: bis Leerraum, "/", ">" oder zum Zeilenende.
std::string TagName(std::string_view z, std::size_t i) {
    std::string name;
    for (; i < z.size() && !Leerraum(z[i]) && z[i] != '/' && z[i] != '>'; ++i)
        name += Klein(z[i]);
    return name;
}

// Beginnt ab i das End-Tag des Elements?
bool EndTag(std::string_view z, std::size_t i, std::string_view name) {
    // Compares the whole name, so a longer name that merely begins the same does not match. The
    // end of the line also ends a name, so the tag may continue on the next line.
    return Steht(z, i, "</") && TagName(z, i + 2) == name;
}

bool Eines(const std::string& name, std::initializer_list<std::string_view> namen) {
    return std::find(namen.begin(), namen.end(), name) != namen.end();
}

// Die Zeilen der Seite bis zum ersten NUL, mit ihrer Stelle im Text.
std::vector<std::pair<std::size_t, std::string_view>> Zeilen(std::string_view seite) {
    std::vector<std::pair<std::size_t, std::string_view>> zeilen;
    std::size_t i = 0;
    while (i < seite.size()) {
        std::size_t e = i;
        while (e < seite.size() && seite[e] != '\r' && seite[e] != '\n')
            ++e;
        zeilen.emplace_back(i, seite.substr(i, e - i));
        // Taking CR and then LF makes CRLF one break, while LF followed by CR counts as two. Empty
        // lines come out as empty views; a break at the very end of the page starts no further
        // line.
        if (e < seite.size() && seite[e] == '\r') ++e;
        if (e < seite.size() && seite[e] == '\n') ++e;
        i = e;
    }
    return zeilen;
}

// Eine Region nach Art der Countdowns: Ein Ende gilt ab der Position, an der
// es steht; bis dahin gehört jedes Byte noch zur Region.
struct TRegion {
    bool an = false;
    std::size_t ende = Nie;
    void Ein() { an = true; }
    // Clears the end too, or the next Ein would start a region that closes at once.
    void Aus() { an = false, ende = Nie; }
    void EndetBei(std::size_t e) { ende = e; }
    bool EndeSteht() const { return ende != Nie; }
    // Called at the start of each byte, before the states are looked at: an end set to p + 1 while
    // byte p is read keeps p inside the region.
    void Schritt(std::size_t position) {
        if (ende != Nie && position >= ende) Aus();
    }
};

// Ein Tag, Byte für Byte in den Zuständen des Tokenizers gelesen: Nur ein
// Wert in Anführungszeichen hält ">" im Tag, und Anführungszeichen beginnen
// einen Wert nur hinter "=". Die Attribute merkt es sich für den Typ eines Skripts.
class TTagLeser {
  public:
    // Wahr, wenn c das Tag beendet.
    bool Byte(char c) {
        switch (zustand_) {
        // The name of the tag is not stored; the callers have already taken it with TagName.
        case Z::Name:
            if (Leerraum(c)) zustand_ = Z::VorAttribut;
            if (c == '/') zustand_ = Z::Schraeg;
            return c == '>';
        case Z::VorAttribut: return VorAttribut(c);
        case Z::Attribut:
            if (Leerraum(c)) zustand_ = Z::NachAttribut;
            else if (c == '/') zustand_ = Z::Schraeg;
            else if (c == '=') zustand_ = Z::VorWert;
            else if (c != '>') name_ += Klein(c);
            return c == '>' && Schliessen();
        case Z::NachAttribut:
            if (Leerraum(c)) return false;
            if (c == '/') zustand_ = Z::Schraeg;
            else if (c == '=') zustand_ = Z::VorWert;
            else if (c != '>') Neu(c);
            return c == '>' && Schliessen();
        case Z::VorWert:
            if (Leerraum(c)) return false;
            if (c == '"') zustand_ = Z::WertDoppelt;
            else if (c == '\'') zustand_ = Z::WertEinfach;
            else if (c != '>') zustand_ = Z::WertOhne, wert_ += c;
            return c == '>' && Schliessen();
        case Z::WertDoppelt:
        case Z::WertEinfach:
            // A ">" lands in the value like other bytes, so a quoted value can contain one without
            // ending the tag.
            if (c == (zustand_ == Z::WertDoppelt ? '"' : '\'')) zustand_ = Z::NachWert;
            else wert_ += c;
            return false;
        // The slash has no meaning in an unquoted value: in a=b/ followed by ">" it belongs to the
        // value, and the tag does not count as self-closed.
        case Z::WertOhne:
            if (Leerraum(c)) zustand_ = Z::VorAttribut;
            else if (c != '>') wert_ += c;
            return c == '>' && Schliessen();
        case Z::NachWert:
            if (Leerraum(c)) zustand_ = Z::VorAttribut;
            else if (c == '/') zustand_ = Z::Schraeg;
            else if (c != '>') Neu(c);
            return c == '>' && Schliessen();
        case Z::Schraeg:
            if (c == '>') {
                leer_ = true;
                return Schliessen();
            }
            return VorAttribut(c);
        }
        return false;
    }
    // Endete das Tag mit "/>"?
    bool Leer() const { return leer_; }
    bool ImNamen() const { return zustand_ == Z::Name; }
    bool Hat(std::string_view name) const {
        bool gesehen = false;
        Wert(name, gesehen);
        return gesehen;
    }
    // Der Wert des ersten Attributs dieses Namens; gesehen sagt, ob es eins gab.
    std::string Wert(std::string_view name, bool& gesehen) const {
        // Duplicates are stored too, but the first one wins because the search runs in reading
        // order.
        for (const auto& [n, w] : attribute_)
            if (n == name) {
                gesehen = true;
                return w;
            }
        gesehen = false;
        return {};
    }

  private:
    enum class Z {
        Name,
        VorAttribut,
        Attribut,
        NachAttribut,
        VorWert,
        WertDoppelt,
        WertEinfach,
        WertOhne,
        NachWert,
        Schraeg
    };
    bool VorAttribut(char c) {
        if (Leerraum(c)) zustand_ = Z::VorAttribut;
        else if (c == '/') zustand_ = Z::Schraeg;
        else if (c != '>') Neu(c);
        return c == '>' && Schliessen();
    }
    void Neu(char c) {
        Ablegen();
        name_ = Klein(c);
        zustand_ = Z::Attribut;
    }
    void Ablegen() {
        if (!name_.empty()) attribute_.emplace_back(name_, wert_);
        name_.clear();
        wert_.clear();
    }
    // Returns true so that callers can write c == '>' && Schliessen(): the last attribute is filed
    // exactly when the tag ends.
    bool Schliessen() {
        Ablegen();
        return true;
    }

    Z zustand_ = Z::Name;
    std::string name_, wert_;
    std::vector<std::pair<std::string, std::string>> attribute_;
    bool leer_ = false;
};

std::string Getrimmt(std::string s) {
    while (!s.empty() && Leerraum(s.front()))
        s.erase(s.begin());
    while (!s.empty() && Leerraum(s.back()))
        s.pop_back();
    return s;
}

// Typen, die der Browser als JavaScript ausführt.
bool JavaScriptTyp(std::string typ) {
    typ = Getrimmt(typ);
    for (char& c : typ)
        c = Klein(c);
    static const std::string_view typen[] = {
        "application/ecmascript", "application/javascript", "application/x-ecmascript",
        "application/x-javascript", "text/ecmascript", "text/javascript", "text/javascript1.0",
        "text/javascript1.1", "text/javascript1.2", "text/javascript1.3", "text/javascript1.4",
        "text/javascript1.5", "text/jscript", "text/livescript", "text/x-ecmascript",
        "text/x-javascript", "module"};
    return std::find(std::begin(typen), std::end(typen), typ) != std::end(typen);
}

enum class TArt { Bereinigen, Html };
// Rcdata and Rohtext end alike at their own end tag, but Ausgeben copies Rohtext unchanged and
// turns Rcdata into references. Plaintext has no end.
enum class TRoh { Keins, Rcdata, Rohtext, Plaintext };
// "<!--" leads from Keine to Maskiert, a script tag inside from there to Doppelt, its end tag back
// to Maskiert and "-->" to Keine. Only outside Doppelt does an end tag close the script.
enum class TMaske { Keine, Maskiert, Doppelt };
enum class TJs { Code, Einfach, Doppelt, Vorlage, RegAusdruck };
// Wofür ein Tag gelesen wird: was an seinem ">" geschieht.
enum class TZweck { Markup, SkriptStart, StilStart, SkriptEnde, StilEnde };
// Ebenen in svg und math: fremder Inhalt oder darin wieder HTML.
enum class TEbene { Svg, Math, SvgHtml, MathHtml };

class TOrakel {
  public:
    // text.find returns npos when there is no NUL, and substr then takes the whole text. The
    // object keeps views, so the caller's text must live as long as it does.
    TOrakel(std::string_view text, TArt art, bool umbruch, bool loeschen, unsigned abweichungen)
        : text_(text), seite_(text.substr(0, text.find('\0'))), art_(art), umbruch_(umbruch),
          loeschen_(loeschen), abw_(abweichungen) {}

    // Callable on a temporary only, since it moves the output away and uses up the state. a_ and
    // z_ have to be set before the line is processed, because the positions of its bytes are built
    // from them.
    std::string Ergebnis() && {
        bool erste = true;
        for (const auto& [anfang, zeile] : Zeilen(seite_)) {
            a_ = anfang;
            z_ = zeile;
            ZeileBeginnt(erste);
            erste = false;
            for (std::size_t i = 0; i < z_.size(); ++i)
                Byte(i);
            ZeileEndet();
        }
        return std::move(aus_);
    }

  private:
    bool Abw(TAbweichung a) const { return (abw_ & a) != 0; }
    bool Html() const { return art_ == TArt::Html; }
    std::size_t Pos(std::size_t i) const { return a_ + i; }

    // --- Zeilen ---

    void ZeileBeginnt(bool erste) {
        // When cleaning, a line gets its break only if the output does not already end with one,
        // so blank lines vanish: a, an empty line and b give a and b on two lines. In preformatted
        // text the blank lines stay.
        if (Html())
            HtmlZeilenanfang(erste);
        else if (!aus_.empty() && (aus_.back() != '\n' || vorformat_ != 0))
            aus_ += "\r\n";
        zeilenKommentar_ = false;
        behalten_ = false;
        fortsetzung_ = false;
        // Ein Zeilenumbruch im Tag ist Leerraum.
        if (leserAn_)
            TagByte('\n', Nie);
    }

    void ZeileEndet() {
        // Zeichenketten und reguläre Ausdrücke enden spätestens am Zeilenende.
        if (literal_.an && !fortsetzung_ &&
            (js_ == TJs::Einfach || js_ == TJs::Doppelt || js_ == TJs::RegAusdruck)) {
            // Remembers the closing character although it was missing, so a "/" on the next line
            // is judged as after a finished literal.
            Merken(js_ == TJs::Einfach ? '\'' : js_ == TJs::Doppelt ? '"' : '/');
            js_ = TJs::Code;
            literal_.Aus();
        }
        if (Html()) {
            if (!umbruch_ && !skript_.an && !stil_.an && zeilenKommentar_) aus_ += "\r\n";
        } else if (zeilenKommentar_ && !aus_.empty() && aus_.back() != '\n') {
            aus_ += "\r\n";
        }
    }

    // Verbinden mit der vorigen Zeile: In vorformatiertem Text zählt jeder
    // Umbruch, außer im Innern eines Tags; Skripte und Stile behalten ihre
    // Zeilen; sonst ein Leerzeichen.
    void HtmlZeilenanfang(bool erste) {
        const bool skriptOderStil = skript_.an || stil_.an;
        const bool imTag = htmlTag_.an && !htmlTag_.EndeSteht() && tagEcht_;
        const int vorformat = imTag ? 0 : vorformat_;
        // The regions close at the next byte, so a script or style whose end tag finished the
        // previous line still looks open here; an end that is set tells the two cases apart.
        const bool endete = (skript_.an && skript_.EndeSteht()) || (stil_.an && stil_.EndeSteht());
        const bool zuletztUmbruch = !aus_.empty() && aus_.back() == '\n';
        // The order of the branches matters: preformatted text first, then real breaks, then the
        // joining blank. In pre with joined lines the break becomes a reference; in xmp it stays a
        // real break, because raw text does not decode references.
        if (!erste && (!skriptOderStil || endete) && vorformat != 0 && !aus_.empty())
            aus_ += umbruch_ || vorformat == kXmp || endete ? "\r\n" : "&#10;";
        else if ((umbruch_ || skriptOderStil) && !aus_.empty() && !zuletztUmbruch)
            aus_ += "\r\n";
        else if (!erste && !zuletztUmbruch)
            aus_ += ' ';
        entity_.Aus();
    }

    // --- Ein Byte: Enden, Tests, Ausgabe ---

    void Byte(std::size_t i) {
        const std::size_t pos = Pos(i);
        const char c = z_[i];
        for (TRegion* r : {&kommentar_, &bogus_, &startTag_, &skript_, &stil_,
                           &skriptKommentar_, &stilKommentar_, &literal_, &rohStart_, &noscript_,
                           &entity_, &htmlTag_, &cdata_})
            r->Schritt(pos);
        // From "&" up to and including ";" or a blank the bytes are copied, so an existing
        // reference is not encoded a second time.
        if (Html()) {
            if (c == '&') entity_.Ein();
            if ((c == ';' || c == ' ') && entity_.an) entity_.EndetBei(pos + 1);
        }
        Kern(i, c);
        if (Html())
            HtmlTagTests(i, c);
        else
            NoscriptTests(i, c);
        Ausgeben(c);
    }

    void Ausgeben(char c) {
        const bool skriptKommentar = skriptKommentar_.an && !SkriptDoppelt();
        const bool geloescht =
            kommentar_.an || zeilenKommentar_ || skriptKommentar || stilKommentar_.an;
        if (!Html()) {
            if (!geloescht && !noscript_.an) aus_ += c;
            return;
        }
        const TRoh roh = RohInhalt();
        // What must reach the browser literally is copied: tags, references, scripts, styles, raw
        // text, CDATA and comments that are kept. Rcdata is not among them, because the browser
        // decodes references there.
        const bool kopieren = entity_.an || htmlTag_.an || skript_.an || stil_.an ||
                              roh == TRoh::Rohtext || roh == TRoh::Plaintext || cdata_.an ||
                              (!loeschen_ && kommentar_.an);
        // The deletion test comes before the copying, since a comment in a script would otherwise
        // be copied by the script rule.
        if (loeschen_ && geloescht) return;
        // A blank is left as it is. Other bytes become their unsigned value: A gives reference 65,
        // the byte E4 gives 228 and not a negative number.
        if (kopieren || c == ' ')
            aus_ += c;
        else
            aus_ += "&#" + std::to_string(static_cast<unsigned char>(c)) + ";";
    }

    // Der Kern: wo das Byte steht, entscheidet, was es tun kann.
    void Kern(std::size_t i, char c) {
        // An open tag takes each byte before the other states get a look, so quotes and "<" in
        // attributes trigger nothing. Bytes up to leserAb_ were already read when the tag was
        // recognised.
        if (leserAn_ && Pos(i) > leserAb_) {
            TagByte(c, Pos(i));
            return;
        }
        if (skript_.an) {
            SkriptByte(i, c);
        } else if (stil_.an) {
            StilByte(i, c);
        } else if (kommentar_.an) {
            KommentarByte(i, c);
        } else if (cdata_.an) {
            if (Pos(i) >= cdataAb_ && Steht(z_, i, "]]>")) cdata_.EndetBei(Pos(i) + 3);
        } else if (bogus_.an) {
            if (c == '>' && Pos(i) >= bogusAb_) bogus_.EndetBei(Pos(i) + 1);
        } else if (roh_ != TRoh::Keins) {
            if (c == '<') RohEndTag(i);
        } else if (c == '<') {
            Markup(i);
        }
    }

    // --- Markup ---

    void Markup(std::size_t i) {
        const std::size_t pos = Pos(i);
        if (i + 1 >= z_.size()) return;
        const char n = z_[i + 1];
        if (Steht(z_, i, "<!--")) {
            kommentar_.Ein();
            // The end may begin only behind the four opening bytes, so their dashes do not count.
            // The two short forms, closed by the bytes right after the opening, therefore need
            // their own tests and end 5 and 6 bytes on.
            kommentarAb_ = pos + 4;
            if (Steht(z_, i, "<!-->")) kommentar_.EndetBei(pos + 5);
            if (Steht(z_, i, "<!--->")) kommentar_.EndetBei(pos + 6);
            return;
        }
        // In svg und math ist "<![CDATA[" Text bis "]]>".
        const bool fremd = !ebenen_.empty() && (ebenen_.back().first == TEbene::Svg ||
                                                ebenen_.back().first == TEbene::Math);
        if (fremd && Steht(z_, i, "<![CDATA[") && !Abw(kCdataAlsKommentar)) {
            cdata_.Ein();
            cdataAb_ = pos + 9;
            return;
        }
        const bool buchstabeDahinter = i + 2 < z_.size() && Buchstabe(z_[i + 2]);
        // Markup that starts with "!", "?" or "</" without a letter is skipped as a comment up to
        // the next ">". An empty end tag is excluded and falls to the test for a letter below,
        // where it returns with no effect.
        if (n == '!' || n == '?' || (n == '/' && !buchstabeDahinter && !Steht(z_, i, "</>"))) {
            bogus_.Ein();
            bogusAb_ = pos + 2;
            return;
        }
        const bool ende = n == '/';
        const std::size_t nameAb = i + (ende ? 2 : 1);
        if (nameAb >= z_.size() || !Buchstabe(z_[nameAb])) return;
        const std::string name = TagName(z_, nameAb);
        // The reader starts before the name takes effect; for script and style HtmlStartTag starts
        // it again with another purpose, which then replaces this one.
        TagBeginnt(pos, nameAb, TZweck::Markup);
        if (!ebenen_.empty() && !AlsHtml(name, ende)) return;
        if (ende)
            HtmlEndTag(name);
        else
            HtmlStartTag(i, name);
    }

    // Ein Tag in svg oder math: Wahr, wenn es als HTML weiterwirkt.
    bool AlsHtml(const std::string& name, bool ende) {
        const TEbene oben = ebenen_.back().first;
        const bool htmlEbene = oben == TEbene::SvgHtml || oben == TEbene::MathHtml;
        if (ende) {
            // Inside an HTML island only the end tag that closes the island is handled here; other
            // end tags act as ordinary HTML.
            if (htmlEbene) {
                const bool annotation =
                    name == "annotation-xml" && ebenen_.back().second == "annotation-xml";
                if (!annotation &&
                    !Integration(name, oben == TEbene::SvgHtml ? TEbene::Svg : TEbene::Math))
                    return true;
                ebenen_.pop_back();
                return false;
            }
            if (name == "svg" || name == "math") {
                // Looks for the matching element downwards but not past the nearest HTML island,
                // and drops the levels above it together with it. Without a match nothing changes.
                for (std::size_t k = ebenen_.size(); k-- > 0;) {
                    if (ebenen_[k].first != TEbene::Svg && ebenen_[k].first != TEbene::Math) break;
                    if (ebenen_[k].second == name) {
                        ebenen_.resize(k);
                        break;
                    }
                }
                return false;
            }
            const bool offen = (name == "pre" && vorformat_ == kPre) ||
                               (name == "listing" && vorformat_ == kListing);
            if (!offen && name != "p" && name != "br") return false;
            // The end tag of the open preformatted element drops all levels at once; that of p or
            // br leaves only as far as the next HTML island.
            if (offen)
                ebenen_.clear();
            else
                Ausbrechen();
            return true;
        }
        if (htmlEbene) return true;
        if (name == "svg" || name == "math") {
            // The new level keeps the kind of the level around it, so an svg in math counts as
            // Math. It is only noted here and put on the stack at the ">", when it is known
            // whether the tag closes itself.
            neueEbene_ = {oben, name};
            return false;
        }
        if (Integration(name, oben)) {
            neueEbene_ = {oben == TEbene::Svg ? TEbene::SvgHtml : TEbene::MathHtml, ""};
            return false;
        }
        // annotation-xml ist mit encoding text/html eine HTML-Ebene: an seinem ">".
        if (oben == TEbene::Math && name == "annotation-xml") {
            annotation_ = !Abw(kAnnotationXmlOhneHtml);
            return false;
        }
        // font verlässt fremden Inhalt nur mit color, face oder size: an seinem ">".
        if (name == "font") {
            font_ = !Abw(kFontOhneAusbruch);
            return false;
        }
        static const std::initializer_list<std::string_view> ausbruch = {
            "b",      "big",  "blockquote", "body",  "br",   "center", "code",    "dd",   "div",
            "dl",     "dt",   "em",         "embed", "h1",   "h2",     "h3",      "h4",   "h5",
            "h6",     "head", "hr",         "i",     "img",  "li",     "listing", "menu", "meta",
            "nobr",   "ol",   "p",          "pre",   "ruby", "s",      "small",   "span", "strong",
            "strike", "sub",  "sup",        "table", "tt",   "u",      "ul",      "var"};
        if (!Eines(name, ausbruch)) return false;
        Ausbrechen();
        return true;
    }

    // Fremder Inhalt endet bis zur nächsten HTML-Ebene.
    void Ausbrechen() {
        // Example without the flag: from Svg, SvgHtml, Math only Math is removed and the island
        // stays. With the flag the stack is emptied.
        if (Abw(kAusbruchGanzHinaus)) ebenen_.clear();
        while (!ebenen_.empty() &&
               (ebenen_.back().first == TEbene::Svg || ebenen_.back().first == TEbene::Math))
            ebenen_.pop_back();
    }

    static bool Integration(const std::string& name, TEbene art) {
        if (art == TEbene::Svg) return Eines(name, {"title", "desc", "foreignobject"});
        return Eines(name, {"mi", "mo", "mn", "ms", "mtext"});
    }

    void HtmlStartTag(std::size_t i, const std::string& name) {
        const int vorformat = name == "pre"       ? kPre
                              : name == "listing"  ? kListing
                              : name == "xmp"      ? kXmp
                              : name == "textarea" ? kTextarea
                                                   : 0;
        // The outermost element decides: a listing inside pre leaves kPre set, so its end tag
        // later does not end the preformatted text.
        if (vorformat != 0 && vorformat_ == 0) vorformat_ = vorformat;
        if (name == "script") {
            SkriptBeginnt(i);
        } else if (name == "style") {
            stil_.Ein();
            // i + 6 is the first byte behind "<style", i + 7 in SkriptBeginnt the one behind
            // "<script". The name is known, so reading goes on with blanks, attributes or the end.
            TagBeginnt(Pos(i), i + 6, TZweck::StilStart);
        } else if (Eines(name, {"xmp", "iframe", "noembed", "noframes"})) {
            RohBeginnt(TRoh::Rohtext, name);
        } else if (name == "title" || name == "textarea") {
            RohBeginnt(TRoh::Rcdata, name);
        } else if (name == "plaintext") {
            RohBeginnt(TRoh::Plaintext, name);
        } else if (name == "svg" || name == "math") {
            neueEbene_ = {name == "svg" ? TEbene::Svg : TEbene::Math, name};
        }
    }

    void HtmlEndTag(const std::string& name) {
        if ((name == "pre" && vorformat_ == kPre) || (name == "listing" && vorformat_ == kListing))
            vorformat_ = 0;
    }

    void RohBeginnt(TRoh roh, const std::string& name) {
        // Set at once, although the content starts only behind the ">"; until then rohStart_ is on
        // and RohInhalt still answers Keins.
        roh_ = roh;
        rohName_ = name;
        rohStart_.Ein();
    }

    // Im Inhalt von RCDATA und Rohtext zählt nur das eigene End-Tag.
    void RohEndTag(std::size_t i) {
        if (roh_ == TRoh::Plaintext || !EndTag(z_, i, rohName_)) return;
        roh_ = TRoh::Keins;
        if ((rohName_ == "xmp" && vorformat_ == kXmp) ||
            (rohName_ == "textarea" && vorformat_ == kTextarea))
            vorformat_ = 0;
        TagBeginnt(Pos(i), i + 2, TZweck::Markup);
    }

    // --- Tags ---

    // Das Tag ab dem "<" an pos; gelesen wird hinter ab (in der Zeile).
    void TagBeginnt(std::size_t pos, std::size_t ab, TZweck zweck) {
        leser_ = TTagLeser();
        leserAn_ = true;
        leserAnfang_ = pos;
        leserZeile_ = a_;
        leserAb_ = a_ + ab - 1;
        zweck_ = zweck;
        if (zweck == TZweck::SkriptStart || zweck == TZweck::StilStart) startTag_.Ein();
    }

    // Ein Byte im Tag; pos Nie: der Zeilenumbruch davor.
    void TagByte(char c, std::size_t pos) {
        if (!leser_.Byte(c)) return;
        leserAn_ = false;
        switch (zweck_) {
        case TZweck::Markup: {
            // The ">" itself still belongs to the start tag, so the end lies one behind it. The
            // other purposes below do the same for their regions.
            if (rohStart_.an) rohStart_.EndetBei(pos + 1);
            const bool leer = leser_.Leer() &&
                              (!Abw(kLeeresSvgNurAufEinerZeile) || leserZeile_ == a_);
            if (!neueEbene_.second.empty() || neueEbene_.first == TEbene::SvgHtml ||
                neueEbene_.first == TEbene::MathHtml)
                if (!leer)
                    ebenen_.push_back(Abw(kHoechstens64Ebenen) && ebenen_.size() >= 64
                                          ? std::pair<TEbene, std::string>{TEbene::Svg, ""}
                                          : neueEbene_);
            neueEbene_ = {TEbene::Svg, ""};
            if (font_ && (leser_.Hat("color") || leser_.Hat("face") || leser_.Hat("size")))
                Ausbrechen();
            font_ = false;
            if (annotation_ && !leer) {
                bool gesehen = false;
                std::string encoding = leser_.Wert("encoding", gesehen);
                for (char& c : encoding)
                    c = Klein(c);
                if (encoding == "text/html" || encoding == "application/xhtml+xml")
                    ebenen_.emplace_back(TEbene::MathHtml, "annotation-xml");
            }
            annotation_ = false;
            break;
        }
        case TZweck::SkriptStart: {
            startTag_.EndetBei(pos + 1);
            bool typ = false, sprache = false;
            std::string t = leser_.Wert("type", typ);
            std::string s = leser_.Wert("language", sprache);
            if (Abw(kTypUngenau)) {
                t = Getrimmt(t.substr(0, 48));
                s = Getrimmt(s.substr(0, 48));
            }
            // A type attribute outranks language. An empty type, or neither attribute, means
            // JavaScript; a type of one blank normally does not, as it is not empty and its
            // trimmed form is not in the list. language is looked up with "text/" in front.
            if (typ)
                javaScript_ = t.empty() || JavaScriptTyp(t);
            else
                javaScript_ = !sprache || s.empty() || JavaScriptTyp("text/" + s);
            break;
        }
        case TZweck::StilStart: startTag_.EndetBei(pos + 1); break;
        case TZweck::SkriptEnde: skript_.EndetBei(pos + 1); break;
        case TZweck::StilEnde: stil_.EndetBei(pos + 1); break;
        }
    }

    // Liegt pos im Innern eines Tags (nicht Start- oder End-Tag von Skript
    // und Stil), hinter seinem "<" und vor seinem ">"?
    bool ImTag(std::size_t pos) const {
        return leserAn_ && pos != leserAnfang_ && zweck_ == TZweck::Markup;
    }

    // --- Kommentare ---

    void KommentarByte(std::size_t i, char c) {
        if (c != '-' || Pos(i) < kommentarAb_) return;
        if (Steht(z_, i, "-->")) kommentar_.EndetBei(Pos(i) + 3);
        if (Steht(z_, i, "--!>")) kommentar_.EndetBei(Pos(i) + 4);
    }

    // --- Stile ---

    void StilByte(std::size_t i, char c) {
        const std::size_t pos = Pos(i);
        if (stil_.EndeSteht()) {
            return;
        } else if (c == '<' && !stil_.EndeSteht() && EndTag(z_, i, "style")) {
            // The end tag of a style also ends a comment that is still open in it.
            stilKommentar_.Aus();
            TagBeginnt(Pos(i), i + 2, TZweck::StilEnde);
            return;
        }
        if (c == '/' && Steht(z_, i, "/*") && !stilKommentar_.an) {
            stilKommentar_.Ein();
            // Behind the two opening bytes, so that the star of the opening mark cannot serve as
            // the star of the closing one. The field for scripts works the same way.
            stilKommentarAb_ = pos + 2;
        }
        if (c == '*' && stilKommentar_.an && Steht(z_, i, "*/") && pos >= stilKommentarAb_)
            stilKommentar_.EndetBei(pos + 2);
    }

    // --- Skripte ---

    bool SkriptDoppelt() const { return skript_.an && doppelt_; }

    void SkriptBeginnt(std::size_t i) {
        skript_.Ein();
        maske_ = TMaske::Keine;
        JsZuruecksetzen();
        // Decided in advance for the whole script, because comments near its start have to stay as
        // well.
        doppelt_ = DoppeltMaskierbar(Pos(i) + 7);
        TagBeginnt(Pos(i), i + 7, TZweck::SkriptStart);
    }

    // Steht vor dem ersten End-Tag des Skripts ein "<!--" und dahinter
    // "<script"? Nur dann kann es doppelt maskiert werden, und dann fällt in
    // ihm kein Kommentar weg.
    bool DoppeltMaskierbar(std::size_t ab) const {
        const std::string_view rest = (Abw(kMaskeHinterNul) ? text_ : seite_).substr(ab);
        bool maskiert = false;
        for (std::size_t p = 0; p < rest.size(); ++p) {
            if (rest[p] != '<') continue;
            if (EndTag(rest, p, "script")) return false;
            if (Steht(rest, p, "<!--")) maskiert = true;
            if (maskiert && TagName(rest, p + 1) == "script") return true;
        }
        return false;
    }

    // True where JavaScript code is read: behind the start tag, in a script the browser runs,
    // outside literals and comments and before the end tag.
    bool Code() const {
        return skript_.an && !skript_.EndeSteht() && !leserAn_ &&
               !startTag_.an && javaScript_ && !literal_.an && !zeilenKommentar_ &&
               !skriptKommentar_.an && !behalten_;
    }

    void SkriptByte(std::size_t i, char c) {
        const std::size_t pos = Pos(i);
        if (skript_.EndeSteht()) return;
        const bool code = Code();
        if (c == '<' && SkriptKleiner(i, code)) return;
        if (c == '-' && maske_ != TMaske::Keine && Steht(z_, i, "-->")) maske_ = TMaske::Keine;
        if (c == '*' && skriptKommentar_.an && Steht(z_, i, "*/") && pos >= skriptKommentarAb_)
            skriptKommentar_.EndetBei(pos + 2);
        if (code)
            CodeByte(i, c);
        else if (literal_.an && js_ != TJs::Code)
            LiteralByte(i, c);
    }

    // "<" in Skriptdaten: End-Tag und Masken. Wahr, wenn das Byte damit erledigt ist.
    bool SkriptKleiner(std::size_t i, bool code) {
        if (EndTag(z_, i, "script")) {
            // Doubly masked, the first end tag only lifts one mask and the script goes on; the
            // next one ends it.
            if (maske_ == TMaske::Doppelt) {
                maske_ = TMaske::Maskiert;
                return false;
            }
            SkriptEndet(i);
            return true;
        }
        if (Steht(z_, i, "<!--")) {
            if (maske_ == TMaske::Keine) maske_ = TMaske::Maskiert;
            // Im Code liest der Browser "<!--" wie "//".
            if (!code) return false;
            ZeilenkommentarBeginnt(i);
            return true;
        }
        if (maske_ == TMaske::Maskiert && TagName(z_, i + 1) == "script")
            maske_ = TMaske::Doppelt;
        return false;
    }

    void SkriptEndet(std::size_t i) {
        // A string or comment left open does not hide the end tag; both stop here and the
        // JavaScript state starts afresh.
        literal_.Aus();
        skriptKommentar_.Aus();
        JsZuruecksetzen();
        maske_ = TMaske::Keine;
        behalten_ = false;
        // Beim Löschen bleibt das End-Tag hinter einem Zeilenkommentar stehen.
        if (Html() && loeschen_) zeilenKommentar_ = false;
        TagBeginnt(Pos(i), i + 2, TZweck::SkriptEnde);
    }

    // Ein Zeilenkommentar ab i ("//" oder "<!--" im Code).
    void ZeilenkommentarBeginnt(std::size_t i) {
        if (SkriptDoppelt()) {
            behalten_ = true;
            return;
        }
        if (Html()) {
            // Ein "//" vor einem "-->" auf der Zeile bleibt: "//-->" überlebt das Löschen.
            bool schluss = false;
            for (std::size_t k = i; k < z_.size(); ++k)
                schluss = schluss || Steht(z_, k, "-->");
            (schluss ? behalten_ : zeilenKommentar_) = true;
            return;
        }
        // Beim Bereinigen endet er vor einem End-Tag auf derselben Zeile.
        for (std::size_t k = i; k < z_.size(); ++k)
            if (EndTag(z_, k, "script")) {
                // A region with a fixed end is used instead of the line flag, so output resumes at
                // the end tag and the tag survives.
                skriptKommentar_.Ein();
                skriptKommentar_.EndetBei(Pos(k));
                return;
            }
        zeilenKommentar_ = true;
    }

    void CodeByte(std::size_t i, char c) {
        const char n = i + 1 < z_.size() ? z_[i + 1] : '\0';
        switch (c) {
        case '\'': LiteralBeginnt(TJs::Einfach); return;
        case '"': LiteralBeginnt(TJs::Doppelt); return;
        case '`': LiteralBeginnt(TJs::Vorlage); return;
        case '/':
            // The order settles what a slash means: two slashes are a comment and not an empty
            // regular expression, and only the remaining case depends on what came before.
            if (n == '/') {
                ZeilenkommentarBeginnt(i);
            } else if (n == '*') {
                skriptKommentar_.Ein();
                skriptKommentarAb_ = Pos(i) + 2;
            } else if (RegAusdruckErlaubt()) {
                LiteralBeginnt(TJs::RegAusdruck);
            } else {
                Merken(c);
            }
            return;
        case '{':
            // Counts open braces inside "${": in ${ {a:1} } the counter goes 0, 1, 0, and the last
            // brace finds 0 and returns to the template.
            if (!vorlagen_.empty()) ++vorlagen_.back();
            Merken(c);
            return;
        case '}':
            if (!vorlagen_.empty() && vorlagen_.back() == 0) {
                // Der Ausdruck "${...}" endet: die Vorlage geht weiter.
                vorlagen_.pop_back();
                LiteralBeginnt(TJs::Vorlage);
                return;
            }
            if (!vorlagen_.empty()) --vorlagen_.back();
            Merken(c);
            return;
        default: Merken(c, Pos(i)); return;
        }
    }

    void LiteralBeginnt(TJs art) {
        literal_.Aus();
        literal_.Ein();
        js_ = art;
        inKlasse_ = false;
        escape_ = false;
    }

    void LiteralSchliessen(char c, std::size_t ende) {
        // The character handed over is the one the code sees last: a quote makes a following slash
        // a division, the "{" of a template expression allows a regular expression.
        Merken(c);
        js_ = TJs::Code;
        literal_.EndetBei(ende);
    }

    void LiteralByte(std::size_t i, char c) {
        const std::size_t pos = Pos(i);
        if (escape_) {
            escape_ = false;
            return;
        }
        if (c == '\\') {
            if (i + 1 < z_.size()) {
                escape_ = true;
            } else if (js_ == TJs::RegAusdruck) {
                LiteralSchliessen('/', a_ + z_.size());
            } else {
                fortsetzung_ = true; // die Zeichenkette geht auf der nächsten Zeile weiter
            }
            return;
        }
        switch (js_) {
        case TJs::Einfach:
        case TJs::Doppelt:
            if (c == (js_ == TJs::Einfach ? '\'' : '"')) LiteralSchliessen(c, pos + 1);
            return;
        case TJs::Vorlage:
            if (c == '`') {
                LiteralSchliessen(c, pos + 1);
            } else if (c == '$' && i + 1 < z_.size() && z_[i + 1] == '{') {
                // A new counter for the expression; pos + 2 covers both "$" and "{", so the brace
                // is not read as code and counted.
                vorlagen_.push_back(0);
                LiteralSchliessen('{', pos + 2);
            }
            return;
        case TJs::RegAusdruck:
            if (c == '[') inKlasse_ = true;
            if (c == ']') inKlasse_ = false;
            if (c == '/' && !inKlasse_) LiteralSchliessen(c, pos + 1);
            return;
        case TJs::Code: return;
        }
    }

    void JsZuruecksetzen() {
        js_ = TJs::Code;
        inKlasse_ = escape_ = false;
        letztes_ = '\0';
        wort_.clear();
        vorlagen_.clear();
    }

    // Das letzte bedeutsame Zeichen im Code und das Wort, auf dem es endet
    // (Wortzeichen unmittelbar hintereinander; über ein Zeilenende reicht keins).
    void Merken(char c, std::size_t pos = Nie) {
        // Blanks leave letztes_ and wort_ alone: after return and a blank the word is still there,
        // and a slash starts a regular expression.
        if (JsLeerraum(c)) return;
        if (!Wortzeichen(c)) {
            wort_.clear();
        } else {
            // A word continues only if the byte before it was its last letter: in "a b" the a ends
            // at 0 and b stands at 2, so b starts anew.
            if (!Wortzeichen(letztes_) || wortEnde_ + 1 != pos) wort_.clear();
            wort_ += c;
            wortEnde_ = pos;
        }
        letztes_ = c;
    }

    // Nach diesen Zeichen und Wörtern beginnt ein Ausdruck: "/" ist dort
    // der Anfang eines regulären Ausdrucks.
    bool RegAusdruckErlaubt() const {
        if (letztes_ == '\0') return true;
        if (Wortzeichen(letztes_))
            return Eines(wort_, {"return", "typeof", "case", "do", "else", "in", "of", "new",
                                 "delete", "void", "instanceof", "yield", "await", "throw"});
        // Closing round and square brackets and quotes are not in the list, so a slash after them
        // divides.
        return std::string_view("(,=:[!&|?{};+-*%<>~^").find(letztes_) != std::string_view::npos;
    }

    // --- Eigene Tests der beiden Codierer ---

    // Beim Bereinigen: noscript, wo Tags Tags sind, bis zu seinem End-Tag, wo es auch steht.
    void NoscriptTests(std::size_t i, char c) {
        if (c != '<' || i + 1 == z_.size()) return;
        const bool imMarkup = !skript_.an && !stil_.an && !kommentar_.an && !bogus_.an && !cdata_.an &&
                              roh_ == TRoh::Keins && !ImTag(Pos(i));
        // Matches the tag without attributes, in either case of letters. The end is 11 bytes on,
        // the length of the end tag, so that tag is dropped with the content.
        if (imMarkup && Steht(z_, i, "<noscript>", true)) noscript_.Ein();
        if (noscript_.an && Steht(z_, i, "</noscript>", true)) noscript_.EndetBei(Pos(i) + 11);
    }

    // Beim HTML-Codieren: "<" bis ">" bleibt, außer in Skripten, Kommentaren
    // und im Inhalt von RCDATA und Rohtext.
    void HtmlTagTests(std::size_t i, char c) {
        if (ImTag(Pos(i))) return;
        if (cdata_.an) return;
        if (c == '>' && htmlTag_.an && !skript_.an && !kommentar_.an) {
            htmlTag_.EndetBei(Pos(i) + 1);
            return;
        }
        if (skript_.an || kommentar_.an || RohInhalt() != TRoh::Keins) return;
        if (c == '<') {
            // Any "<" that gets here opens the region, even in "a < b", and the bytes up to the
            // next ">" are copied. tagEcht_ tells the two apart for HtmlZeilenanfang, where only a
            // real tag suspends the preformatted breaks.
            htmlTag_.Ein();
            const char n = i + 1 < z_.size() ? z_[i + 1] : ' ';
            tagEcht_ = Buchstabe(n) || n == '/' || n == '!' || n == '?';
        }
    }

    // RCDATA und Rohtext beginnen hinter dem ">" ihres Start-Tags.
    TRoh RohInhalt() const { return rohStart_.an ? TRoh::Keins : roh_; }

    static constexpr int kPre = 1, kListing = 2, kXmp = 3, kTextarea = 4;

    const std::string_view text_;
    const std::string_view seite_;
    const TArt art_;
    const bool umbruch_;
    const bool loeschen_;
    const unsigned abw_;
    std::string aus_;

    std::size_t a_ = 0; // Stelle der Zeile im Text
    std::string_view z_;

    TRegion kommentar_, bogus_, startTag_, skript_, stil_, skriptKommentar_,
        stilKommentar_, literal_, rohStart_, noscript_, entity_, htmlTag_, cdata_;
    // The first position at which the closing mark may begin, for regions whose opening bytes
    // could be taken for part of it.
    std::size_t kommentarAb_ = 0, bogusAb_ = 0, cdataAb_ = 0, skriptKommentarAb_ = 0, stilKommentarAb_ = 0;
    bool zeilenKommentar_ = false;
    bool behalten_ = false; // ein Zeilenkommentar, der stehen bleibt

    TTagLeser leser_;
    bool leserAn_ = false;
    std::size_t leserAnfang_ = 0, leserAb_ = 0, leserZeile_ = 0;
    TZweck zweck_ = TZweck::Markup;

    TRoh roh_ = TRoh::Keins;
    std::string rohName_;
    int vorformat_ = 0;
    std::vector<std::pair<TEbene, std::string>> ebenen_;
    std::pair<TEbene, std::string> neueEbene_{TEbene::Svg, ""};
    bool font_ = false;       // ein font-Tag in fremdem Inhalt
    bool annotation_ = false; // ein annotation-xml-Tag in math

    TMaske maske_ = TMaske::Keine;
    bool doppelt_ = false;
    bool javaScript_ = true;
    TJs js_ = TJs::Code;
    bool inKlasse_ = false, escape_ = false, fortsetzung_ = false;
    // One counter per open "${", innermost last; each holds the open braces inside it.
    std::vector<int> vorlagen_;
    char letztes_ = '\0';
    std::string wort_;
    std::size_t wortEnde_ = Nie;

    bool tagEcht_ = false;
};

} // namespace

std::string Bereinigen(std::string_view text, unsigned abweichungen) {
    // Breaks and deletion are not consulted in this mode, so the two fixed values have no effect.
    return TOrakel(text, TArt::Bereinigen, true, false, abweichungen).Ergebnis();
}

std::string HtmlCodieren(std::string_view text, bool umbruchBleibt, bool kommentareLoeschen,
                         unsigned abweichungen) {
    return TOrakel(text, TArt::Html, umbruchBleibt, kommentareLoeschen, abweichungen).Ergebnis();
}

} // namespace orakel
