#include "search/RigaElenco.h"

#include "platform/TextRules.h"

namespace {

// Trimmed, filled out with spaces and cut to exactly width characters, so
// that the columns line up in a fixed-pitch font.
void appendColumn(QString &line, const QString &field, int width)
{
    const QString text = TextRules::trimmed(field);
    if (text.size() >= width) {
        line += QStringView(text).left(width);
    } else {
        line += text;
        line += QString(width - text.size(), QLatin1Char(' '));
    }
}

}

QString RigaElenco(const TScheda &scheda)
{
    QString line;
    line.reserve(170);
    appendColumn(line, scheda[TScheda::Dipendente], 26);
    line += QLatin1String("  Cel. ");
    appendColumn(line, scheda[TScheda::Cellulare], 14);
    line += QLatin1String("  Buono n. ");
    appendColumn(line, scheda[TScheda::Numero], 10);
    line += QLatin1String("  Dal: ");
    appendColumn(line, scheda[TScheda::InizioValidita], 10);
    line += QLatin1String("  Al: ");
    appendColumn(line, scheda[TScheda::FineValidita], 10);
    line += QLatin1String("  Per: ");
    appendColumn(line, scheda[TScheda::Beneficiario], 26);
    line += QStringLiteral("  Valore: \u20AC ");
    line += TextRules::trimmed(scheda[TScheda::Valore]);
    return line;
}
