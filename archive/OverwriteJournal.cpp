/*
 * Turns an overwrite under way into a hashed block of bytes and back, with the record's old and
 * new images as its payload. Decoding checks the form alone, so a journal that decodes must still
 * pass belongsTo against the archive as it stands.
 */
#include "archive/OverwriteJournal.h"

#include "archive/Scheda.h"
#include "archive/SignedJournal.h"

namespace {
const QByteArray kMagic = QByteArrayLiteral("VELMORA-JOURNAL 2");
const int kHeaderLines = 3;
const int kMaxLine = 1024;
}

// The file name is percent-encoded, so a newline in it cannot end its header line early. decode
// reads these three lines by index, in this order.
QByteArray OverwriteJournal::encode() const
{
    return SignedJournal::encode(kMagic,
                                 {archiveFileName.toUtf8().toPercentEncoding(), QByteArray::number(archiveSize),
                                  QByteArray::number(posizione)},
                                 before + after);
}

bool OverwriteJournal::decode(const QByteArray &bytes, OverwriteJournal *out)
{
    QList<QByteArray> lines;
    QByteArray records;
    if (!SignedJournal::decode(bytes, kMagic, kHeaderLines, kMaxLine, 2 * TScheda::kSize, &lines, &records))
        return false;
    bool sizeOk = false;
    bool posOk = false;
    OverwriteJournal j;
    j.archiveFileName = QString::fromUtf8(QByteArray::fromPercentEncoding(lines.at(0)));
    j.archiveSize = lines.at(1).toLongLong(&sizeOk);
    j.posizione = lines.at(2).toInt(&posOk);
    j.before = records.left(TScheda::kSize);
    j.after = records.mid(TScheda::kSize);
    if (!sizeOk || !posOk)
        return false;
    *out = j;
    return true;
}

// Positions count from 1: 3165 bytes hold 3165 / 1055 = 3 records, so 4 is refused. before and
// after must hold kSize bytes each, as decode leaves them.
bool OverwriteJournal::belongsTo(const QString &fileName, qint64 size, const QByteArray &recordNow) const
{
    if (fileName != archiveFileName || size != archiveSize || posizione < 1
        || posizione > size / TScheda::kSize || recordNow.size() != TScheda::kSize)
        return false;
    for (int i = 0; i < TScheda::kSize; ++i)
        if (recordNow.at(i) != before.at(i) && recordNow.at(i) != after.at(i))
            return false;
    return true;
}
