#include "core/Valore.h"

#include "platform/TextRules.h"

#include <QLocale>
#include <QStringList>
#include <cmath>
#include <locale>
#include <sstream>

double ArrotondaDecimali(long double x, int decimals)
{
    long double factor = 1;
    for (int i = 0; i < decimals; ++i)
        factor *= 10;
    const long double scaled = std::trunc(x * factor + 0.5L);
    return static_cast<double>(scaled / factor);
}

namespace {

// Full stops between groups of three digits before the decimal comma.
bool gruppiMigliaia(const QString &intero)
{
    const QStringList gruppi = intero.split(QLatin1Char('.'));
    for (int g = 0; g < gruppi.size(); ++g) {
        const int n = gruppi.at(g).size();
        if (g == 0 ? (n < 1 || n > 3) : n != 3)
            return false;
    }
    return true;
}

// A decimal number with a comma: optional sign, digits, at most one comma,
// at least one digit. A lone full stop without a comma is the decimal comma;
// otherwise full stops may only separate thousands.
bool leggiNumero(const QString &text, long double *out)
{
    const QString t = TextRules::trimmed(text);
    int i = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+')))
        ++i;
    int digits = 0;
    for (int j = i; j < t.size(); ++j) {
        const QChar c = t.at(j);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c != QLatin1Char(',') && c != QLatin1Char('.'))
            return false;
    }
    const int commas = t.count(QLatin1Char(','));
    const int stops = t.count(QLatin1Char('.'));
    if (digits == 0 || commas > 1)
        return false;
    QString c = t;
    if (commas == 0 && stops == 1) {
        c.replace(QLatin1Char('.'), QLatin1Char(','));
    } else if (stops > 0) {
        const int comma = commas ? int(t.indexOf(QLatin1Char(','))) : int(t.size());
        if (t.lastIndexOf(QLatin1Char('.')) > comma || !gruppiMigliaia(t.mid(i, comma - i)))
            return false;
        c.remove(QLatin1Char('.'));
    }
    c.replace(QLatin1Char(','), QLatin1Char('.'));
    if (c.endsWith(QLatin1Char('.')))
        c.chop(1);
    // Read straight into extended precision, as the rounding works in it.
    std::istringstream in(c.toStdString());
    in.imbue(std::locale::classic());
    long double value = 0;
    in >> value;
    if (in.fail() || !std::isfinite(value))
        return false;
    *out = value;
    return true;
}

}

QString NormalizzaValore(const QString &text)
{
    if (TextRules::isBlank(text))
        return QString();
    long double value = 0;
    if (!leggiNumero(text, &value))
        return QStringLiteral("0,00");
    const double rounded = ArrotondaDecimali(value, 2);
    if (!std::isfinite(rounded))
        return QStringLiteral("0,00");
    // General format: up to 15 significant digits, no trailing zeros.
    QString out = QLocale::c().toString(rounded, 'g', 15);
    if (out.contains(QLatin1Char('e')) || out.contains(QLatin1Char('E')))
        return QStringLiteral("0,00");
    out.replace(QLatin1Char('.'), QLatin1Char(','));
    if (out == QLatin1String("-0"))
        out = QStringLiteral("0");
    const int comma = out.indexOf(QLatin1Char(','));
    if (comma < 0)
        out += QStringLiteral(",00");
    else if (comma == out.size() - 2)
        out += QLatin1Char('0');
    return out;
}

bool carattereAmmesso(QChar c, bool allowComma)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (allowComma && c == QLatin1Char(','));
}

QString soloAmmessi(const QString &text, bool allowComma)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (carattereAmmesso(c, allowComma))
            out += c;
    return out;
}
