#pragma once
#include <QString>

// The folder of the executable, with its trailing separator: every file the
// program reads or writes is this folder joined directly with a name.
namespace ProgramFolder {
QString path();
// Tests run the program in a folder of their own.
void setOverride(const QString &folder);
// Whether a file can be made and removed in the folder: creates a probe file
// of a unique name (never an existing one) and removes it. False, with the
// system's reason, when the folder refuses it (a read-only disk, or on
// Windows a folder under Program Files, which denies the access).
bool canWrite(const QString &folder, QString *reason);
}
