// Schreibt das Programmsymbol in jeder Größe als PNG, für das Symbolthema:
// symbole_schreiben ORDNER legt ORDNER/seitenmantel-N.png an. Läuft beim Bauen.
#include "oberflaeche/bilder.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication anwendung(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: symbole_schreiben ORDNER\n");
        return 2;
    }
    const QDir ordner(QString::fromLocal8Bit(argv[1]));
    for (const int groesse : SymbolGroessen) {
        const QString pfad = ordner.filePath(QStringLiteral("seitenmantel-%1.png").arg(groesse));
        if (!SymbolBild(groesse).save(pfad)) {
            std::fprintf(stderr, "symbole_schreiben: %s kann nicht geschrieben werden\n",
                         qPrintable(pfad));
            return 1;
        }
    }
    return 0;
}
