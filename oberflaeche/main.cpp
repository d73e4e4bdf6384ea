// Programmstart: Titel, die drei Fenster in fester Reihenfolge, Ereignisschleife.
#include "oberflaeche/anwendung.h"
#include "oberflaeche/hauptform.h"
#include "oberflaeche/optionen.h"
#include "oberflaeche/ueber.h"

int main(int argc, char** argv) {
    TAnwendung anwendung(argc, argv);
    THauptForm HauptForm;
    // Die Dialoge gehören dem Hauptfenster und leben bis zum Programmende;
    // Schließen verbirgt sie nur.
    auto* OptionForm = new TOptionForm(&HauptForm);
    auto* UeberForm = new TUeberForm(&HauptForm);
    HauptForm.DialogeSetzen(OptionForm, UeberForm);
    HauptForm.show();
    return anwendung.exec();
}
