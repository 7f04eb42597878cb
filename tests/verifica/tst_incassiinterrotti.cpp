// Cashing killed at any moment, many times over, by two workstations at
// once: no voucher is ever cashed twice, and no cashing reported done is
// lost. After each kill the log and the archive agree, once the next session
// on the archive has settled the cashing that was cut short.
// The random moments come from VELMORA_SEED (a fixed seed when unset).
#include "archive/Archivio.h"
#include "archive/ArchivioFile.h"
#include "support/SchedeProva.h"
#include "support/TempProgramFolder.h"
#include "verifica/CassaBuoni.h"
#include "verifica/RegistroIncassi.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QThread>

#include <memory>

namespace {
const int kVouchers = 40;
const int kKills = 120;

QString helper() { return QCoreApplication::applicationDirPath() + QStringLiteral("/helper_incassa"); }

QSet<int> cashedInArchive(const QString &path)
{
    QSet<int> out;
    TArchivio a;
    a.Apri(path);
    for (int p = 1; p <= a.NumeroSchede(); ++p)
        if (a.LeggiScheda(p)[TScheda::Incassato] == incassatoSi())
            out.insert(p);
    a.Chiudi();
    return out;
}
}

class TestIncassiInterrotti : public QObject
{
    Q_OBJECT
private slots:
    void killedWhileCashing();
    void killedBetweenJournalAndRecord();
};

void TestIncassiInterrotti::killedWhileCashing()
{
    const quint32 seed = qEnvironmentVariableIsSet("VELMORA_SEED") ? qEnvironmentVariable("VELMORA_SEED").toUInt()
                                                                   : 20261217u;
    qInfo("seed %u (VELMORA_SEED replays it)", seed);
    const QByteArray conSeme = " (seed " + QByteArray::number(seed) + ")";
    QRandomGenerator rng(seed);

    std::unique_ptr<TempProgramFolder> folder;
    QString path;
    QMap<int, int> reported;  // position -> "cashed" reports in this archive
    auto newArchive = [&] {
        folder = std::make_unique<TempProgramFolder>();
        path = TArchivio::pathFor(QStringLiteral("Mensa"));
        QList<TScheda> schede;
        for (int i = 1; i <= kVouchers; ++i)
            schede.append(SchedeProva::numerata(i, {{TScheda::Numero, QString::number(100 + i)},
                                                    {TScheda::FineValidita, QStringLiteral("31/12/2099")},
                                                    {TScheda::Valore, QStringLiteral("7,50")},
                                                    {TScheda::Incassato, incassatoNo()}}));
        SchedeProva::accoda(path, schede);
        reported.clear();
    };
    newArchive();

    int kills = 0, rounds = 0, archives = 1, twice = 0, lost = 0, settledKept = 0, settledTakenBack = 0;
    int refused = 0;
    while (kills < kKills) {
        QVERIFY2(rounds < kKills * 4, "the helpers finish before any kill" + conSeme);
        ++rounds;
        QProcess workers[2];
        for (int k = 0; k < 2; ++k) {
            workers[k].start(helper(), {folder->path(), QString::number(rng.generate())});
            QVERIFY2(workers[k].waitForStarted(), qPrintable(workers[k].errorString()));
        }
        for (auto &w : workers)
            QVERIFY2(w.waitForReadyRead(60000) && w.readLine() == "pronto\n",
                     qPrintable(QString::fromLocal8Bit(w.readAllStandardError())));
        // Each is killed after a few cashings of its own and a random moment
        // more, so that the kills fall among cashings on a fast disk as on a
        // slow one.
        QByteArray out[2];
        for (int k = 0; k < 2; ++k) {
            const int dopo = int(rng.bounded(4));
            while (out[k].count(" I\n") < dopo && workers[k].state() == QProcess::Running) {
                if (!workers[k].canReadLine() && !workers[k].waitForReadyRead(60000))
                    break;
                out[k] += workers[k].readAllStandardOutput();
            }
            QThread::usleep(rng.bounded(3000));
            workers[k].kill();
        }
        for (int k = 0; k < 2; ++k) {
            QProcess &w = workers[k];
            // Done already when it ended before its kill.
            QVERIFY(w.state() == QProcess::NotRunning || w.waitForFinished(60000));
            if (w.exitStatus() == QProcess::CrashExit)
                ++kills;
            else
                QVERIFY2(w.exitCode() == 0, w.readAllStandardError() + conSeme);
            out[k] += w.readAllStandardOutput();
            for (const QByteArray &line : out[k].split('\n')) {
                const QList<QByteArray> parts = line.split(' ');
                if (parts.size() != 2)
                    continue;
                if (parts[1] == "I")
                    ++reported[parts[0].toInt()];
                else if (parts[1] == "G")
                    ++refused;
            }
        }

        // As the kills left them: every cashed record is in the log, once;
        // at most the one cashing in flight is logged and not yet written.
        const QList<RegistroIncassi::Voce> prima = RegistroIncassi::leggi(QStringLiteral("Mensa"));
        QMap<int, int> logged;
        for (const auto &v : prima)
            ++logged[v.posizione];
        for (auto it = logged.cbegin(); it != logged.cend(); ++it)
            twice += it.value() - 1;
        QVERIFY2(twice == 0, "a voucher logged as cashed twice" + conSeme);
        QSet<int> archived = cashedInArchive(path);
        const QSet<int> inLog(logged.keyBegin(), logged.keyEnd());
        QVERIFY2((archived - inLog).isEmpty(), "cashed in the archive, missing from the log" + conSeme);
        QVERIFY2((inLog - archived).size() <= 1, "more than one cashing in flight" + conSeme);
        const bool inFlight = QFile::exists(RegistroIncassi::Sessione::percorsoSospeso(QStringLiteral("Mensa")));
        QVERIFY2(inFlight || inLog == archived, "log and archive differ with no cashing in flight" + conSeme);

        // The next session settles it: log and archive agree.
        ArchivioFile archivio(path, QStringLiteral("Mensa"));
        CassaBuoni cassa(archivio);
        const int kept = cassa.concludiIncassoInterrotto();
        if (inFlight)
            ++(kept ? settledKept : settledTakenBack);
        QVERIFY(!QFile::exists(RegistroIncassi::Sessione::percorsoSospeso(QStringLiteral("Mensa"))));
        archived = cashedInArchive(path);
        QSet<int> logSet;
        for (const auto &v : RegistroIncassi::leggi(QStringLiteral("Mensa")))
            logSet.insert(v.posizione);
        QVERIFY2(logSet == archived, "log and archive differ after settling" + conSeme);

        for (auto it = reported.cbegin(); it != reported.cend(); ++it) {
            if (it.value() > 1)
                twice += it.value() - 1;
            if (!archived.contains(it.key()))
                ++lost;
        }
        QVERIFY2(twice == 0, "a voucher reported cashed twice" + conSeme);
        QVERIFY2(lost == 0, "a cashing reported done is missing" + conSeme);
        if (archived.size() == kVouchers) {
            newArchive();
            ++archives;
        }
    }
    qInfo("seed %u: %d kills over %d rounds and %d archives; vouchers cashed twice %d, cashings lost %d; "
          "cashings in flight at a kill: kept %d, taken back %d; tries refused as already cashed %d",
          seed, kills, rounds, archives, twice, lost, settledKept, settledTakenBack, refused);
    // How many kills fell inside a cashing depends on the machine: on a tmpfs
    // a cashing is in flight for microseconds. The figure is reported above;
    // the paths that settle one are tested directly in tst_incassa.
}

// A workstation holds the archive open while another one is cut off after
// logging a cashing and putting the record aside in the overwrite journal,
// before writing it. The next opening completes that record; the session
// that settles the cashing must judge the record as completed, not as the
// open file showed it before, or the line of a cashed voucher is taken back.
void TestIncassiInterrotti::killedBetweenJournalAndRecord()
{
    TempProgramFolder folder;
    const QString path = TArchivio::pathFor(QStringLiteral("Mensa"));
    QList<TScheda> schede;
    for (int i = 1; i <= 3; ++i)
        schede.append(SchedeProva::numerata(i, {{TScheda::Numero, QString::number(100 + i)},
                                                {TScheda::FineValidita, QStringLiteral("31/12/2099")},
                                                {TScheda::Valore, QStringLiteral("7,50")},
                                                {TScheda::Incassato, incassatoNo()}}));
    SchedeProva::accoda(path, schede);

    TArchivio aperto;
    aperto.Apri(path);

    QProcess altra;
    altra.start(helper(), {folder.path(), QStringLiteral("1"), QStringLiteral("ferma-alla-scrittura")});
    QVERIFY2(altra.waitForFinished(60000), qPrintable(altra.errorString()));
    QCOMPARE(altra.exitCode(), 137);
    const QList<RegistroIncassi::Voce> registrate = RegistroIncassi::leggi(QStringLiteral("Mensa"));
    QCOMPARE(registrate.size(), 1);
    QVERIFY(QFile::exists(TArchivio::journalPathFor(path)));
    QVERIFY(QFile::exists(RegistroIncassi::Sessione::percorsoSospeso(QStringLiteral("Mensa"))));

    {
        RegistroIncassi::Sessione sessione(aperto, QStringLiteral("Mensa"));
        QCOMPARE(sessione.sospesa(), registrate.first().posizione);
        QVERIFY(sessione.sospesaTenuta());
    }
    aperto.Chiudi();

    QSet<int> logSet;
    for (const auto &v : RegistroIncassi::leggi(QStringLiteral("Mensa")))
        logSet.insert(v.posizione);
    QCOMPARE(cashedInArchive(path), QSet<int>{registrate.first().posizione});
    QCOMPARE(logSet, cashedInArchive(path));
}

QTEST_GUILESS_MAIN(TestIncassiInterrotti)
#include "tst_incassiinterrotti.moc"
