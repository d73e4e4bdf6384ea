#include "kommandozeile/meldungen.h"

#include "dateien/dateifehler.h"
#include "kommandozeile/namen.h"

#include <exception>
#include <new>

namespace kommandozeile {

namespace {

// Länge der gültigen UTF-8-Folge ab p, die kein Steuerzeichen ist (auch keines
// aus C1, U+0080 bis U+009F); 0 sonst.
std::size_t DruckbareFolge(std::string_view text, std::size_t p) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char erstes = b(p);
    if (erstes < 0x80) return erstes >= 0x20 && erstes != 0x7F ? 1 : 0;
    const std::size_t laenge = erstes >= 0xF0 ? 4 : erstes >= 0xE0 ? 3 : erstes >= 0xC2 ? 2 : 0;
    if (laenge == 0 || erstes > 0xF4 || p + laenge > text.size()) return 0;
    for (std::size_t i = 1; i < laenge; ++i)
        if ((b(p + i) & 0xC0) != 0x80) return 0;
    const unsigned char zweites = b(p + 1);
    if (erstes == 0xC2 && zweites < 0xA0) return 0; // C1
    if ((erstes == 0xE0 && zweites < 0xA0) || (erstes == 0xED && zweites >= 0xA0) ||
        (erstes == 0xF0 && zweites < 0x90) || (erstes == 0xF4 && zweites >= 0x90))
        return 0; // überlang, Ersatzhälfte oder jenseits von U+10FFFF
    return laenge;
}

} // namespace

// Steuerzeichen in Namen kämen sonst roh ans Terminal: "\x1b" statt ESC, und
// so auch C1 (U+009B wirkt wie ESC [) und jedes Byte, das kein gültiges UTF-8
// ist (ein Terminal mit 8 Bit liest 0x9B ebenso).
std::string Sichtbar(std::string_view text) {
    std::string ergebnis;
    ergebnis.reserve(text.size());
    for (std::size_t p = 0; p < text.size();) {
        if (const std::size_t n = DruckbareFolge(text, p)) {
            ergebnis.append(text, p, n);
            p += n;
            continue;
        }
        const auto b = static_cast<unsigned char>(text[p++]);
        static constexpr char hex[] = "0123456789abcdef";
        ergebnis += "\\x";
        ergebnis += hex[b >> 4];
        ergebnis += hex[b & 15];
    }
    return ergebnis;
}

// Stückweise, ohne neuen Speicher: auch bei erschöpftem Speicher kommt die
// Meldung an.
void Fehler(std::initializer_list<std::string_view> teile) {
    plattform::StromSchreiben(plattform::TStrom::Fehler, ProgrammName);
    plattform::StromSchreiben(plattform::TStrom::Fehler, ": ");
    for (const std::string_view teil : teile)
        plattform::StromSchreiben(plattform::TStrom::Fehler, teil);
    plattform::StromSchreiben(plattform::TStrom::Fehler, "\n");
}

// Die Meldung der gerade behandelten Ausnahme, welche es auch sei.
std::string AusnahmeText() {
    try {
        throw;
    } catch (const EDateiPfadFehler& e) {
        const std::string_view meldung = e.what();
        if (meldung.find(e.Pfad()) == std::string_view::npos)
            return std::string(meldung) + " (" + e.Pfad() + ")";
        return std::string(meldung);
    } catch (const EDateiFehler& e) {
        return e.what();
    } catch (const std::bad_alloc&) {
        return "zu wenig Arbeitsspeicher";
    } catch (const std::exception& e) {
        return std::string("unerwarteter Fehler (") + e.what() + ")";
    } catch (...) {
        return "unerwarteter Fehler";
    }
}

// Meldet die gerade behandelte Ausnahme.
void AusnahmeMelden() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        Fehler({"zu wenig Arbeitsspeicher"});
    } catch (...) {
        Fehler({Sichtbar(AusnahmeText())});
    }
}

} // namespace kommandozeile
