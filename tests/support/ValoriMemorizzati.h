#pragma once
#include <QList>
#include <QString>
#include <QtGlobal>

// Stored Valore texts and the one amount each stands for, in cents, or
// not readable: the table every reader of a voucher's value is tested with
// (totals, summaries, the cashing window, the typed workbook, printed pages).
namespace ValoriMemorizzati {

struct Caso
{
    const char *nome;
    QString testo;
    bool leggibile;
    qint64 centesimi;
};

inline QList<Caso> casi()
{
    return {
        {"card form", QStringLiteral("7,50"), true, 750},
        {"whole", QStringLiteral("7"), true, 700},
        {"one decimal", QStringLiteral("7,5"), true, 750},
        {"comma first", QStringLiteral(",5"), true, 50},
        {"trailing comma", QStringLiteral("8,"), true, 800},
        {"blanks around", QStringLiteral(" 8,00 "), true, 800},
        {"zero", QStringLiteral("0,00"), true, 0},
        // A lone full stop is the decimal comma, as the card's field takes it.
        {"full stop as comma", QStringLiteral("7.5"), true, 750},
        {"1.000", QStringLiteral("1.000"), true, 100},
        {"1.234", QStringLiteral("1.234"), true, 123},
        // With a comma, or more than one, full stops group thousands.
        {"1.234,56", QStringLiteral("1.234,56"), true, 123456},
        {"1.234.567", QStringLiteral("1.234.567"), true, 123456700},
        {"0001", QStringLiteral("0001"), true, 100},
        {"half cent up", QStringLiteral("7,255"), true, 726},
        {"13 digits", QStringLiteral("1234567890123"), true, 123456789012300},
        {"15 significant digits", QStringLiteral("1234567890123,45"), true, 123456789012345},
        {"15 digits", QStringLiteral("123456789012345"), true, 12345678901234500},
        // Not a value the card's field can hold.
        {"-5", QStringLiteral("-5"), false, 0},
        {"plus sign", QStringLiteral("+2"), false, 0},
        {"abc", QStringLiteral("abc"), false, 0},
        {"blank", QString(), false, 0},
        {"blanks only", QStringLiteral("   "), false, 0},
        {"two commas", QStringLiteral("1,2,3"), false, 0},
        {"blank inside", QStringLiteral("1 000"), false, 0},
        {"euro sign", QStringLiteral("\u20AC 5,00"), false, 0},
        {"bad group", QStringLiteral("1.23,4"), false, 0},
        {"16 digits", QStringLiteral("1234567890123456"), false, 0},
        {"16 significant digits", QStringLiteral("12345678901234,56"), false, 0},
    };
}

}
