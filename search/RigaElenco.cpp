#include "search/RigaElenco.h"

#include "platform/Cp1252.h"

#include <QStringView>

#include <algorithm>

namespace {

// The rule of TextRules::trimmed, on a view, so that no field is copied.
QStringView trimmedView(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

// Trimmed, filled out with spaces and cut to exactly width characters, so
// that the columns line up in a fixed-pitch font.
void appendColumn(QString &line, QStringView field, int width)
{
    static const QString spaces(32, QLatin1Char(' '));
    const QStringView text = trimmedView(field);
    if (text.size() >= width) {
        line += text.left(width);
    } else {
        line += text;
        line += QStringView(spaces).left(width - text.size());
    }
}

// The line from its seven fields, as stored (untrimmed).
QString riga(QStringView dipendente, QStringView cellulare, QStringView numero, QStringView dal,
             QStringView al, QStringView per, QStringView valore)
{
    const QStringView value = trimmedView(valore);
    QString line;
    // The columns and labels take 146 characters; the value follows them.
    line.reserve(146 + value.size());
    appendColumn(line, dipendente, 26);
    line += QLatin1String("  Cel. ");
    appendColumn(line, cellulare, 14);
    line += QLatin1String("  Buono n. ");
    appendColumn(line, numero, 10);
    line += QLatin1String("  Dal: ");
    appendColumn(line, dal, 10);
    line += QLatin1String("  Al: ");
    appendColumn(line, al, 10);
    line += QLatin1String("  Per: ");
    appendColumn(line, per, 26);
    line += QStringLiteral("  Valore: \u20AC ");
    line += value;
    return line;
}

}

QString RigaElenco(const TScheda &scheda)
{
    return riga(scheda[TScheda::Dipendente], scheda[TScheda::Cellulare], scheda[TScheda::Numero],
                scheda[TScheda::InizioValidita], scheda[TScheda::FineValidita], scheda[TScheda::Beneficiario],
                scheda[TScheda::Valore]);
}

int RigaElencoInto(const char *record, QChar *out)
{
    // Built in place from the bytes, without allocating. Trimming the
    // bytes trims the text: the code page keeps every byte up to 0x20 as the
    // character of that code and puts nothing else there.
    struct Campo
    {
        const char *bytes;
        int length;
    };
    auto campo = [record](int f) {
        const char *slot = record + TScheda::offset(f);
        int begin = 0;
        int end = qMin(int(static_cast<unsigned char>(slot[0])), TScheda::capacity(f));
        while (begin < end && static_cast<unsigned char>(slot[1 + begin]) <= 0x20)
            ++begin;
        while (end > begin && static_cast<unsigned char>(slot[end]) <= 0x20)
            --end;
        return Campo{slot + 1 + begin, end - begin};
    };
    const Campo valore = campo(TScheda::Valore);
    const int length = 146 + valore.length;
    auto colonna = [&out, &campo](int f, int width) {
        const Campo c = campo(f);
        const int n = qMin(c.length, width);
        Cp1252::decodeInto(c.bytes, n, out);
        for (int i = n; i < width; ++i)
            out[i] = QLatin1Char(' ');
        out += width;
    };
    auto testo = [&out](QStringView text) {
        std::copy(text.begin(), text.end(), out);
        out += text.size();
    };
    colonna(TScheda::Dipendente, 26);
    testo(u"  Cel. ");
    colonna(TScheda::Cellulare, 14);
    testo(u"  Buono n. ");
    colonna(TScheda::Numero, 10);
    testo(u"  Dal: ");
    colonna(TScheda::InizioValidita, 10);
    testo(u"  Al: ");
    colonna(TScheda::FineValidita, 10);
    testo(u"  Per: ");
    colonna(TScheda::Beneficiario, 26);
    testo(u"  Valore: \u20AC ");
    Cp1252::decodeInto(valore.bytes, valore.length, out);
    return length;
}

QString RigaElencoDaRecord(const char *record)
{
    QChar line[kRigaElencoMax];
    return QString(line, RigaElencoInto(record, line));
}
