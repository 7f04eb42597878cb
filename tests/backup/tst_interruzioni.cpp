// A backup or a restore killed at any moment, many times over: the archive
// is whole each time, and after the next opening it is the old set or the
// restored one, never a mix; no damaged backup is ever listed.
#include "BackupFixture.h"

#include "backup/Conservazione.h"
#include "backup/LetturaBackup.h"
#include "backup/NomiBackup.h"
#include "backup/Ripristino.h"
#include "backup/ScritturaBackup.h"
#include "platform/FileSystem.h"
#include "platform/ZipVerifier.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kNome = QStringLiteral("Mensa");
const int kRounds = 40;

QString helper() { return QCoreApplication::applicationDirPath() + QStringLiteral("/helper_backup"); }

// Starts the helper, lets it work for a random time up to span ms, kills it.
// Returns how many operations it had finished. The time counts from its
// first line, sent once start-up is over: a slower build (the sanitizers)
// may start more slowly than it backs up, and then no kill would come late
// enough for one to finish.
int runAndKill(const QStringList &args, int span, QString *failure)
{
    QProcess p;
    p.start(helper(), args);
    if (!p.waitForStarted()) {
        *failure = p.errorString();
        return -1;
    }
    if (!p.waitForReadyRead(60000) || !p.canReadLine() || p.readLine() != "pronto\n") {
        *failure = QStringLiteral("the helper did not begin: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return -1;
    }
    QTest::qWait(int(QRandomGenerator::global()->bounded(span)) + 1);
    p.kill();
    p.waitForFinished();
    if (p.exitStatus() == QProcess::NormalExit) {
        *failure = QString::fromLocal8Bit(p.readAllStandardError());
        return -1;
    }
    return p.readAllStandardOutput().count('\n');
}
}

class TestInterruzioni : public QObject
{
    Q_OBJECT
private slots:
    void killedBackup();
    void killedRestore();
};

void TestInterruzioni::killedBackup()
{
    TempProgramFolder folder;
    const FileSet a = statoDiProva(kNome, 4000, 6, 101);
    poniInsieme(kNome, a);
    QElapsedTimer clock;
    clock.start();
    QString error;
    QVERIFY2(!ScritturaBackup::esegui(kNome, 3, &error).isEmpty(), qPrintable(error));
    // Kills land anywhere within about three backups.
    const int span = int(qMax<qint64>(30, clock.elapsed() * 3));
    int finished = 0;
    qsizetype before = Conservazione::elenco(kNome).size();
    for (int round = 0; round < kRounds; ++round) {
        const int n = runAndKill({folder.path(), QStringLiteral("backup")}, span, &error);
        QVERIFY2(n >= 0, qPrintable(error));
        finished += n;
        QCOMPARE(insiemeArchivio(kNome), a);
        const QList<Conservazione::Backup> list = Conservazione::elenco(kNome);
        // A kill between the rename and the pruning leaves one backup more
        // than kept; kills in a row there add up until a backup finishes,
        // whose pruning brings the count back to three.
        const qsizetype most = (n > 0 ? 3 : before) + 1;
        QVERIFY2(list.size() >= 1 && list.size() <= most,
                 qPrintable(QStringLiteral("round %1: %2 backups listed, at most %3 expected")
                                .arg(round).arg(list.size()).arg(most)));
        before = list.size();
        for (const Conservazione::Backup &b : list) {
            ContenutoBackup c;
            QVERIFY2(LetturaBackup::esamina(b.percorso, &c, &error) && ZipVerifier().verify(b.percorso, &error),
                     qPrintable(b.file + QStringLiteral(": ") + error));
        }
    }
    // The kills fell both inside backups and between them.
    QVERIFY2(finished > 0, "no backup ever finished before a kill");
    // The last listed backup restores the archive as it is.
    poniInsieme(kNome, statoDiProva(kNome, 3, 1, 102));
    QVERIFY2(Ripristino::ripristina(Conservazione::elenco(kNome).last().percorso, kNome, 50, &error),
             qPrintable(error));
    QCOMPARE(insiemeArchivio(kNome), a);
}

void TestInterruzioni::killedRestore()
{
    TempProgramFolder folder;
    QTemporaryDir outside;
    const FileSet a = statoDiProva(kNome, 3000, 5, 201);
    const FileSet b = statoDiProva(kNome, 1700, 3, 202);
    QString error;
    const QString zipA = outside.filePath(QStringLiteral("a.zip"));
    const QString zipB = outside.filePath(QStringLiteral("b.zip"));
    poniInsieme(kNome, a);
    QVERIFY(FileSystem::copyAtomically(ScritturaBackup::esegui(kNome, 3, &error), zipA, &error));
    poniInsieme(kNome, b);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(FileSystem::copyAtomically(ScritturaBackup::esegui(kNome, 3, &error), zipB, &error));
    QVERIFY2(Ripristino::ripristina(zipA, kNome, 3, &error), qPrintable(error));
    QCOMPARE(insiemeArchivio(kNome), a);
    const int span = int(qMax<qint64>(40, clock.elapsed() * 4));

    int finished = 0;
    int seenA = 0;
    int seenB = 0;
    for (int round = 0; round < kRounds; ++round) {
        const int n = runAndKill({folder.path(), QStringLiteral("restore"), zipA, zipB}, span, &error);
        QVERIFY2(n >= 0, qPrintable(error));
        finished += n;
        // The next opening puts things in order.
        Ripristino::completaInterrotti();
        QVERIFY(!QFileInfo::exists(Ripristino::cartellaLavoro(kNome)));
        const FileSet now = insiemeArchivio(kNome);
        QVERIFY2(now == a || now == b, qPrintable(QStringLiteral("round %1: a mix of %2 files").arg(round).arg(now.size())));
        (now == a ? seenA : seenB)++;
    }
    QVERIFY2(finished > 0, "no restore ever finished before a kill");
    qInfo("restores finished %d, killed with the old set %d, the other %d", finished, seenA, seenB);
}

QTEST_GUILESS_MAIN(TestInterruzioni)
#include "tst_interruzioni.moc"
