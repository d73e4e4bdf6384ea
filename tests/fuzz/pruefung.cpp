#include "pruefung.h"

#include "codierung/codierung.h"
#include "codierung/erkennung.h"
#include "codierung/fremdzeichensatz.h"
#include "codierung/pruefung.h"
#include "codierung/richtlinie.h"
#include "codierung/skripthash.h"
#include "codierung/textmodell.h"
#include "codierung/zeichensatz.h"
#include "orakel.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr std::string_view Nul{"\0", 1};

// Mit Längen und der ersten abweichenden Stelle; Bytes oder UTF-16-Einheiten.
template <class T>
std::string Fehler(std::string_view was, std::basic_string_view<T> erwartet,
                   std::basic_string_view<T> bekommen) {
    const std::size_t unterschied = static_cast<std::size_t>(
        std::mismatch(erwartet.begin(), erwartet.end(), bekommen.begin(), bekommen.end()).first -
        erwartet.begin());
    const char* einheit = sizeof(T) == 1 ? " Bytes" : " UTF-16-Einheiten";
    return std::string(was) + ": erwartet " + std::to_string(erwartet.size()) + einheit +
           ", bekommen " + std::to_string(bekommen.size()) + ", erster Unterschied an Index " +
           std::to_string(unterschied);
}

std::string Fehler(std::string_view was, std::string_view erwartet, std::string_view bekommen) {
    return Fehler<char>(was, erwartet, bekommen);
}

std::string Fehler(std::string_view was, std::u16string_view erwartet,
                   std::u16string_view bekommen) {
    return Fehler<char16_t>(was, erwartet, bekommen);
}

bool IstLeerraum(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool BeginntKlein(std::string_view text, std::size_t p, std::string_view token) {
    return p <= text.size() && KleinASCII(text.substr(p, token.size())) == token;
}

std::size_t FindeKlein(std::string_view text, std::string_view token) {
    return KleinASCII(text).find(token);
}

// Bis zum ersten NUL, wo die Zeilenregeln den Text enden lassen.
std::string_view BisNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

std::string ZeilenPruefen(std::string_view text) {
    const TZeilenliste zeilen = TextInZeilen(text);
    std::size_t inhalt = 0;
    for (const auto& z : zeilen) {
        if (z.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            return "TextInZeilen: Umbruch oder NUL in einer Zeile";
        inhalt += z.size();
    }
    const std::string_view gueltig = BisNul(text);
    const auto umbrueche = static_cast<std::size_t>(std::count_if(
        gueltig.begin(), gueltig.end(), [](char c) { return c == '\r' || c == '\n'; }));
    if (inhalt + umbrueche != gueltig.size()) return "TextInZeilen: Bytes verloren oder erfunden";
    if (TextInZeilen(ZeilenAlsText(zeilen)) != zeilen)
        return "ZeilenAlsText und TextInZeilen sind nicht umkehrbar";
    return {};
}

std::string ZeichensatzPruefen(std::string_view text) {
    if (ZeichensatzErmitteln(text, zsWindows1252) != zsWindows1252 ||
        ZeichensatzErmitteln(text, zsUTF8) != zsUTF8)
        return "ZeichensatzErmitteln: gewählter Zeichensatz nicht übernommen";
    const std::string_view name = DeklarierterZeichensatz(text);
    if (!name.empty() &&
        (name.data() < text.data() || name.data() + name.size() > text.data() + text.size()))
        return "DeklarierterZeichensatz: Name liegt nicht im Text";
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_' || c == '.' || c == ':'))
            return "DeklarierterZeichensatz: Zeichen außerhalb eines Namens";

    // Eine BOM, eine Angabe von UTF-8 oder, ohne Angabe von Windows-1252,
    // gültiges UTF-8 mit einem Byte über 127 machen den Text zu UTF-8.
    bool hoch = false;
    bool gueltig = true;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const ende = p + text.size();
    while (p < ende && gueltig) {
        char32_t cp;
        if (*p < 0x80) {
            ++p;
        } else if (const int n = Utf8Folge(p, ende, cp); n > 0) {
            hoch = true;
            p += n;
        } else {
            gueltig = false;
        }
    }
    // Eine Angabe, die der Browser findet, entscheidet, auch über ungültige Bytes.
    const auto angabe = ZeichensatzAufloesen(SichtbarerZeichensatz(text));
    const bool utf8 = text.starts_with(Utf8BOM) || (angabe && angabe->Art == zsUTF8) ||
                      ((!angabe || angabe->Art != zsWindows1252) && gueltig && hoch);
    if (ZeichensatzErmitteln(text, zsAutomatisch) != (utf8 ? zsUTF8 : zsWindows1252))
        return "ZeichensatzErmitteln: automatische Erkennung falsch";
    return {};
}

std::string BodyTeilenPruefen(std::string_view text) {
    const auto [kopf, rumpf] = AmBodyTeilen(text);
    if (kopf.data() != text.data() || kopf.size() + rumpf.size() != text.size() ||
        rumpf.data() != text.data() + kopf.size())
        return "AmBodyTeilen: Teile ergeben nicht den Text";
    if (FindeKlein(kopf, "<body") != std::string::npos ||
        (!kopf.empty() && !BeginntKlein(rumpf, 0, "<body")))
        return "AmBodyTeilen: nicht am ersten <body geteilt";
    return {};
}

// Jeder Umbruch ist CR LF, kein NUL.
std::string BereinigtPruefen(std::string_view text) {
    const std::string b = QuelltextBereinigen(text);
    if (b.find('\0') != std::string::npos) return "QuelltextBereinigen: NUL im Ergebnis";
    const auto ohneUmbrueche = [](std::string_view t) {
        return std::count_if(t.begin(), t.end(), [](char c) { return c != '\r' && c != '\n'; });
    };
    if (ohneUmbrueche(b) > ohneUmbrueche(BisNul(text)))
        return "QuelltextBereinigen: Bytes hinzugekommen";
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (b[i] == '\r' && (i + 1 == b.size() || b[i + 1] != '\n'))
            return "QuelltextBereinigen: CR ohne LF";
        if (b[i] == '\n' && (i == 0 || b[i - 1] != '\r')) return "QuelltextBereinigen: LF ohne CR";
    }
    // Leere Zeilen bleiben nur in vorformatiertem Text.
    const std::string klein = KleinASCII(BisNul(text));
    const bool vorformat =
        klein.find("<pre") != std::string::npos || klein.find("<listing") != std::string::npos ||
        klein.find("<xmp") != std::string::npos || klein.find("<textarea") != std::string::npos;
    if (!vorformat && (b.starts_with("\r\n") || b.find("\r\n\r\n") != std::string::npos))
        return "QuelltextBereinigen: leere Zeile";
    return {};
}

// Die Entscheidungen der Scanner, verglichen mit dem langsamen Scanner der
// Tests: Bereinigen und HTML-Codierung (in Windows-1252, damit jedes Byte für
// sich steht) mit den Optionen des Falls, Byte für Byte. Die bekannten
// Abweichungen der Engine bildet das Orakel nach (tests/orakel/orakel.h).
std::string OrakelPruefen(std::string_view text, const TCodierOptionen& optionen) {
    const unsigned abw = orakel::BekannteAbweichungen;
    const std::string bereinigt = orakel::Bereinigen(text, abw);
    if (const std::string ist = QuelltextBereinigen(text); ist != bereinigt)
        return Fehler("Orakel: QuelltextBereinigen", bereinigt, ist);
    TCodierOptionen o = optionen;
    o.Zeichensatz = zsWindows1252;
    std::string html = orakel::HtmlCodieren(text, o.ZeilenumbruchBleibt, o.KommentareLoeschen, abw);
    ZeichensatzVornHalten(text, html);
    if (const std::string ist = HTMLCodieren(text, o); ist != html)
        return Fehler("Orakel: HTMLCodieren", html, ist);
    return {};
}

// Ohne "<" und "&" vor dem ersten NUL ist jede Zeile Fließtext: jedes Zeichen wird "&#N;" (in
// Windows-1252 der Bytewert, in UTF-8 der Codepunkt), nur das Leerzeichen
// bleibt. Zurückgelesen ergibt das die Zeilen, verbunden mit CR LF oder, ohne
// Umbrüche, mit Leerzeichen.
std::string HtmlFliesstextPruefen(std::string_view text, TCodierOptionen optionen,
                                  std::string_view ausgabe) {
    const bool utf8 = ZeichensatzErmitteln(text, optionen.Zeichensatz) == zsUTF8;
    const bool bom = utf8 && text.starts_with(Utf8BOM);
    if (bom) {
        if (!ausgabe.starts_with(Utf8BOM)) return "HTML: BOM nicht vorn";
        text.remove_prefix(Utf8BOM.size());
        ausgabe.remove_prefix(Utf8BOM.size());
    }
    const std::string_view gueltig = BisNul(text);
    if (gueltig.find_first_of("<&") != std::string_view::npos) return {};
    // Die Zeichensatz-Angabe, die der Browser sähe, kommt nach vorn.
    if (!bom) {
        const std::string_view name = SichtbarerZeichensatz(text);
        if (!name.empty()) {
            const std::string meta = "<meta charset=\"" + std::string(name) + "\">";
            if (!ausgabe.starts_with(meta)) return "HTML: Zeichensatz-Angabe nicht vorn";
            ausgabe.remove_prefix(meta.size());
        }
    }

    std::string erwartet;
    bool erste = true;
    for (const auto& zeile : TextInZeilen(text)) {
        if (optionen.ZeilenumbruchBleibt && !erwartet.empty() && erwartet.back() != '\n')
            erwartet += "\r\n";
        else if (!erste && (erwartet.empty() || erwartet.back() != '\n'))
            erwartet += ' ';
        erste = false;
        erwartet += zeile;
    }
    std::u16string zurueck;
    for (std::size_t i = 0; i < ausgabe.size();) {
        if (ausgabe[i] != '&') {
            if (ausgabe[i] != ' ' && ausgabe[i] != '\r' && ausgabe[i] != '\n')
                return "HTML: Fließtextzeichen nicht codiert an Index " + std::to_string(i);
            zurueck += static_cast<char16_t>(ausgabe[i++]);
            continue;
        }
        const std::size_t ende = ausgabe.find(';', i);
        if (ausgabe.substr(i, 2) != "&#" || ende == std::string_view::npos || ende == i + 2 ||
            ende - i > 9)
            return "HTML: ungültige Referenz an Index " + std::to_string(i);
        char32_t cp = 0;
        for (std::size_t k = i + 2; k < ende; ++k) {
            if (ausgabe[k] < '0' || ausgabe[k] > '9')
                return "HTML: ungültige Referenz an Index " + std::to_string(i);
            cp = cp * 10 + static_cast<char32_t>(ausgabe[k] - '0');
        }
        if (cp > 0xFFFF) {
            cp -= 0x10000;
            zurueck += static_cast<char16_t>(0xD800 + (cp >> 10));
            zurueck += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            zurueck += static_cast<char16_t>(cp);
        }
        i = ende + 1;
    }
    // In Windows-1252 steht in der Referenz der Bytewert, nicht das Zeichen.
    std::u16string soll;
    if (utf8) {
        soll = AlsUtf16(erwartet, true);
    } else {
        for (const char c : erwartet)
            soll += static_cast<char16_t>(static_cast<unsigned char>(c));
    }
    if (zurueck != soll) return Fehler("HTML: Fließtext zurückgelesen", soll, zurueck);
    return {};
}

// Die Einzelzeichen-Codierer für das erste Byte der Seite.
std::string EinzelzeichenPruefen(std::string_view text) {
    if (text.empty()) return {};
    const auto c = static_cast<unsigned char>(text[0]);
    const std::string entity = c == ' ' ? " " : "&#" + std::to_string(c) + ";";
    if (ZeichenAlsEntity(c) != entity)
        return Fehler("ZeichenAlsEntity", entity, ZeichenAlsEntity(c));
    constexpr char hex[] = "0123456789ABCDEF";
    const std::string escape{'%', hex[c >> 4], hex[c & 15]};
    if (ZeichenAlsHex(c) != escape) return Fehler("ZeichenAlsHex", escape, ZeichenAlsHex(c));
    return {};
}

std::string MailLinkPruefen(const TFuzzFall& fall) {
    const std::string_view text = fall.text;
    const std::string_view adresse = text.substr(0, fall.mailTeilung);
    const std::string_view beschreibung = text.substr(fall.mailTeilung);
    const std::string link =
        MailLinkCodieren(adresse, beschreibung, fall.beschreibungCodieren, fall.optionen);
    const std::string erwartet =
        "<a href=\"" + HTMLCodieren("mailto:" + std::string(adresse), fall.optionen) + "\">" +
        (fall.beschreibungCodieren ? HTMLCodieren(beschreibung, fall.optionen)
                                   : std::string(beschreibung)) +
        "</a>";
    if (link != erwartet) return Fehler("MailLinkCodieren", erwartet, link);
    return {};
}

// Liest "&#N;"-Referenzen ab p in aus, so viele, wie die Zeichen von stelle
// brauchen: jede muss das nächste Zeichen sein, als Byte oder als UTF-8-Folge.
bool AlsReferenzen(std::string_view aus, std::size_t& p, std::string_view stelle) {
    const auto* z = reinterpret_cast<const unsigned char*>(stelle.data());
    for (std::size_t i = 0; i < stelle.size();) {
        if (aus.substr(p, 2) != "&#") return false;
        std::size_t q = p + 2;
        char32_t n = 0;
        while (q < aus.size() && aus[q] >= '0' && aus[q] <= '9' && n < 0x110000)
            n = n * 10 + static_cast<char32_t>(aus[q++] - '0');
        if (q == p + 2 || q >= aus.size() || aus[q] != ';') return false;
        p = q + 1;
        char32_t cp = 0;
        const int laenge = Utf8Folge(z + i, z + stelle.size(), cp);
        if (laenge > 0 && cp == n)
            i += static_cast<std::size_t>(laenge);
        else if (z[i] == n)
            ++i;
        else
            return false;
    }
    return true;
}

// Der Mail-Modus, in welchem Modus der Fall auch steht: bis zum ersten NUL
// bleibt jedes Byte außerhalb der Fundstellen (nur eine verdrängte
// Zeichensatz-Angabe kommt nach vorn); eine Adresse im Text steht nur als
// Referenzen ihrer Zeichen da, ein mailto-Ziel wie im Mail-Link; ein zweiter
// Lauf ändert nichts.
std::string MailModusPruefen(const TFuzzFall& fall) {
    TCodierOptionen optionen = fall.optionen;
    optionen.Codierung = cdMail;
    const std::string_view text = std::string_view(fall.text).substr(0, fall.text.find(Nul));
    const std::string seite = SeiteCodieren(fall.text, optionen);
    if (auto fehler = CodierungPruefen(fall.text, optionen, seite); !fehler.empty())
        return "CodierungPruefen: " + fehler;
    // In fremden Zeichensätzen ist jede Fundstelle reines ASCII: dort schreiben
    // beide Zeichensätze dasselbe.
    TCodierOptionen ziel;
    ziel.Zeichensatz =
        ZeichensatzErmitteln(text, optionen.Zeichensatz) == zsUTF8 ? zsUTF8 : zsWindows1252;
    std::string erwartet;
    std::size_t ab = 0;
    for (const TMailFund& f : MailAdressenFinden(fall.text, optionen)) {
        if (f.Anfang < ab || f.Laenge == 0 || f.Anfang + f.Laenge > text.size())
            return "mail: Fundstelle außerhalb der Seite oder nicht in Reihe";
        erwartet += text.substr(ab, f.Anfang - ab);
        const std::string_view stelle = text.substr(f.Anfang, f.Laenge);
        const std::string codiert = MailZielCodieren(stelle, ziel);
        std::size_t p = 0;
        if (f.Link && !BeginntKlein(stelle, 0, "mailto:")) return "mail: href ohne mailto:";
        if (!f.Link && (stelle.find('@') == std::string_view::npos ||
                        !AlsReferenzen(codiert, p, stelle) || p != codiert.size()))
            return "mail: Adresse im Text nicht als Referenzen ihrer Zeichen";
        erwartet += codiert;
        ab = f.Anfang + f.Laenge;
    }
    erwartet += text.substr(ab);
    if (!text.starts_with(Utf8BOM)) ZeichensatzVornHalten(text, erwartet);
    if (seite != erwartet) return Fehler("mail: Seite mit ersetzten Fundstellen", erwartet, seite);
    if (SeiteCodieren(seite, optionen) != seite) return "mail: zweiter Lauf ändert die Seite";
    return {};
}

// Ob das Tag ab dem "<" bei k bis zum Ende der Seite offen bleibt: kein ">"
// außerhalb eines Werts in Anführungszeichen (die erst hinter "=" beginnen).
bool BleibtOffen(std::string_view b, std::size_t k) {
    bool wert = false;
    char zeichen = 0;
    for (std::size_t i = k + 1; i < b.size(); ++i) {
        const char c = b[i];
        if (zeichen != 0) {
            if (c == zeichen) zeichen = 0, wert = false;
        } else if (c == '>') {
            return false;
        } else if (wert && (c == '"' || c == '\'')) {
            zeichen = c;
        } else if (c == '=') {
            wert = true;
        } else if (!IstLeerraum(c)) {
            wert = false;
        }
    }
    return true;
}

// Ein Tag, das am Ende der Seite offen bleibt, verwirft der Browser ganz, auch
// über ein "<" in seinem offenen Wert hinweg; ein Skript schreibt es nicht. In
// einem offenen Skript ist "<" kein Tag.
std::string_view OhneOffenesTag(std::string_view b) {
    std::vector<std::size_t> kleiner;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (b[i] == '<') kleiner.push_back(i);
    const auto tag = [b](std::size_t k) {
        const std::size_t name = k + (b.substr(k + 1, 1) == "/" ? 2 : 1);
        return name < b.size() && KleinASCII(b[name]) >= 'a' && KleinASCII(b[name]) <= 'z' &&
               BleibtOffen(b, k);
    };
    std::size_t n = 0; // Tags in der Kette, vom letzten "<" an, höchstens 64
    while (n < kleiner.size() && n < 64 && tag(kleiner[kleiner.size() - 1 - n]))
        ++n;
    if (n == 0) return b;
    const std::size_t letztes = kleiner.back();
    const std::string klein = KleinASCII(b);
    const std::size_t skript = klein.rfind("<script", letztes);
    if (skript != std::string::npos && klein.find("</script", skript) == std::string::npos)
        return b;
    return b.substr(0, kleiner[kleiner.size() - n]);
}

// Länge einer führenden Dokumenttyp-Deklaration samt Leerraum und
// XML-Deklaration davor, oder 0.
std::size_t DoctypeEnde(std::string_view b) {
    auto leer = [b](std::size_t i) {
        while (i < b.size() && IstLeerraum(b[i]))
            ++i;
        return i;
    };
    std::size_t i = leer(0);
    if (BeginntKlein(b, i, "<?xml")) {
        const std::size_t ende = b.find("?>", i);
        if (ende != std::string_view::npos) i = leer(ende + 2);
    }
    if (!BeginntKlein(b, i, "<!doctype")) return 0;
    const std::size_t ende = b.find('>', i);
    return ende == std::string_view::npos ? 0 : ende + 1;
}

} // namespace

TFuzzFall FallLesen(std::string_view daten) {
    auto byte = [daten](std::size_t i) -> unsigned char {
        return i < daten.size() ? static_cast<unsigned char>(daten[i]) : 0;
    };
    const unsigned char schalter = byte(0);
    const unsigned char wieOft = byte(1);
    const unsigned char vielfach = byte(2);
    const unsigned char teilung = byte(3);
    daten.remove_prefix(std::min<std::size_t>(4, daten.size()));

    TFuzzFall fall;
    constexpr TCodierung modi[] = {cdJavaScript, cdHTML, cdJavaScriptVer2};
    constexpr TZeichensatz saetze[] = {zsAutomatisch, zsWindows1252, zsUTF8};
    fall.optionen.Codierung = modi[(schalter & 3) % 3];
    fall.optionen.Zeichensatz = saetze[(schalter >> 2 & 3) % 3];
    fall.optionen.ZeilenumbruchBleibt = schalter & 0x10;
    fall.optionen.KommentareLoeschen = schalter & 0x20;
    fall.beschreibungCodieren = schalter & 0x40;
    if (wieOft == 0x7F)
        fall.optionen.WieOft = std::numeric_limits<std::int32_t>::max();
    else if (wieOft == 0x80)
        fall.optionen.WieOft = std::numeric_limits<std::int32_t>::min();
    else
        fall.optionen.WieOft = static_cast<std::int8_t>(wieOft);
    fall.mailTeilung = daten.size() * teilung / 255;
    // Höchstens 32 KiB, genug für mehrere Aufrufe, ohne das Fuzzen zu bremsen.
    const std::size_t mal =
        (schalter & 0x80)
            ? std::min(std::size_t{1} << (vielfach % 7),
                       std::max<std::size_t>(1, (std::size_t{1} << 15) / (daten.size() + 1)))
            : 1;
    for (std::size_t i = 0; i < mal; ++i)
        fall.text += daten;
    return fall;
}

std::string SkriptAusgabePruefen(std::string_view text, TCodierOptionen optionen,
                                 std::string_view ausgabe, bool ver2) {
    const char* const modus = ver2 ? "js2: " : "js: ";
    // Eine Richtlinie im Kopf, die die Skripte verböte, steht mit ihren Hashes
    // vor dem ersten Skript statt in der Seite; geprüft wird der Rest ohne sie.
    TRichtlinie richtlinie = RichtlinieFinden(text);
    std::string ohneTags;
    std::string ohneRichtlinie;
    if (richtlinie.lage == TRichtlinienLage::Erweitern) {
        SeitenskripteErgaenzen(text, richtlinie);
        TSkriptHashSenke hashes;
        hashes.Schreiben(ausgabe);
        const std::string tags = RichtlinienVorspann(richtlinie, hashes.Hashes());
        const std::size_t skript = hashes.ErstesSkript();
        if (skript == std::string::npos || skript < tags.size() ||
            ausgabe.substr(skript - tags.size(), tags.size()) != tags)
            return std::string(modus) + "Richtlinie vor den Skripten fehlt";
        ohneTags =
            std::string(ausgabe.substr(0, skript - tags.size())).append(ausgabe.substr(skript));
        ausgabe = ohneTags;
        ohneRichtlinie = OhneRichtlinien(text, richtlinie);
        text = ohneRichtlinie;
    }
    const bool utf8 = ZeichensatzErmitteln(text, optionen.Zeichensatz) == zsUTF8;
    std::string_view bom;
    if (utf8 && text.starts_with(Utf8BOM)) {
        bom = Utf8BOM;
        text.remove_prefix(bom.size());
    }
    const std::string ganz = QuelltextBereinigen(text);
    const std::string_view bereinigt = OhneOffenesTag(ganz);

    // Vor den Skripten: BOM, Doctype (ohne Leerraum davor) und die
    // Zeichensatz-Angabe des Kopfes, damit der Browser sie rechtzeitig liest.
    const std::size_t doctypeEnde = DoctypeEnde(bereinigt);
    const std::string_view doctype = bereinigt.substr(0, doctypeEnde);
    const std::string_view rest = bereinigt.substr(doctypeEnde);
    const std::size_t body = FindeKlein(rest, "<body");
    const std::string_view kopf = rest.substr(0, body == std::string_view::npos ? 0 : body);
    const std::string_view rumpf = rest.substr(kopf.size());
    // Die Angabe, die der Browser im Original findet, auch aus dem Rumpf.
    const std::string_view name = SichtbarerZeichensatz(text);

    std::string vorspann(bom);
    if (!doctype.empty()) {
        const std::size_t leer = static_cast<std::size_t>(
            std::find_if_not(doctype.begin(), doctype.end(), IstLeerraum) - doctype.begin());
        vorspann += doctype.substr(leer);
        vorspann += "\r\n";
    }
    if (!name.empty()) vorspann += "<meta charset=\"" + std::string(name) + "\">\r\n";
    if (!ausgabe.starts_with(vorspann))
        return Fehler(std::string(modus) + "Vorspann", vorspann,
                      ausgabe.substr(0, vorspann.size()));

    TDekodiert dekodiert;
    if (auto fehler = SkripteDekodieren(ausgabe.substr(vorspann.size()),
                                        ver2 ? TSkriptArt::Array : TSkriptArt::Escape, dekodiert);
        !fehler.empty())
        return modus + fehler;
    const std::string& hinweis = NoscriptHinweis();
    if (dekodiert.nachspann != hinweis)
        return Fehler(std::string(modus) + "Hinweis hinter den Skripten", hinweis,
                      dekodiert.nachspann);

    std::vector<std::string_view> teile;
    if (!kopf.empty()) teile.push_back(kopf);
    teile.push_back(rumpf);
    if (dekodiert.teile.size() != teile.size())
        return modus + std::to_string(dekodiert.teile.size()) + " Skripte statt " +
               std::to_string(teile.size());
    for (std::size_t t = 0; t < teile.size(); ++t) {
        const std::u16string soll = AlsUtf16(teile[t], utf8);
        if (dekodiert.teile[t].text != soll)
            return Fehler(std::string(modus) + "Skript " + std::to_string(t + 1) + " zurückgelesen",
                          soll, dekodiert.teile[t].text);
        // Jeder Teil zählt für sich; escapt wird jeder |WieOft|-te Buchstabe oder Ziffer.
        const std::int64_t betrag =
            optionen.WieOft < 0 ? -std::int64_t{optionen.WieOft} : std::int64_t{optionen.WieOft};
        const auto& escapt = dekodiert.teile[t].escapt;
        for (std::size_t k = 0; k < escapt.size(); ++k) {
            const bool soll = betrag != 0 && (static_cast<std::int64_t>(k) + 1) % betrag == 0;
            if (escapt[k] != soll)
                return modus + std::string("Buchstabe ") + std::to_string(k + 1) + " in Skript " +
                       std::to_string(t + 1) + (soll ? " nicht escapt" : " escapt");
        }
    }
    return {};
}

namespace {

class TSammler final : public TSenke {
  public:
    void Schreiben(std::string_view block) override { text.append(block); }
    std::string text;
};

// Blockweise kommt Byte für Byte dasselbe heraus wie am Stück, bei Blöcken von
// einem Byte und bei einer Größe, die von der Seite abhängt, damit Tokens und
// Folgen an jeder Stelle über eine Grenze reichen.
std::string BlockweisePruefen(std::string_view text, const TCodierOptionen& optionen,
                              const std::string& html, const std::string& js,
                              const std::string& js2) {
    for (const std::size_t block : {std::size_t{1}, 64 + text.size() % 1000}) {
        TSammler h, j, j2;
        HTMLCodieren(text, optionen, h, block);
        JavaScriptCodieren(text, optionen, j, block);
        JavaScriptCodierenVer2(text, optionen.Zeichensatz, j2, block);
        const std::string bei = " (Block " + std::to_string(block) + ")";
        if (h.text != html) return Fehler("HTML blockweise" + bei, html, h.text);
        if (j.text != js) return Fehler("JavaScript blockweise" + bei, js, j.text);
        if (j2.text != js2) return Fehler("JavaScript Version 2 blockweise" + bei, js2, j2.text);
    }
    return {};
}

// Ein Ergebnis von js und js2 wird erkannt, auch in der Datei mit CR LF, und
// das Zurücksetzen nimmt es als Ergebnis der Seite, auch im gewählten
// Zeichensatz. Nimmt die Erkennung eine Seite (oder ihr html-Ergebnis) als
// html-Ergebnis, schriebe die HTML-Codierung darin kein Zeichen mehr als
// Referenz: Sie liest dieselben Bereiche.
std::string ErkennungPruefen(std::string_view text, const TCodierOptionen& optionen,
                             const std::string& seite, const std::string& html) {
    std::string datei = seite;
    ZeilenNormalisieren(datei);
    if (optionen.Codierung == cdJavaScript || optionen.Codierung == cdJavaScriptVer2) {
        if (BereitsCodiert(datei) != optionen.Codierung)
            return "BereitsCodiert: Ergebnis nicht erkannt";
        // Eine Datei mit NUL-Byte wird vor dem Codieren abgewiesen: Zurückgesetzt
        // wird nie ein Ergebnis aus einem Text mit NUL.
        if (text.find('\0') == std::string_view::npos && !IstCodierungVon(text, datei))
            return "IstCodierungVon: Ergebnis abgewiesen";
    }
    TCodierOptionen htmlOptionen;
    htmlOptionen.Codierung = cdHTML;
    for (const std::string_view t : {text, std::string_view(html)}) {
        if (BereitsCodiert(t) != cdHTML) continue;
        std::string klartext;
        std::string aus = HTMLCodieren(t, htmlOptionen, klartext);
        // Nur eine nach vorn gerückte Zeichensatz-Angabe fehlt dem Klartext.
        const std::string angabe = ZeichensatzAngabe(SichtbarerZeichensatz(t));
        if (const std::size_t p = aus.find(angabe); aus != klartext && p != std::string::npos)
            aus.erase(p, angabe.size());
        if (aus != klartext)
            return Fehler("als html-Ergebnis erkannt, aber codiert", klartext, aus);
    }
    return {};
}

} // namespace

std::string FallPruefen(const TFuzzFall& fall) {
    const std::string_view text = fall.text;
    const TCodierOptionen& optionen = fall.optionen;
    for (auto pruefung : {ZeilenPruefen, ZeichensatzPruefen, BodyTeilenPruefen, BereinigtPruefen,
                          EinzelzeichenPruefen})
        if (auto fehler = pruefung(text); !fehler.empty()) return fehler;

    if (auto fehler = OrakelPruefen(text, optionen); !fehler.empty()) return fehler;
    const std::string html = HTMLCodieren(text, optionen);
    const std::string js = JavaScriptCodieren(text, optionen);
    const std::string js2 = JavaScriptCodierenVer2(text, optionen.Zeichensatz);
    // Ein NUL im Ergebnis würde beim Speichern die Zeilenregeln die Seite abschneiden lassen.
    for (const std::string* ausgabe : {&html, &js, &js2})
        if (ausgabe->find(Nul) != std::string::npos) return "NUL im Ergebnis";
    if (auto fehler = HtmlFliesstextPruefen(text, optionen, html); !fehler.empty()) return fehler;
    if (auto fehler = BlockweisePruefen(text, optionen, html, js, js2); !fehler.empty())
        return fehler;
    if (auto fehler = SkriptAusgabePruefen(text, optionen, js, false); !fehler.empty())
        return fehler;
    if (auto fehler = SkriptAusgabePruefen(text, optionen, js2, true); !fehler.empty())
        return fehler;

    const std::string seite = SeiteCodieren(text, optionen);
    // Die Prüfung vor dem Schreiben einer Datei darf kein echtes Ergebnis
    // abweisen, auch nicht beim zweiten Umwandeln einer umgewandelten Seite.
    if (auto fehler = CodierungPruefen(text, optionen, seite); !fehler.empty())
        return "CodierungPruefen: " + fehler;
    // Dasselbe mit dem, was das Codieren für die Prüfung ermittelt.
    TErwartung erwartung;
    if (SeiteCodieren(text, optionen, erwartung) != seite)
        return "SeiteCodieren mit Erwartung: anderes Ergebnis";
    if (auto fehler = CodierungPruefen(text, optionen, seite, erwartung); !fehler.empty())
        return "CodierungPruefen mit Erwartung: " + fehler;
    if (auto fehler = CodierungPruefen(seite, optionen, SeiteCodieren(seite, optionen));
        !fehler.empty())
        return "CodierungPruefen, zweites Umwandeln: " + fehler;
    // Eine Seite in einem anderen deklarierten Zeichensatz wird als UTF-8 codiert.
    const std::string fremd =
        optionen.Zeichensatz == zsAutomatisch ? FremderZeichensatz(text) : std::string();
    if (fremd.empty()) {
        const std::string& erwartet = optionen.Codierung == cdHTML         ? html
                                      : optionen.Codierung == cdJavaScript ? js
                                                                           : js2;
        if (seite != erwartet) return "SeiteCodieren: anderes Ergebnis als der Codierer des Modus";
    } else {
        TCodierOptionen alsUtf8 = optionen;
        alsUtf8.Zeichensatz = zsUTF8;
        const std::string utf8 = NachUtf8(text, fremd);
        if (optionen.Codierung == cdHTML) {
            if (seite != AusUtf8(HTMLCodieren(utf8, alsUtf8), fremd))
                return "SeiteCodieren: HTML in " + fremd + " nicht über UTF-8";
        } else if (auto fehler = SkriptAusgabePruefen(utf8, alsUtf8, seite,
                                                      optionen.Codierung == cdJavaScriptVer2);
                   !fehler.empty()) {
            return fremd + ": " + fehler;
        }
    }
    if (auto fehler = ErkennungPruefen(text, optionen, seite, html); !fehler.empty()) return fehler;
    if (auto fehler = MailModusPruefen(fall); !fehler.empty()) return fehler;
    return MailLinkPruefen(fall);
}
