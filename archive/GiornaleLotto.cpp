#include "archive/GiornaleLotto.h"

#include "archive/Scheda.h"

#include <QCryptographicHash>
#include <QList>

namespace {
const QByteArray kMagic = QByteArrayLiteral("VELMORA-LOTTO 1");
const int kHashSize = 32;
const int kHeaderLines = 9;

QByteArray riga(const QString &text) { return text.toUtf8().toPercentEncoding() + '\n'; }
QString testo(const QByteArray &line) { return QString::fromUtf8(QByteArray::fromPercentEncoding(line)); }
}

QByteArray GiornaleLotto::encode() const
{
    QByteArray bytes = kMagic + '\n';
    bytes += riga(archiveFileName);
    bytes += QByteArray::number(sizeBefore) + '\n';
    bytes += QByteArray::number(quante) + '\n';
    bytes += QByteArray::number(primaPosizione) + '\n';
    bytes += riga(primoNumero);
    bytes += riga(ultimoNumero);
    bytes += riga(nomeLoghi);
    bytes += inizio.toString(Qt::ISODate).toLatin1() + '\n';
    bytes += primaScheda;
    bytes += QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return bytes;
}

bool GiornaleLotto::decode(const QByteArray &bytes, GiornaleLotto *out)
{
    qsizetype at = 0;
    QList<QByteArray> lines;
    for (int i = 0; i < kHeaderLines; ++i) {
        const qsizetype newline = bytes.indexOf('\n', at);
        if (newline < 0 || newline - at > 4096)
            return false;
        lines.append(bytes.mid(at, newline - at));
        at = newline + 1;
    }
    if (lines.at(0) != kMagic || bytes.size() != at + TScheda::kSize + kHashSize)
        return false;
    if (QCryptographicHash::hash(bytes.left(bytes.size() - kHashSize), QCryptographicHash::Sha256)
        != bytes.right(kHashSize))
        return false;
    bool ok[3] = {};
    GiornaleLotto g;
    g.archiveFileName = testo(lines.at(1));
    g.sizeBefore = lines.at(2).toLongLong(&ok[0]);
    g.quante = lines.at(3).toInt(&ok[1]);
    g.primaPosizione = lines.at(4).toInt(&ok[2]);
    g.primoNumero = testo(lines.at(5));
    g.ultimoNumero = testo(lines.at(6));
    g.nomeLoghi = testo(lines.at(7));
    g.inizio = QDateTime::fromString(QString::fromLatin1(lines.at(8)), Qt::ISODate);
    g.primaScheda = bytes.mid(at, TScheda::kSize);
    if (!ok[0] || !ok[1] || !ok[2] || g.sizeBefore < 0 || g.sizeBefore % TScheda::kSize != 0 || g.quante < 1
        || g.primaPosizione != g.sizeBefore / TScheda::kSize + 1)
        return false;
    *out = g;
    return true;
}

bool GiornaleLotto::belongsTo(const QString &fileName, qint64 size, const QByteArray &recordAfter) const
{
    if (fileName != archiveFileName || size < sizeBefore || size > sizeBefore + qint64(quante) * TScheda::kSize)
        return false;
    // A first record cut short by the crash is the start of the batch's.
    return primaScheda.startsWith(recordAfter.left(qMin<qint64>(size - sizeBefore, TScheda::kSize)));
}

QString GiornaleLotto::messaggioAnnullato() const
{
    const QString buoni = quante == 1 ? QStringLiteral("di 1 buono (n. %1)").arg(primoNumero)
                                      : QStringLiteral("di %1 buoni (dal n. %2 al n. %3)")
                                            .arg(quante)
                                            .arg(primoNumero, ultimoNumero);
    const QString quando = inizio.isValid() ? QStringLiteral(", avviata il %1 alle %2,")
                                                  .arg(inizio.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")),
                                                       inizio.toLocalTime().toString(QStringLiteral("HH:mm")))
                                            : QString();
    return QStringLiteral("Attenzione: l'emissione multipla %1 nell'archivio \"%2\"%3 si \u00E8 interrotta prima "
                          "di essere completata ed \u00E8 stata annullata.\r\n\r\nNessuno dei suoi buoni \u00E8 stato "
                          "conservato: n\u00E9 le schede n\u00E9 i loghi. Per emettere quei buoni ripetere "
                          "l'emissione multipla.")
        .arg(buoni, QString(archiveFileName).chopped(archiveFileName.endsWith(QLatin1String(".eur")) ? 4 : 0), quando);
}
