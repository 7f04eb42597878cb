/*
 * Frames a journal as newline-ended text lines, raw records and a hash of all that precedes it,
 * and reads it back by checking line lengths, mark, total size and hash in that order. The outputs
 * are written after the last check, so a failed decode leaves them untouched.
 */
#include "archive/SignedJournal.h"

#include <QCryptographicHash>

namespace SignedJournal {

namespace {
const int kHashSize = 32;
}

QByteArray encode(const QByteArray &mark, const QList<QByteArray> &lines, const QByteArray &records)
{
    QByteArray bytes = mark + '\n';
    for (const QByteArray &line : lines)
        bytes += line + '\n';
    bytes += records;
    bytes += QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return bytes;
}

bool decode(const QByteArray &bytes, const QByteArray &mark, int lineCount, int maxLine, int recordBytes,
            QList<QByteArray> *lines, QByteArray *records)
{
    qsizetype at = 0;
    QList<QByteArray> read;
    // The mark is a line like the others.
    for (int i = 0; i <= lineCount; ++i) {
        const qsizetype newline = bytes.indexOf('\n', at);
        if (newline < 0 || newline - at > maxLine)
            return false;
        read.append(bytes.mid(at, newline - at));
        at = newline + 1;
    }
    // takeFirst also removes the mark, leaving the header lines alone. The exact size refuses both
    // missing and trailing bytes.
    if (read.takeFirst() != mark || bytes.size() != at + recordBytes + kHashSize)
        return false;
    if (QCryptographicHash::hash(bytes.left(bytes.size() - kHashSize), QCryptographicHash::Sha256)
        != bytes.right(kHashSize))
        return false;
    *lines = read;
    *records = bytes.mid(at, recordBytes);
    return true;
}
}
