#include "verifica/ValoreBuono.h"

#include "platform/TextRules.h"

#include <QLocale>

std::optional<qint64> centesimiDelValore(const QString &valore)
{
    QString testo = TextRules::trimmed(valore);
    testo.remove(QLatin1Char(' '));
    if (testo.isEmpty())
        return std::nullopt;
    QString interi = testo;
    QString decimali;
    const int virgola = testo.indexOf(QLatin1Char(','));
    if (virgola >= 0) {
        // With a comma, points only group thousands.
        interi = testo.left(virgola);
        decimali = testo.mid(virgola + 1);
        interi.remove(QLatin1Char('.'));
    } else if (testo.count(QLatin1Char('.')) == 1 && testo.size() - testo.indexOf(QLatin1Char('.')) - 1 <= 2) {
        const int punto = testo.indexOf(QLatin1Char('.'));
        interi = testo.left(punto);
        decimali = testo.mid(punto + 1);
    } else {
        interi.remove(QLatin1Char('.'));
    }
    if (decimali.size() > 2 || (interi.isEmpty() && decimali.isEmpty()) || interi.size() > 15)
        return std::nullopt;
    for (const QString &parte : {interi, decimali})
        for (QChar c : parte)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
    qint64 centesimi = interi.isEmpty() ? 0 : interi.toLongLong() * 100;
    if (!decimali.isEmpty())
        centesimi += decimali.size() == 1 ? decimali.toLongLong() * 10 : decimali.toLongLong();
    return centesimi;
}

QString testoEuro(qint64 centesimi)
{
    const QLocale italiano(QLocale::Italian, QLocale::Italy);
    const QString euro = italiano.toString(centesimi / 100);
    return QStringLiteral("\u20AC %1,%2").arg(euro).arg(int(centesimi % 100), 2, 10, QLatin1Char('0'));
}
