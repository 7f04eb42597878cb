/*
 * Turns an amount written with a decimal comma into one standard form with two decimals.
 * NormalizzaValore parses the text through leggiNumero, rounds it with ArrotondaDecimali and
 * writes it back with a comma; blank text gives an empty string, while text that is no such
 * number, or too large, becomes 0,00. The character filters at the end stand apart and judge
 * single characters, not whole numbers.
 */
#include "workstation/Valore.h"

#include "platform/TextRules.h"

#include <QLocale>
#include <cmath>
#include <locale>
#include <sstream>

double ArrotondaDecimali(long double x, int decimals)
{
    long double factor = 1;
    for (int i = 0; i < decimals; ++i)
        factor *= 10;
    // For 2.346 and two decimals: 234.6 plus 0.5 is 235.1, cut to 235, giving 2.35.
    const long double scaled = std::trunc(x * factor + 0.5L);
    return static_cast<double>(scaled / factor);
}

namespace {

// A decimal number with a comma and no thousands separators: optional sign,
// digits, at most one comma; at least one digit somewhere.
bool leggiNumero(const QString &text, long double *out)
{
    const QString t = TextRules::trimmed(text);
    int i = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+')))
        ++i;
    int digits = 0;
    int commas = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c == QLatin1Char(',') && ++commas == 1)
            continue;
        else
            return false;
    }
    if (digits == 0)
        return false;
    QString c = t;
    c.replace(QLatin1Char(','), QLatin1Char('.'));
    if (c.endsWith(QLatin1Char('.')))
        c.chop(1);
    // Read straight into extended precision, as the rounding works in it.
    std::istringstream in(c.toStdString());
    // The global locale could bring another decimal mark or grouping; the classic one reads a full
    // stop.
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
    // From 1e15 up this format switches to an exponent, which the comma form cannot hold.
    if (out.contains(QLatin1Char('e')) || out.contains(QLatin1Char('E')))
        return QStringLiteral("0,00");
    out.replace(QLatin1Char('.'), QLatin1Char(','));
    if (out == QLatin1String("-0"))
        out = QStringLiteral("0");
    // 1234,5 has its comma at index 4 of 6 characters, so a single decimal follows and a 0 is
    // added: 1234,50.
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

// Commas are not counted: with allowComma, 1.2a,3,4 gives 12,3,4.
QString soloAmmessi(const QString &text, bool allowComma)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (carattereAmmesso(c, allowComma))
            out += c;
    return out;
}
