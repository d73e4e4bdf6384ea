/*
 * Keeps a list of file paths without duplicates, filled by Hinzufuegen or by dropping files and
 * folders on it. A drop passes from dropEvent to Ablegen, which takes files as they are, replaces
 * folders by the pages found in them and hands the result to Hinzufuegen. The list items are the
 * only store of the paths; changes to the model are passed on as a signal with the new count.
 * Problems with folders are gathered and reported together at the end.
 */
#include "oberflaeche/dateiliste.h"

#include "dateien/dateifehler.h"
#include "dateien/ordnerlauf.h"
#include "oberflaeche/anwendung.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QSet>
#include <QUrl>

namespace {

// Die lokalen Dateien und Ordner unter den Adressen.
QStringList Lokale(const QMimeData* daten) {
    QStringList pfade;
    if (!daten || !daten->hasUrls()) return pfade;
    for (const QUrl& url : daten->urls()) {
        if (!url.isLocalFile()) continue;
        const QFileInfo info(url.toLocalFile());
        // Paths that no longer exist, or are neither file nor folder, are dropped silently.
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
    // Sends the total after the change, not the difference.
    const auto melden = [this] { emit AnzahlGeaendert(count()); };
    connect(model(), &QAbstractItemModel::rowsInserted, this, melden);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, melden);
    connect(model(), &QAbstractItemModel::modelReset, this, melden);
}

// QListWidget leert beim Abbau sein Modell; AnzahlGeaendert träfe dann eine
// halb abgebaute Liste.
TDateiListe::~TDateiListe() {
    disconnect(model(), nullptr, this, nullptr);
}

namespace {
// Ein Pfad, wie er verglichen wird: zwei Schreibweisen derselben Datei sind gleich.
QString Schluessel(const QString& pfad) {
    // Works on the text alone: "/a/./b.htm" and "/a/x/../b.htm" both become "/a/b.htm", but
    // symbolic links are not resolved.
    return QDir::cleanPath(QDir::fromNativeSeparators(pfad));
}
} // namespace

// Returns how many paths were really added, which Ablegen uses to decide whether the drop counts.
int TDateiListe::Hinzufuegen(const QStringList& pfade) {
    QSet<QString> vorhanden;
    for (int i = 0; i < count(); ++i)
        vorhanden.insert(Schluessel(item(i)->text()));
    QStringList neu;
    for (const QString& pfad : pfade) {
        const QString schluessel = Schluessel(pfad);
        if (vorhanden.contains(schluessel)) continue;
        // New keys join the set at once, so a path given twice in the same call is also added only
        // once.
        vorhanden.insert(schluessel);
        // The list shows the path as it was given; the cleaned form serves only for comparison.
        neu << QDir::toNativeSeparators(pfad);
    }
    addItems(neu);
    return static_cast<int>(neu.size());
}

void TDateiListe::keyPressEvent(QKeyEvent* event) {
    // The signal goes out first, so a directly connected receiver acts before the list's own key
    // handling, which follows in any case.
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
    // Drags without local paths were already refused on entry, so the position within the list
    // does not matter here.
    event->acceptProposedAction();
}

void TDateiListe::dropEvent(QDropEvent* event) {
    bool angehaengt = false;
    // If Ablegen throws, angehaengt stays false and the drop is ignored.
    Abgesichert([&] { angehaengt = Ablegen(event->mimeData()); });
    if (angehaengt) {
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
        // Caught per folder: one that cannot be searched adds a message, and the remaining entries
        // are still processed. Other exceptions end the whole drop and reach Abgesichert in
        // dropEvent.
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
    // Adding comes before reporting, so a receiver of Uebergangen already sees the complete list.
    // If all paths were present before, the result is 0 and the drop counts as refused.
    const int angehaengt = Hinzufuegen(pfade);
    if (!meldungen.isEmpty()) emit Uebergangen(meldungen);
    return angehaengt > 0;
}
