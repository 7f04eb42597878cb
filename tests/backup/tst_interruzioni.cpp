// A backup or a restore killed at any moment, many times over: the archive
// is whole each time, and after the next opening it is the old set or the
// restored one, never a mix, with every voucher cashed since the backups
// still cashed and the cashing log whole; no damaged backup is ever listed.
// Backups and restores run while another workstation's process cashes or
// saves, and after one was cut off in the middle of a cashing.
// The kills fall at random times: VELMORA_SEED replays a run (its seed is
// printed).
#include "BackupFixture.h"

#include "backup/Conservazione.h"
#include "backup/ContenutoBackup.h"
#include "backup/LetturaBackup.h"
#include "backup/NomiBackup.h"
#include "backup/Ripristino.h"
#include "backup/ScritturaBackup.h"
#include "platform/FileSystem.h"
#include "platform/ZipVerifier.h"
#include "verifica/RegistroIncassi.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QDeadlineTimer>
#include <limits>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kNome = QStringLiteral("Mensa");
const int kRounds = 40;
const int kRestoreKills = 100;
// Each kill round costs a process start and a few backups or restores, so
// on a loaded machine the rounds take many times longer than alone. The
// kills therefore stop at the count above or, once at least the count
// below has run, when the time given to them is over
// (VELMORA_INTERRUZIONI_SECONDI, 40 s each).
const int kRoundsAlmeno = 15;
const int kRestoreKillsAlmeno = 30;
QDeadlineTimer tempoPerUccisioni()
{
    const int secondi = qEnvironmentVariableIsSet("VELMORA_INTERRUZIONI_SECONDI")
                            ? qEnvironmentVariableIntValue("VELMORA_INTERRUZIONI_SECONDI")
                            : 40;
    return QDeadlineTimer(qint64(secondi) * 1000);
}
bool ancora(int round, int almeno, int alPiu, const QDeadlineTimer &tempo)
{
    return round < alPiu && (round < almeno || !tempo.hasExpired());
}

quint32 seme()
{
    static const quint32 s = qEnvironmentVariableIsSet("VELMORA_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("VELMORA_SEED"))
                                 : quint32(QDateTime::currentMSecsSinceEpoch() & 0x7FFFFFFF);
    return s;
}

QRandomGenerator &caso()
{
    static QRandomGenerator g(seme());
    return g;
}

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
    // The kill falls after a random number of finished runs and a random
    // moment more, so that some runs finish on a slow machine (a sanitizer
    // build, a loaded one) as on a fast one.
    QByteArray out;
    const int dopo = int(caso().bounded(3));
    while (out.count('\n') < dopo && p.state() == QProcess::Running) {
        if (!p.canReadLine() && !p.waitForReadyRead(60000))
            break;
        out += p.readAllStandardOutput();
    }
    QTest::qWait(int(caso().bounded(span)) + 1);
    p.kill();
    p.waitForFinished();
    if (p.exitStatus() == QProcess::NormalExit) {
        *failure = QString::fromLocal8Bit(p.readAllStandardError());
        return -1;
    }
    return int((out + p.readAllStandardOutput()).count('\n'));
}

// What the tests with a second workstation start from: kSchede numbered
// vouchers of 7,50 in the archive, a backup of them outside the program
// folder, and the other workstation's process (a helper given the program
// folder, the seed and extra) once it says it has begun. Fails the test
// through QVERIFY: the caller returns when QTest::currentTestFailed().
struct AltraPostazione
{
    TempProgramFolder folder;
    QTemporaryDir outside;
    QString zip;
    QProcess processo;

    void avvia(int schede, int conservati, const QString &helper, const QStringList &extra = {})
    {
        QList<TScheda> righe;
        for (int n = 1; n <= schede; ++n)
            righe << SchedeProva::numerata(n, {{TScheda::Valore, QStringLiteral("7,50")}});
        QVERIFY(SchedeProva::scriviArchivio(TArchivio::pathFor(kNome), righe));
        QString error;
        zip = outside.filePath(QStringLiteral("a.zip"));
        QVERIFY2(FileSystem::copyAtomically(ScritturaBackup::esegui(kNome, conservati, &error), zip, &error),
                 qPrintable(error));
        processo.start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + helper,
                       QStringList{folder.path(), QString::number(seme())} + extra);
        QVERIFY2(processo.waitForStarted(), qPrintable(processo.errorString()));
        QVERIFY2(processo.waitForReadyRead(60000) && processo.readLine() == "pronto\n",
                 qPrintable(QString::fromLocal8Bit(processo.readAllStandardError())));
    }
};

// The positions a cashing log shows paid.
QSet<int> pagatiNelRegistro(const QByteArray &registro)
{
    QSet<int> out;
    for (const QByteArray &linea : registro.split('\n')) {
        const QStringList c = RegistroIncassi::campi(QString::fromUtf8(linea));
        bool ok = false;
        const int p = c.size() >= 5 ? c.at(2).toInt(&ok) : 0;
        if (ok && p >= 1)
            out.insert(p);
    }
    return out;
}
}

class TestInterruzioni : public QObject
{
    Q_OBJECT
private slots:
    void killedBackup();
    void killedRestore();
    void cashingDuringRestores();
    void cashingDuringBackups();
    void cashingCutShortBeforeABackup_data();
    void cashingCutShortBeforeABackup();
    void savesDuringRestores();
};

void TestInterruzioni::killedBackup()
{
    TempProgramFolder folder;
    const FileSet a = statoDiProva(kNome, 4000, 6, 101);
    poniInsieme(kNome, a);
    QString error;
    // Kills land anywhere within about three backups. The shortest of three
    // is the measure: one taken while the machine is busy elsewhere would
    // stretch every round after it.
    qint64 backup = std::numeric_limits<qint64>::max();
    for (int volta = 0; volta < 3; ++volta) {
        QElapsedTimer clock;
        clock.start();
        QVERIFY2(!ScritturaBackup::esegui(kNome, 3, &error).isEmpty(), qPrintable(error));
        backup = qMin(backup, clock.elapsed());
    }
    const int span = int(qMax<qint64>(30, backup * 3));
    int finished = 0;
    qsizetype before = Conservazione::elenco(kNome).size();
    const QDeadlineTimer tempo = tempoPerUccisioni();
    int round = 0;
    for (; ancora(round, kRoundsAlmeno, kRounds, tempo); ++round) {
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
    qInfo("%d kills, %d backups finished before them", round, finished);
    // The kills fell both inside backups and between them.
    QVERIFY2(finished > 0, "no backup ever finished before a kill");
    // The last listed backup restores the archive as it is.
    poniInsieme(kNome, statoDiProva(kNome, 3, 1, 102));
    QVERIFY2(Ripristino::ripristina(Conservazione::elenco(kNome).last().percorso, kNome, 50, &error),
             qPrintable(error));
    QCOMPARE(insiemeArchivio(kNome), a);
}

// Two states of the archive with real records, their backups restored one
// after the other by a process killed at random; vouchers cashed after both
// backups were made must stay cashed, whichever set a kill leaves.
void TestInterruzioni::killedRestore()
{
    qInfo("seed %u (VELMORA_SEED replays it)", seme());
    TempProgramFolder folder;
    QTemporaryDir outside;
    const QString path = TArchivio::pathFor(kNome);
    auto stato = [&](int schede, const QString &valore, quint32 seed) {
        FileSet set = statoDiProva(kNome, 1, seed % 5 + 1, seed);
        set.remove(kNome + QStringLiteral(".eur"));
        QList<TScheda> righe;
        for (int n = 1; n <= schede; ++n)
            righe << SchedeProva::numerata(n, {{TScheda::Valore, valore}});
        poniInsieme(kNome, set);
        SchedeProva::scriviArchivio(path, righe);
        return insiemeArchivio(kNome);
    };
    QString error;
    const QString zipA = outside.filePath(QStringLiteral("a.zip"));
    const QString zipB = outside.filePath(QStringLiteral("b.zip"));
    const FileSet a = stato(600, QStringLiteral("7,50"), 201);
    QVERIFY(FileSystem::copyAtomically(ScritturaBackup::esegui(kNome, 3, &error), zipA, &error));
    const FileSet b = stato(340, QStringLiteral("9,00"), 202);
    QVERIFY(FileSystem::copyAtomically(ScritturaBackup::esegui(kNome, 3, &error), zipB, &error));
    // The shortest of three restores is the measure (see killedBackup): one
    // measured in a busy moment made a run's every kill wait some forty
    // restores, and the test ran for 256 s.
    qint64 ripristino = std::numeric_limits<qint64>::max();
    for (int volta = 0; volta < 3; ++volta) {
        QElapsedTimer clock;
        clock.start();
        QVERIFY2(Ripristino::ripristina(volta % 2 ? zipB : zipA, kNome, 3, &error), qPrintable(error));
        ripristino = qMin(ripristino, clock.elapsed());
    }
    const int span = int(qMax<qint64>(40, ripristino * 8));
    // Cashed after both backups: neither has them.
    const QList<int> cassate{5, 17, 200, 339};
    for (int p : cassate) {
        TScheda s = SchedeProva::leggiScheda(path, p);
        s[TScheda::Incassato] = incassatoSi();
        SchedeProva::riscrivi(path, p, s);
        RegistroIncassi::registra(kNome, QDateTime(QDate(2026, 4, 1), QTime(10, 0, p % 60)), p,
                                  s[TScheda::Numero].trimmed(), s[TScheda::Valore].trimmed());
    }
    const QString log = kNome + QStringLiteral("_Incassi.csv");
    const QByteArray registro = SchedeProva::contenuto(folder.file(log));
    // A set as it must be after a restore: the backup's files, the log as
    // it is, and the records of the backup with those vouchers cashed.
    auto atteso = [&](const FileSet &set, int schede) {
        FileSet out = set;
        out.remove(kNome + QStringLiteral(".eur"));
        out.insert(log, registro);
        return std::make_pair(out, schede);
    };
    const auto attesoA = atteso(a, 600);
    const auto attesoB = atteso(b, 340);

    int finished = 0;
    int seenA = 0;
    int seenB = 0;
    const QDeadlineTimer tempo = tempoPerUccisioni();
    int kills = 0;
    for (int round = 0; ancora(round, kRestoreKillsAlmeno, kRestoreKills, tempo); kills = ++round) {
        const QString where = QStringLiteral("seed %1, kill %2: ").arg(seme()).arg(round);
        const int n = runAndKill({folder.path(), QStringLiteral("restore"), zipA, zipB}, span, &error);
        QVERIFY2(n >= 0, qPrintable(where + error));
        finished += n;
        // The next opening puts things in order.
        Ripristino::completaInterrotti();
        QVERIFY2(!QFileInfo::exists(Ripristino::cartellaLavoro(kNome)), qPrintable(where));
        FileSet now = insiemeArchivio(kNome);
        now.remove(kNome + QStringLiteral(".eur"));
        if (QFileInfo::exists(folder.file(log)))
            now.insert(log, SchedeProva::contenuto(folder.file(log)));
        const QList<TScheda> schede = SchedeProva::leggiArchivio(path);
        const bool isA = schede.size() == attesoA.second;
        const auto &exp = isA ? attesoA : attesoB;
        QVERIFY2(schede.size() == 600 || schede.size() == 340,
                 qPrintable(where + QStringLiteral("%1 records").arg(schede.size())));
        QVERIFY2(now == exp.first, qPrintable(where + QStringLiteral("a mix of files: %1 / %2")
                                                          .arg(QStringList(now.keys()).join(QLatin1Char(',')),
                                                               QStringList(exp.first.keys()).join(QLatin1Char(',')))));
        const QString valore = isA ? QStringLiteral("7,50") : QStringLiteral("9,00");
        for (int i = 0; i < schede.size(); ++i) {
            const bool cassata = cassate.contains(i + 1);
            if (schede.at(i)[TScheda::Valore].trimmed() != valore
                || (schede.at(i)[TScheda::Incassato].trimmed() == incassatoSi()) != cassata)
                QFAIL(qPrintable(where + QStringLiteral("record %1 is not as it must be").arg(i + 1)));
        }
        (isA ? seenA : seenB)++;
    }
    QVERIFY2(finished > 0, "no restore ever finished before a kill");
    qInfo("seed %u: %d kills; restores finished %d; after a kill the set of the first backup %d times, of the "
          "second %d; vouchers cashed twice 0, cashings lost 0 (every check above passed)",
          seme(), kills, finished, seenA, seenB);
}

// Another workstation cashes every voucher while this one restores a backup
// over and over: each cashing comes before a restore (which marks it again)
// or after it, so at the end every voucher has exactly one line in the log
// and its record is cashed. The cashier scans again after an "archive not
// accessible" or "changed meanwhile" message, as the window tells.
void TestInterruzioni::cashingDuringRestores()
{
    qInfo("seed %u (VELMORA_SEED replays it)", seme());
    const int kSchede = 150;
    AltraPostazione altra;
    altra.avvia(kSchede, 3, QStringLiteral("helper_incassa"), {QStringLiteral("ripeti")});
    if (QTest::currentTestFailed())
        return;
    const QString path = TArchivio::pathFor(kNome);
    const QString &zip = altra.zip;
    QProcess &cassa = altra.processo;
    QString error;
    Ripristino::Scelte scelte;
    scelte.riapplica = [](const QList<Ripristino::Incasso> &) { return true; };
    int ripristini = 0;
    QByteArray uscita;
    // The restores stop with a third of the vouchers still to cash, so that
    // nothing after the last one marks again what a cashing wrote into files
    // a restore had replaced.
    while (!cassa.waitForFinished(1) && uscita.count(" I\n") < kSchede * 2 / 3) {
        Ripristino::Resoconto resoconto;
        QVERIFY2(Ripristino::ripristina(zip, kNome, 3, &error, scelte, &resoconto),
                 qPrintable(QStringLiteral("restore %1: ").arg(ripristini) + error));
        ++ripristini;
        uscita += cassa.readAllStandardOutput();
    }
    QVERIFY2(cassa.waitForFinished(300000), "the cashing did not end");
    uscita += cassa.readAllStandardOutput();
    QVERIFY2(cassa.exitStatus() == QProcess::NormalExit && cassa.exitCode() == 0,
             qPrintable(QString::fromLocal8Bit(cassa.readAllStandardError())));

    QMap<int, QByteArray> esiti; // position: the outcome of each try, in order
    for (const QByteArray &riga : uscita.split('\n')) {
        const QList<QByteArray> c = riga.split(' ');
        if (c.size() == 2)
            esiti[c.at(0).toInt()] += c.at(1);
    }
    QMap<int, int> righeLog;
    for (const RegistroIncassi::Voce &v : RegistroIncassi::leggi(kNome))
        ++righeLog[v.posizione];
    const QList<TScheda> schede = SchedeProva::leggiArchivio(path);
    QCOMPARE(schede.size(), kSchede);
    QStringList persi;
    QStringList doppi;
    QStringList nonSegnati;
    int riprove = 0;
    for (int p = 1; p <= kSchede; ++p) {
        const QByteArray e = esiti.value(p);
        riprove += qMax(0, int(e.size()) - 1);
        if (righeLog.value(p) > 1 || e.count('I') > 1)
            doppi << QStringLiteral("%1 (%2 lines, tries %3)").arg(p).arg(righeLog.value(p)).arg(QString::fromLatin1(e));
        else if (righeLog.value(p) == 0)
            persi << QStringLiteral("%1 (tries %2)").arg(p).arg(QString::fromLatin1(e));
        if (schede.at(p - 1)[TScheda::Incassato].trimmed() != incassatoSi())
            nonSegnati << QStringLiteral("%1 (tries %2)").arg(p).arg(QString::fromLatin1(e));
    }
    const QString riassunto = QStringLiteral("seed %1: %2 restores during %3 cashings (%4 tries again); cashed "
                                             "twice %5, log lines lost %6, records left not cashed %7")
                                  .arg(seme())
                                  .arg(ripristini)
                                  .arg(kSchede)
                                  .arg(riprove)
                                  .arg(doppi.size())
                                  .arg(persi.size())
                                  .arg(nonSegnati.size());
    qInfo("%s", qPrintable(riassunto));
    QVERIFY2(doppi.isEmpty(), qPrintable(riassunto + QStringLiteral("; twice: ") + doppi.join(QStringLiteral(", "))));
    QVERIFY2(persi.isEmpty(), qPrintable(riassunto + QStringLiteral("; lost: ") + persi.join(QStringLiteral(", "))));
    QVERIFY2(nonSegnati.isEmpty(),
             qPrintable(riassunto + QStringLiteral("; not cashed: ") + nonSegnati.join(QStringLiteral(", "))));
    // At least one restore began while the cashing ran.
    QVERIFY2(ripristini >= 1, qPrintable(riassunto));
}

// Another workstation cashes every voucher while this one backs the archive
// up over and over: every backup succeeds and is one state of the archive
// and its log, each voucher its log shows paid cashed in its records and no
// other, the log whole lines that the log still has at the end.
void TestInterruzioni::cashingDuringBackups()
{
    qInfo("seed %u (VELMORA_SEED replays it)", seme());
    const int kSchede = 150;
    AltraPostazione altra;
    altra.avvia(kSchede, 2, QStringLiteral("helper_incassa"), {QStringLiteral("ripeti")});
    if (QTest::currentTestFailed())
        return;
    QProcess &cassa = altra.processo;
    QStringList falliti;
    QStringList incoerenti;
    QList<QByteArray> registri;
    int parziali = 0; // backups taken with some vouchers cashed and some not
    while (!cassa.waitForFinished(1) && registri.size() + falliti.size() < 5000) {
        QString error;
        const QString zip = ScritturaBackup::esegui(kNome, 2, &error);
        if (zip.isEmpty()) {
            falliti << QStringLiteral("backup %1: %2").arg(registri.size() + falliti.size()).arg(error);
            continue;
        }
        QTemporaryDir dove;
        ContenutoBackup c;
        QVERIFY2(LetturaBackup::esamina(zip, &c, &error) && LetturaBackup::estrai(zip, c, dove.path(), kNome, &error),
                 qPrintable(error));
        const QString log = dove.filePath(LetturaBackup::voceIncassi(kNome));
        const QByteArray registro = QFileInfo::exists(log) ? SchedeProva::contenuto(log) : QByteArray();
        QSet<int> cassate;
        const QList<TScheda> schede = SchedeProva::leggiArchivio(dove.filePath(NomiBackup::voceArchivio(kNome)));
        for (int i = 0; i < schede.size(); ++i)
            if (schede.at(i)[TScheda::Incassato].trimmed() == incassatoSi())
                cassate.insert(i + 1);
        const QSet<int> pagati = pagatiNelRegistro(registro);
        if (pagati != cassate)
            incoerenti << QStringLiteral("backup %1: %2 paid in its log, %3 cashed in its records")
                              .arg(registri.size())
                              .arg(pagati.size())
                              .arg(cassate.size());
        if (!cassate.isEmpty() && cassate.size() < kSchede)
            ++parziali;
        registri << registro;
        cassa.readAllStandardOutput();
    }
    QVERIFY2(cassa.state() == QProcess::NotRunning || cassa.waitForFinished(300000), "the cashing did not end");
    QVERIFY2(cassa.exitStatus() == QProcess::NormalExit && cassa.exitCode() == 0,
             qPrintable(QString::fromLocal8Bit(cassa.readAllStandardError())));
    const QByteArray finale = SchedeProva::contenuto(altra.folder.file(kNome + QStringLiteral("_Incassi.csv")));
    QCOMPARE(pagatiNelRegistro(finale).size(), kSchede);
    QStringList strappati;
    for (int i = 0; i < registri.size(); ++i)
        if ((!registri.at(i).isEmpty() && !registri.at(i).endsWith("\r\n")) || !finale.startsWith(registri.at(i)))
            strappati << QString::number(i);
    const QString riassunto = QStringLiteral("seed %1: %2 backups during %3 cashings (%4 with part of them); failed "
                                             "%5, log and records apart %6, log torn or not the log's start %7")
                                  .arg(seme())
                                  .arg(registri.size() + falliti.size())
                                  .arg(kSchede)
                                  .arg(parziali)
                                  .arg(falliti.size())
                                  .arg(incoerenti.size())
                                  .arg(strappati.size());
    qInfo("%s", qPrintable(riassunto));
    QVERIFY2(falliti.isEmpty(), qPrintable(riassunto + QStringLiteral("; ") + falliti.join(QStringLiteral("; "))));
    QVERIFY2(incoerenti.isEmpty(), qPrintable(riassunto + QStringLiteral("; ") + incoerenti.join(QStringLiteral("; "))));
    QVERIFY2(strappati.isEmpty(), qPrintable(riassunto + QStringLiteral("; backups ") + strappati.join(QLatin1Char(','))));
    // The backups ran through the cashing, not before or after it.
    QVERIFY2(parziali >= 3, qPrintable(riassunto));
}

void TestInterruzioni::cashingCutShortBeforeABackup_data()
{
    QTest::addColumn<bool>("conGiornale");
    // Ended at its first write to the archive: the log's line, the note
    // beside it and the record's overwrite journal are on the disk.
    QTest::newRow("killed at the record's write") << true;
    // A moment earlier: the line and the note, no journal yet.
    QTest::newRow("killed before the record's journal") << false;
}

// The cashing workstation was cut off in the middle of a cashing, and the
// next thing done on the archive is a backup (another workstation closing):
// the backup settles the cashing as the next cashing would, and carries a
// line only for a voucher its records show cashed.
void TestInterruzioni::cashingCutShortBeforeABackup()
{
    QFETCH(bool, conGiornale);
    TempProgramFolder folder;
    const QString path = TArchivio::pathFor(kNome);
    QList<TScheda> righe;
    for (int n = 1; n <= 3; ++n)
        righe << SchedeProva::numerata(n, {{TScheda::Valore, QStringLiteral("7,50")}});
    QVERIFY(SchedeProva::scriviArchivio(path, righe));
    QProcess cassa;
    cassa.start(QCoreApplication::applicationDirPath() + QStringLiteral("/helper_incassa"),
                {folder.path(), QStringLiteral("1"), QStringLiteral("ferma-alla-scrittura")});
    QVERIFY2(cassa.waitForFinished(60000), qPrintable(cassa.errorString()));
    QCOMPARE(cassa.exitCode(), 137);
    QCOMPARE(RegistroIncassi::leggi(kNome).size(), 1);
    const int posizione = RegistroIncassi::leggi(kNome).first().posizione;
    QVERIFY(QFileInfo::exists(RegistroIncassi::Sessione::percorsoSospeso(kNome)));
    QVERIFY(QFileInfo::exists(TArchivio::journalPathFor(path)));
    if (!conGiornale)
        QVERIFY(QFile::remove(TArchivio::journalPathFor(path)));

    QString error;
    const QString zip = ScritturaBackup::esegui(kNome, 3, &error);
    QVERIFY2(!zip.isEmpty(), qPrintable(error));
    QTemporaryDir dove;
    ContenutoBackup c;
    QVERIFY2(LetturaBackup::esamina(zip, &c, &error) && LetturaBackup::estrai(zip, c, dove.path(), kNome, &error),
             qPrintable(error));
    const QString log = dove.filePath(LetturaBackup::voceIncassi(kNome));
    QSet<int> cassate;
    const QList<TScheda> schede = SchedeProva::leggiArchivio(dove.filePath(NomiBackup::voceArchivio(kNome)));
    for (int i = 0; i < schede.size(); ++i)
        if (schede.at(i)[TScheda::Incassato].trimmed() == incassatoSi())
            cassate.insert(i + 1);
    const QSet<int> atteso = conGiornale ? QSet<int>{posizione} : QSet<int>();
    QCOMPARE(cassate, atteso);
    QCOMPARE(pagatiNelRegistro(QFileInfo::exists(log) ? SchedeProva::contenuto(log) : QByteArray()), atteso);
    // And the archive in place is settled the same way.
    QVERIFY(!QFileInfo::exists(RegistroIncassi::Sessione::percorsoSospeso(kNome)));
    QCOMPARE(pagatiNelRegistro(SchedeProva::contenuto(RegistroIncassi::percorso(kNome))), atteso);
}

// A second process saves cards (new ones appended, existing ones overwritten)
// as the workstation does while restores run back to back here. A save made
// before a restore is replaced by it, and is then in the backup of the
// current state the restore takes first; one made after it is in the
// restored archive. A save reported done that is in neither went into the
// file a restore moved aside.
void TestInterruzioni::savesDuringRestores()
{
    qInfo("seed %u (VELMORA_SEED replays it)", seme());
    AltraPostazione altra;
    altra.avvia(400, 1000, QStringLiteral("helper_salva"));
    if (QTest::currentTestFailed())
        return;
    const QString path = TArchivio::pathFor(kNome);
    const QString &zip = altra.zip;
    QProcess &salva = altra.processo;
    QString error;
    // At least 25 restores, and on until 60 saves were reported done among
    // them. A restore cut short is finished by the next one; each is a fault.
    const int kSalvate = 60;
    QStringList falliti;
    QByteArray uscita;
    int ripristini = 0;
    while ((ripristini < 25 || uscita.count('\n') < kSalvate) && ripristini < 500) {
        if (!Ripristino::ripristina(zip, kNome, 1000, &error))
            falliti << QStringLiteral("restore %1: %2").arg(ripristini).arg(error);
        ++ripristini;
        salva.waitForReadyRead(1);
        uscita += salva.readAllStandardOutput();
    }
    Ripristino::completaInterrotti();
    QVERIFY(SchedeProva::scriviFile(altra.folder.file(QStringLiteral("basta")), "1"));
    QVERIFY2(salva.waitForFinished(300000), "the saving did not end");
    uscita += salva.readAllStandardOutput();
    QVERIFY2(salva.exitStatus() == QProcess::NormalExit && salva.exitCode() == 0,
             qPrintable(QString::fromLocal8Bit(salva.readAllStandardError())));

    // Every card's mark found in the archive or in a backup.
    QSet<QString> trovate;
    auto raccogli = [&](const QList<TScheda> &schede) {
        for (const TScheda &s : schede)
            trovate.insert(s[TScheda::Luogo].trimmed());
    };
    raccogli(SchedeProva::leggiArchivio(path));
    const QList<Conservazione::Backup> backup = Conservazione::elenco(kNome);
    for (const Conservazione::Backup &b : backup) {
        QTemporaryDir dove;
        ContenutoBackup c;
        QVERIFY2(LetturaBackup::esamina(b.percorso, &c, &error)
                     && LetturaBackup::estrai(b.percorso, c, dove.path(), kNome, &error),
                 qPrintable(b.file + QStringLiteral(": ") + error));
        raccogli(SchedeProva::leggiArchivio(dove.filePath(NomiBackup::voceArchivio(kNome))));
    }
    QStringList perse;
    int salvate = 0;
    for (const QByteArray &riga : uscita.split('\n')) {
        const QList<QByteArray> c = riga.split(' ');
        if (c.size() != 2)
            continue;
        ++salvate;
        if (!trovate.contains(QStringLiteral("S") + QString::fromLatin1(c.at(0))))
            perse << QStringLiteral("%1 (position %2)").arg(QString::fromLatin1(c.at(0)), QString::fromLatin1(c.at(1)));
    }
    const QString riassunto = QStringLiteral("seed %1: %2 saves reported done during %3 restores (%4 backups read); "
                                             "lost %5, restores failed %6")
                                  .arg(seme())
                                  .arg(salvate)
                                  .arg(ripristini)
                                  .arg(backup.size())
                                  .arg(perse.size())
                                  .arg(falliti.size());
    qInfo("%s", qPrintable(riassunto));
    QVERIFY2(falliti.isEmpty(), qPrintable(riassunto + QStringLiteral("; failed: ") + falliti.join(QStringLiteral("; "))));
    QVERIFY2(perse.isEmpty(), qPrintable(riassunto + QStringLiteral(": ") + perse.join(QStringLiteral(", "))));
    // The saves ran through the restores, not before or after them all.
    QVERIFY2(salvate >= kSalvate, qPrintable(riassunto));
}

QTEST_GUILESS_MAIN(TestInterruzioni)
#include "tst_interruzioni.moc"
