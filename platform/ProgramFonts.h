#pragma once
#include <QString>
#include <QStringList>

// The fonts the windows and the printed pages are laid out with travel in the
// program folder, so a page prints the same on any machine.
namespace ProgramFonts {
// Adds every font file in folder to the program's fonts and maps the Windows
// families the program asks for (Arial, Courier New, Verdana, Tahoma) to the
// metric-compatible families it ships. Returns the families added; a missing
// folder adds none and the host's fonts are used.
QStringList load(const QString &folder);
}
