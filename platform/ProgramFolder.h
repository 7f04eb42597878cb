#pragma once
#include <QString>

// The folder of the executable, with its trailing separator: every file the
// program reads or writes is this folder joined directly with a name.
namespace ProgramFolder {
QString path();
// Tests run the program in a folder of their own.
void setOverride(const QString &folder);
}
