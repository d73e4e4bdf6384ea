// Schreibt eine Eingabe der Codierer-Messung auf die Standardausgabe, für
// Messungen des ganzen Programms (bench/filter.sh).
#include "seiten.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("Aufruf: seite_erzeugen realistisch|utf8|einzeilig MB\n", stderr);
        return 2;
    }
    const std::string_view art = argv[1];
    // The shift turns megabytes into bytes: "2" becomes 2,097,152. Text that does not start with a
    // number gives 0, and the page then consists of its fixed frame only.
    const std::size_t groesse = std::strtoull(argv[2], nullptr, 10) << 20;
    std::string seite;
    if (art == "realistisch")
        seite = RealistischeSeite(groesse);
    else if (art == "utf8")
        seite = RealistischeSeiteUtf8(groesse);
    else if (art == "einzeilig")
        seite = EinzeiligesSkript(groesse);
    else {
        std::fputs("unbekannte Art\n", stderr);
        return 2;
    }
    // A short write ends with exit code 1, distinct from 2 for a wrong call.
    return std::fwrite(seite.data(), 1, seite.size(), stdout) == seite.size() ? 0 : 1;
}
