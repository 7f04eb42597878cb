#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Written (atomically) once a restore's new files are all extracted and on
// disk, before any file of the archive is touched: the archive it restores,
// the files of the old set to move aside and the files of the new set to
// move in, all named relative to the program folder. While it exists, the
// restore is finished by whoever finds it; without it nothing was touched.
struct GiornaleRipristino
{
    QString archivio;
    QStringList vecchi;
    QStringList nuovi;

    // Lines, then a SHA-256 of everything before it.
    QByteArray encode() const;
    static bool decode(const QByteArray &bytes, GiornaleRipristino *out);
};
