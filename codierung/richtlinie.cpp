/*
 * Reads the Content Security Policy meta tags from the head of a page, rates whether they would
 * let inline scripts run, and rebuilds them so that given script hashes are allowed.
 * RichtlinieFinden walks the head tag by tag and stores each policy with its byte range and its
 * rating; SeitenskripteErgaenzen adds hashes for page scripts that cleaning changes. From that
 * TRichtlinie, RichtlinienVorspann writes the tags to put in front and OhneRichtlinien cuts the
 * old ones out, both acting only when the overall rating is Erweitern. RichtlinieVerbietet runs
 * its own search and returns the reason when a conversion must not go ahead. Stored ranges are
 * offsets, so they fit only the text that was searched.
 */
#include "codierung/richtlinie.h"

#include "codierung/bereinigen.h"
#include "codierung/html.h"
#include "codierung/intern.h"
#include "codierung/skripthash.h"
#include "codierung/textmodell.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

using intern::IstLeerraum;

namespace {

// --- Kopf der Seite ---

// Elemente, die den Kopf nicht beenden; die mit Rohtext überspringt der Leser
// bis zu ihrem End-Tag.
constexpr std::array<std::string_view, 9> KopfElemente = {
    "html", "head", "meta", "link", "base", "title", "style", "script", "basefont"};
// noscript and template stand only in this list, so a test for head elements has to ask both
// lists.
constexpr std::array<std::string_view, 5> RohtextElemente = {"title", "style", "script", "noscript",
                                                             "template"};

// The comparison is exact, so the name must already be in lower case.
template <std::size_t N>
bool Enthaelt(const std::array<std::string_view, N>& liste, std::string_view name) {
    return std::find(liste.begin(), liste.end(), name) != liste.end();
}

// ASCII letters only, independent of the locale: this decides whether a "<" opens a tag.
bool IstBuchstabe(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Löst die Referenzen eines Attributwerts auf, die in Richtlinien vorkommen
// (Anführungszeichen, &amp;, numerische); nichts bei einer anderen.
std::optional<std::string> WertAufloesen(std::string_view w) {
    // Names match only in lower case and with their semicolon. "&QUOT;" or "&amp" without one
    // matches nothing here and, not being numeric either, makes the whole value unresolvable.
    static constexpr std::array<std::pair<std::string_view, char>, 6> Namen = {{{"&quot;", '"'},
                                                                                {"&apos;", '\''},
                                                                                {"&amp;", '&'},
                                                                                {"&lt;", '<'},
                                                                                {"&gt;", '>'},
                                                                                {"&semi;", ';'}}};
    std::string aus;
    for (std::size_t i = 0; i < w.size();) {
        if (w[i] != '&') {
            aus += w[i++];
            continue;
        }
        const auto name = std::find_if(Namen.begin(), Namen.end(), [&](const auto& n) {
            return w.substr(i, n.first.size()) == n.first;
        });
        if (name != Namen.end()) {
            aus += name->second;
            i += name->first.size();
            continue;
        }
        // Numeric references: "&#39;" is read from i + 2 in base 10, "&#x27;" from i + 3 in base
        // 16, and both give an apostrophe.
        const bool hex = w.substr(i, 3) == "&#x" || w.substr(i, 3) == "&#X";
        if (w.substr(i, 2) != "&#") return std::nullopt;
        const std::size_t z = i + (hex ? 3 : 2);
        unsigned wert = 0;
        const auto [ende, fehler] =
            std::from_chars(w.data() + z, w.data() + w.size(), wert, hex ? 16 : 10);
        // The number must be followed by ";" inside the value. Zero and anything above 0x7E are
        // refused, so the cast below yields a single ASCII byte; overflow and missing digits
        // arrive as an error from from_chars.
        if (fehler != std::errc() || ende == w.data() + w.size() || *ende != ';' || wert == 0 ||
            wert > 0x7E)
            return std::nullopt;
        aus += static_cast<char>(wert);
        // Continues behind the semicolon. The resolved character is not looked at again, so
        // "&amp;lt;" gives "&lt;" and not "<".
        i = static_cast<std::size_t>(ende - w.data()) + 1;
    }
    return aus;
}

// wert is a slice of the page text with its references still unresolved; the text must outlive the
// attribute. It stays empty for an attribute without "=".
struct TAttribut {
    std::string name; // klein
    std::string_view wert;
};

// Liest die Attribute eines Start-Tags ab p (hinter dem Namen) bis zum ">",
// wie der Tokenizer: gibt die Stelle hinter ">" zurück, oder npos.
std::size_t AttributeLesen(std::string_view t, std::size_t p, std::vector<TAttribut>& attribute) {
    for (;;) {
        // A slash between attributes counts as a separator, so "<meta ... />" ends like "<meta ...
        // >".
        while (p < t.size() && (IstLeerraum(t[p]) || t[p] == '/'))
            ++p;
        if (p >= t.size()) return std::string_view::npos;
        if (t[p] == '>') return p + 1;
        // The first character is taken unconditionally: a stray "=" then starts a name instead of
        // stopping the loop, and every pass moves p forward.
        TAttribut a;
        do
            a.name += KleinASCII(t[p++]);
        while (p < t.size() && !IstLeerraum(t[p]) && t[p] != '/' && t[p] != '>' && t[p] != '=');
        while (p < t.size() && IstLeerraum(t[p]))
            ++p;
        if (p < t.size() && t[p] == '=') {
            ++p;
            while (p < t.size() && IstLeerraum(t[p]))
                ++p;
            if (p >= t.size()) return std::string_view::npos;
            // A quoted value runs to the next quote of the same kind and may contain ">". Without
            // a closing quote the tag has no end, and npos goes back to the caller.
            if (t[p] == '"' || t[p] == '\'') {
                const std::size_t zu = t.find(t[p], p + 1);
                if (zu == std::string_view::npos) return zu;
                a.wert = t.substr(p + 1, zu - p - 1);
                p = zu + 1;
            } else {
                // An unquoted value ends at white space or ">". A slash belongs to it:
                // content=a/b> gives "a/b".
                const std::size_t anfang = p;
                while (p < t.size() && !IstLeerraum(t[p]) && t[p] != '>')
                    ++p;
                a.wert = t.substr(anfang, p - anfang);
            }
        }
        attribute.push_back(std::move(a));
    }
}

// Ein meta-Tag [anfang, ende): eine Richtlinie, wenn http-equiv sie nennt.
void MetaLesen(std::size_t anfang, std::size_t ende, const std::vector<TAttribut>& attribute,
               TRichtlinie& r) {
    const TAttribut* equiv = nullptr;
    const TAttribut* inhalt = nullptr;
    // Doppelte Attribute verwirft der Tokenizer: das erste gilt.
    for (const TAttribut& a : attribute) {
        if (a.name == "http-equiv" && !equiv) equiv = &a;
        if (a.name == "content" && !inhalt) inhalt = &a;
    }
    // Both attributes are needed; without content there is no policy to rate or to move.
    if (!equiv || !inhalt) return;
    if (KleinASCII(intern::Getrimmt(equiv->wert)) != "content-security-policy") return;
    TRichtlinienMeta meta{anfang, ende, {}, TRichtlinienLage::Erlaubt, {}};
    std::string grund;
    // The value is resolved before it is rated, because quotes in sources may be written as
    // references: "&#39;none&#39;" must be recognised as 'none'.
    if (const auto wert = WertAufloesen(inhalt->wert)) {
        meta.richtlinie = *wert;
        meta.lage = RichtlinieBewerten(meta.richtlinie, grund);
    } else {
        meta.lage = TRichtlinienLage::Abgelehnt;
        grund = "ihr content enthält eine Referenz, die das Programm nicht sicher auflösen kann";
    }
    // This relies on the order of the enum values: Keine < Erlaubt < Erweitern < Abgelehnt. As the
    // comparison is strict, the reason of the first rejected policy stays when a second one
    // follows.
    if (meta.lage > r.lage) {
        r.lage = meta.lage;
        if (meta.lage == TRichtlinienLage::Abgelehnt) r.grund = grund;
    }
    // Every policy is kept, including permitted ones, since all of them move to the front
    // together. They are added in text order, which OhneRichtlinien needs.
    r.metas.push_back(std::move(meta));
}

// Ein Tag ab p ("<" + Buchstabe): gibt die Stelle dahinter zurück, npos am
// Ende des Kopfs.
std::size_t StartTag(std::string_view t, std::size_t p, TRichtlinie& r) {
    std::size_t q = p + 1;
    std::string name;
    while (q < t.size() && !intern::NamensTrenner(t[q]))
        name += KleinASCII(t[q++]);
    // Any other element, such as body or div, ends the head; npos also stops the loop in
    // RichtlinieFinden.
    if (!Enthaelt(KopfElemente, name) && !Enthaelt(RohtextElemente, name))
        return std::string_view::npos;
    std::vector<TAttribut> attribute;
    const std::size_t ende = AttributeLesen(t, q, attribute);
    if (ende == std::string_view::npos) return ende;
    if (name == "meta") MetaLesen(p, ende, attribute, r);
    if (!Enthaelt(RohtextElemente, name)) return ende;
    // Rohtext bis zum End-Tag; was darin steht, ist kein Tag.
    for (std::size_t e = ende; (e = intern::FindeKlein(t, e, "</")) != std::string_view::npos; ++e)
        if (intern::NameIst(t, e + 2, name)) return e;
    return std::string_view::npos;
}

// Nach Kommentar, Doctype oder End-Tag ab p: die Stelle dahinter, npos am
// Ende des Kopfs oder des Texts.
std::size_t Sonstiges(std::string_view t, std::size_t p) {
    // A comment runs to "-->" and not to the first ">", so a meta tag inside it is skipped.
    if (t.substr(p, 4) == "<!--") {
        const std::size_t e = t.find("-->", p + 4);
        return e == std::string_view::npos ? e : e + 3;
    }
    if (t.substr(p, 2) == "</" &&
        (intern::NameIst(t, p + 2, "head") || intern::NameIst(t, p + 2, "body")))
        return std::string_view::npos;
    // Doctype, "<?" and the remaining end tags, such as "</title>", are skipped up to their first
    // ">".
    const std::size_t e = t.find('>', p);
    return e == std::string_view::npos ? e : e + 1;
}

// --- Direktiven ---

struct TDirektive {
    // The sources are slices of the policy string that was read, so that string must outlive the
    // directive. ende is an offset into it: for "script-src 'self'; img-src *" the first directive
    // has ende 17, just before the semicolon.
    std::string name; // klein
    std::vector<std::string_view> quellen;
    std::size_t ende = 0; // hinter der letzten Quelle (oder dem Namen)
};

// Die Direktiven in ihrer Reihenfolge; von doppelten gilt die erste, wie im Browser.
std::vector<TDirektive> DirektivenLesen(std::string_view r) {
    std::vector<TDirektive> direktiven;
    std::size_t p = 0;
    // p may equal the length: after a trailing semicolon one more, empty pass follows. Then p
    // becomes length + 1 and the loop ends.
    while (p <= r.size()) {
        const std::size_t semikolon = std::min(r.find(';', p), r.size());
        TDirektive d;
        for (std::size_t i = p; i < semikolon;) {
            while (i < semikolon && IstLeerraum(r[i]))
                ++i;
            const std::size_t a = i;
            while (i < semikolon && !IstLeerraum(r[i]))
                ++i;
            if (a == i) break;
            // The first word of a section is the directive's name, every later one a source.
            // Sources keep their case, because nonces and hashes are case-sensitive.
            if (d.name.empty())
                d.name = KleinASCII(r.substr(a, i - a));
            else
                d.quellen.push_back(r.substr(a, i - a));
            d.ende = i;
        }
        // Worked out before the move below, which empties d. Sections without a name, as in ";;",
        // are dropped.
        const bool neu = std::none_of(direktiven.begin(), direktiven.end(),
                                      [&](const TDirektive& x) { return x.name == d.name; });
        if (!d.name.empty() && neu) direktiven.push_back(std::move(d));
        p = semikolon + 1;
    }
    return direktiven;
}

// The pointer leads into ds and is valid only while that vector lives unchanged.
const TDirektive* Direktive(const std::vector<TDirektive>& ds, std::string_view name) {
    const auto d =
        std::find_if(ds.begin(), ds.end(), [&](const auto& x) { return x.name == name; });
    return d == ds.end() ? nullptr : &*d;
}

// Die Direktive, die über Skript-Elemente entscheidet.
const TDirektive* SkriptDirektive(const std::vector<TDirektive>& ds) {
    // The order is the browser's fallback: the first directive present decides alone, and the
    // later ones are not consulted.
    for (const std::string_view name : {"script-src-elem", "script-src", "default-src"})
        if (const TDirektive* d = Direktive(ds, name)) return d;
    return nullptr;
}

// klein must be passed in lower case; only quelle is converted.
bool QuelleIst(std::string_view quelle, std::string_view klein) {
    return KleinASCII(quelle) == klein;
}

// Looks only at the start of the source, which is enough to switch off 'unsafe-inline' in the
// rating.
bool NonceOderHash(std::string_view quelle) {
    const std::string k = KleinASCII(quelle);
    for (const std::string_view a : {"'nonce-", "'sha256-", "'sha384-", "'sha512-"})
        if (k.starts_with(a)) return true;
    return false;
}

// Der Wert in Anführungszeichen; auch "<" und ">" als Referenz, damit kein
// Leser, der Tags bis zum ersten ">" nimmt, die Richtlinie zerteilt.
std::string AlsAttributwert(std::string_view s) {
    std::string aus;
    for (const char c : s) {
        if (c == '&')
            aus += "&amp;";
        else if (c == '"')
            aus += "&quot;";
        else if (c == '<')
            aus += "&lt;";
        else if (c == '>')
            aus += "&gt;";
        else
            aus += c;
    }
    return aus;
}

// Each source begins with a space, so the result can be put directly behind the last source of a
// directive.
std::string Quellen(const std::vector<std::string>& hashes) {
    std::string aus;
    for (const std::string& h : hashes)
        aus += " '" + h + "'";
    return aus;
}

// --- Skripte der Seite ---

std::string MitLf(std::string_view s) {
    // CR LF and a single CR each become one LF: "a\r\nb\rc" gives "a\nb\nc". Hashes and
    // comparisons here use this form, as a browser normalises line ends before hashing.
    std::string aus;
    aus.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\r') {
            aus += s[i];
        } else {
            aus += '\n';
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        }
    }
    return aus;
}

// Die Hash-Quellen der Direktive für Skript-Elemente, ohne Anführungszeichen,
// Base64url als Base64.
std::vector<std::string> ErlaubteHashes(std::string_view richtlinie) {
    std::vector<std::string> hashes;
    const std::vector<TDirektive> ds = DirektivenLesen(richtlinie);
    const TDirektive* d = SkriptDirektive(ds);
    if (!d) return hashes;
    for (const std::string_view q : d->quellen) {
        // Nonces are left out: they say nothing about the content, so changing a script does not
        // invalidate them.
        if (!NonceOderHash(q) || KleinASCII(q).starts_with("'nonce-") || q.size() < 3) continue;
        std::string h(q.substr(1, q.size() - 2));
        for (std::size_t i = 0; i < 6; ++i)
            h[i] = KleinASCII(h[i]);
        // Base64url differs from Base64 in two characters. The replacement also hits the hyphen
        // behind the algorithm name, which is put back at index 6: 'SHA256-ab-c_d=' becomes
        // sha256-ab+c/d=.
        std::replace(h.begin(), h.end(), '-', '+');
        std::replace(h.begin(), h.end(), '_', '/');
        h[6] = '-';
        hashes.push_back(std::move(h));
    }
    return hashes;
}

bool Erlaubt(const std::vector<std::string>& erlaubt, std::string_view inhalt) {
    for (const std::string_view algorithmus : {"sha256", "sha384", "sha512"}) {
        // A hash is computed only for algorithms that occur in the list, which saves hashing every
        // script three times.
        const bool gefragt = std::any_of(erlaubt.begin(), erlaubt.end(), [&](const std::string& h) {
            return std::string_view(h).starts_with(algorithmus);
        });
        if (gefragt && std::find(erlaubt.begin(), erlaubt.end(), HashQuelle(inhalt, algorithmus)) !=
                           erlaubt.end())
            return true;
    }
    return false;
}

// Ruft f(tag, inhalt) für jedes Skript der Seite ohne src, dessen Hash die
// Hashes erlaubt erlauben; inhalt mit LF, wie der Browser ihn hasht.
template <class F>
void ErlaubteSkripte(std::string_view t, const std::vector<std::string>& erlaubt, F&& f) {
    for (std::size_t p = 0; (p = intern::FindeKlein(t, p, "<script")) != std::string_view::npos;) {
        // The search also finds longer names that merely begin with "script"; those are passed
        // over by one character.
        if (!intern::NameIst(t, p + 1, "script")) {
            ++p;
            continue;
        }
        std::vector<TAttribut> attribute;
        const std::size_t ende = AttributeLesen(t, p + 7, attribute);
        // A tag or script without an end stops the search for the whole page.
        if (ende == std::string_view::npos) return;
        std::size_t zu = ende;
        while ((zu = intern::FindeKlein(t, zu, "</script")) != std::string_view::npos &&
               !intern::NameIst(t, zu + 2, "script"))
            ++zu;
        if (zu == std::string_view::npos) return;
        const bool extern_ = std::any_of(attribute.begin(), attribute.end(),
                                         [](const TAttribut& a) { return a.name == "src"; });
        // Only the hash is taken over the LF form. f gets both slices exactly as they stand in t,
        // so a callback must apply MitLf itself before comparing.
        if (!extern_ && Erlaubt(erlaubt, MitLf(t.substr(ende, zu - ende))))
            f(t.substr(p, ende - p), t.substr(ende, zu - ende));
        // Continues at the end tag, so that text inside the script is not searched for further
        // script tags.
        p = zu;
    }
}

// Der Inhalt des Skripts, wie verarbeiten(<script ...>inhalt</script>) ihn
// schreibt, mit LF; nichts, wenn das Tag dabei nicht bleibt.
template <class F>
std::optional<std::string> Verarbeitet(std::string_view tag, std::string_view inhalt,
                                       F&& verarbeiten) {
    const std::string aus = verarbeiten(std::string(tag).append(inhalt).append("</script>"));
    // The content can only be cut out if the opening tag came through byte for byte and the end
    // tag is still last. The 9 below is the length of "</script>".
    if (!aus.starts_with(tag) || !std::string_view(aus).ends_with("</script>")) return std::nullopt;
    return MitLf(std::string_view(aus).substr(tag.size(), aus.size() - tag.size() - 9));
}

} // namespace

// Must run after RichtlinieFinden and before RichtlinienVorspann, which writes the hashes
// collected here. Policies that do not need extending, or that name no hashes, stay untouched.
void SeitenskripteErgaenzen(std::string_view t, TRichtlinie& r) {
    for (TRichtlinienMeta& m : r.metas) {
        if (m.lage != TRichtlinienLage::Erweitern) continue;
        const std::vector<std::string> erlaubt = ErlaubteHashes(m.richtlinie);
        if (erlaubt.empty()) continue;
        ErlaubteSkripte(t, erlaubt, [&](std::string_view tag, std::string_view inhalt) {
            const auto bereinigt = Verarbeitet(
                tag, inhalt, [](const std::string& s) { return QuelltextBereinigen(s); });
            // A script that cleaning leaves alone is still covered by its original hash. One whose
            // tag did not survive gets no hash either.
            if (!bereinigt || *bereinigt == MitLf(inhalt)) return;
            std::string hash = Sha256Quelle(*bereinigt);
            // Identical scripts give the same hash, which is entered once per policy.
            if (std::find(m.seitenHashes.begin(), m.seitenHashes.end(), hash) ==
                m.seitenHashes.end())
                m.seitenHashes.push_back(std::move(hash));
        });
    }
}

namespace {

// Löscht die HTML-Codierung Kommentare aus einem Skript, das eine Richtlinie
// im Kopf nur über seinen Hash erlaubt? Es liefe danach nicht mehr.
bool KommentareAendernErlaubteSkripte(std::string_view t, const TCodierOptionen& optionen) {
    bool geaendert = false;
    for (const TRichtlinienMeta& m : RichtlinieFinden(t).metas) {
        const std::vector<std::string> erlaubt = ErlaubteHashes(m.richtlinie);
        if (erlaubt.empty()) continue;
        ErlaubteSkripte(t, erlaubt, [&](std::string_view tag, std::string_view inhalt) {
            const auto aus = Verarbeitet(
                tag, inhalt, [&](const std::string& s) { return HTMLCodieren(s, optionen); });
            // Here a missing result counts as a change, unlike in SeitenskripteErgaenzen: if the
            // script cannot be compared, the conversion is refused.
            geaendert = geaendert || !aus || *aus != MitLf(inhalt);
        });
    }
    return geaendert;
}

} // namespace

TRichtlinie RichtlinieFinden(std::string_view t) {
    TRichtlinie r;
    // A UTF-8 byte order mark is three bytes that would otherwise count as text and end the head
    // at once.
    std::size_t p = t.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (p < t.size()) {
        if (IstLeerraum(t[p])) {
            ++p;
            continue;
        }
        // Text beendet den Kopf, ein "<" ohne Tag dahinter auch.
        if (t[p] != '<') break;
        // Both readers return a place further on or npos; npos is larger than any length and so
        // ends the loop.
        if (p + 1 < t.size() && IstBuchstabe(t[p + 1]))
            p = StartTag(t, p, r);
        else if (p + 1 < t.size() && (t[p + 1] == '!' || t[p + 1] == '/' || t[p + 1] == '?'))
            p = Sonstiges(t, p);
        else
            break;
    }
    return r;
}

// grund is written only for Abgelehnt. The checks run from strictest to mildest, so Trusted Types
// rejects a policy even if its script sources would allow everything.
TRichtlinienLage RichtlinieBewerten(std::string_view richtlinie, std::string& grund) {
    const std::vector<TDirektive> ds = DirektivenLesen(richtlinie);
    // Mit Trusted Types nimmt document.write keinen Text mehr an.
    if (Direktive(ds, "require-trusted-types-for")) {
        grund = "require-trusted-types-for verbietet document.write, mit dem die Skripte die "
                "Seite schreiben";
        return TRichtlinienLage::Abgelehnt;
    }
    const TDirektive* d = SkriptDirektive(ds);
    if (!d) return TRichtlinienLage::Erlaubt;
    // An empty source list means the same as 'none'. Adding a hash would overturn an explicit ban
    // on scripts, so the policy is rejected instead of extended.
    if (d->quellen.empty() || (d->quellen.size() == 1 && QuelleIst(d->quellen[0], "'none'"))) {
        grund = d->name + " 'none' verbietet jedes Skript";
        return TRichtlinienLage::Abgelehnt;
    }
    // 'unsafe-inline' gilt nur ohne Nonce, Hash und 'strict-dynamic'.
    const auto hat = [&](auto&& bedingung) {
        return std::any_of(d->quellen.begin(), d->quellen.end(), bedingung);
    };
    const bool unsicher = hat([](std::string_view q) { return QuelleIst(q, "'unsafe-inline'"); });
    const bool anderes = hat(
        [](std::string_view q) { return NonceOderHash(q) || QuelleIst(q, "'strict-dynamic'"); });
    // "script-src 'self' 'unsafe-inline'" is Erlaubt. With a 'nonce-...' added, or without
    // 'unsafe-inline', it is Erweitern.
    return unsicher && !anderes ? TRichtlinienLage::Erlaubt : TRichtlinienLage::Erweitern;
}

std::string RichtlinieErweitern(std::string_view richtlinie,
                                const std::vector<std::string>& hashes) {
    const std::vector<TDirektive> ds = DirektivenLesen(richtlinie);
    const TDirektive* d = SkriptDirektive(ds);
    if (!d) return std::string(richtlinie);
    std::string aus(richtlinie);
    if (d->name != "default-src") {
        // ende was measured in richtlinie, and aus is still an unchanged copy, so the offset fits.
        // The hashes land before the semicolon, behind the last source.
        aus.insert(d->ende, Quellen(hashes));
        return aus;
    }
    // Eine eigene script-src mit den Quellen von default-src: Hashes in
    // default-src schalteten 'unsafe-inline' auch für Stile ab.
    std::string neu = "script-src";
    for (const std::string_view q : d->quellen)
        neu.append(" ").append(q);
    neu += Quellen(hashes);
    // Trailing separators go first, so that exactly one "; " joins the parts: "default-src
    // 'self';" becomes "default-src 'self'; script-src 'self' 'sha256-...'".
    while (!aus.empty() && (IstLeerraum(aus.back()) || aus.back() == ';'))
        aus.pop_back();
    return aus.empty() ? neu : aus + "; " + neu;
}

// hashes are those of the scripts that will be written, so these scripts must be final before the
// call; a later change to their text would invalidate the policy.
std::string RichtlinienVorspann(const TRichtlinie& r, const std::vector<std::string>& hashes) {
    if (r.lage != TRichtlinienLage::Erweitern) return {};
    std::string aus;
    for (const TRichtlinienMeta& m : r.metas) {
        std::vector<std::string> alle = hashes;
        alle.insert(alle.end(), m.seitenHashes.begin(), m.seitenHashes.end());
        // Policies that are already permissive are written too, because OhneRichtlinien removes
        // every stored tag; leaving one out here would drop it from the page.
        const std::string wert = m.lage == TRichtlinienLage::Erweitern
                                     ? RichtlinieErweitern(m.richtlinie, alle)
                                     : m.richtlinie;
        aus += "<meta http-equiv=\"Content-Security-Policy\" content=\"" + AlsAttributwert(wert) +
               "\">\r\n";
    }
    return aus;
}

// text must be the one RichtlinieFinden searched. The same condition on lage as in
// RichtlinienVorspann keeps the two in step: tags are cut out exactly when they are written in
// front.
std::string OhneRichtlinien(std::string_view text, const TRichtlinie& r) {
    if (r.lage != TRichtlinienLage::Erweitern) return std::string(text);
    std::string aus;
    aus.reserve(text.size());
    std::size_t p = 0;
    for (const TRichtlinienMeta& m : r.metas) {
        // Copies the gap before each tag and jumps behind it: with a tag at [20, 60) in 100 bytes,
        // 0 to 20 and 60 to 100 remain. The tags must be in ascending order, or the length would
        // underflow.
        aus.append(text.substr(p, m.anfang - p));
        p = m.ende;
    }
    aus.append(text.substr(p));
    return aus;
}

std::string RichtlinieVerbietet(std::string_view text, const TCodierOptionen& optionen) {
    if (optionen.Codierung == cdMail) return {};
    if (optionen.Codierung == cdHTML) {
        // The option is tested first, so that scripts are searched and converted on trial only
        // when comments are to be deleted.
        if (!optionen.KommentareLoeschen || !KommentareAendernErlaubteSkripte(text, optionen))
            return {};
        return "Kommentare löschen änderte Skripte der Seite, die ihre Content Security Policy "
               "nur über ihren Hash erlaubt: Sie liefen danach nicht mehr. Ohne „Kommentare "
               "löschen“ bleiben sie, wie sie sind";
    }
    const TRichtlinie r = RichtlinieFinden(text);
    // Erweitern is no obstacle here: such a policy gets its hashes through RichtlinienVorspann.
    if (r.lage != TRichtlinienLage::Abgelehnt) return {};
    return "Die Content Security Policy der Seite lässt die Skripte der Codierung nicht zu (" +
           r.grund +
           "). Ohne Skript arbeiten die HTML-Codierung und der Modus „nur E-Mail-Adressen“, unter "
           "jeder Richtlinie";
}
