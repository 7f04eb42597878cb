#include "archive/Archivio.h"
#include "archive/ArchivioFile.h"
#include "core/RegoleScheda.h"
#include "archive/LogoStore.h"
#include "emissione/EmissioneMultipla.h"
#include "emissione/PianoEmissione.h"
#include "support/TempProgramFolder.h"
#include "support/FileSizeLimit.h"
#include "support/SmallDisk.h"
#include "support/SchedeProva.h"
#include "platform/FileSystem.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// A batch reaches the archive whole or not at all.
class TestAccodaSchede : public QObject
{
    Q_OBJECT
private slots:
    void tuttoERiletto();
    void guastoVero_data();
    void guastoVero();
    void annullatoNonScriveNulla();
    void archivioCambiato();
    void numeriGiaAssegnati();
    void logoPerOgniBuono();
    void loghiScrittiInsieme();
    void memoriaNonCresceColLotto();
};

namespace {
PianoEmissione piano(int dipendenti, int quanti, int numeroSchede)
{
    QList<PianoEmissione::Voce> voci;
    for (int i = 0; i < dipendenti; ++i) {
        RigaDipendente d;
        d.riga = i + 2;
        d.dipendente = QStringLiteral("Dipendente \u00E8 %1").arg(i);
        d.via = QStringLiteral("Via %1").arg(i);
        d.beneficiario = QStringLiteral("Ditta \u20AC");
        voci.append({d, quanti});
    }
    return PianoEmissione(voci, SchedeProva::campiComuni(), numeroSchede);
}

// An archive of n records at path.
void preparaArchivio(const QString &path, int n)
{
    QList<TScheda> schede;
    for (int i = 0; i < n; ++i)
        schede.append(SchedeProva::scheda({{TScheda::Dipendente, QStringLiteral("Gi\u00E0 presente %1").arg(i)},
                                           {TScheda::Numero, QString::number(i + 1)}}));
    SchedeProva::accoda(path, schede);
}
}

// Appended and read back record by record: each is what the card stores,
// each Numero its position.
void TestAccodaSchede::tuttoERiletto()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.eur"));
    preparaArchivio(path, 3);
    const PianoEmissione p = piano(30, 40, 3);
    QVERIFY(p.emettibile());
    TArchivio a;
    a.Apri(path);
    QList<int> avanzamento;
    const int primo = a.AccodaSchede(p.quanti(), [&](int i) { return p.scheda(i); }, 3, [&](int scritte) {
        avanzamento << scritte;
        return true;
    });
    QCOMPARE(primo, 4);
    QCOMPARE(avanzamento, (QList<int>{1024, 1200}));
    QCOMPARE(a.NumeroSchede(), 1203);
    for (int i = 0; i < p.quanti(); ++i) {
        const TScheda letta = a.LeggiScheda(4 + i);
        QCOMPARE(letta, RegoleScheda::comeSalvata(p.scheda(i)));
        QCOMPARE(letta[TScheda::Numero].toInt(), 4 + i);
        QVERIFY(!RegoleScheda::primoCampoMancante(letta));
        QCOMPARE(letta[TScheda::Valore], QStringLiteral("7,50"));
        // Each employee's vouchers together, in the rows' order.
        QCOMPARE(letta[TScheda::Dipendente], QStringLiteral("Dipendente \u00E8 %1").arg(i / 40));
        QCOMPARE(letta[TScheda::Via], QStringLiteral("Via %1").arg(i / 40));
        QCOMPARE(letta[TScheda::Beneficiario], QStringLiteral("Ditta \u20AC"));
        QCOMPARE(letta[TScheda::Luogo], QStringLiteral("Trattoria Centrale"));
    }
    QCOMPARE(a.LeggiScheda(3)[TScheda::Dipendente], QStringLiteral("Gi\u00E0 presente 2"));
    a.Chiudi();
}

void TestAccodaSchede::guastoVero_data()
{
    QTest::addColumn<QString>("guasto");
    QTest::addColumn<int>("schede");
    // A size limit inside the first block, on a record boundary of a later
    // block, and inside a later block; a full small disk.
    QTest::newRow("limite nel primo blocco") << QStringLiteral("limite:500") << 2000;
    QTest::newRow("limite al confine di un blocco") << QStringLiteral("limite:1024") << 2000;
    QTest::newRow("limite a meta di una scheda del secondo blocco") << QStringLiteral("limite:1500.5") << 2000;
    QTest::newRow("disco pieno") << QStringLiteral("disco") << 3000;
}

void TestAccodaSchede::guastoVero()
{
    QFETCH(QString, guasto);
    QFETCH(int, schede);
    QTemporaryDir dir;
    std::unique_ptr<SmallDisk> disco;
    QString path = dir.filePath(QStringLiteral("a.eur"));
    if (guasto == QLatin1String("disco")) {
        disco = std::make_unique<SmallDisk>(2 * 1024 * 1024);
        QVERIFY2(disco->isMounted(), qPrintable(disco->errorString()));
        path = disco->path() + QStringLiteral("/a.eur");
    }
    preparaArchivio(path, 5);
    const QByteArray prima = SchedeProva::contenuto(path, "<non leggibile>");
    const PianoEmissione p = piano(schede / 10, 10, 5);
    QVERIFY(p.emettibile());

    TArchivio a;
    a.Apri(path);
    QString errore;
    bool lanciato = false;
    {
        std::unique_ptr<FileSizeLimit> limite;
        if (guasto.startsWith(QLatin1String("limite:"))) {
            const double dopo = guasto.mid(7).toDouble();
            limite = std::make_unique<FileSizeLimit>(rlim_t(prima.size() + qint64(dopo * TScheda::kSize)));
            QVERIFY(limite->isActive());
        }
        try {
            a.AccodaSchede(p.quanti(), [&](int i) { return p.scheda(i); }, 5);
        } catch (const IoError &e) {
            lanciato = true;
            errore = RegoleScheda::messaggioPerErrore(e);
        }
    }
    QVERIFY(lanciato);
    QCOMPARE(errore, RegoleScheda::messaggioAccesso());
    QCOMPARE(a.NumeroSchede(), 5);
    a.Chiudi();
    QCOMPARE(SchedeProva::contenuto(path, "<non leggibile>"), prima);
}

// Cancelled after the first block: the file is cut back, nothing stays.
void TestAccodaSchede::annullatoNonScriveNulla()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.eur"));
    preparaArchivio(path, 2);
    const QByteArray prima = SchedeProva::contenuto(path, "<non leggibile>");
    const PianoEmissione p = piano(100, 30, 2);
    TArchivio a;
    a.Apri(path);
    int chiamate = 0;
    QCOMPARE(a.AccodaSchede(p.quanti(), [&](int i) { return p.scheda(i); }, 2, [&](int) { return ++chiamate < 2; }),
             0);
    QCOMPARE(chiamate, 2);
    a.Chiudi();
    QCOMPARE(SchedeProva::contenuto(path, "<non leggibile>"), prima);
}

// Another workstation appended after the batch was numbered: nothing is
// written, the caller is told to number again.
void TestAccodaSchede::archivioCambiato()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.eur"));
    preparaArchivio(path, 4);
    const QByteArray prima = SchedeProva::contenuto(path, "<non leggibile>");
    const PianoEmissione p = piano(2, 2, 3);
    TArchivio a;
    a.Apri(path);
    QVERIFY_THROWS_EXCEPTION(ArchivioCambiato,
                             a.AccodaSchede(p.quanti(), [&](int i) { return p.scheda(i); }, p.numeroSchedeAtteso()));
    a.Chiudi();
    QCOMPARE(SchedeProva::contenuto(path, "<non leggibile>"), prima);
}

// A number the batch would give out that a card already holds is listed in
// the card's words before anything is written, and looked up again under
// the append's lock: only the numbers the user agreed to pass.
void TestAccodaSchede::numeriGiaAssegnati()
{
    TempProgramFolder cartella;
    const QString nome = QStringLiteral("Ditta");
    const QString path = TArchivio::pathFor(nome);
    // Position 3 was saved by hand with the number the batch proposes next.
    SchedeProva::accoda(path, {SchedeProva::numerata(1), SchedeProva::numerata(2),
                               SchedeProva::numerata(3, {{TScheda::Numero, QStringLiteral(" 5 ")}})});
    const QByteArray prima = SchedeProva::contenuto(path, "<non leggibile>");
    const PianoEmissione p = piano(2, 2, 3);
    QCOMPARE(p.primoNumero(), QStringLiteral("4"));

    ArchivioFile archivio(path);
    const QList<NumeriGiaAssegnati::Doppione> doppioni = EmissioneMultipla::numeriGiaAssegnati(archivio, p);
    QCOMPARE(doppioni.size(), 1);
    QCOMPARE(doppioni.first().numero, QStringLiteral("5"));
    QCOMPARE(doppioni.first().posizione, 3);
    QVERIFY(PianoEmissione::messaggioNumeriGiaAssegnati(doppioni, true)
                .contains(QStringLiteral("il numero di buono pasto 5 \u00E8 gi\u00E0 assegnato alla scheda n. 3 "
                                         "dell'archivio")));

    try {
        EmissioneMultipla::emetti(archivio, p, QImage());
        QFAIL("a batch with a number already given out was issued without asking");
    } catch (const NumeriGiaAssegnati &e) {
        QCOMPARE(e.doppioni().size(), 1);
        QCOMPARE(e.doppioni().first().posizione, 3);
    }
    QCOMPARE(SchedeProva::contenuto(path, "<non leggibile>"), prima);

    QCOMPARE(EmissioneMultipla::emetti(archivio, p, QImage(), {}, {QStringLiteral("5")}).primaPosizione, 4);
    QCOMPARE(SchedeProva::numeroSchede(path), 7);
}

// Each voucher gets the archive's first logo, as a new card shows it; the
// records before keep theirs.
void TestAccodaSchede::logoPerOgniBuono()
{
    TempProgramFolder cartella;
    const QString nome = QStringLiteral("Ditta");
    const QString path = TArchivio::pathFor(nome);
    preparaArchivio(path, 2);
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QVERIFY(LogoStore::save(nome, QStringLiteral("1"), logo));
    ArchivioFile archivio(path);
    const QImage predefinito = EmissioneMultipla::logoPredefinito(archivio);
    QVERIFY(!predefinito.isNull());

    const PianoEmissione p = piano(3, 2, 2);
    QList<int> fatti;
    const EmissioneMultipla::Esito esito =
        EmissioneMultipla::emetti(archivio, p, predefinito, [&](int f, int totale) {
            fatti << f;
            return totale == 12;
        });
    QCOMPARE(esito.primaPosizione, 3);
    QCOMPARE(esito.logoNonSalvati, 0);
    QCOMPARE(fatti.first(), 6);
    QCOMPARE(fatti.last(), 12);
    QVERIFY(!QFile::exists(LogoStore::fileFor(nome, QStringLiteral("2"))));
    const QByteArray primo = SchedeProva::contenuto(LogoStore::fileFor(nome, QStringLiteral("3")), "<non leggibile>");
    QVERIFY(!primo.isEmpty());
    for (int posizione = 3; posizione <= 8; ++posizione) {
        QCOMPARE(SchedeProva::contenuto(LogoStore::fileFor(nome, QString::number(posizione)), "<non leggibile>"),
                 primo);
        QImage letto;
        QVERIFY(LogoStore::load(nome, QString::number(posizione), &letto));
        QCOMPARE(letto.size(), QSize(40, 20));
    }
    TArchivio a;
    a.Apri(path);
    QCOMPARE(a.NumeroSchede(), 8);
    a.Chiudi();

    // Cancelled before the append: no record, no logo.
    const PianoEmissione altro = piano(1, 1, 8);
    const QByteArray prima = SchedeProva::contenuto(path, "<non leggibile>");
    QCOMPARE(EmissioneMultipla::emetti(archivio, altro, predefinito, [](int, int) { return false; })
                 .primaPosizione,
             0);
    QCOMPARE(SchedeProva::contenuto(path, "<non leggibile>"), prima);
    QVERIFY(!QFile::exists(LogoStore::fileFor(nome, QStringLiteral("9"))));
}

// The batch's logo files, flushed to the disk once: each is whole or not
// there, a full disk leaves no temporary file behind, and what failed (the
// disk full, a folder missing) is counted.
void TestAccodaSchede::loghiScrittiInsieme()
{
    SmallDisk disco(256 * 1024);
    QVERIFY2(disco.isMounted(), qPrintable(disco.errorString()));
    const QString cartella = disco.path();
    const QByteArray jpeg(20 * 1024, 'j');
    QStringList percorsi;
    percorsi << cartella + QStringLiteral("/manca/a.jpg");
    // More than the small disk holds: the last ones find it full.
    for (int i = 0; i < 20; ++i)
        percorsi << cartella + QStringLiteral("/logo%1.jpg").arg(i);
    QList<int> avanzamento;
    const int falliti = FileSystem::writeManyAtomically(percorsi, jpeg, [&](int n) { avanzamento << n; });
    QCOMPARE(avanzamento.size(), percorsi.size());
    const int scritti = avanzamento.last();
    QVERIFY2(scritti > 0 && scritti < 20, qPrintable(QString::number(scritti)));
    QCOMPARE(falliti, percorsi.size() - scritti);
    QStringList interi;
    const QStringList presenti = QDir(cartella).entryList(QDir::Files);
    for (const QString &nome : presenti) {
        QVERIFY2(nome.startsWith(QLatin1String("logo")), qPrintable(nome));
        QCOMPARE(SchedeProva::contenuto(cartella + QLatin1Char('/') + nome, "<non leggibile>"), jpeg);
        interi << nome;
    }
    QCOMPARE(interi.size(), scritti);
}

// Issuing twenty times the vouchers takes no more memory: nothing of the
// batch is held per voucher. Measured in processes of their own (the peak
// resident size), the records and logos written to a file system of the
// test's own, so that flushing them waits for no other writer's files.
void TestAccodaSchede::memoriaNonCresceColLotto()
{
    SmallDisk disco(512 * 1024 * 1024);
    QVERIFY2(disco.isMounted(), qPrintable(disco.errorString()));
    auto picco = [&](int quanti) {
        QProcess helper;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("TMPDIR"), disco.path());
        // Under AddressSanitizer freed memory is held back to catch its
        // later use; the measure is of what the program itself holds.
        const QString asan = ambiente.value(QStringLiteral("ASAN_OPTIONS"));
        ambiente.insert(QStringLiteral("ASAN_OPTIONS"),
                        (asan.isEmpty() ? QString() : asan + QLatin1Char(':'))
                            + QStringLiteral("quarantine_size_mb=0:thread_local_quarantine_size_kb=0"));
        helper.setProcessEnvironment(ambiente);
        helper.start(QCoreApplication::applicationDirPath() + QStringLiteral("/helper_emissione_memoria"),
                     {QStringLiteral("20"), QString::number(quanti)});
        if (!helper.waitForFinished(60000) || helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0)
            return QStringLiteral("helper failed: ") + QString::fromLocal8Bit(helper.readAllStandardError());
        return QString::fromLatin1(helper.readAllStandardOutput()).trimmed();
    };
    bool ok = false;
    const QString piccolo = picco(100);
    const long duemila = piccolo.toLong(&ok);
    QVERIFY2(ok, qPrintable(piccolo));
    const QString grande = picco(2000);
    const long quarantamila = grande.toLong(&ok);
    QVERIFY2(ok, qPrintable(grande));
    const QString cifre = QStringLiteral("peak growth: %1 kB for 2,000 vouchers, %2 kB for 40,000")
                              .arg(duemila)
                              .arg(quarantamila);
    qInfo().noquote() << cifre;
    // Held per voucher, 40,000 would take some 35 MB more.
    QVERIFY2(quarantamila - duemila < 8 * 1024, qPrintable(cifre));
}

QTEST_GUILESS_MAIN(TestAccodaSchede)
#include "tst_accodaschede.moc"
