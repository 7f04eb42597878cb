/*
 * Brings a typed value to the two-decimal comma form and filters the characters of numeric fields.
 * NormalizzaValore reads the text through leggiNumero, rounds it with ArrotondaDecimali, then
 * prints it in the C locale and swaps the point for a comma, so regional settings play no part.
 */
#include "core/Valore.h"

#include "core/Importo.h"
#include "text/TextRules.h"

#include <QLocale>
#include <cmath>
#include <locale>
#include <sstream>
#include <string>

double ArrotondaDecimali(long double x, int decimals)
{
    long double factor = 1;
    for (int i = 0; i < decimals; ++i)
        factor *= 10;
    // With two decimals, 7.256 becomes 725.6, then 726.1 with the half added, is cut to 726 and
    // divided back to 7.26.
    const long double scaled = std::trunc(x * factor + 0.5L);
    return static_cast<double>(scaled / factor);
}

namespace {

// Reads a value in the syntax Importo reads (the one rule for value texts),
// straight into extended precision, as the rounding works in it.
bool leggiNumero(const QString &text, long double *out)
{
    const std::optional<Importo::Parti> parti = Importo::scomponi(text);
    if (!parti)
        return false;
    std::string numero = parti->negativo ? "-" : "";
    // The full stops left in the integer part only group thousands, and the stream would take one
    // for the decimal point: "1.234" must become "1234".
    for (const QChar c : parti->intero)
        if (c != QLatin1Char('.'))
            numero += char(c.unicode());
    if (!parti->decimali.isEmpty()) {
        numero += '.';
        for (const QChar c : parti->decimali)
            numero += char(c.unicode());
    }
    std::istringstream in(numero);
    // Under another global locale the stream could expect a different decimal sign.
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
    // A finite long double can still be too large for a double and turn infinite.
    if (!std::isfinite(rounded))
        return QStringLiteral("0,00");
    // General format: up to 15 significant digits, no trailing zeros.
    QString out = QLocale::c().toString(rounded, 'g', 15);
    // This format switches to an exponent from 1e15 upwards; such a value has no plain form here.
    if (out.contains(QLatin1Char('e')) || out.contains(QLatin1Char('E')))
        return QStringLiteral("0,00");
    out.replace(QLatin1Char('.'), QLatin1Char(','));
    // A value of -0.01 becomes -0.5 once the half is added and is cut to minus zero. The sign must
    // go before the decimals are appended.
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
    // Compares with ASCII digits only, so digits of other scripts are refused.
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
