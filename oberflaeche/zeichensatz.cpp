#include "oberflaeche/zeichensatz.h"

#include "codierung/fremdzeichensatz.h"
#include "codierung/zeichensatz.h"

#include <QList>

#include <array>

namespace {

// Die Bytes 0x80 bis 0x9F von Windows-1252. Die fünf freien Stellen (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) gehen wie unter Windows auf die gleichnamigen
// Steuerzeichen, damit jedes Byte hin und zurück gleich bleibt.
constexpr std::array<char16_t, 32> Cp1252Oben = [] {
    std::array<char16_t, 32> tabelle{};
    for (int i = 0; i < 32; ++i) {
        const auto byte = static_cast<unsigned char>(0x80 + i);
        const char32_t cp = Windows1252Codepunkt(byte);
        tabelle[static_cast<std::size_t>(i)] = static_cast<char16_t>(cp != 0 ? cp : byte);
    }
    return tabelle;
}();

// Byte eines Codepunkts in Windows-1252, -1 wenn die Codepage ihn nicht kennt.
int Cp1252Byte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (std::size_t i = 0; i < Cp1252Oben.size(); ++i) {
        if (Cp1252Oben[i] == c) return static_cast<int>(0x80 + i);
    }
    return -1;
}

// Nur dann ist jedes Byte der Codepunkt seines Zeichens: die Engine schreibt
// in Windows-1252 das Byte, und "–" würde die C1-Referenz "&#150;", die
// Prüfprogramme abweisen.
bool NurLatin1(QStringView text) {
    for (const QChar c : text) {
        if (c.unicode() > 0xFF) return false;
    }
    return true;
}

// Ein Zeichen, das Windows-1252 auf 0x80 bis 0x9F legt, geht als "&#N;"
// seines Codepunkts: aus dem Byte schriebe die Engine eine C1-Referenz.
std::string Als1252(QStringView text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        const int b = Cp1252Byte(c);
        if (b >= 0 && (b < 0x80 || b >= 0xA0 || b == static_cast<int>(c))) {
            bytes.push_back(static_cast<char>(b));
        } else {
            bytes += "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ';';
        }
    }
    return bytes;
}

// Ohne Anhängen Zeichen für Zeichen: Ergebnisse haben leicht viele Megabyte.
QString Aus1252(std::string_view bytes) {
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* ziel = text.data();
    for (const char z : bytes) {
        const auto b = static_cast<unsigned char>(z);
        *ziel++ = QChar(b >= 0x80 && b < 0xA0 ? Cp1252Oben[b - 0x80] : char16_t{b});
    }
    return text;
}

} // namespace

TZeichensatz ZeichensatzFuer(std::initializer_list<QStringView> texte, TZeichensatz gewaehlt) {
    // Die Editoren halten Zeichen, keine Bytes: In jedem anderen Zeichensatz
    // gäbe die Codierung dieselben Codepunkte wie in UTF-8.
    if (gewaehlt == zsFremd) return zsUTF8;
    if (gewaehlt != zsAutomatisch) return gewaehlt;
    for (const QStringView text : texte) {
        if (!NurLatin1(text)) return zsUTF8;
    }
    return zsWindows1252;
}

std::string TextAlsBytes(QStringView text, TZeichensatz zeichensatz) {
    if (ZeichensatzFuer({text}, zeichensatz) == zsUTF8) return text.toUtf8().toStdString();
    return Als1252(text);
}

QString BytesAlsText(std::string_view bytes, TZeichensatz zeichensatz) {
    if (zeichensatz == zsUTF8) {
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    return Aus1252(bytes);
}

QString SeitentextAlsText(std::string_view bytes) {
    const std::string fremd = FremderZeichensatz(bytes);
    QString text = !fremd.empty() ? BytesAlsText(NachUtf8(bytes, fremd), zsUTF8)
                                  : BytesAlsText(bytes, ZeichensatzErmitteln(bytes, zsAutomatisch));
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}
