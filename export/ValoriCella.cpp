#include "export/ValoriCella.h"

#include "core/Importo.h"

#include <QLocale>

namespace ValoriCella {

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

}

bool importo(const QString &text, double *value)
{
    const std::optional<Importo> amount = Importo::delValore(text);
    if (!amount)
        return false;
    // Through its decimal text, so that the number is the double nearest to
    // the amount (cents over 2^53 would round twice as a division).
    QString decimal = amount->testoCampo();
    decimal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(decimal, &ok);
    if (!ok)
        return false;
    *value = v;
    return true;
}

bool data(const QString &text, QDate *date)
{
    if (text.size() != 10 || text.at(2) != QLatin1Char('/') || text.at(5) != QLatin1Char('/'))
        return false;
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (!isDigit(text.at(i)))
            return false;
    const QDate d(text.mid(6, 4).toInt(), text.mid(3, 2).toInt(), text.left(2).toInt());
    if (!d.isValid() || d.year() < 1900)
        return false;
    *date = d;
    return true;
}

}
