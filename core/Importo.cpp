#include "core/Importo.h"

#include "text/TextRules.h"

namespace {

bool cifra(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Full stops only between groups of three digits: "1.234.567".
bool gruppiMigliaia(QStringView intero)
{
    int gruppo = 0;
    bool primo = true;
    for (const QChar c : intero) {
        if (c == QLatin1Char('.')) {
            if (primo ? (gruppo < 1 || gruppo > 3) : gruppo != 3)
                return false;
            primo = false;
            gruppo = 0;
        } else {
            ++gruppo;
        }
    }
    return primo ? gruppo >= 1 : gruppo == 3;
}

QString conMigliaia(qint64 n)
{
    QString cifre = QString::number(n);
    for (int i = int(cifre.size()) - 3; i > 0; i -= 3)
        cifre.insert(i, QLatin1Char('.'));
    return cifre;
}

QString centesimiInTesto(qint64 c, bool migliaia)
{
    const bool negativo = c < 0;
    // The magnitude of the smallest qint64 does not fit; values never get there.
    const quint64 m = negativo ? quint64(0) - quint64(c) : quint64(c);
    const qint64 euro = qint64(m / 100);
    const int cent = int(m % 100);
    QString out = negativo ? QStringLiteral("-") : QString();
    out += migliaia ? conMigliaia(euro) : QString::number(euro);
    out += QLatin1Char(',');
    out += QLatin1Char(char('0' + cent / 10));
    out += QLatin1Char(char('0' + cent % 10));
    return out;
}

}

std::optional<Importo::Parti> Importo::scomponi(QStringView text)
{
    QStringView t = TextRules::trimmed(text);
    Parti parti;
    if (!t.isEmpty() && (t.front() == QLatin1Char('-') || t.front() == QLatin1Char('+'))) {
        parti.negativo = t.front() == QLatin1Char('-');
        t = t.mid(1);
    }
    int virgole = 0, punti = 0, cifre = 0;
    for (const QChar c : t) {
        if (c == QLatin1Char(','))
            ++virgole;
        else if (c == QLatin1Char('.'))
            ++punti;
        else if (cifra(c))
            ++cifre;
        else
            return std::nullopt;
    }
    if (cifre == 0 || virgole > 1)
        return std::nullopt;

    if (virgole == 0 && punti == 1) {
        const qsizetype p = t.indexOf(QLatin1Char('.'));
        parti.intero = t.left(p);
        parti.decimali = t.mid(p + 1);
    } else {
        const qsizetype v = virgole ? t.indexOf(QLatin1Char(',')) : t.size();
        parti.intero = t.left(v);
        parti.decimali = virgole ? t.mid(v + 1) : QStringView();
        if (parti.decimali.contains(QLatin1Char('.')))
            return std::nullopt;
        if (punti > 0 && !gruppiMigliaia(parti.intero))
            return std::nullopt;
    }
    return parti;
}

namespace {

// The magnitude in cents of the parts, rounded half up (away from zero for
// a negative value only beyond one half); nullopt with more than maxCifre
// digits before the comma, leading zeros aside.
std::optional<qint64> centesimiDi(const Importo::Parti &parti, int maxCifre)
{
    qint64 euro = 0;
    int cifreIntere = 0;
    for (const QChar c : parti.intero) {
        if (c == QLatin1Char('.'))
            continue;
        if (cifreIntere > 0 || c != QLatin1Char('0'))
            ++cifreIntere;
        if (cifreIntere > maxCifre)
            return std::nullopt;
        euro = euro * 10 + (c.unicode() - '0');
    }
    const QStringView decimali = parti.decimali;
    qint64 cent = 0;
    for (int i = 0; i < 2; ++i)
        cent = cent * 10 + (i < decimali.size() ? decimali.at(i).unicode() - '0' : 0);
    // What follows the second decimal, against one half of a cent.
    int resto = -1; // -1 below one half, 0 exactly one half, 1 above
    if (decimali.size() > 2) {
        const int terza = decimali.at(2).unicode() - '0';
        bool altro = false;
        for (qsizetype i = 3; i < decimali.size(); ++i)
            altro = altro || decimali.at(i) != QLatin1Char('0');
        resto = terza > 5 || (terza == 5 && altro) ? 1 : terza == 5 ? 0 : -1;
    }
    qint64 valore = euro * 100 + cent;
    // Half up: towards the larger number, for negative values too.
    if (!parti.negativo && resto >= 0)
        ++valore;
    if (parti.negativo && resto > 0)
        ++valore;
    return valore;
}

int cifreSignificative(qint64 centesimi)
{
    if (centesimi == 0)
        return 0;
    while (centesimi % 10 == 0)
        centesimi /= 10;
    int n = 0;
    for (; centesimi > 0; centesimi /= 10)
        ++n;
    return n;
}

}

std::optional<Importo> Importo::delValore(const QString &text)
{
    // Only what the field takes may begin the value: a sign may not.
    const QStringView t = TextRules::trimmed(QStringView(text));
    if (t.isEmpty() || !(cifra(t.front()) || t.front() == QLatin1Char(',') || t.front() == QLatin1Char('.')))
        return std::nullopt;
    const std::optional<Parti> parti = scomponi(t);
    if (!parti)
        return std::nullopt;
    const std::optional<qint64> c = centesimiDi(*parti, 15);
    if (!c || *c > massimoCentesimi || cifreSignificative(*c) > 15)
        return std::nullopt;
    return Importo(*c);
}

std::optional<Importo> Importo::leggi(const QString &text)
{
    // Twelve digits before the comma and two after, once rounded.
    constexpr qint64 kMassimo = 99999999999999LL;
    const std::optional<Parti> parti = scomponi(text);
    if (!parti)
        return std::nullopt;
    const std::optional<qint64> c = centesimiDi(*parti, 12);
    if (!c || *c > kMassimo)
        return std::nullopt;
    return Importo(parti->negativo ? -*c : *c);
}

QString Importo::testoCampo() const
{
    return centesimiInTesto(m_centesimi, false);
}

QString Importo::testoEuro() const
{
    return QStringLiteral("€ ") + centesimiInTesto(m_centesimi, true);
}

bool Importo::somma(Importo a, Importo b, Importo *out)
{
    qint64 r = 0;
    if (__builtin_add_overflow(a.m_centesimi, b.m_centesimi, &r))
        return false;
    *out = Importo(r);
    return true;
}
