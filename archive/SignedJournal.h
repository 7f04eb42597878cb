#pragma once
#include <QByteArray>
#include <QList>

// The one form of the journals an archive leaves on disk while a write is
// under way (OverwriteJournal, GiornaleLotto): a mark line, header lines,
// records of a fixed size, and a SHA-256 of everything before it, so that a
// journal cut short or changed is never taken for one.
namespace SignedJournal {

QByteArray encode(const QByteArray &mark, const QList<QByteArray> &lines, const QByteArray &records);

// The header lines (without their newlines) and the records of a journal
// with this mark, exactly lineCount lines of at most maxLine bytes each and
// recordBytes of records; false for anything else.
bool decode(const QByteArray &bytes, const QByteArray &mark, int lineCount, int maxLine, int recordBytes,
            QList<QByteArray> *lines, QByteArray *records);
}
