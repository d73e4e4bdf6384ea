#include "oberflaeche/dateiliste.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

namespace {

QStringList Dateien(const QMimeData* daten) {
    QStringList pfade;
    if (!daten || !daten->hasUrls()) return pfade;
    for (const QUrl& url : daten->urls()) {
        if (!url.isLocalFile()) continue;
        const QFileInfo info(url.toLocalFile());
        if (info.isFile()) pfade.append(QDir::toNativeSeparators(info.absoluteFilePath()));
    }
    return pfade;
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
    if (Dateien(event->mimeData()).isEmpty()) {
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
    const QStringList pfade = Dateien(daten);
    addItems(pfade);
    return !pfade.isEmpty();
}
