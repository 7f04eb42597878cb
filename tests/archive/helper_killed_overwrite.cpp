// Overwrites one record under a file-size limit whose signal is left to kill
// the process: it dies in the middle of writing the record in place, as on a
// power cut, and leaves its overwrite journal behind.
#include "archive/Archivio.h"
#include "support/SchedeProva.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fputs("usage: helper_killed_overwrite <archive> <position> <size limit> <employee>\n", stderr);
        return 2;
    }
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = args.at(3).toULongLong();
    setrlimit(RLIMIT_FSIZE, &limit);
    const TScheda s = SchedeProva::scheda({{TScheda::Dipendente, args.at(4)},
                                           {TScheda::Numero, QStringLiteral("99")},
                                           {TScheda::Note, QString(250, QLatin1Char('n'))},
                                           {TScheda::Incassato, incassatoNo()}});
    try {
        TArchivio a;
        a.Apri(args.at(1));
        a.ScriviScheda(args.at(2).toInt(), s);
        a.Chiudi();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
