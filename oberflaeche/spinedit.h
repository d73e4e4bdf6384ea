// Zahlenfeld mit zwei Pfeilknöpfen und eigenen Lese- und Begrenzungsregeln.
// QSpinBox taugt dafür nicht, weil es jeden Text sofort auf seinen Bereich
// zwingt; hier darf der Text bis zum Verlassen des Feldes alles enthalten.
#pragma once

#include <QLineEdit>
#include <QString>

#include <cstdint>
#include <optional>

class QToolButton;

// Ganzzahlsyntax von StrToInt: Leerzeichen vorn, dann Vorzeichen und entweder
// Dezimalziffern oder eine Hexzahl nach "$", "x", "X", "0x", "0X"; nichts
// danach; 32 Bit mit Vorzeichen. Sonst kein Wert.
std::optional<std::int32_t> StrToInt(const QString& text);

class TSpinEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    // Wert des Textes nach StrToInt, ohne Begrenzung; kein Wert gibt MinValue.
    std::int32_t Value() const;
    // Schreibt den auf MinValue..MaxValue begrenzten Wert als Text.
    void SetValue(std::int64_t wert);

    std::int32_t MinValue = 0;
    std::int32_t MaxValue = 1000;
    std::int32_t Increment = 1;

    QToolButton* BHoch;
    QToolButton* BRunter;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Schritt(std::int32_t richtung);
};
