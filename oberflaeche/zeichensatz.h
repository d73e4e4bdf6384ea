// Grenze zwischen dem Unicode-Text der Eingabefelder und den Bytetexten der Engine.
#pragma once

#include "codierung/optionen.h"

#include <QString>
#include <QStringView>

#include <initializer_list>
#include <string>
#include <string_view>

// Löst "automatisch" auf: Windows-1252, wenn jedes Zeichen aller Texte darin
// vorkommt, sonst UTF-8. Ein anderer gewählter Zeichensatz wird UTF-8; eine
// feste Wahl von Windows-1252 oder UTF-8 bleibt, wie sie ist.
TZeichensatz ZeichensatzFuer(std::initializer_list<QStringView> texte, TZeichensatz gewaehlt);

// Text als Bytes. In Windows-1252 wird ein Zeichen, das die Codepage nicht
// kennt, zu "&#N;" seines Codepunkts: der Browser zeigt es so unverändert an,
// statt eines "?" oder einer Lücke.
std::string TextAlsBytes(QStringView text, TZeichensatz zeichensatz);

// Bytes zurück in Text; ungültiges UTF-8 wird zu U+FFFD.
QString BytesAlsText(std::string_view bytes, TZeichensatz zeichensatz);

// Eine Seite aus einer Datei als Text, gelesen in dem Zeichensatz, den sie
// angibt; ohne Angabe UTF-8, wenn sie es ist, sonst Windows-1252. Eine BOM
// gehört nicht zum Text.
QString SeitentextAlsText(std::string_view bytes);
