#include "codierung/textmodell.h"

#include "codierung/intern.h"

#include <cstdio>
#include <cstring>
#include <memory>

TZeilenliste TextInZeilen(std::string_view text) {
    TZeilenliste zeilen;
    intern::ZeilenDurchgehen(text,
                             [&zeilen](std::string_view zeile) { zeilen.emplace_back(zeile); });
    return zeilen;
}

std::string ZeilenAlsText(const TZeilenliste& zeilen) {
    std::size_t laenge = 0;
    for (const auto& z : zeilen)
        laenge += z.size() + 2;
    std::string text;
    text.reserve(laenge);
    for (const auto& z : zeilen) {
        text += z;
        text += "\r\n";
    }
    return text;
}

std::string MeldungNichtGeoeffnet(const std::string& pfad) {
    return "Datei " + pfad + " kann nicht geöffnet werden";
}

std::string MeldungNichtErstellt(const std::string& pfad) {
    return "Datei " + pfad + " kann nicht erstellt werden";
}

namespace {
struct DateiSchliessen {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using DateiZeiger = std::unique_ptr<std::FILE, DateiSchliessen>;
} // namespace

TZeilenliste ZeilenLaden(const std::string& pfad) {
    DateiZeiger f(std::fopen(pfad.c_str(), "rb"));
    if (!f) throw EDateiFehler(MeldungNichtGeoeffnet(pfad));
    std::string inhalt;
    char puffer[1 << 16];
    std::size_t gelesen;
    while ((gelesen = std::fread(puffer, 1, sizeof puffer, f.get())) > 0)
        inhalt.append(puffer, gelesen);
    if (std::ferror(f.get())) throw EDateiFehler(MeldungNichtGeoeffnet(pfad));
    return TextInZeilen(inhalt);
}

void ZeilenSpeichern(const TZeilenliste& zeilen, const std::string& pfad) {
    DateiZeiger f(std::fopen(pfad.c_str(), "wb"));
    if (!f) throw EDateiFehler(MeldungNichtErstellt(pfad));
    const std::string text = ZeilenAlsText(zeilen);
    if (std::fwrite(text.data(), 1, text.size(), f.get()) != text.size())
        throw EDateiFehler(MeldungSchreibfehler);
    if (std::fclose(f.release()) != 0) throw EDateiFehler(MeldungSchreibfehler);
}

std::string KleinASCII(std::string_view text) {
    std::string klein(text);
    for (char& c : klein)
        c = KleinASCII(c);
    return klein;
}

bool RestEnthaelt(std::string_view zeile, std::size_t p, std::string_view token) {
    return p <= zeile.size() && zeile.find(token, p) != std::string_view::npos;
}
