// Times the list windows' pass over a large archive: read, sort, show.
// Run with QT_QPA_PLATFORM=offscreen; prints the figures.
#include "archive/Archivio.h"
#include "archive/ArchivioFile.h"
#include "platform/FileSystem.h"
#include "text/LocaleSettings.h"
#include "platform/ProgramFolder.h"
#include "search/ElencoSchede.h"
#include "search/RigheArchivio.h"
#include "search_ui/RiepDaPagare.h"
#include "search_ui/TrovaBiglietti.h"
#include "support/FakePostazione.h"
#include "archive/DepositoArchiviFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>

// Writes an archive of made-up vouchers and prints how long the steps take: reading and sorting
// without a window, then the summary and the search up to the painted list. One timer serves them
// all: restart() returns the time since the last start and begins the next, so the place of each
// call decides what a figure covers.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // A text that is no number gives 0; the loop below then does not run and % count never divides
    // by zero.
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    ProgramFolder::setOverride(dir.path());
    LocaleSettings::apply();

    QByteArray content;
    content.reserve(qsizetype(count) * TScheda::kSize);
    for (int i = 0; i < count; ++i) {
        TScheda s;
        // Scatters the names so that the sort has work to do. 100000 and 7919 share no factor, so
        // with the default count each name comes up once: i = 1 gives 007919 and i = 13 gives
        // 002947.
        s[TScheda::Dipendente] = QStringLiteral("Dipendente %1").arg((i * 7919) % count, 6, 10, QLatin1Char('0'));
        s[TScheda::Via] = QStringLiteral("Via Roma %1").arg(i % 300);
        s[TScheda::Citta] = QStringLiteral("Roma");
        s[TScheda::Cellulare] = QStringLiteral("333%1").arg(i, 7, 10, QLatin1Char('0'));
        s[TScheda::Numero] = QString::number(i + 1);
        s[TScheda::InizioValidita] = QStringLiteral("01/03/2024");
        s[TScheda::FineValidita] = QStringLiteral("31/03/2024");
        s[TScheda::Beneficiario] = QStringLiteral("Mensa aziendale");
        s[TScheda::Valore] = QStringLiteral("7,50");
        s[TScheda::Luogo] = QStringLiteral("Bar e ristoranti convenzionati della zona");
        s[TScheda::Condizioni] = QStringLiteral("Non cumulabile, non convertibile in denaro, valido un giorno");
        s[TScheda::Incassato] = i % 10 == 0 ? QStringLiteral("S\u00EC") : QStringLiteral("No");
        content += s.encode();
    }
    const QString path = TArchivio::pathFor(QStringLiteral("Tempi"));
    QString error;
    if (!FileSystem::writeAtomically(path, content, &error)) {
        std::fprintf(stderr, "cannot write: %s\n", qPrintable(error));
        return 1;
    }

    QElapsedTimer timer;
    timer.start();
    VociElenco voci;
    ArchivioFile archivio(path);
    LeggiVoci(archivio, nonIncassato, voci, campo(TScheda::Incassato));
    const qint64 read = timer.restart();
    ElencoModel model;
    // voci is moved into the model here, so the number of lines must be asked of the model
    // afterwards.
    model.setVoci(std::move(voci), std::make_shared<RigheArchivio>(archivio.lettura()));
    const qint64 sorted = timer.restart();
    std::printf("%d records: read and lines %lld ms, sort %lld ms (%d lines)\n", count, read, sorted,
                model.count());

    FakePostazione postazione;
    postazione.affidaArchivio(DepositoArchiviFile().archivio(QStringLiteral("Tempi")));
    // Leaves the setting up of the workstation out of the next figure.
    timer.restart();
    {
        TfrmRiepDaPagare summary(nullptr, postazione);
        summary.show();
        // Painting is done while events are processed; without this call the figure would stop at
        // show().
        app.processEvents();
        std::printf("summary shown and painted: %lld ms\n", timer.restart());
    }
    {
        TfrmTrovaBiglietti search(nullptr, postazione);
        search.show();
        app.processEvents();
        // Starts again here so that closing the summary and opening this window are not counted as
        // search time.
        timer.restart();
        search.btnCercaClick();
        app.processEvents();
        std::printf("search with no filter, shown and painted: %lld ms (%d lines)\n", timer.restart(),
                    int(search.RigheElenco().size()));
    }
    return 0;
}
