// Journals a crashed program left beside its archive, kept as files made by
// the program itself: an overwrite killed midway by a file-size limit
// (helper_killed_overwrite: record 3 of 3 half written) and a batch of three
// vouchers killed after its records, while its logos were being saved. A
// later program must read them byte for byte as they are and settle them:
// the overwrite finished, the batch undone.
#include "archive/ArchivioFile.h"
#include "archive/Archivio.h"
#include "archive/GiornaleLotto.h"
#include "archive/LogoStore.h"
#include "archive/OverwriteJournal.h"
#include "support/SchedeProva.h"
#include "support/TempProgramFolder.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QTest>

namespace {
const QString kGiornali = QStringLiteral(VELMORA_SOURCE_DIR "/tests/archive/giornali/");

QByteArray fixture(const QString &name) { return SchedeProva::contenuto(kGiornali + name); }

// The fixture's files in the program folder, as the crash left them.
bool mettiInCartella(const TempProgramFolder &folder, const QStringList &names)
{
    for (const QString &name : names)
        if (!SchedeProva::scriviFile(folder.file(name), fixture(name)))
            return false;
    return true;
}
}

class TestGiornaliLasciati : public QObject
{
    Q_OBJECT
private slots:
    // Each journal decodes and encodes back to the very bytes on disk: the
    // format a crashed older program wrote is the one read today.
    void formatoInvariato_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("overwrite") << QStringLiteral("Mensa.eur.jnl");
        QTest::newRow("batch") << QStringLiteral("Lotto.eur.lotto");
    }

    void formatoInvariato()
    {
        QFETCH(QString, file);
        const QByteArray bytes = fixture(file);
        QVERIFY2(!bytes.isEmpty(), qPrintable(kGiornali + file + QStringLiteral(" is missing")));
        const bool sovrascrittura = file.endsWith(QLatin1String(".jnl"));
        const auto decodifica = [sovrascrittura](const QByteArray &b) {
            OverwriteJournal j;
            GiornaleLotto g;
            return sovrascrittura ? OverwriteJournal::decode(b, &j) : GiornaleLotto::decode(b, &g);
        };
        if (sovrascrittura) {
            OverwriteJournal j;
            QVERIFY(OverwriteJournal::decode(bytes, &j));
            QCOMPARE(j.archiveFileName, QStringLiteral("Mensa.eur"));
            QCOMPARE(j.archiveSize, qint64(3 * TScheda::kSize));
            QCOMPARE(j.posizione, 3);
            QCOMPARE(TScheda::decode(j.before)[TScheda::Dipendente], QStringLiteral("Vecchio"));
            QCOMPARE(TScheda::decode(j.after)[TScheda::Dipendente], QStringLiteral("Nuovo"));
            QCOMPARE(j.encode(), bytes);
        } else {
            GiornaleLotto g;
            QVERIFY(GiornaleLotto::decode(bytes, &g));
            QCOMPARE(g.archiveFileName, QStringLiteral("Lotto.eur"));
            QCOMPARE(g.sizeBefore, qint64(TScheda::kSize));
            QCOMPARE(g.quante, 3);
            QCOMPARE(g.primaPosizione, 2);
            QCOMPARE(g.primoNumero, QStringLiteral("2"));
            QCOMPARE(g.ultimoNumero, QStringLiteral("4"));
            QCOMPARE(g.nomeLoghi, QStringLiteral("Lotto"));
            QCOMPARE(g.inizio, QDateTime(QDate(2026, 12, 18), QTime(7, 6, 31), Qt::UTC));
            QCOMPARE(g.encode(), bytes);
        }
        // One byte changed (its mark, its body, its checksum) or one cut off is no journal.
        for (qsizetype at : {qsizetype(0), bytes.size() / 2, bytes.size() - 1}) {
            QByteArray changed = bytes;
            changed[at] = char(changed.at(at) ^ 0x01);
            QVERIFY2(!decodifica(changed), qPrintable(QString::number(at)));
        }
        QVERIFY(!decodifica(bytes.chopped(1)));
    }

    // The next opening writes the new record whole; the others stay as they were.
    void sovrascritturaFinita()
    {
        TempProgramFolder folder;
        QVERIFY(mettiInCartella(folder, {QStringLiteral("Mensa.eur"), QStringLiteral("Mensa.eur.jnl")}));
        const QByteArray prima = fixture(QStringLiteral("Mensa.eur"));
        // What helper_killed_overwrite was writing.
        const TScheda nuovo = SchedeProva::scheda({{TScheda::Dipendente, QStringLiteral("Nuovo")},
                                                   {TScheda::Numero, QStringLiteral("99")},
                                                   {TScheda::Note, QString(250, QLatin1Char('n'))},
                                                   {TScheda::Incassato, incassatoNo()}});
        QVERIFY(TScheda::decode(prima.mid(2 * TScheda::kSize)) != nuovo);

        ArchivioFile archivio(TArchivio::pathFor(QStringLiteral("Mensa")), QStringLiteral("Mensa"));
        archivio.apri();
        QCOMPARE(archivio.numeroSchede(), 3);
        QCOMPARE(archivio.leggiScheda(3), nuovo);
        archivio.chiudi();
        const QByteArray dopo = SchedeProva::contenuto(folder.file(QStringLiteral("Mensa.eur")));
        QCOMPARE(dopo.left(2 * TScheda::kSize), prima.left(2 * TScheda::kSize));
        QCOMPARE(dopo.mid(2 * TScheda::kSize), nuovo.encode());
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("Mensa.eur.jnl"))));
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("Mensa.eur.jnl.scartato"))));
    }

    // The batch is undone: the archive back to its one record, the logo
    // saved for the batch removed, and the user told once which batch it was.
    void lottoAnnullato()
    {
        TempProgramFolder folder;
        QVERIFY(mettiInCartella(folder, {QStringLiteral("Lotto.eur"), QStringLiteral("Lotto.eur.lotto")}));
        QImage logo(8, 8, QImage::Format_RGB32);
        logo.fill(Qt::darkGreen);
        QVERIFY(LogoStore::save(QStringLiteral("Lotto"), QStringLiteral("2"), logo));
        const QByteArray prima = fixture(QStringLiteral("Lotto.eur"));
        QCOMPARE(prima.size(), 4 * TScheda::kSize);

        ArchivioFile archivio(TArchivio::pathFor(QStringLiteral("Lotto")), QStringLiteral("Lotto"));
        archivio.annullaLottoInterrotto();
        QCOMPARE(SchedeProva::contenuto(folder.file(QStringLiteral("Lotto.eur"))), prima.left(TScheda::kSize));
        QVERIFY(!QFile::exists(LogoStore::fileFor(QStringLiteral("Lotto"), QStringLiteral("2"))));
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("Lotto.eur.lotto"))));
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("Lotto.eur.lotto.scartato"))));
        const QDateTime inizio = QDateTime(QDate(2026, 12, 18), QTime(7, 6, 31), Qt::UTC).toLocalTime();
        QCOMPARE(archivio.lottiAnnullati(),
                 QStringList{QStringLiteral(
                                 "Attenzione: l'emissione multipla di 3 buoni (dal n. 2 al n. 4) nell'archivio "
                                 "\"Lotto\", avviata il %1 alle %2, si \u00E8 interrotta prima di essere completata "
                                 "ed \u00E8 stata annullata.\r\n\r\nNessuno dei suoi buoni \u00E8 stato conservato: "
                                 "n\u00E9 le schede n\u00E9 i loghi. Per emettere quei buoni ripetere l'emissione "
                                 "multipla.")
                                 .arg(inizio.toString(QStringLiteral("dd/MM/yyyy")),
                                      inizio.toString(QStringLiteral("HH:mm")))});
        // Said once; the archive opens as its one record.
        QCOMPARE(archivio.lottiAnnullati(), QStringList());
        archivio.apri();
        QCOMPARE(archivio.numeroSchede(), 1);
        QCOMPARE(archivio.leggiScheda(1)[TScheda::Dipendente], QStringLiteral("Prima del lotto"));
        archivio.chiudi();
    }
};

QTEST_MAIN(TestGiornaliLasciati)
#include "tst_giornalilasciati.moc"
