// Die Editoren des Hauptfensters: mehrzeilig, nehmen nur Klartext an (sie
// halten Quelltext; eine formatierte Seite aus dem Browser kommt als ihr Text)
// und bleiben auch bei Seiten von vielen Megabyte bedienbar.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>

#include <functional>
#include <memory>
#include <optional>

class QThread;

// Qt legt jeden Absatz als Ganzes an; eine Zeile von Megabytes (ein Ergebnis
// der Skriptcodierung, ein minifiziertes Skript) hielte das Fenster sekundenlang
// fest. Der Editor zeigt deshalb lange Zeilen in Abschnitten von höchstens
// ZeilenAbschnitt Zeichen, je einer als Absatz, und merkt sich, welche Absätze
// eine Zeile nur fortsetzen. Text, Auswahl und Zwischenablage fügen sie wieder
// zusammen: nach außen bleibt die Zeile eine Zeile.
class TRichEdit : public QPlainTextEdit {
    Q_OBJECT
  public:
    static constexpr int ZeilenAbschnitt = 4096;

    explicit TRichEdit(QWidget* parent = nullptr);

    // Der ganze Klartext, Zeilen durch CR LF getrennt, ohne Formatierung.
    QString Text() const;
    // Ersetzt den Inhalt durch Klartext; CR LF, CR und LF beenden je eine Zeile.
    // Meldet eine Änderung wie jede andere.
    void TextSetzen(const QString& text);
    // Baut ein Dokument für einen Editor aus Klartext wie TextSetzen, in jedem
    // Faden: ein Ergebnis von vielen Megabyte entsteht so neben dem Fenster,
    // das es danach mit DokumentSetzen in einem Zug übernimmt. Die Zeichen
    // tragen schon das einheitliche Format der Neuformatierung. ziel: der
    // Faden des Editors, in den das Dokument wechselt.
    static std::unique_ptr<QTextDocument> DokumentBauen(const QString& text, const QFont& schrift,
                                                        QThread* ziel);
    // Wie viele Zeichen ein Text im Dokument einnimmt, Abschnitte eingerechnet.
    static qsizetype Dokumentlaenge(QStringView text);
    // Übernimmt ein Dokument aus DokumentBauen; das alte verschwindet, mit ihm
    // sein Rückgängig. Meldet eine Änderung wie jede andere. Bis zur nächsten
    // Änderung des Textes geben Text und Auszug des Ganzen den Text zurück,
    // den DokumentBauen schon neben dem Fenster gelesen hat.
    void DokumentSetzen(std::unique_ptr<QTextDocument> dokument);
    // Führt eine Änderung aus, die nur Formate setzt: der gemerkte Text bleibt.
    void NurFormatieren(const std::function<void()>& aenderung);
    // Ein Zeichenformat mit der Schrift des Editors in 8 Punkt und der
    // automatischen Farbe; fett, kursiv, unter- und durchgestrichen bleiben.
    static QTextCharFormat Vereinheitlicht(QTextCharFormat format);
    // Der Text zwischen zwei Positionen des Dokuments, Zeilen durch LF getrennt.
    QString Auszug(int von, int bis) const;
    // Wahr, wenn der Absatz keine neue Zeile beginnt, sondern die vorige fortsetzt.
    static bool IstFortsetzung(const QTextBlock& absatz);

    // Ab dieser Länge fügt der Editor Klartext nicht selbst ein, sondern meldet
    // ihn mit GrossesEinfuegen: ein Dokument dieser Größe aufzubauen, hielte
    // das Fenster spürbar fest.
    static constexpr qsizetype GrossAb = 256 * 1024;

  signals:
    // Lokale Dateien, eingefügt oder abgelegt; der Editor fügt dann nichts ein.
    void DateienAbgelegt(const QStringList& pfade);
    // Klartext ab GrossAb Zeichen, ohne Objektzeichen, der die Auswahl ersetzen soll.
    void GrossesEinfuegen(const QString& text);

  protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Der Text des ganzen Dokuments wie Auszug, solange er sich nicht ändert.
    std::optional<QString> ganz_;
    bool nurFormat_ = false;
    // Fügt Klartext am Cursor ein, lange Zeilen in Abschnitten; gibt den Cursor
    // hinter dem Eingefügten zurück.
    QTextCursor KlartextEinfuegen(QTextCursor cursor, const QString& text);
};
