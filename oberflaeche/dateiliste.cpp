#include "oberflaeche/dateiliste.h"

#include "dateien/dateifehler.h"
#include "dateien/ordnerlauf.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

namespace {

// Die lokalen Dateien und Ordner unter den Adressen.
QStringList Lokale(const QMimeData* daten) {
    QStringList pfade;
    if (!daten || !daten->hasUrls()) return pfade;
    for (const QUrl& url : daten->urls()) {
        if (!url.isLocalFile()) continue;
        const QFileInfo info(url.toLocalFile());
        if (info.isFile() || info.isDir()) pfade.append(info.absoluteFilePath());
    }
    return pfade;
}

QString AlsText(const std::string& bytes) {
    return QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(bytes)));
}

} // namespace

TDateiListe::TDateiListe(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSortingEnabled(false);
    setDragDropMode(QAbstractItemView::DropOnly);
    // Abgelegt wird auf der Sichtfläche, nicht auf dem Rahmen.
    viewport()->setAcceptDrops(true);
}

void TDateiListe::keyPressEvent(QKeyEvent* event) {
    emit TasteGedrueckt(event->key(), event->modifiers());
    QListWidget::keyPressEvent(event);
}

void TDateiListe::dragEnterEvent(QDragEnterEvent* event) {
    if (Lokale(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void TDateiListe::dragMoveEvent(QDragMoveEvent* event) {
    event->acceptProposedAction();
}

void TDateiListe::dropEvent(QDropEvent* event) {
    if (Ablegen(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

bool TDateiListe::Ablegen(const QMimeData* daten) {
    QStringList pfade;
    QStringList meldungen;
    for (const QString& lokal : Lokale(daten)) {
        if (QFileInfo(lokal).isFile()) {
            pfade << QDir::toNativeSeparators(lokal);
            continue;
        }
        const std::string ordner = QFile::encodeName(lokal).toStdString();
        try {
            const TSuchErgebnis suche = SeitenSuchen(ordner);
            for (const TSeitenOrt& seite : suche.Seiten)
                pfade << AlsText(seite.Pfad());
            for (const auto* liste : {&suche.Hinweise, &suche.Fehler})
                for (const std::string& meldung : *liste)
                    meldungen << QString::fromStdString(meldung);
            if (suche.Seiten.empty())
                meldungen << QStringLiteral("Ordner %1: keine Seiten (*.htm, *.html) darin")
                                 .arg(QDir::toNativeSeparators(lokal));
        } catch (const EDateiFehler& fehler) {
            meldungen << QString::fromStdString(fehler.what());
        }
    }
    addItems(pfade);
    if (!meldungen.isEmpty()) emit Uebergangen(meldungen);
    return !pfade.isEmpty();
}
