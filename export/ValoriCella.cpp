#include "export/ValoriCella.h"

#include <QLocale>

namespace ValoriCella {

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

}

bool importo(const QString &text, double *value)
{
    const int n = int(text.size());
    int i = 0;
    QString plain;
    if (i < n && text.at(i) == QLatin1Char('-')) {
        plain += QLatin1Char('-');
        ++i;
    }
    // The whole part: its first group has 1 to 3 digits when dots follow.
    const int wholeStart = i;
    int group = 0;
    int digits = 0;
    bool dotted = false;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (isDigit(c)) {
            plain += c;
            ++group;
            ++digits;
        } else if (c == QLatin1Char('.')) {
            if (group == 0 || (dotted ? group != 3 : group > 3))
                return false;
            dotted = true;
            group = 0;
        } else {
            break;
        }
    }
    if (group == 0 || (dotted && group != 3))
        return false;
    if (text.at(wholeStart) == QLatin1Char('0') && i - wholeStart > 1)
        return false;
    if (i < n && text.at(i) == QLatin1Char(',')) {
        plain += QLatin1Char('.');
        ++i;
        const int decimalsStart = i;
        for (; i < n && isDigit(text.at(i)); ++i)
            plain += text.at(i);
        if (i == decimalsStart)
            return false;
        digits += i - decimalsStart;
    }
    if (i != n || digits > 15)
        return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(plain, &ok);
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
