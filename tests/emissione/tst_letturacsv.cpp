#include "emissione/LetturaCsv.h"

#include <QTemporaryDir>
#include <QtTest>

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
};

static QByteArray utf8(const char *text) { return QByteArray(text); }

void TestLetturaCsv::leggeFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Expected: rows as "riga|dipendente|via|citta|cellulare|beneficiario", one per row.
    QTest::addColumn<QStringList>("attese");

    QTest::newRow("punto e virgola, UTF-8")
        << utf8("Dipendente;Via;Citt\xC3\xA0;Cellulare;Beneficiario\nRossi Mario;Via Roma 1;Forl\xC3\xAC;333;Rossi\n")
        << QStringList{QStringLiteral("2|Rossi Mario|Via Roma 1|Forl\u00EC|333|Rossi")};
    QTest::newRow("UTF-8 con BOM, righe CRLF")
        << utf8("\xEF\xBB\xBF" "Dipendente;Beneficiario\r\nN\xC3\xA8ri;Ditta\r\nBianchi;B\r\n")
        << QStringList{QStringLiteral("2|N\u00E8ri||||Ditta"), QStringLiteral("3|Bianchi||||B")};
    QTest::newRow("Windows-1252")
        << QByteArray("Dipendente;Citt\xE0\nForl\xEC \x80;Cant\xF9\n")
        << QStringList{QStringLiteral("2|Forl\u00EC \u20AC||Cant\u00F9||")};
    QTest::newRow("virgola e virgolette")
        << utf8("Dipendente,Via,Beneficiario\n\"Rossi, Mario\",\"Via \"\"Nuova\"\", 3\",X\n")
        << QStringList{QStringLiteral("2|Rossi, Mario|Via \"Nuova\", 3|||X")};
    QTest::newRow("tabulazione, campi mancanti")
        << utf8("Cellulare\tDipendente\tNote\n333 1\tVerdi\n")
        << QStringList{QStringLiteral("2|Verdi|||333 1|")};
    QTest::newRow("a capo tra virgolette, la riga dopo conta")
        << utf8("Dipendente;Via\n\"Rossi\";\"Via\nRoma\"\nBianchi;x\n")
        << QStringList{QStringLiteral("2|Rossi|Via\nRoma|||"), QStringLiteral("4|Bianchi|x|||")};
    QTest::newRow("intestazione senza maiuscole ne accenti, spazi")
        << utf8("  DIPENDENTE ; citta ; BeneFiciario \nA;B;C\n\n\n")
        << QStringList{QStringLiteral("2|A||B||C")};
    QTest::newRow("intestazione con accento scomposto")
        << utf8("Dipendente;Citta\xCC\x80\nA;Rimini\n") << QStringList{QStringLiteral("2|A||Rimini||")};
    QTest::newRow("virgola nei dati con punto e virgola come separatore")
        << utf8("Dipendente;Via\nRossi;Via Po, 2\n") << QStringList{QStringLiteral("2|Rossi|Via Po, 2|||")};
}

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

void TestLetturaCsv::rifiutaFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("errore");

    QTest::newRow("vuoto") << QByteArray() << QStringLiteral("Il file \u00E8 vuoto.");
    QTest::newRow("solo spazi") << QByteArray(" \r\n\n") << QStringLiteral("Il file \u00E8 vuoto.");
    QTest::newRow("non testo (immagine)") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)
                                          << QStringLiteral("Riga 2 del file: il file non \u00E8 un file di testo "
                                                            "(contiene caratteri di controllo).");
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE" "D\0i\0", 6)
                            << QStringLiteral("Il file \u00E8 scritto in UTF-16, una codifica che non pu\u00F2 essere "
                                              "letta: salvarlo come CSV in UTF-8 o Windows-1252.");
    QTest::newRow("ne UTF-8 ne Windows-1252") << QByteArray("Dipendente\nRossi\nBi\x81nchi\n")
                                              << QStringLiteral("Riga 3 del file: la codifica del file non pu\u00F2 "
                                                                "essere letta (non \u00E8 n\u00E9 UTF-8 n\u00E9 "
                                                                "Windows-1252).");
    QTest::newRow("BOM con UTF-8 rotto") << QByteArray("\xEF\xBB\xBF" "Dipendente\nRoss\xE9\n")
                                         << QStringLiteral("Il file dichiara la codifica UTF-8 ma contiene sequenze "
                                                           "non valide: la codifica non pu\u00F2 essere letta.");
    QTest::newRow("senza intestazione") << utf8("Rossi;Via Roma;Forl\xC3\xAC\n")
                                        << QStringLiteral("Il file non ha una riga di intestazione: la prima riga deve "
                                                          "nominare le colonne Dipendente, Via, Citt\u00E0, Cellulare, "
                                                          "Beneficiario.");
    QTest::newRow("senza colonna Dipendente") << utf8("Nome;Via\nRossi;Roma\n")
                                              << QStringLiteral("Riga 1 del file: manca la colonna \"Dipendente\".");
    QTest::newRow("colonna ripetuta") << utf8("Dipendente;Via;VIA\nA;b;c\n")
                                      << QStringLiteral("Riga 1 del file: la colonna \"VIA\" \u00E8 ripetuta.");
    QTest::newRow("solo intestazione") << utf8("Dipendente;Via\n")
                                       << QStringLiteral("Il file non contiene nessun dipendente dopo la riga di "
                                                         "intestazione.");
    QTest::newRow("riga vuota in mezzo") << utf8("Dipendente;Via\nA;b\n;\nC;d\n")
                                         << QStringLiteral("Riga 3 del file: la riga \u00E8 vuota.");
    QTest::newRow("riga troppo lunga") << (utf8("Dipendente;Note\nA;b\nC;") + QByteArray(5000, 'x') + "\n")
                                       << QStringLiteral("Riga 3 del file: la riga \u00E8 troppo lunga (pi\u00F9 di "
                                                         "4096 caratteri).");
    QTest::newRow("piu campi dell'intestazione") << utf8("Dipendente;Via\nA;b;c\n")
                                                 << QStringLiteral("Riga 2 del file: la riga ha 3 campi, "
                                                                   "l'intestazione 2.");
    QTest::newRow("virgolette non chiuse") << utf8("Dipendente;Via\nA;b\n\"C;d\nE;f\n")
                                           << QStringLiteral("Riga 3 del file: un campo tra virgolette non \u00E8 "
                                                             "chiuso.");
    QTest::newRow("troppo grande") << QByteArray(LetturaCsv::kMassimiByte + 1, 'a')
                                   << QStringLiteral("Il file \u00E8 troppo grande per un elenco di dipendenti "
                                                     "(pi\u00F9 di 8 MB).");
}

void TestLetturaCsv::rifiutaFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, errore);
    const LetturaCsv::Esito esito = LetturaCsv::leggi(bytes);
    QCOMPARE(esito.errore, errore);
    QVERIFY(esito.righe.isEmpty());
}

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
    QElapsedTimer timer;
    timer.start();
    const LetturaCsv::Esito troppe = LetturaCsv::leggi(bytes);
    QCOMPARE(troppe.errore, QStringLiteral("Riga 10002 del file: il file ha pi\u00F9 di 10000 righe di dipendenti."));
    QVERIFY(timer.elapsed() < 5000);
}

void TestLetturaCsv::fileSuDisco()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dipendenti.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Dipendente;Beneficiario\nRossi;Ditta\n");
    file.close();
    const LetturaCsv::Esito esito = LetturaCsv::leggiFile(path);
    QVERIFY2(esito.ok(), qPrintable(esito.errore));
    QCOMPARE(esito.righe.size(), 1);
    QCOMPARE(esito.righe.first().beneficiario, QStringLiteral("Ditta"));

    const LetturaCsv::Esito mancante = LetturaCsv::leggiFile(dir.filePath(QStringLiteral("nessuno.csv")));
    QVERIFY(mancante.errore.startsWith(QStringLiteral("Il file non pu\u00F2 essere letto: ")));
}

QTEST_GUILESS_MAIN(TestLetturaCsv)
#include "tst_letturacsv.moc"
