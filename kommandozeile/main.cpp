/*
 * Passes the arguments on to Hauptprogramm and returns its result as exit status.
 */
#include "kommandozeile/kommandozeile.h"

int main(int argc, char** argv) {
    return Hauptprogramm(argc, argv);
}
