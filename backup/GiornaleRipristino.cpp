/*
 * Turns a restore journal into bytes and back: one percent-encoded name per line, tagged archivio,
 * vecchio or nuovo, then a raw 32-byte SHA-256. decode checks the hash before it parses, and
 * writes *out only once everything has passed.
 */
#include "backup/GiornaleRipristino.h"

#include <QCryptographicHash>
#include <QList>

namespace {
const QByteArray kMagic = QByteArrayLiteral("VELMORA-RIPRISTINO 1");
const int kHashSize = 32;
}

QByteArray GiornaleRipristino::encode() const
{
    QByteArray bytes = kMagic + '\n';
    // Percent-encoding turns a line feed inside a name into %0A, so no name can break the line
    // structure.
    bytes += "archivio " + archivio.toUtf8().toPercentEncoding() + '\n';
    for (const QString &v : vecchi)
        bytes += "vecchio " + v.toUtf8().toPercentEncoding("/") + '\n';
    for (const QString &n : nuovi)
        bytes += "nuovo " + n.toUtf8().toPercentEncoding("/") + '\n';
    bytes += QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return bytes;
}

bool GiornaleRipristino::decode(const QByteArray &bytes, GiornaleRipristino *out)
{
    if (bytes.size() <= kHashSize)
        return false;
    const QByteArray body = bytes.left(bytes.size() - kHashSize);
    if (QCryptographicHash::hash(body, QCryptographicHash::Sha256) != bytes.right(kHashSize))
        return false;
    // The body ends with a line feed, so the split leaves an empty last piece: magic, archivio and
    // that piece make the minimum of 3, and the loop stops before it.
    QList<QByteArray> lines = body.split('\n');
    if (lines.size() < 3 || lines.at(0) != kMagic || !lines.last().isEmpty() || !lines.at(1).startsWith("archivio "))
        return false;
    GiornaleRipristino g;
    g.archivio = QString::fromUtf8(QByteArray::fromPercentEncoding(lines.at(1).mid(9)));
    for (int i = 2; i < lines.size() - 1; ++i) {
        const QByteArray &line = lines.at(i);
        if (line.startsWith("vecchio "))
            g.vecchi.append(QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(8))));
        else if (line.startsWith("nuovo "))
            g.nuovi.append(QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(6))));
        else
            return false;
    }
    if (g.nuovi.isEmpty())
        return false;
    *out = g;
    return true;
}
