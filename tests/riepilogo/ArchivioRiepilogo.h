#pragma once
#include "archive/Archivio.h"
#include "platform/FileSystem.h"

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
    QByteArray content;
    int n = 0;
    for (const Buono &b : kBuoni) {
        TScheda s;
        s[TScheda::Numero] = QString::number(++n);
        s[TScheda::Dipendente] = QStringLiteral("Dip %1").arg(n);
        s[TScheda::Luogo] = QString::fromUtf8(b.luogo);
        s[TScheda::InizioValidita] = QString::fromUtf8(b.dal);
        s[TScheda::FineValidita] = QString::fromUtf8(b.al);
        s[TScheda::Valore] = QString::fromUtf8(b.valore);
        s[TScheda::Incassato] = QString::fromUtf8(b.incassato);
        content += s.encode();
    }
    const QString path = TArchivio::pathFor(QStringLiteral("Mensa"));
    QString error;
    if (!FileSystem::writeAtomically(path, content, &error))
        qFatal("%s", qPrintable(error));
    return path;
}

}
