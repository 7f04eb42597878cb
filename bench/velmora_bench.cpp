// Times what the user waits for on large archives, beside a plain read of the
// archive file and SQLite answering the same questions over the same records.
//
//   velmora_bench [--cartella DIR] [--dimensioni 10000,100000] [--ripetizioni N] [--solo-backup]
//                 [--misure tutte,finestra_tutte,...]   (only these rows)
//
// The rows named finestra_* drive the windows themselves, offscreen, through
// the scripted stand-in for the user: from the button to the first painted
// list, or to the renamed export file.
//
// Each measurement runs in a child process of its own, so that its peak
// memory (the growth of the child's peak resident size, VmHWM, over what it
// had before the first pass) is its own. Times are medians over the passes, with
// the files in the page cache.
#include "archive/Scheda.h"
#include "bench/Generatore.h"
#include "bench/Misure.h"
#include "bench/MisureServer.h"
#include "platform/HeldFile.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The peak resident size of this process image, in kB. Not getrusage: its
// maxrss survives exec, so a child would start with its parent's peak.
long piccoKb()
{
    // The line looks like "VmHWM:   12345 kB": mid(6) drops the label, trimming and splitting
    // leave 12345. When the file cannot be opened or has no such line the result is 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

QString argomento(const QStringList &args, const QString &nome, const QString &predefinito = QString())
{
    // The value is the argument right after the first occurrence of the name. A name that is
    // absent, or stands last with nothing after it, gives the default.
    const int i = args.indexOf(nome);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : predefinito;
}

double mediana(std::vector<double> v)
{
    // Needs at least one value. With an even count it takes the upper of the two middle ones: of 4
    // sorted times, index 2, the third smallest.
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The child: one measurement, its figures on one line.
int misura(const QStringList &args)
{
    // Names are looked up in the general table first, then among the server measurements, so a
    // name present in both would mean the general one.
    const Misura *m = trovaMisura(argomento(args, QStringLiteral("--misura")));
    if (!m)
        m = trovaMisuraServer(argomento(args, QStringLiteral("--misura")));
    if (!m) {
        std::fprintf(stderr, "unknown measurement\n");
        return 2;
    }
    Contesto c;
    c.cartella = argomento(args, QStringLiteral("--cartella"));
    c.nome = argomento(args, QStringLiteral("--nome"));
    c.schede = argomento(args, QStringLiteral("--schede")).toInt();
    // Paths are made by plain joining, so --cartella must end with a slash; pilota adds it before
    // it starts a child.
    c.archivio = c.cartella + c.nome + QStringLiteral(".eur");
    c.db = c.cartella + c.nome + QStringLiteral(".db");
    ProgramFolder::setOverride(c.cartella);
    const int ripetizioni = argomento(args, QStringLiteral("--ripetizioni"), QStringLiteral("5")).toInt();
    // Cheap operations: many passes per timed batch.
    const int passi = m->singola ? 300 : 1;

    try {
        // All preparation comes before the base reading, so its memory is not counted as growth.
        // Since the reading is a peak, a pass that stays below what the preparation once reached
        // shows no growth at all.
        if (m->prepara)
            m->prepara(c);
        preparaMisura(*m, c);
        const long base = piccoKb();
        std::vector<double> tempi;
        int righe = 0;
        QElapsedTimer timer;
        for (int r = 0; r < ripetizioni; ++r) {
            // The file an export replaced is removed on a thread of its own
            // after the user's wait; a pass started at once would share the
            // cores with that removal, which a user exporting once never sees.
            HeldFile::waitForAll();
            // Restarted for each repetition, after the wait above, so one repetition yields one
            // entry in tempi.
            timer.start();
            for (int p = 0; p < passi; ++p) {
                // The result lives until the end of this loop body. The last pass of a batch is
                // therefore freed after the clock is read, while in a batch of 300 the freeing of
                // the first 299 falls inside the time.
                Risultato risultato = m->esegui(c);
                if (p + 1 == passi) {
                    // Only the clock's stop is the user's wait; freeing comes after.
                    tempi.push_back(risultato.ms >= 0 ? risultato.ms : timer.nsecsElapsed() / 1e6 / passi);
                    righe = risultato.righe;
                }
            }
        }
        // Read before ripristina, so that undoing the changes cannot raise the reported peak.
        const long picco = piccoKb();
        // Runs once after all repetitions, not between them: with 5 repetitions srv_accoda has
        // appended 1,500 records by now, and the later passes work on a slightly longer archive.
        if (m->ripristina)
            m->ripristina(c);
        // lancia reads this line back by its key names, so a key renamed here must be renamed
        // there too. The six decimals keep operations of a few nanoseconds visible.
        std::printf("ms=%.6f righe=%d picco_kb=%ld base_kb=%ld\n", mediana(tempi), righe, picco, base);
    } catch (const std::exception &e) {
        // The parent forwards this stream to the terminal, and the exit code 1 turns the figure
        // into "failed".
        std::fprintf(stderr, "%s: %s\n", m->nome, e.what());
        return 1;
    }
    return 0;
}

// What the parent keeps of one child's run. The defaults describe a failure, so lancia can return
// it untouched when the child gave nothing usable.
struct Cifre
{
    bool ok = false;
    double ms = 0;
    // Whatever the operation counts: lines or records for most rows, kB of output for the backup
    // and the compressors.
    int righe = 0;
    double piccoMb = 0;
};

Cifre lancia(const QString &nomeMisura, const QString &cartella, const QString &nome, int schede,
             int ripetizioni)
{
    QProcess p;
    // Only the error stream passes through to the terminal; standard output stays with the parent,
    // which parses it.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this same program again. The --misura option is what makes main act as the child, and
    // the child inherits the environment, including the server connection string that
    // preparaServer puts there.
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--misura"), nomeMisura, QStringLiteral("--cartella"), cartella,
             QStringLiteral("--nome"), nome, QStringLiteral("--schede"), QString::number(schede),
             QStringLiteral("--ripetizioni"), QString::number(ripetizioni)});
    Cifre c;
    // No time limit, as large archives may take long. A child that cannot be started also ends
    // here, with ok still false.
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return c;
    QHash<QString, QString> valori;
    // For "ms=12.5 righe=100 picco_kb=92160 base_kb=40960" the parts give 12.5 ms, 100 rows and
    // (92160 - 40960) / 1024 = 50 MB of growth.
    for (const QString &part : QString::fromLatin1(p.readAllStandardOutput()).simplified().split(QLatin1Char(' '))) {
        const int eq = part.indexOf(QLatin1Char('='));
        // Skips parts without a key, such as the single empty part that splitting an empty output
        // gives.
        if (eq > 0)
            valori.insert(part.left(eq), part.mid(eq + 1));
    }
    // An exit code of 0 is not enough: without a time in the output the measurement counts as
    // failed.
    c.ok = valori.contains(QStringLiteral("ms"));
    c.ms = valori.value(QStringLiteral("ms")).toDouble();
    c.righe = valori.value(QStringLiteral("righe")).toInt();
    c.piccoMb = qMax(0.0, (valori.value(QStringLiteral("picco_kb")).toDouble()
                           - valori.value(QStringLiteral("base_kb")).toDouble()) / 1024.0);
    return c;
}

// One line of the main table: the same question answered by the program, by a plain read of the
// file and by SQLite. The three names are those a child is started with.
struct Riga
{
    const char *titolo;
    // Also the name that --misure selects the row by; the names of the other two columns select
    // nothing there.
    const char *velmora;
    const char *file;
    const char *sqlite;
    // Only chooses the unit printed, microseconds instead of milliseconds. Whether passes are
    // batched is decided by Misura::singola.
    bool micro;
};

// In the order they run: the appends last, since they change the files.
const Riga kRighe[] = {
    {"Unpaid summary", "riepilogo", "file", "sql_riepilogo", false},
    {"Unpaid summary with its total", "riepilogo_totale", "file", "sql_riepilogo", false},
    {"Summary per place and month", "valori", "file", "sql_valori", false},
    {"Search, two filters", "ricerca", "file", "sql_ricerca", false},
    {"All lines (no filter)", "tutte", "file", "sql_tutte", false},
    {"Export archive, .xls", "esporta", "file", "sql_esporta", false},
    {"Export archive, .xlsx", "esporta_xlsx", "file", "sql_esporta", false},
    {"Window: unpaid summary", "finestra_riepilogo", "file", "sql_riepilogo", false},
    {"Window: search, all", "finestra_tutte", "file", "sql_tutte", false},
    {"Window: export, .xls", "finestra_esporta", "file", "sql_esporta", false},
    {"Show last record", "ultima", "file_ultima", "sql_ultima", true},
    {"Append one record", "accoda", "file_accoda", "sql_accoda", true},
};

QString tempo(const Cifre &c, bool micro)
{
    if (!c.ok)
        return QStringLiteral("failed");
    // 0.0123 ms is printed as "12.3 us" when micro is set, otherwise as "0.0 ms".
    return micro ? QStringLiteral("%1 us").arg(c.ms * 1000, 0, 'f', 1)
                 : QStringLiteral("%1 ms").arg(c.ms, 0, 'f', 1);
}

QString memoria(const Cifre &c) { return c.ok ? QStringLiteral("%1 MB").arg(c.piccoMb, 0, 'f', 1) : QString(); }

QString rapporto(const Cifre &a, const Cifre &b)
{
    // a relative to b: 30 ms against 20 ms gives "1.50x", so above 1 means a is slower. A dash
    // stands where either side failed or b took no measurable time.
    return a.ok && b.ok && b.ms > 0 ? QStringLiteral("%1x").arg(a.ms / b.ms, 0, 'f', 2) : QStringLiteral("-");
}

// Flushed at each line, so that a finished row shows while the next measurement is still running,
// even when the output goes to a pipe or a file.
void stampa(const QString &line) { std::printf("%s\n", qPrintable(line)); std::fflush(stdout); }

// The parent: generates the archives, starts a child for each figure and prints the tables. A
// failed measurement does not stop the run; it is remembered in tutteOk and makes the exit code 1.
int pilota(const QStringList &args)
{
    // Made absolute and closed with a slash, since every file name below, and in the children, is
    // simply appended to it.
    const QString cartella = QDir(argomento(args, QStringLiteral("--cartella"), QDir::currentPath()
                                                                                  + QStringLiteral("/bench-data")))
                                 .absolutePath() + QLatin1Char('/');
    QDir().mkpath(cartella);
    QList<int> dimensioni;
    for (const QString &d : argomento(args, QStringLiteral("--dimensioni"), QStringLiteral("10000,100000"))
                                .split(QLatin1Char(','), Qt::SkipEmptyParts))
        dimensioni << d.toInt();
    // --solo-backup: only the backup table (its figures need no SQLite run).
    const bool soloBackup = args.contains(QStringLiteral("--solo-backup"));
    // 0 stands for "not given"; each table then picks its own number of repetitions.
    const int ripetizioniRichieste = argomento(args, QStringLiteral("--ripetizioni"), QStringLiteral("0")).toInt();
    // An empty list means everything. Besides the rows of kRighe it can name whole groups:
    // trova_numero, backup, server and lotto.
    const QStringList scelte = argomento(args, QStringLiteral("--misure")).split(QLatin1Char(','), Qt::SkipEmptyParts);

    bool tutteOk = true;
    for (int n : dimensioni) {
        const QString nome = QStringLiteral("Bench%1").arg(n);
        TempiGenerazione tempiGen;
        QString error;
        // Ends the whole run, unlike a failed measurement, because every row for this size works
        // on these two files.
        if (!generaArchivio(cartella + nome + QStringLiteral(".eur"), cartella + nome + QStringLiteral(".db"), n,
                            &tempiGen, &error)) {
            std::fprintf(stderr, "cannot generate %d records: %s\n", n, qPrintable(error));
            return 1;
        }
        const double archivioMb = QFileInfo(cartella + nome + QStringLiteral(".eur")).size() / 1048576.0;
        const double dbMb = QFileInfo(cartella + nome + QStringLiteral(".db")).size() / 1048576.0;
        stampa(QString());
        stampa(QStringLiteral("== %L1 records: archive %2 MB written in %3 ms (encode + TArchivio), "
                              "SQLite %4 MB loaded in %5 ms ==")
                   .arg(n).arg(archivioMb, 0, 'f', 1).arg(tempiGen.archivioMs, 0, 'f', 0)
                   .arg(dbMb, 0, 'f', 1).arg(tempiGen.sqliteMs, 0, 'f', 0));
        // Fewer repetitions from a million records up, where each one takes long; an explicit
        // --ripetizioni overrides both.
        const int ripetizioni = ripetizioniRichieste > 0 ? ripetizioniRichieste : (n >= 1000000 ? 3 : 5);
        // A negative width aligns left, a positive one right. The rows printed below use the same
        // widths and must change together with this header.
        stampa(QStringLiteral("%1 | %2 %3 | %4 %5 | %6 %7 | %8 %9 | %10")
                   .arg(QStringLiteral("Operation"), -22)
                   .arg(QStringLiteral("Velmora"), 11).arg(QStringLiteral("peak"), 9)
                   .arg(QStringLiteral("File read"), 11).arg(QStringLiteral("peak"), 9)
                   .arg(QStringLiteral("SQLite"), 11).arg(QStringLiteral("peak"), 9)
                   .arg(QStringLiteral("V/File"), 8).arg(QStringLiteral("V/SQLite"), 8)
                   .arg(QStringLiteral("rows V / SQLite")));
        stampa(QString(130, QLatin1Char('-')));
        // Figures already taken for this size. Several rows share a measurement: "file" stands in
        // ten of them and "sql_riepilogo" in three, and each is run once. Being local to the loop
        // body, the figures of one size cannot show up under another.
        QHash<QString, Cifre> fatte;
        auto cifre = [&](const char *misura) {
            const QString key = QString::fromLatin1(misura);
            // A failure is kept like any other result, so a failed measurement is not tried again
            // for the next row.
            if (!fatte.contains(key))
                fatte.insert(key, lancia(key, cartella, nome, n, ripetizioni));
            return fatte.value(key);
        };
        for (const Riga &r : kRighe) {
            if (soloBackup)
                break;
            if (!scelte.isEmpty() && !scelte.contains(QLatin1String(r.velmora)))
                continue;
            const Cifre f = cifre(r.file);
            const Cifre v = cifre(r.velmora);
            const Cifre s = cifre(r.sqlite);
            tutteOk = tutteOk && v.ok && f.ok && s.ok;
            QString righe = QStringLiteral("%L1 / %L2").arg(v.righe).arg(s.righe);
            // Counts are compared only when both sides worked, as a failed one holds 0. A mismatch
            // marks the row but leaves the exit code alone.
            if (v.ok && s.ok && v.righe != s.righe)
                righe += QStringLiteral("  MISMATCH");
            stampa(QStringLiteral("%1 | %2 %3 | %4 %5 | %6 %7 | %8 %9 | %10")
                       .arg(QString::fromLatin1(r.titolo), -22)
                       .arg(tempo(v, r.micro), 11).arg(memoria(v), 9)
                       .arg(tempo(f, r.micro), 11).arg(memoria(f), 9)
                       .arg(tempo(s, r.micro), 11).arg(memoria(s), 9)
                       .arg(rapporto(v, f), 8).arg(rapporto(v, s), 8)
                       .arg(righe));
        }
        // Printed for each size whatever --misure or --solo-backup select; its outcome does not
        // enter tutteOk.
        const Cifre flusso = cifre("file_flusso");
        stampa(QStringLiteral("(the archive read through one reused 1 MB buffer instead: %1, peak %2)")
                   .arg(tempo(flusso, false), memoria(flusso)));
        if (!soloBackup && (scelte.isEmpty() || scelte.contains(QLatin1String("trova_numero")))) {
            const Cifre indice = cifre("indice_numeri");
            const Cifre trova = cifre("trova_numero");
            // Beyond running without error, the search has to find exactly one voucher.
            tutteOk = tutteOk && indice.ok && trova.ok && trova.righe == 1;
            stampa(QStringLiteral("Cashing: number index built in %1 (peak %2); a voucher typed as number and code "
                                  "found and checked in %3")
                       .arg(tempo(indice, false), memoria(indice), tempo(trova, true)));
        }
        if (soloBackup || scelte.isEmpty() || scelte.contains(QLatin1String("backup"))) {
            // Backup beside the usual compressors, on the same file in the same run.
            stampa(QString());
            stampa(QStringLiteral("%1 | %2 %3 | %4 | %5").arg(QStringLiteral("Backup of the archive"), -30)
                       .arg(QStringLiteral("time"), 11).arg(QStringLiteral("peak"), 9)
                       .arg(QStringLiteral("output"), 11).arg(QStringLiteral("time / zip -1"), 13));
            stampa(QString(84, QLatin1Char('-')));
            // The base of the last column, taken first. The "zip -1" row finds the same figures in
            // fatte and so shows 1.00x.
            const Cifre zip1 = cifre("zip_1");
            const std::pair<const char *, const char *> compressori[] = {
                {"Velmora backup (verified)", "backup"}, {"gzip -1", "gzip_1"}, {"zip -1", "zip_1"},
                {"zip -1, then sync of its file", "zip_1_sync"}};
            for (const auto &[titolo, misura] : compressori) {
                const Cifre b = cifre(misura);
                tutteOk = tutteOk && b.ok;
                stampa(QStringLiteral("%1 | %2 %3 | %4 | %5").arg(QString::fromLatin1(titolo), -30)
                           .arg(tempo(b, false), 11).arg(memoria(b), 9)
                           .arg(b.ok ? QStringLiteral("%1 MB").arg(b.righe / 1024.0, 0, 'f', 1) : QString(), 11)
                           .arg(rapporto(b, zip1), 13));
        }
        }
    }
    // Runs after the loop over the sizes because it copies the archives generated there to the
    // server.
    if (!soloBackup && (scelte.isEmpty() || scelte.contains(QLatin1String("server")))) {
        // The same archives on a database server of the bench's own, beside
        // the program folder's files, through the one archive interface.
        stampa(QString());
        stampa(QStringLiteral("%1 | %2 | %3 %4 | %5 %6 | %7").arg(QStringLiteral("Server store"), -40)
                   .arg(QStringLiteral("records"), 9)
                   .arg(QStringLiteral("files"), 11).arg(QStringLiteral("peak"), 9)
                   .arg(QStringLiteral("server"), 11).arg(QStringLiteral("peak"), 9)
                   .arg(QStringLiteral("server/files"), 12));
        stampa(QString(116, QLatin1Char('-')));
        struct RigaServer
        {
            const char *titolo;
            const char *file;
            const char *server;
            bool micro;
        };
        // Appends and batches come last, as they change both stores; each of those measurements
        // has a ripristina that cuts its store back to the n records.
        const RigaServer righe[] = {
            {"Every record read, cold (no copy)", "srv_file_lettura", "srv_lettura_fredda", false},
            {"Every record read, copy file current at program start", "srv_file_lettura", "srv_lettura_avvio", false},
            {"Every record read, copy current", "srv_file_lettura", "srv_lettura", false},
            {"Every record read, after 1 change", "srv_file_lettura", "srv_lettura_cambio", false},
            {"Summary per place and month, cold", "srv_file_valori", "srv_valori_freddi", false},
            {"Summary, copy file current at program start", "srv_file_valori", "srv_valori_avvio", false},
            {"Summary, copy current", "srv_file_valori", "srv_valori", false},
            {"Summary, after 1 change", "srv_file_valori", "srv_valori_cambio", false},
            {"Append one record", "srv_file_accoda", "srv_accoda", true},
            {"Batch of 10,000 vouchers", "srv_file_lotto", "srv_lotto", false},
        };
        for (int n : dimensioni) {
            Contesto c;
            c.cartella = cartella;
            c.nome = QStringLiteral("Bench%1").arg(n);
            c.archivio = cartella + c.nome + QStringLiteral(".eur");
            c.schede = n;
            QElapsedTimer carico;
            carico.start();
            // Must precede the children of this size: it puts the archive on the server and makes
            // sure the connection string is in the environment they inherit. On failure the
            // remaining sizes are skipped too, but the monthly run below still takes place.
            if (const QString perche = preparaServer(c); !perche.isEmpty()) {
                std::fprintf(stderr, "the server store is not measured: %s\n", qPrintable(perche));
                tutteOk = false;
                break;
            }
            const double caricoMs = double(carico.elapsed());
            const int ripetizioni = ripetizioniRichieste > 0 ? ripetizioniRichieste : (n >= 1000000 ? 3 : 5);
            for (const RigaServer &r : righe) {
                // Started directly, without the fatte cache: the file side is measured anew for
                // each row, right before the server side it is compared with.
                const Cifre f = lancia(QString::fromLatin1(r.file), cartella, c.nome, n, ripetizioni);
                const Cifre v = lancia(QString::fromLatin1(r.server), cartella, c.nome, n, ripetizioni);
                tutteOk = tutteOk && f.ok && v.ok;
                stampa(QStringLiteral("%1 | %L2 | %3 %4 | %5 %6 | %7").arg(QString::fromLatin1(r.titolo), -40)
                           .arg(n, 9)
                           .arg(tempo(f, r.micro), 11).arg(memoria(f), 9)
                           .arg(tempo(v, r.micro), 11).arg(memoria(v), 9)
                           .arg(rapporto(v, f), 12));
            }
            stampa(QStringLiteral("(the %L1 records put on the server by one COPY in %2 ms)").arg(n).arg(caricoMs, 0, 'f', 0));
        }
    }
    // Its sizes are fixed and do not follow --dimensioni.
    if (!soloBackup && (scelte.isEmpty() || scelte.contains(QLatin1String("lotto")))) {
        // The monthly run, on archives of its own, at two sizes: the peak
        // shows whether memory grows with the batch.
        stampa(QString());
        stampa(QStringLiteral("%1 | %2 %3").arg(QStringLiteral("Monthly run"), -44)
                   .arg(QStringLiteral("time"), 11).arg(QStringLiteral("peak"), 9));
        stampa(QString(68, QLatin1Char('-')));
        // Each line is a child of its own, so the print measurements cannot rely on the issue
        // rows: preparaStampaCento and preparaStampaMille issue their batch again.
        const std::pair<const char *, const char *> lotti[] = {
            {"Issue 1,000 vouchers (10 x 100) with logos", "lotto_emetti_1000"},
            {"Issue 10,000 vouchers (100 x 100) with logos", "lotto_emetti_10000"},
            {"Print 100 vouchers to one PDF", "lotto_stampa_100"},
            {"Print 1,000 vouchers to one PDF", "lotto_stampa_1000"}};
        for (const auto &[titolo, misura] : lotti) {
            // Name and record count only fill the command line; the functions in
            // MisureEmissione.cpp ignore their Contesto and derive the archive's name from the
            // batch size.
            const Cifre l = lancia(QString::fromLatin1(misura), cartella, QStringLiteral("Lotto"), 0,
                                   ripetizioniRichieste > 0 ? ripetizioniRichieste : 3);
            tutteOk = tutteOk && l.ok;
            stampa(QStringLiteral("%1 | %2 %3").arg(QString::fromLatin1(titolo), -44)
                       .arg(tempo(l, false), 11).arg(memoria(l), 9));
        }
    }
    stampa(QString());
    stampa(QStringLiteral("Times: median of the passes, files in the page cache; the search filters are "
                          "Dipendente \"%1\" and Citt\u00E0 \"%2\".")
               .arg(filtroDipendente(), filtroCitta()));
    stampa(QStringLiteral("Peak: growth of the process's peak resident memory during the operation, "
                          "its result still held (a list window keeps its lines)."));
    stampa(QStringLiteral("SQLite steps through every row and reads each column's text, but keeps nothing; "
                          "its export is that full read, not a file."));
    return tutteOk ? 0 : 1;
}

}

namespace {
// Lists what a user may give. --misura, --nome and --schede are accepted as well, but are meant
// for the children that lancia starts.
const char kUso[] =
    "uso: velmora_bench [--cartella DIR] [--dimensioni 10000,100000] [--ripetizioni N] [--solo-backup]\n"
    "                   [--misure tutte,finestra_tutte,...]\n"
    "Genera gli archivi di prova in DIR (predefinita: ./bench-data) e stampa le tabelle.\n";

// Refuses what it does not know before anything is generated: a mistyped
// option would otherwise start a full run that writes gigabytes.
bool argomentiNoti(int argc, char **argv, bool *aiuto)
{
    // Children pass through the same check, so an option added to the command line in lancia must
    // be added here too; otherwise each child exits with 2 and every row reads "failed".
    static const char *const conValore[] = {"--cartella", "--dimensioni", "--ripetizioni", "--misure",
                                            "--misura",   "--nome",       "--schede"};
    for (int i = 1; i < argc; ++i) {
        // Help also returns false, so that main stops; aiuto tells it apart from a refusal.
        if (qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0) {
            *aiuto = true;
            return false;
        }
        if (qstrcmp(argv[i], "--solo-backup") == 0)
            continue;
        bool noto = false;
        for (const char *opzione : conValore)
            noto = noto || qstrcmp(argv[i], opzione) == 0;
        // Refuses an unknown option and also a known one that stands last without its value.
        if (!noto || i + 1 >= argc)
            return false;
        // Steps over the value, which is not checked: "--dimensioni" followed by anything is
        // accepted here.
        ++i;
    }
    return true;
}
}

// The arguments are checked first, then the application object is chosen, then --misura decides
// between the child (misura) and the parent (pilota).
int main(int argc, char **argv)
{
    bool aiuto = false;
    // Works on the raw arguments, before Qt sees them, so Qt's own command line options are
    // refused as well.
    if (!argomentiNoti(argc, argv, &aiuto)) {
        std::fputs(kUso, aiuto ? stdout : stderr);
        // Help that was asked for is a success on standard output; a refused command line gives 2
        // on the error stream.
        return aiuto ? 0 : 2;
    }
    // The windows are measured offscreen; the figures need no screen.
    bool finestre = false;
    // Only a child can match, as the parent has no --misura. The batch measurements need a GUI
    // application too, because they draw text and print; 9 and 6 are the lengths of the two
    // prefixes.
    for (int i = 1; i + 1 < argc; ++i)
        finestre = finestre || (qstrcmp(argv[i], "--misura") == 0 && (qstrncmp(argv[i + 1], "finestra_", 9) == 0
                                                                        || qstrncmp(argv[i + 1], "lotto_", 6) == 0));
    std::unique_ptr<QCoreApplication> app;
    if (finestre) {
        // Has to be set before the QApplication is constructed, which is when the platform plugin
        // is chosen.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The offscreen platform's notices would only clutter the table.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            // Debug, info and warning messages are dropped; critical and fatal ones still reach
            // the terminal through the parent.
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "%s\n", qPrintable(text));
        });
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    const QStringList args = app->arguments();
    if (args.contains(QStringLiteral("--misura")))
        return misura(args);
    return pilota(args);
}
