/*
 * Reads a date field by trimming its bounds, checking the two slashes and turning the three digit
 * groups into numbers; the QString form encodes to Cp1252 and takes the same path.
 */
#include "riepilogo/DataScheda.h"

#include "text/Cp1252.h"
#include "text/TextRules.h"

namespace {

int cifre(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        // Any other character gives -1, so a sign or a blank inside a group refuses the whole
        // date.
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

}

QDate leggiDataScheda(const char *testo, int length)
{
    int from = 0;
    int to = length;
    TextRules::trimBounds(testo, &from, &to);
    const char *begin = testo + from;
    // The length is tested first, which keeps begin[2] and begin[5] inside the field.
    if (to - from != 10 || begin[2] != '/' || begin[5] != '/')
        return QDate();
    const int d = cifre(begin, 2);
    const int m = cifre(begin + 3, 2);
    const int y = cifre(begin + 6, 4);
    if (d < 0 || m < 0 || y < 0 || !QDate::isValid(y, m, d))
        return QDate();
    return QDate(y, m, d);
}

QDate leggiDataScheda(const QString &testo)
{
    const QByteArray bytes = Cp1252::encode(testo);
    return leggiDataScheda(bytes.constData(), int(bytes.size()));
}
