// libFuzzer-Ziel über die ganze Engine; eine verletzte Eigenschaft zählt wie ein Absturz.
#include "pruefung.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const std::string fehler =
        EingabePruefen(std::string_view(reinterpret_cast<const char*>(daten), groesse));
    if (!fehler.empty()) {
        std::fprintf(stderr, "Eigenschaft verletzt: %s\n", fehler.c_str());
        std::abort();
    }
    return 0;
}
