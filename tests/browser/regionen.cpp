// Gibt die Regionen aus, die der gemeinsame Kern der Scanner in Seiten findet,
// damit regionen.mjs sie mit denen eines echten Tokenizers vergleicht.
//
// Eingabe (Standardeingabe): je Seite ihre Länge in Bytes, ein LF, die Bytes.
// Ausgabe: je Seite eine Zeile mit einem Zeichen je Byte bis zum ersten NUL:
//   k HTML-Kommentar, s Skript (Start- bis End-Tag), y Stil (ebenso),
//   r Inhalt von Rohtext und plaintext, q Inhalt von RCDATA (title, textarea),
//   . alles andere; Zeilenumbrüche als "-" (sie gehören zu keiner Zeile).
// Der Scanner nimmt Kommentare und schlichte Tags am Stück wie die Codierer.
#include "codierung/seitenscanner.h"

#include <iostream>
#include <iterator>
#include <string>

namespace {

class TRegionen : public intern::TSeitenScanner<TRegionen, 0> {
  public:
    std::string Bestimmen(std::string_view text) && {
        text_ = text;
        klassen_.assign(text.substr(0, text.find('\0')).size(), '-');
        SeiteLesen(text);
        return std::move(klassen_);
    }

  private:
    friend class intern::TSeitenScanner<TRegionen, 0>;

    char Klasse() const {
        if (kommentar.an) return 'k';
        if (skript.an) return 's';
        if (stil.an) return 'y';
        switch (Roh()) {
        case intern::TRoh::Rohtext:
        case intern::TRoh::Plaintext: return 'r';
        case intern::TRoh::Rcdata: return 'q';
        case intern::TRoh::Keins: break;
        }
        return '.';
    }
    void Setzen(std::size_t p, std::size_t q, char k) {
        const auto basis = static_cast<std::size_t>(zeile_.data() - text_.data());
        klassen_.replace(basis + p, q - p, q - p, k);
    }

    intern::TKlassen EigeneTestklassen() const { return 0; }
    void ZeileBeginnen() {}
    void ZeileBeenden() {}
    void Lauf(std::size_t p, std::size_t q) { Setzen(p, q, Klasse()); }
    std::size_t Ausgeben(std::size_t p) {
        Setzen(p, p + 1, Klasse());
        return 1;
    }
    void VorTests(std::size_t) {}
    void NachTests(std::size_t) {}
    void ZeilenkommentarOeffnen(std::size_t) { zeilenKommentar = true; }
    void SkriptEndet() {}
    std::size_t FliesstextAmStueck(std::size_t p) {
        while (zeile_[p] == '<') {
            std::size_t ab = SchlichterKommentar(p, intern::kKleiner);
            if (ab != 0) {
                Setzen(p, ab, 'k');
            } else if (SchlichtesTag(p)) {
                // Ein Tag bis zu seinem ">", sonst nur das "<".
                ab = EchtesTag(p) ? TagEndeAufZeile(p) : p + 1;
                if (ab == std::string_view::npos) break;
                Setzen(p, ab, '.');
            } else {
                break;
            }
            const std::size_t q = Suchen(ab, intern::kKleiner);
            Setzen(ab, q, '.');
            p = q;
            if (p == zeile_.size()) break;
        }
        return p;
    }

    std::string_view text_;
    std::string klassen_;
};

} // namespace

int main() {
    std::ios::sync_with_stdio(false);
    std::size_t laenge = 0;
    while (std::cin >> laenge) {
        std::cin.get();
        std::string seite(laenge, '\0');
        std::cin.read(seite.data(), static_cast<std::streamsize>(laenge));
        std::cout << TRegionen().Bestimmen(seite) << '\n';
    }
    return 0;
}
