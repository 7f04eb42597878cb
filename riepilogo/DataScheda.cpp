#include "riepilogo/DataScheda.h"

#include "text/Cp1252.h"

namespace {

int cifre(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

}

QDate leggiDataScheda(const char *testo, int length)
{
    const char *begin = testo;
    const char *end = testo + length;
    while (begin < end && static_cast<unsigned char>(*begin) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(end[-1]) <= 0x20)
        --end;
    if (end - begin != 10 || begin[2] != '/' || begin[5] != '/')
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
