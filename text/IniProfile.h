#pragma once
#include <QList>
#include <QPair>
#include <QString>

// Settings files in the Windows profile format, stored in Windows-1252.
// Section and key names match without regard to ASCII case, blanks around
// keys and values are ignored, a value in matching quotes loses them and at
// most 2047 characters of a value are read. Anything missing reads as "".
namespace IniProfile {
constexpr int kMaxValueLength = 2047;

QString readString(const QString &path, const QString &section, const QString &key);

// Writes keys, creating file, section and keys as needed and keeping every
// other line. The whole file is replaced atomically; throws IoError. A value
// with a line break is refused before anything is written.
void writeString(const QString &path, const QString &section, const QString &key,
                 const QString &value);
void writeStrings(const QString &path, const QString &section,
                  const QList<QPair<QString, QString>> &keyValues);

// The pure text transformation behind writeStrings (CRLF lines).
QString applyWrites(const QString &original, const QString &section,
                    const QList<QPair<QString, QString>> &keyValues);
QString lookup(const QString &content, const QString &section, const QString &key);
}
