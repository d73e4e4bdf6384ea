// Hilfsprogramm der Installationsprüfung: wo sucht ein über bin/ gestartetes Programm liesmich.txt?
#include "oberflaeche/shell.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    std::puts(LiesmichPfad().toLocal8Bit().constData());
    return 0;
}
