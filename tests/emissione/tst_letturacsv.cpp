/*
 * Checks how an employee list in CSV form becomes rows, or a precise refusal, without opening a
 * window. The reader can go straight from bytes or a path to rows, or stop at a table of heading
 * and records; a choice of source for each field then turns that table into rows. The choice may
 * come from the column names, from the user or from an .ini file that remembers an earlier one.
 * The tests compare the rows, line numbers and messages in full where they can, so a changed word
 * in a message fails here. They share no state: each builds its own bytes or temporary folder.
 */
#include "emissione/ColonneFile.h"
#include "emissione/LetturaCsv.h"
#include "text/IniProfile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <future>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Most tests are pairs: the function ending in _data lists the named cases, and the one without
// the suffix runs once for each.
class TestLetturaCsv : public QObject
{
    Q_OBJECT
private slots:
    void leggeFile_data();
    void leggeFile();
    void rifiutaFile_data();
    void rifiutaFile();
    void troppeRighe();
    void fileSuDisco();
    void tuttiIProblemi();
    void abbinamentoAutomatico_data();
    void abbinamentoAutomatico();
    void sceltaApplicata();
    void sceltaRicordataPerArchivio();
    void dipendenteRipetuto();
    void nonUnFile_data();
    void nonUnFile();
};

// The length is found by looking for the terminating zero, so bytes that contain zeros are built
// below with an explicit size instead.
static QByteArray utf8(const char *text) { return QByteArray(text); }

void TestLetturaCsv::leggeFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Expected: rows as "riga|dipendente|via|citta|cellulare|beneficiario", one per row.
    QTest::addColumn<QStringList>("attese");

    // The plain case: every column present, in the program's order.
    QTest::newRow("punto e virgola, UTF-8")
        << utf8("Dipendente;Via;Citt\xC3\xA0;Cellulare;Beneficiario\nRossi Mario;Via Roma 1;Forl\xC3\xAC;333;Rossi\n")
        << QStringList{QStringLiteral("2|Rossi Mario|Via Roma 1|Forl\u00EC|333|Rossi")};
    // Neither the BOM nor the carriage returns may end up in the text. The literal is split after
    // the BOM because the "D" that follows is also a hex digit.
    QTest::newRow("UTF-8 con BOM, righe CRLF")
        << utf8("\xEF\xBB\xBF" "Dipendente;Beneficiario\r\nN\xC3\xA8ri;Ditta\r\nBianchi;B\r\n")
        << QStringList{QStringLiteral("2|N\u00E8ri||||Ditta"), QStringLiteral("3|Bianchi||||B")};
    // The accented bytes are not valid UTF-8, so the text is read as Windows-1252, where 0x80 is
    // the euro sign. The Beneficiario column may be missing at this stage and is read as empty.
    QTest::newRow("Windows-1252")
        << QByteArray("Dipendente;Citt\xE0\nForl\xEC \x80;Cant\xF9\n")
        << QStringList{QStringLiteral("2|Forl\u00EC \u20AC||Cant\u00F9||")};
    // Inside quotes a comma is data, and a doubled quote stands for one.
    QTest::newRow("virgola e virgolette")
        << utf8("Dipendente,Via,Beneficiario\n\"Rossi, Mario\",\"Via \"\"Nuova\"\", 3\",X\n")
        << QStringList{QStringLiteral("2|Rossi, Mario|Via \"Nuova\", 3|||X")};
    // The unknown column Note is ignored, and a record with fewer fields than the heading is
    // accepted with the rest empty.
    QTest::newRow("tabulazione, campi mancanti")
        << utf8("Cellulare\tDipendente\tNote\n333 1\tVerdi\n")
        << QStringList{QStringLiteral("2|Verdi|||333 1|")};
    QTest::newRow("a capo tra virgolette, la riga dopo conta")
        << utf8("Dipendente;Via\n\"Rossi\";\"Via\nRoma\"\nBianchi;x\n")
        << QStringList{QStringLiteral("2|Rossi|Via\nRoma|||"), QStringLiteral("4|Bianchi|x|||")};
    // Column names are compared without outer spaces, case or accents, and blank lines at the end
    // add no rows.
    QTest::newRow("intestazione senza maiuscole ne accenti, spazi")
        << utf8("  DIPENDENTE ; citta ; BeneFiciario \nA;B;C\n\n\n")
        << QStringList{QStringLiteral("2|A||B||C")};
    // The accent is a separate combining character after the "a"; the name must match all the
    // same.
    QTest::newRow("intestazione con accento scomposto")
        << utf8("Dipendente;Citta\xCC\x80\nA;Rimini\n") << QStringList{QStringLiteral("2|A||Rimini||")};
    // The separator is the semicolon of the heading, so the comma in the address remains part of
    // the text.
    QTest::newRow("virgola nei dati con punto e virgola come separatore")
        << utf8("Dipendente;Via\nRossi;Via Po, 2\n") << QStringList{QStringLiteral("2|Rossi|Via Po, 2|||")};
    // Blank lines anywhere are left out; rows keep their line numbers.
    QTest::newRow("riga vuota in mezzo")
        << utf8("Dipendente;Via\nA;b\n;\nC;d\n")
        << QStringList{QStringLiteral("2|A|b|||"), QStringLiteral("4|C|d|||")};
    QTest::newRow("righe vuote prima e in mezzo, CRLF")
        << utf8("\r\n ; \r\nDipendente;Via\r\n\r\nA;b\r\n\r\n\r\nC;d\r\n")
        << QStringList{QStringLiteral("5|A|b|||"), QStringLiteral("8|C|d|||")};
    // The payroll program's own export: Cognome and Nome joined, the other
    // names recognised, the unknown columns left out.
    QTest::newRow("esportazione paghe")
        << utf8("Matricola;Cognome;Nome;Indirizzo;CAP;Comune;Prov;Telefono;Codice fiscale\n"
                "0012;Rossi;Mario;Via Roma 1;47121;Forl\xC3\xAC;FC;333 1234567;RSSMRA80A01D704X\n"
                "0013;De Luca; Anna Maria ;Corso Italia 5;00100;Roma;RM;;DLCNMR\n")
        << QStringList{QStringLiteral("2|Rossi Mario|Via Roma 1|Forl\u00EC|333 1234567|"),
                       QStringLiteral("3|De Luca Anna Maria|Corso Italia 5|Roma||")};
    // Other names for the same columns are accepted, with case, accents and the final point of
    // "Cell." making no difference.
    QTest::newRow("altri nomi in maiuscolo, con accenti e punti")
        << utf8("NOMINATIVO,LOCALIT\xC3\x80,Cell.,Ragione sociale\nBianchi Ugo,Rimini,339,ACME S.r.l.\n")
        << QStringList{QStringLiteral("2|Bianchi Ugo||Rimini|339|ACME S.r.l.")};
    // A surname column alone is enough for the employee's name.
    QTest::newRow("solo cognome")
        << utf8("Cognome;Citt\xC3\xA0\nVerdi;Bari\n") << QStringList{QStringLiteral("2|Verdi||Bari||")};
    // Fields beyond the heading are tolerated when they are empty; one with text is refused, as
    // rifiutaFile_data() shows.
    QTest::newRow("campi in piu vuoti alla fine della riga")
        << utf8("Dipendente;Via\nA;b;;\n") << QStringList{QStringLiteral("2|A|b|||")};
}

// Each row is flattened into one string, so a failure shows every field together with its line
// number.
void TestLetturaCsv::leggeFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, attese);
    const LetturaCsv::Esito esito = LetturaCsv::leggi(bytes);
    QVERIFY2(esito.ok(), qPrintable(esito.errore));
    QStringList lette;
    for (const RigaDipendente &r : esito.righe)
        lette << QStringList{QString::number(r.riga), r.dipendente, r.via, r.citta, r.cellulare, r.beneficiario}.join(
            QLatin1Char('|'));
    QCOMPARE(lette, attese);
}

// Refused inputs with the exact message. Problems tied to a place name the line in the file; those
// of the whole file do not.
void TestLetturaCsv::rifiutaFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("errore");

    QTest::newRow("vuoto") << QByteArray() << QStringLiteral("Il file \u00E8 vuoto.");
    // Blank lines alone are reported like a file of no bytes.
    QTest::newRow("solo spazi") << QByteArray(" \r\n\n") << QStringLiteral("Il file \u00E8 vuoto.");
    QTest::newRow("non testo (immagine)") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)
                                          << QStringLiteral("Riga 2 del file: il file non \u00E8 un file di testo "
                                                            "(contiene caratteri di controllo).");
    // The opening bytes mark UTF-16, which gets its own message with advice on how to save the
    // file. The size is explicit because of the zeros.
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE" "D\0i\0", 6)
                            << QStringLiteral("Il file \u00E8 scritto in UTF-16, una codifica che non pu\u00F2 essere "
                                              "letta: salvarlo come CSV in UTF-8 o Windows-1252.");
    // 0x81 does not form valid UTF-8 here and has no character in Windows-1252, so neither reading
    // is possible.
    QTest::newRow("ne UTF-8 ne Windows-1252") << QByteArray("Dipendente\nRossi\nBi\x81nchi\n")
                                              << QStringLiteral("Riga 3 del file: la codifica del file non pu\u00F2 "
                                                                "essere letta (non \u00E8 n\u00E9 UTF-8 n\u00E9 "
                                                                "Windows-1252).");
    // The BOM declares UTF-8, so there is no fallback to Windows-1252, although the single byte
    // would be a valid letter there.
    QTest::newRow("BOM con UTF-8 rotto") << QByteArray("\xEF\xBB\xBF" "Dipendente\nRoss\xE9\n")
                                         << QStringLiteral("Il file dichiara la codifica UTF-8 ma contiene sequenze "
                                                           "non valide: la codifica non pu\u00F2 essere letta.");
    // No field matches a known column name, so the line is taken as data and the message asks for
    // a heading.
    QTest::newRow("senza intestazione") << utf8("Rossi;Via Roma;Forl\xC3\xAC\n")
                                        << QStringLiteral("Il file non ha una riga di intestazione: la prima riga deve "
                                                          "nominare le colonne Dipendente, Via, Citt\u00E0, Cellulare, "
                                                          "Beneficiario.");
    // Via is recognised, so this is a heading, but a first name alone is not enough to stand for
    // the employee.
    QTest::newRow("senza colonna Dipendente") << utf8("Nome;Via\nRossi;Roma\n")
                                              << QStringLiteral("Riga 1 del file: manca la colonna \"Dipendente\".");
    // The message quotes the second occurrence as it is written in the file.
    QTest::newRow("colonna ripetuta") << utf8("Dipendente;Via;VIA\nA;b;c\n")
                                      << QStringLiteral("Riga 1 del file: la colonna \"VIA\" \u00E8 ripetuta.");
    QTest::newRow("solo intestazione") << utf8("Dipendente;Via\n")
                                       << QStringLiteral("Il file non contiene nessun dipendente dopo la riga di "
                                                         "intestazione.");
    // The limit applies to a line of the file, even when the excess is in a column that would be
    // ignored.
    QTest::newRow("riga troppo lunga") << (utf8("Dipendente;Note\nA;b\nC;") + QByteArray(5000, 'x') + "\n")
                                       << QStringLiteral("Riga 3 del file: la riga \u00E8 troppo lunga (pi\u00F9 di "
                                                         "4096 caratteri).");
    QTest::newRow("piu campi dell'intestazione") << utf8("Dipendente;Via\nA;b;c\n")
                                                 << QStringLiteral("Riga 2 del file: la riga ha 3 campi, "
                                                                   "l'intestazione 2.");
    // The line reported is where the quoted field opens, not the end of the file where the missing
    // quote is noticed.
    QTest::newRow("virgolette non chiuse") << utf8("Dipendente;Via\nA;b\n\"C;d\nE;f\n")
                                           << QStringLiteral("Riga 3 del file: un campo tra virgolette non \u00E8 "
                                                             "chiuso.");
    // One byte past the limit.
    QTest::newRow("troppo grande") << QByteArray(LetturaCsv::kMassimiByte + 1, 'a')
                                   << QStringLiteral("Il file \u00E8 troppo grande per un elenco di dipendenti "
                                                     "(pi\u00F9 di 8 MB).");
}

// A refusal returns no rows at all, so a caller cannot work on part of a list.
void TestLetturaCsv::rifiutaFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, errore);
    const LetturaCsv::Esito esito = LetturaCsv::leggi(bytes);
    QCOMPARE(esito.errore, errore);
    QVERIFY(esito.righe.isEmpty());
}

// Reads a list of exactly the permitted length, then the same bytes extended well beyond it.
void TestLetturaCsv::troppeRighe()
{
    QByteArray bytes = "Dipendente;Beneficiario\n";
    for (int i = 0; i < LetturaCsv::kMassimoRighe; ++i)
        bytes += "Dip " + QByteArray::number(i) + ";B\n";
    // Exactly the limit is read.
    const LetturaCsv::Esito limite = LetturaCsv::leggi(bytes);
    QVERIFY2(limite.ok(), qPrintable(limite.errore));
    QCOMPARE(limite.righe.size(), LetturaCsv::kMassimoRighe);
    QCOMPARE(limite.righe.last().riga, LetturaCsv::kMassimoRighe + 1);

    // 100,000 rows: refused at the first row past the limit.
    for (int i = LetturaCsv::kMassimoRighe; i < 100000; ++i)
        bytes += "Dip " + QByteArray::number(i) + ";B\n";
    // The limit of 5 seconds is wide; it catches a reading whose time grows out of proportion to
    // the file.
    QElapsedTimer timer;
    timer.start();
    const LetturaCsv::Esito troppe = LetturaCsv::leggi(bytes);
    QCOMPARE(troppe.errore, QStringLiteral("Riga 10002 del file: il file ha pi\u00F9 di 10000 righe di dipendenti."));
    QVERIFY(timer.elapsed() < 5000);
}

// The same reading starting from a path, for a file that exists and for one that does not.
void TestLetturaCsv::fileSuDisco()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dipendenti.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Dipendente;Beneficiario\nRossi;Ditta\n");
    // Closed before the reading, so that the buffered bytes are on disk.
    file.close();
    const LetturaCsv::Esito esito = LetturaCsv::leggiFile(path);
    QVERIFY2(esito.ok(), qPrintable(esito.errore));
    QCOMPARE(esito.righe.size(), 1);
    QCOMPARE(esito.righe.first().beneficiario, QStringLiteral("Ditta"));

    // Only the start of the message is compared; what follows the colon is left open.
    const LetturaCsv::Esito mancante = LetturaCsv::leggiFile(dir.filePath(QStringLiteral("nessuno.csv")));
    QVERIFY(mancante.errore.startsWith(QStringLiteral("Il file non pu\u00F2 essere letto: ")));
}

// Every row that cannot be read is named in one reading, not one per attempt.
void TestLetturaCsv::tuttiIProblemi()
{
    const QByteArray bytes = utf8("Dipendente;Via\nA;b\nC;") + QByteArray(5000, 'x')
                             + utf8("\nE;f\nG;h;i\n\nK;") + QByteArray(4100, 'y') + utf8("\nM;n;o;p\n");
    const QStringList attesi{
        QStringLiteral("Riga 3 del file: la riga \u00E8 troppo lunga (pi\u00F9 di 4096 caratteri)."),
        QStringLiteral("Riga 5 del file: la riga ha 3 campi, l'intestazione 2."),
        QStringLiteral("Riga 7 del file: la riga \u00E8 troppo lunga (pi\u00F9 di 4096 caratteri)."),
        QStringLiteral("Riga 8 del file: la riga ha 4 campi, l'intestazione 2.")};
    const TabellaCsv tabella = LetturaCsv::leggiTabella(bytes);
    // Faults of single rows go into problemi, while errore stays empty for faults of the file as a
    // whole.
    QVERIFY(tabella.errore.isEmpty());
    QCOMPARE(tabella.problemi, attesi);
    const LetturaCsv::Esito esito = LetturaCsv::leggi(bytes);
    // The direct reading has only one error text, so it joins the problems, one per line.
    QCOMPARE(esito.errore, attesi.join(QLatin1Char('\n')));
    // The good rows are held back as well while any other row has a problem.
    QVERIFY(esito.righe.isEmpty());
}

namespace {
// Turns a source into short text, so that expected choices can be written as plain strings and a
// failed comparison can be read.
QString descrivi(const ColonneFile::Fonte &f)
{
    switch (f.tipo) {
    case ColonneFile::Fonte::Nessuna:
        return QStringLiteral("-");
    case ColonneFile::Fonte::Colonna:
        return QString::number(f.colonna);
    case ColonneFile::Fonte::Unite:
        // The order of the two columns matters: the first one gives the start of the joined text.
        return QStringLiteral("%1+%2").arg(f.colonna).arg(f.seconda);
    case ColonneFile::Fonte::Testo:
        return QStringLiteral("\"%1\"").arg(f.testo);
    }
    // Reached only if tipo holds none of the four values above.
    return QString();
}

// The choice as "Dipendente Via Città Cellulare Beneficiario": column
// numbers from 0, "a+b" joined, "-" none.
QString descrivi(const ColonneFile::Scelta &s)
{
    QStringList parti;
    for (const ColonneFile::Fonte &f : s)
        parti << descrivi(f);
    return parti.join(QLatin1Char(' '));
}

// Reads the table and prints its problems, so that when a later check fails the cause is in the
// test output. The table is returned in either case.
TabellaCsv tabella(const QByteArray &bytes)
{
    const TabellaCsv t = LetturaCsv::leggiTabella(bytes);
    if (!t.ok())
        qWarning() << t.errore << t.problemi;
    return t;
}
}

// Each case gives a heading, the choice expected in the notation of descrivi(), whether the user
// has to confirm it, and the notes shown.
void TestLetturaCsv::abbinamentoAutomatico_data()
{
    QTest::addColumn<QString>("intestazione");
    QTest::addColumn<QString>("attesa");
    QTest::addColumn<bool>("daConfermare");
    QTest::addColumn<QStringList>("note");

    // All the exact names are present, so the file can be read without asking.
    QTest::newRow("nomi del programma") << QStringLiteral("Dipendente;Via;Citt\u00E0;Cellulare;Beneficiario")
                                        << QStringLiteral("0 1 2 3 4") << false << QStringList();
    // Via and Cellulare are optional: their absence does not call for confirmation. The result "2
    // - 1 - 0" reads as Dipendente from column 2, Città from 1 and Beneficiario from 0.
    QTest::newRow("nomi del programma, senza Via") << QStringLiteral("beneficiario;CITTA;Dipendente")
                                                   << QStringLiteral("2 - 1 - 0") << false << QStringList();
    // The exact names but no Beneficiario: every row would fail.
    QTest::newRow("senza Beneficiario") << QStringLiteral("Dipendente;Via")
                                        << QStringLiteral("0 1 - - -") << true << QStringList();
    // Names recognised only as alternatives need confirmation, and no column here can give the
    // Beneficiario.
    QTest::newRow("esportazione paghe")
        << QStringLiteral("Matricola;Cognome;Nome;Indirizzo;CAP;Comune;Prov;Telefono;Codice fiscale")
        << QStringLiteral("1+2 3 5 7 -") << true << QStringList();
    // The surname is put first even when its column comes second, hence "1+0".
    QTest::newRow("nome prima del cognome") << QStringLiteral("NOME;COGNOME;Ditta")
                                            << QStringLiteral("1+0 - - - 2") << true << QStringList();
    // Cellulare is preferred to Telefono, Dipendente to the two halves.
    QTest::newRow("il nome esatto prima degli altri")
        << QStringLiteral("Telefono;Cognome;Nome;Cellulare;Dipendente;Beneficiario")
        << QStringLiteral("4 - - 3 5") << false << QStringList();
    // With two candidates for Via neither is taken. Here the repetition is a note and the user
    // decides, while LetturaCsv::leggi() refuses such a file.
    QTest::newRow("colonna ripetuta")
        << QStringLiteral("Dipendente;Via;VIA;Beneficiario") << QStringLiteral("0 - - - 3") << true
        << QStringList{QStringLiteral("Riga 1 del file: la colonna \"VIA\" \u00E8 ripetuta.")};
    // Unknown names are not an error at this point: every field is left open for the user to
    // choose.
    QTest::newRow("nessun nome noto") << QStringLiteral("Rossi;Via Roma;Forl\u00EC")
                                      << QStringLiteral("- - - - -") << true << QStringList();
}

void TestLetturaCsv::abbinamentoAutomatico()
{
    QFETCH(QString, intestazione);
    QFETCH(QString, attesa);
    QFETCH(bool, daConfermare);
    QFETCH(QStringList, note);
    // The heading is split directly, without the CSV reader, so only the matching of names is
    // tested.
    const ColonneFile::Proposta p = ColonneFile::automatica(intestazione.split(QLatin1Char(';')));
    QCOMPARE(descrivi(p.scelta), attesa);
    QCOMPARE(p.daConfermare, daConfermare);
    QCOMPARE(p.note, note);
    // The names alone are matched and no .ini file is involved, so the proposal cannot be a
    // remembered one.
    QVERIFY(!p.ricordata);
}

// The payroll file read with the user's choice: Cognome + Nome, a fixed
// Beneficiario for every row; the required fields are checked first.
void TestLetturaCsv::sceltaApplicata()
{
    // The second employee has no surname, to see how the two halves are joined when one is empty.
    const TabellaCsv t = tabella(
        "Matricola;Cognome;Nome;Indirizzo;CAP;Comune;Prov;Telefono;Codice fiscale\n"
        "0012;Rossi;Mario;Via Roma 1;47121;Forli;FC;333 1234567;RSSMRA\n"
        "0013;;Anna;Corso Italia 5;00100;Roma;RM;;DLCNMR\n");
    QVERIFY(t.ok());
    // Starts from the automatic choice, which lacks only the Beneficiario, so that is the field
    // the message asks for.
    ColonneFile::Scelta s = ColonneFile::automatica(t.intestazione).scelta;
    QCOMPARE(ColonneFile::mancante(s),
             QStringLiteral("Scegliere da dove prendere il Beneficiario: una colonna del file o un testo uguale "
                            "per tutti (per esempio il nome della ditta)."));
    // A fixed text counts as a source; its outer spaces are gone from the rows below.
    s[ColonneFile::Beneficiario] = ColonneFile::Fonte::daTesto(QStringLiteral("  ACME S.r.l. "));
    QCOMPARE(ColonneFile::mancante(s), QString());
    // The user's choice replaces the automatic one: column 0 holds the staff number, which must
    // arrive as text with its leading zeros.
    s[ColonneFile::Cellulare] = ColonneFile::Fonte::daColonna(0);
    const ColonneFile::Esito esito = ColonneFile::applica(t, s);
    QCOMPARE(esito.righe.size(), 2);
    QCOMPARE(esito.righe.at(0).dipendente, QStringLiteral("Rossi Mario"));
    QCOMPARE(esito.righe.at(0).cellulare, QStringLiteral("0012"));
    // With an empty surname the name is "Anna", without a leading space.
    QCOMPARE(esito.righe.at(1).dipendente, QStringLiteral("Anna"));
    QCOMPARE(esito.righe.at(1).riga, 3);
    for (const RigaDipendente &r : esito.righe)
        QCOMPARE(r.beneficiario, QStringLiteral("ACME S.r.l."));
    // A default source means none, which is not accepted for the employee.
    s[ColonneFile::Dipendente] = ColonneFile::Fonte();
    QCOMPARE(ColonneFile::mancante(s), QStringLiteral("Scegliere la colonna del Dipendente."));
    // A fixed text is not accepted here either, since it would give every row the same name.
    s[ColonneFile::Dipendente] = ColonneFile::Fonte::daTesto(QStringLiteral("Tutti"));
    QVERIFY(!ColonneFile::mancante(s).isEmpty());
}

// The choice is kept in the archive's .ini beside its other settings and
// offered again for a file with the same columns only.
void TestLetturaCsv::sceltaRicordataPerArchivio()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Mensa.ini"));
    // A setting that was there before, to check that saving the choice leaves the rest of the file
    // alone.
    IniProfile::writeString(ini, QStringLiteral("Dati Buono"), QStringLiteral("Valore"), QStringLiteral("7,50"));
    const QStringList paghe = QStringLiteral("Matricola;Cognome;Nome;Indirizzo;Comune;Telefono").split(QLatin1Char(';'));
    QVERIFY(!ColonneFile::proponi(paghe, ini).ricordata);

    ColonneFile::Scelta s = ColonneFile::automatica(paghe).scelta;
    // The text holds a semicolon, quotes, an equals sign and an accent, characters that could be
    // mistaken for syntax or lost on the way through an .ini file.
    s[ColonneFile::Beneficiario] = ColonneFile::Fonte::daTesto(QStringLiteral("Ditta \u00C8lite; \"Srl\" = 1"));
    // The automatic choice would take Via from Indirizzo. Setting it to none checks that an empty
    // source is remembered as such and not filled in again.
    s[ColonneFile::Via] = ColonneFile::Fonte();
    ColonneFile::ricorda(ini, paghe, s);
    QCOMPARE(IniProfile::readString(ini, QStringLiteral("Dati Buono"), QStringLiteral("Valore")),
             QStringLiteral("7,50"));

    // Same columns, names in another case: the remembered choice.
    QStringList stesse = paghe;
    stesse[1] = QStringLiteral("COGNOME");
    const ColonneFile::Proposta ricordata = ColonneFile::proponi(stesse, ini);
    QVERIFY(ricordata.ricordata);
    // A remembered choice is still offered for confirmation, not applied in silence.
    QVERIFY(ricordata.daConfermare);
    QCOMPARE(descrivi(ricordata.scelta), descrivi(s));

    // Other columns: the automatic choice.
    QStringList altre = paghe;
    // One more column is enough to make it a different file layout.
    altre << QStringLiteral("Note");
    const ColonneFile::Proposta nuova = ColonneFile::proponi(altre, ini);
    QVERIFY(!nuova.ricordata);
    // Via is back on column 3 and the Beneficiario is open again, so nothing of the remembered
    // choice leaks in.
    QCOMPARE(descrivi(nuova.scelta), QStringLiteral("1+2 3 4 5 -"));

    // A damaged setting is not trusted.
    IniProfile::writeString(ini, QStringLiteral("Colonne File"), QStringLiteral("Dipendente"),
                            QStringLiteral("colonna:99"));
    // The heading has six columns, so column 99 does not exist and the whole remembered choice is
    // dropped.
    QVERIFY(!ColonneFile::proponi(paghe, ini).ricordata);
}

// Repeated names are reported but not removed, since two employees may share a name: all seven
// rows remain.
void TestLetturaCsv::dipendenteRipetuto()
{
    const TabellaCsv t = tabella("Dipendente;Beneficiario\nRossi Mario;A\nBianchi;A\n ROSSI  mario ;A\n"
                                 "Verdi;A\nBianchi;B\nRossi Mario;A\nNeri;A\n");
    const ColonneFile::Esito esito = ColonneFile::applica(t, ColonneFile::automatica(t.intestazione).scelta);
    QCOMPARE(esito.righe.size(), 7);
    QCOMPARE(esito.doppi, (QStringList{QStringLiteral("Rossi Mario: righe 2, 4 e 7"),
                                        QStringLiteral("Bianchi: righe 3 e 6")}));
    QCOMPARE(esito.righeRipetute, (QList<int>{4, 6, 7}));
    // One different letter makes two different people.
    const TabellaCsv diversi = tabella("Dipendente;Beneficiario\nRossi Mario;A\nRossi Maria;A\n");
    QVERIFY(ColonneFile::applica(diversi, ColonneFile::automatica(diversi.intestazione).scelta).doppi.isEmpty());
}

// A folder, a device or a named pipe picked as the file is refused at
// once; a pipe nobody writes to used to hold the program for ever.
void TestLetturaCsv::nonUnFile_data()
{
    // The type is either a path used as it stands or a word that tells nonUnFile() what to create.
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("errore");
    const QString cartella = QStringLiteral("Il file non pu\u00F2 essere letto: \u00E8 una cartella, non un file.");
    const QString dispositivo =
        QStringLiteral("Il file non pu\u00F2 essere letto: \u00E8 un dispositivo, non un file.");
    QTest::newRow("cartella") << QStringLiteral("cartella") << cartella;
    QTest::newRow("/dev/zero") << QStringLiteral("/dev/zero") << dispositivo;
    QTest::newRow("/dev/null") << QStringLiteral("/dev/null") << dispositivo;
    // The link is followed, so it is refused for what it points to.
    QTest::newRow("collegamento a /dev/zero") << QStringLiteral("link") << dispositivo;
    QTest::newRow("pipe con nome")
        << QStringLiteral("fifo")
        << QStringLiteral("Il file non pu\u00F2 essere letto: \u00E8 una pipe con nome (FIFO), non un file.");
}

void TestLetturaCsv::nonUnFile()
{
    QFETCH(QString, tipo);
    QFETCH(QString, errore);
    QTemporaryDir dir;
    // The device cases keep this value; the others replace it with a path ending in .csv, so the
    // name gives no hint of what is there.
    QString path = tipo;
    if (tipo == QLatin1String("cartella")) {
        path = dir.filePath(QStringLiteral("elenco.csv"));
        QVERIFY(QDir().mkdir(path));
    } else if (tipo == QLatin1String("link")) {
        path = dir.filePath(QStringLiteral("elenco.csv"));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (tipo == QLatin1String("fifo")) {
        path = dir.filePath(QStringLiteral("elenco.csv"));
        // Nobody opens this pipe for writing, so an ordinary blocking open for reading would wait
        // without end.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    }
    // Both ways of reading from a path must refuse: the first pass goes straight to rows, the
    // second to the table.
    for (int volta = 0; volta < 2; ++volta) {
        // Runs on another thread so that the test can stop waiting after a time limit instead of
        // hanging with the reader.
        auto lettura = std::async(std::launch::async, [&] {
            return volta == 0 ? LetturaCsv::leggiFile(path).errore : LetturaCsv::leggiTabellaFile(path).errore;
        });
        if (lettura.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // Lets a reader stuck on the pipe go before failing.
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            // A non-blocking open for writing succeeds on a pipe only if a reader is waiting.
            // Opening and closing it lets that reader go on to the end of the file; otherwise the
            // open fails at once.
            if (fd >= 0)
                ::close(fd);
            // The thread uses path and volta by reference, so it must finish before this function
            // returns.
            lettura.wait();
            QFAIL("the reading waited on the file for 5 seconds");
        }
        QCOMPARE(lettura.get(), errore);
    }
}

// No widgets are used, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestLetturaCsv)
#include "tst_letturacsv.moc"
