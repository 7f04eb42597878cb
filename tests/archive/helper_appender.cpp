// Appends or overwrites records in an archive in a loop, for the tests that
// run several writers at once or kill a writer midway.
#include "archive/Archivio.h"

#include <QCoreApplication>
#include <cstdio>

#include "support/RecordPattern.h"
#include "support/SchedeProva.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fputs("usage: helper_appender <archive> <count> <tag> [overwrite]\n", stderr);
        return 2;
    }
    const QString path = args.at(1);
    const int count = args.at(2).toInt();
    const QString tag = args.at(3);
    const bool overwrite = args.size() > 4 && args.at(4) == QLatin1String("overwrite");
    try {
        for (int i = 1; i <= count; ++i) {
            const TScheda s =
                SchedeProva::numerata(i, {{TScheda::Dipendente, tag}, {TScheda::Note, notePattern(tag, i)}});
            TArchivio a;
            a.Apri(path);
            if (overwrite && a.NumeroSchede() > 0)
                a.ScriviScheda(1 + i % a.NumeroSchede(), s);
            else
                a.AccodaScheda(s);
            a.Chiudi();
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
