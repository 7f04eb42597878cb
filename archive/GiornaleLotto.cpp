/*
 * Converts a batch's journal to bytes and back, and decides whether it fits an archive file.
 * encode and decode share a fixed order of header lines followed by the first record, framed by
 * SignedJournal, so a change to the lines must be made in both and in kHeaderLines. decode accepts
 * only figures that agree with each other, and belongsTo relies on them when it compares name,
 * size and the bytes past the old end.
 */
#include "archive/GiornaleLotto.h"

#include "archive/Scheda.h"
#include "archive/SignedJournal.h"

namespace {
const QByteArray kMagic = QByteArrayLiteral("VELMORA-LOTTO 1");
const int kHeaderLines = 8;
const int kMaxLine = 4096;

// Percent encoding keeps a line break inside a name from splitting a header line, and leaves only
// ASCII: "Mensa 1" becomes "Mensa%201".
QByteArray riga(const QString &text) { return text.toUtf8().toPercentEncoding(); }
QString testo(const QByteArray &line) { return QString::fromUtf8(QByteArray::fromPercentEncoding(line)); }
}

QByteArray GiornaleLotto::encode() const
{
    return SignedJournal::encode(kMagic,
                                 {riga(archiveFileName), QByteArray::number(sizeBefore), QByteArray::number(quante),
                                  QByteArray::number(primaPosizione), riga(primoNumero), riga(ultimoNumero),
                                  riga(nomeLoghi), inizio.toString(Qt::ISODate).toLatin1()},
                                 primaScheda);
}

bool GiornaleLotto::decode(const QByteArray &bytes, GiornaleLotto *out)
{
    QList<QByteArray> lines;
    QByteArray record;
    if (!SignedJournal::decode(bytes, kMagic, kHeaderLines, kMaxLine, TScheda::kSize, &lines, &record))
        return false;
    bool ok[3] = {};
    // Filled apart and copied out at the end, so a rejected journal leaves *out as it was.
    GiornaleLotto g;
    g.archiveFileName = testo(lines.at(0));
    g.sizeBefore = lines.at(1).toLongLong(&ok[0]);
    g.quante = lines.at(2).toInt(&ok[1]);
    g.primaPosizione = lines.at(3).toInt(&ok[2]);
    g.primoNumero = testo(lines.at(4));
    g.ultimoNumero = testo(lines.at(5));
    g.nomeLoghi = testo(lines.at(6));
    // A date that does not parse is not a reason to reject the journal; messaggioAnnullato then
    // omits the time.
    g.inizio = QDateTime::fromString(QString::fromLatin1(lines.at(7)), Qt::ISODate);
    g.primaScheda = record;
    // The old size must be whole records and the batch must start right after them: three records
    // before means primaPosizione 4, an empty archive means 1.
    if (!ok[0] || !ok[1] || !ok[2] || g.sizeBefore < 0 || g.sizeBefore % TScheda::kSize != 0 || g.quante < 1
        || g.primaPosizione != g.sizeBefore / TScheda::kSize + 1)
        return false;
    *out = g;
    return true;
}

bool GiornaleLotto::belongsTo(const QString &fileName, qint64 size, const QByteArray &recordAfter) const
{
    // The qint64 cast keeps the product from overflowing an int. When size equals sizeBefore, the
    // part compared below is empty and matches, so a batch cut off before its first byte is still
    // recognised.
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
    // Passing the three texts to one arg call fills them in a single pass, so a "%1" inside the
    // archive name is not replaced. "Mensa.eur" is shown as "Mensa"; a name without that exact
    // ending stays whole.
    return QStringLiteral("Attenzione: l'emissione multipla %1 nell'archivio \"%2\"%3 si \u00E8 interrotta prima "
                          "di essere completata ed \u00E8 stata annullata.\r\n\r\nNessuno dei suoi buoni \u00E8 stato "
                          "conservato: n\u00E9 le schede n\u00E9 i loghi. Per emettere quei buoni ripetere "
                          "l'emissione multipla.")
        .arg(buoni, QString(archiveFileName).chopped(archiveFileName.endsWith(QLatin1String(".eur")) ? 4 : 0), quando);
}
