#include "codierung/vektoren.h"

namespace intern {

namespace {

TProzessor Erkennen() {
    TProzessor p;
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    p.ssse3 = __builtin_cpu_supports("ssse3");
    p.popcnt = __builtin_cpu_supports("popcnt");
#endif
    return p;
}

} // namespace

// Vor allen anderen Initialisierungen, damit auch sie es schon lesen können.
const TProzessor Prozessor __attribute__((init_priority(101))) = Erkennen();

} // namespace intern
