#pragma once
#include <QByteArray>
#include <QString>

// What an overwrite puts aside before it writes a record in place: enough to
// finish the overwrite after a crash, and enough to tell whether a journal
// belongs to an archive file as it is now (its name, its size, the record's
// old bytes), so that it is never replayed onto another file or state.
struct OverwriteJournal
{
    QString archiveFileName;
    qint64 archiveSize = 0;
    int posizione = 0;
    QByteArray before;
    QByteArray after;

    // Header lines, both records and a SHA-256 of everything before it.
    QByteArray encode() const;
    // False for anything that is not a whole journal of this form.
    static bool decode(const QByteArray &bytes, OverwriteJournal *out);

    // Whether it was written for this archive file in this state: the same
    // name and size, a record that exists, and every byte of that record
    // still the old one or already the new one (as an overwrite cut off
    // midway leaves it).
    bool belongsTo(const QString &fileName, qint64 size, const QByteArray &recordNow) const;
};
