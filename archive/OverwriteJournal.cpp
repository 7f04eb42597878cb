#include "archive/OverwriteJournal.h"

#include "archive/Scheda.h"

#include <QCryptographicHash>
#include <QList>

namespace {
const QByteArray kMagic = QByteArrayLiteral("VELMORA-JOURNAL 2");
const int kHashSize = 32;
const int kHeaderLines = 4;
}

QByteArray OverwriteJournal::encode() const
{
    QByteArray bytes = kMagic + '\n';
    bytes += archiveFileName.toUtf8().toPercentEncoding() + '\n';
    bytes += QByteArray::number(archiveSize) + '\n';
    bytes += QByteArray::number(posizione) + '\n';
    bytes += before + after;
    bytes += QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return bytes;
}

bool OverwriteJournal::decode(const QByteArray &bytes, OverwriteJournal *out)
{
    qsizetype at = 0;
    QList<QByteArray> lines;
    for (int i = 0; i < kHeaderLines; ++i) {
        const qsizetype newline = bytes.indexOf('\n', at);
        if (newline < 0 || newline - at > 1024)
            return false;
        lines.append(bytes.mid(at, newline - at));
        at = newline + 1;
    }
    if (lines.at(0) != kMagic || bytes.size() != at + 2 * TScheda::kSize + kHashSize)
        return false;
    if (QCryptographicHash::hash(bytes.left(bytes.size() - kHashSize), QCryptographicHash::Sha256)
        != bytes.right(kHashSize))
        return false;
    bool sizeOk = false;
    bool posOk = false;
    OverwriteJournal j;
    j.archiveFileName = QString::fromUtf8(QByteArray::fromPercentEncoding(lines.at(1)));
    j.archiveSize = lines.at(2).toLongLong(&sizeOk);
    j.posizione = lines.at(3).toInt(&posOk);
    j.before = bytes.mid(at, TScheda::kSize);
    j.after = bytes.mid(at + TScheda::kSize, TScheda::kSize);
    if (!sizeOk || !posOk)
        return false;
    *out = j;
    return true;
}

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
