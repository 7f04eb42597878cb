// Issues one batch as the batch window does (planned on the archive as it
// is, appended, a logo each), for the tests that kill it midway or work on
// the archive from another workstation meanwhile:
//   helper_lotto <program folder> <archive name> <vouchers>
// Prints "via" once its start-up is over and the batch begins, and when the
// batch returned "fatto <ms> <ms> <ms>": how long after "via" its first
// block of records and all its records were written and the whole batch
// was done, so that a test can aim kills at either part.
#include "archive/Archivio.h"
#include "archive/ArchivioFile.h"
#include "emissione/EmissioneMultipla.h"
#include "emissione/PianoEmissione.h"
#include "platform/ProgramFolder.h"
#include "support/SchedeProva.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fputs("usage: helper_lotto <program folder> <archive name> <vouchers>\n", stderr);
        return 2;
    }
    ProgramFolder::setOverride(args.at(1));
    const QString nome = args.at(2);
    const int quanti = args.at(3).toInt();
    const QString path = TArchivio::pathFor(nome);
    try {
        int presenti = 0;
        {
            TArchivio archivio;
            archivio.Apri(path);
            presenti = archivio.NumeroSchede();
            archivio.Chiudi();
        }
        QList<PianoEmissione::Voce> voci;
        for (int i = 0; i < quanti; ++i) {
            RigaDipendente d;
            d.riga = i + 2;
            d.dipendente = QStringLiteral("Dipendente %1").arg(i);
            d.beneficiario = QStringLiteral("Beneficiario %1").arg(i);
            voci.append({d, 1});
        }
        const PianoEmissione piano(voci, SchedeProva::campiComuni(), presenti);
        QImage logo(60, 40, QImage::Format_RGB32);
        logo.fill(Qt::darkGreen);
        std::fputs("via\n", stdout);
        std::fflush(stdout);
        QElapsedTimer tempo;
        tempo.start();
        qint64 primoBlocco = -1;
        qint64 schedeScritte = -1;
        ArchivioFile archivio(path);
        EmissioneMultipla::emetti(archivio, piano, logo, [&](int fatti, int) {
            if (primoBlocco < 0)
                primoBlocco = tempo.elapsed();
            // Past the records, the progress counts the logos.
            if (schedeScritte < 0 && fatti >= quanti)
                schedeScritte = tempo.elapsed();
            return true;
        });
        std::printf("fatto %lld %lld %lld\n", static_cast<long long>(primoBlocco),
                    static_cast<long long>(schedeScritte), static_cast<long long>(tempo.elapsed()));
        std::fflush(stdout);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
