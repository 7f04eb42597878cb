#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>

// Written and flushed to the disk before a batch's first record: enough to
// undo a batch cut off midway (the archive back to its size before, the
// batch's logos removed), to tell the user which batch it was, and to tell
// whether a journal belongs to the archive file as it is now (its name, its
// size, the batch's first record), so that it is never applied to another
// file or state. Removed once every record and logo of the batch is on disk.
struct GiornaleLotto
{
    QString archiveFileName;
    qint64 sizeBefore = 0;
    int quante = 0;
    int primaPosizione = 0;
    QString primoNumero;
    QString ultimoNumero;
    // The archive name the batch's logos are filed under; empty: no logos.
    QString nomeLoghi;
    QDateTime inizio;
    QByteArray primaScheda;

    // Header lines, the first record and a SHA-256 of everything before it.
    QByteArray encode() const;
    // False for anything that is not a whole journal of this form.
    static bool decode(const QByteArray &bytes, GiornaleLotto *out);

    // Whether it was written for this archive file in this state: the same
    // name, a size from the one before to the whole batch, and what lies
    // past the size before being the batch's first record (or its start).
    bool belongsTo(const QString &fileName, qint64 size, const QByteArray &recordAfter) const;

    // What the user is told once the batch is undone.
    QString messaggioAnnullato() const;
};
