// Grenze zwischen dem Unicode-Text der Eingabefelder und den Bytetexten der Engine.
#pragma once

#include "codierung/optionen.h"

#include <QString>
#include <QStringView>

#include <initializer_list>
#include <string>
#include <string_view>

// Löst "automatisch" auf: Windows-1252, wenn jedes Zeichen aller Texte in
// Latin-1 liegt (Byte gleich Codepunkt), sonst UTF-8; so codiert die Engine
// jedes Zeichen mit seinem Codepunkt. Ein anderer gewählter Zeichensatz wird
// UTF-8; eine feste Wahl von Windows-1252 oder UTF-8 bleibt, wie sie ist.
TZeichensatz ZeichensatzFuer(std::initializer_list<QStringView> texte, TZeichensatz gewaehlt);

// Text als Bytes für die Engine. In Windows-1252 wird ein Zeichen, das die
// Codepage nicht kennt oder auf 0x80 bis 0x9F legt ("€", "–"), zu "&#N;"
// seines Codepunkts: der Browser zeigt es so unverändert an, statt eines "?",
// einer Lücke oder einer C1-Referenz.
std::string TextAlsBytes(QStringView text, TZeichensatz zeichensatz);

// Bytes zurück in Text; ungültiges UTF-8 wird zu U+FFFD.
QString BytesAlsText(std::string_view bytes, TZeichensatz zeichensatz);

// Eine Seite aus einer Datei als Text, gelesen in dem Zeichensatz, den sie
// angibt; ohne Angabe UTF-8, wenn sie es ist, sonst Windows-1252. Eine BOM
// gehört nicht zum Text.
QString SeitentextAlsText(std::string_view bytes);
