// Programmstart: Anwendung, Hauptfenster mit seinen Dialogen, Ereignisschleife.
#include "oberflaeche/anwendung.h"
#include "oberflaeche/hauptform.h"

int main(int argc, char** argv) {
    TAnwendung anwendung(argc, argv);
    THauptForm HauptForm;
    HauptForm.show();
    return anwendung.exec();
}
