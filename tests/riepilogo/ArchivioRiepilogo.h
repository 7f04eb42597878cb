#pragma once
#include "archive/Archivio.h"
#include "support/SchedeProva.h"

#include <QString>

// A small archive "Mensa" for the summaries: two places, two months, a
// place with blanks around, a start date that does not exist, an end date
// that does not exist, a value that is not a number, "no" in small letters.
namespace ArchivioRiepilogo {

struct Buono
{
    const char *luogo, *dal, *al, *valore, *incassato;
};

inline const Buono kBuoni[] = {
    {"Mensa", "01/03/2024", "31/03/2024", "7,50", "S\u00EC"},
    {"Mensa", "15/03/2024", "10/04/2024", "7,50", "No"},
    {"Mensa", "02/04/2024", "30/04/2024", "0,10", "No"},
    {"Bar", "05/03/2024", "20/05/2024", "1.234,56", "No"},
    {"Bar", "31/03/2024", "31/12/2024", "abc", "No"},
    {" Mensa ", "20/04/2024", "30/04/2024", "5,29", "S\u00EC"},
    {"Mensa", "32/01/2024", "15/05/2024", "10", "No"},
    {"Bar", "01/04/2024", "31/04/2024", "8,00", "No"},
    {"Mensa", "10/03/2024", "01/05/2024", "9,00", "no"},
};

inline QString scrivi()
{
    QList<TScheda> schede;
    for (const Buono &b : kBuoni) {
        const int n = schede.size() + 1;
        schede.append(SchedeProva::scheda({{TScheda::Numero, QString::number(n)},
                                           {TScheda::Dipendente, QStringLiteral("Dip %1").arg(n)},
                                           {TScheda::Luogo, QString::fromUtf8(b.luogo)},
                                           {TScheda::InizioValidita, QString::fromUtf8(b.dal)},
                                           {TScheda::FineValidita, QString::fromUtf8(b.al)},
                                           {TScheda::Valore, QString::fromUtf8(b.valore)},
                                           {TScheda::Incassato, QString::fromUtf8(b.incassato)}}));
    }
    const QString path = TArchivio::pathFor(QStringLiteral("Mensa"));
    if (!SchedeProva::scriviArchivio(path, schede))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

}
