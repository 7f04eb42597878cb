// A second workstation: rewrites one field of one record of an archive.
// helper_modifica_scheda <archive> <position> <field number> <text>
#include "archive/Archivio.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fputs("usage: helper_modifica_scheda <archive> <position> <field number> <text>\n", stderr);
        return 2;
    }
    try {
        TArchivio archivio;
        archivio.Apri(args.at(1));
        const int posizione = args.at(2).toInt();
        TScheda scheda = archivio.LeggiScheda(posizione);
        scheda[args.at(3).toInt()] = args.at(4);
        archivio.ScriviScheda(posizione, scheda);
        archivio.Chiudi();
    } catch (const VelmoraError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
