/*
 * Turns a backup's list of contents into text and back. encode writes one item a line in a fixed
 * order: heading, archive, creation time, record count, one line per file, closing word. decode
 * insists on the same order and refuses the whole text at the first line that does not fit, so a
 * change to one needs the same change to the other.
 */
#include "backup/ContenutoBackup.h"

#include <QList>

namespace {
const QByteArray kMagic = QByteArrayLiteral("VELMORA-BACKUP 1");
}

QByteArray ContenutoBackup::encode() const
{
    QByteArray bytes = kMagic + '\n';
    // Percent-encoding keeps a line break in a name from splitting its line.
    bytes += "archivio " + archivio.toUtf8().toPercentEncoding() + '\n';
    // Written in whole seconds of UTC, so milliseconds are lost on the way back.
    bytes += "creato " + creato.toUTC().toString(Qt::ISODate).toLatin1() + '\n';
    bytes += "schede " + QByteArray::number(schede) + '\n';
    for (const Voce &v : voci)
        bytes += "file " + QByteArray::number(v.dimensione) + ' ' + v.nome.toUtf8().toPercentEncoding() + '\n';
    bytes += "fine\n";
    return bytes;
}

bool ContenutoBackup::decode(const QByteArray &bytes, ContenutoBackup *out)
{
    // A list without files gives exactly six pieces: five lines and the empty one after the last
    // break.
    QList<QByteArray> lines = bytes.split('\n');
    // The text ends with a line break: the last piece is empty.
    if (lines.size() < 6 || !lines.last().isEmpty() || lines.at(0) != kMagic || lines.at(lines.size() - 2) != "fine")
        return false;
    // Filled apart from *out, which a failed decode leaves untouched.
    ContenutoBackup c;
    auto value = [](const QByteArray &line, const char *key, QByteArray *v) {
        const QByteArray prefix = QByteArray(key) + ' ';
        if (!line.startsWith(prefix))
            return false;
        *v = line.mid(prefix.size());
        return true;
    };
    QByteArray v;
    if (!value(lines.at(1), "archivio", &v))
        return false;
    c.archivio = QString::fromUtf8(QByteArray::fromPercentEncoding(v));
    if (!value(lines.at(2), "creato", &v))
        return false;
    c.creato = QDateTime::fromString(QString::fromLatin1(v), Qt::ISODate);
    if (!value(lines.at(3), "schede", &v))
        return false;
    bool ok = false;
    c.schede = v.toLongLong(&ok);
    if (!ok || c.schede < 0 || !c.creato.isValid())
        return false;
    // With two files there are eight pieces, and the file lines are 4 and 5.
    for (int i = 4; i < lines.size() - 2; ++i) {
        if (!value(lines.at(i), "file", &v))
            return false;
        // The size ends at the first space; those in the name are encoded.
        const int space = v.indexOf(' ');
        if (space <= 0)
            return false;
        Voce voce;
        voce.dimensione = v.left(space).toLongLong(&ok);
        voce.nome = QString::fromUtf8(QByteArray::fromPercentEncoding(v.mid(space + 1)));
        if (!ok || voce.dimensione < 0 || voce.nome.isEmpty())
            return false;
        c.voci.append(voce);
    }
    *out = c;
    return true;
}

qint64 ContenutoBackup::totale() const
{
    qint64 sum = 0;
    for (const Voce &v : voci)
        sum += v.dimensione;
    return sum;
}
