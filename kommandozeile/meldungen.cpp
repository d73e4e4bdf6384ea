#include "kommandozeile/meldungen.h"

#include "dateien/dateifehler.h"
#include "kommandozeile/namen.h"

#include <exception>
#include <new>

namespace kommandozeile {

// Steuerzeichen in Namen kämen sonst roh ans Terminal: "\x1b" statt ESC.
std::string Sichtbar(std::string_view text) {
    std::string ergebnis;
    ergebnis.reserve(text.size());
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b != 0x7F) {
            ergebnis += c;
            continue;
        }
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
