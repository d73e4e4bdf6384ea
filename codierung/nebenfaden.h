// Zwei Durchgänge, die nacheinander über eine Seite laufen, auf zwei Kernen:
// der erste gibt seine Blöcke aus einem eigenen Faden ab, der zweite nimmt sie
// im aufrufenden Faden, während der erste schon am nächsten Block arbeitet.
#pragma once

#include "codierung/ausgabe.h"

#include <cstddef>
#include <functional>

namespace intern {

// Ruft erzeuger mit einer Stufe auf, in einem eigenen Faden; was er dort
// abgibt, bekommt ziel im aufrufenden Faden, in derselben Folge und mit
// demselben Ende, und was ziel liegen lässt, beim nächsten Mal wieder vorn.
// Wirft ziel, gibt der Erzeuger nichts mehr weiter und läuft ohne Warten zu
// Ende, und der Fehler kommt heraus, sobald sein Faden beendet ist; ebenso ein
// Fehler des Erzeugers. Ohne zweiten Kern oder
// ohne neuen Faden läuft beides hintereinander im Aufrufer.
void NebenlaeufigWeitergeben(const std::function<void(TStufe&)>& erzeuger, TStufe& ziel);

} // namespace intern
