#pragma once
#include <QByteArray>
#include <QString>

// Reading a file the user picked, whatever the name turns out to be: a
// folder, a device or a named pipe is told apart before anything waits on
// it (opening a pipe nobody writes to never returns, a device never ends).
namespace RegularFile {

enum class Kind { Regular, Missing, Folder, Device, Pipe, Other };

// What path names now, following links.
Kind kindOf(const QString &path);

// Reads a regular file whole, at most maxBytes + 1 bytes (one more tells a
// file over the limit). The kind is checked on the opened file itself, so a
// name swapped for a pipe in between is still refused. On failure *kind
// says what was found (Regular when the reading itself failed) and *error
// the system's reason in Italian.
bool read(const QString &path, qint64 maxBytes, QByteArray *out, Kind *kind, QString *error);
}
