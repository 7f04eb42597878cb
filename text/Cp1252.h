#pragma once
#include <QByteArray>
#include <QString>

// Windows-1252, the code page of every file the program reads and writes.
namespace Cp1252 {
// Characters the code page cannot hold become '?'.
QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);
QString decode(const char *bytes, int length);
// Decodes length bytes into out, which has room for length characters.
void decodeInto(const char *bytes, int length, QChar *out);
bool canEncode(QChar c);
// Whether every character of text is stored as itself.
bool canEncodeAll(const QString &text);
// The byte for c, or -1 when the code page has none.
int byteFor(QChar c);
}
