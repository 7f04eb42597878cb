// Overwrites one field of one record of an archive, as another workstation
// saving the record would; for the tests of the cashing's checked overwrite.
#include "archive/Archivio.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fputs("usage: helper_riscrivi <archive> <position> <field> <text>\n", stderr);
        return 2;
    }
    try {
        TArchivio a;
        a.Apri(args.at(1));
        const int posizione = args.at(2).toInt();
        TScheda s = a.LeggiScheda(posizione);
        s[args.at(3).toInt()] = args.at(4);
        a.ScriviScheda(posizione, s);
        a.Chiudi();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
