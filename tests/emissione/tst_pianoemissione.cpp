/*
 * Holds the batch issue of vouchers to the results of the single card. PianoEmissione is built
 * from employee rows with a voucher count, the common fields and a starting number; the tests then
 * read its records, its errors and warnings, and whether it may be issued. Errors block the issue,
 * warnings do not. Employee rows can also be drawn from an archive, so dipendentiDaArchivio is
 * tested on a large file written first and then read back.
 */
#include "archive/Archivio.h"
#include "archive/ArchivioFile.h"
#include "core/RegoleScheda.h"
#include "emissione/DipendentiArchivio.h"
#include "emissione/PianoEmissione.h"
#include "support/SchedeProva.h"

#include <QTemporaryDir>
#include <QtTest>

class TestPianoEmissione : public QObject
{
    Q_OBJECT
private slots:
    void numeriERecord();
    void problemi_data();
    void problemi();
    void dipendentiDellArchivio();
    void cellulareSoloCifre_data();
    void cellulareSoloCifre();
};

namespace {
// As it stands this row raises no error and no warning, so a test changes just the text it is
// about. The name goes in as given, spaces included.
RigaDipendente dip(int riga, const QString &nome, const QString &beneficiario = QStringLiteral("Ditta"))
{
    RigaDipendente d;
    d.riga = riga;
    d.dipendente = nome;
    d.via = QStringLiteral("Via Roma 1");
    d.citta = QStringLiteral("Forl\u00EC");
    d.cellulare = QStringLiteral("3331234567");
    d.beneficiario = beneficiario;
    return d;
}

// The value is given as 7 and must come out as 7,00. Fields not set here come from SchedeProva,
// and the texts expected in numeriERecord depend on them.
PianoEmissione::CampiComuni comuni()
{
    // A value to normalise, a note to trim.
    PianoEmissione::CampiComuni c = SchedeProva::campiComuni(QStringLiteral("7"));
    c.note = QStringLiteral("  marzo ");
    return c;
}
}

// Each employee's vouchers together, numbered on from the card's proposal,
// each record the one the card makes of the same texts.
void TestPianoEmissione::numeriERecord()
{
    // Two, none and three make five. A count of 0 yields no record, takes no number and is no
    // error while another row has vouchers.
    const QList<PianoEmissione::Voce> voci{{dip(2, QStringLiteral(" Rossi ")), 2},
                                           {dip(3, QStringLiteral("Saltato")), 0},
                                           {dip(4, QStringLiteral("Bianchi")), 3}};
    // 41 is the number before the first one issued: voucher i gets numeroProposto(41 + i), so the
    // five run from 42 to 46.
    const PianoEmissione piano(voci, comuni(), 41);
    QVERIFY(piano.errori().isEmpty());
    QVERIFY(piano.avvisi().isEmpty());
    QVERIFY(piano.emettibile());
    QCOMPARE(piano.quanti(), 5);
    const QStringList attesi{QStringLiteral("Rossi"), QStringLiteral("Rossi"), QStringLiteral("Bianchi"),
                             QStringLiteral("Bianchi"), QStringLiteral("Bianchi")};
    // The source row of each voucher: row 3 issued nothing, so the list steps from 2 to 4.
    const QList<int> righe{2, 2, 4, 4, 4};
    for (int i = 0; i < 5; ++i) {
        const TScheda s = piano.scheda(i);
        QCOMPARE(s[TScheda::Dipendente], attesi.at(i));
        QCOMPARE(s[TScheda::Numero], RegoleScheda::numeroProposto(41 + i));
        QCOMPARE(piano.rigaDi(i), righe.at(i));
        // The texts must stay in the order of the record's fields. They are written as they must
        // end up: name and note without outer spaces, the value with two decimals.
        const QStringList testi{attesi.at(i),          QStringLiteral("Via Roma 1"),   QStringLiteral("Forl\u00EC"),
                                QStringLiteral("3331234567"), RegoleScheda::numeroProposto(41 + i),
                                QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"), QStringLiteral("Ditta"),
                                QStringLiteral("7,00"),       QStringLiteral("Trattoria Centrale"),
                                QStringLiteral("Non cumulabile, non convertibile in denaro"),
                                QStringLiteral("marzo")};
        QCOMPARE(s, RegoleScheda::schedaDaTesti(testi, false));
    }
    QCOMPARE(piano.messaggioEmessi(), QStringLiteral("Sono stati emessi 5 buoni, dal n. 42 al n. 46."));
}

void TestPianoEmissione::problemi_data()
{
    QTest::addColumn<QList<PianoEmissione::Voce>>("voci");
    QTest::addColumn<QString>("campo");    // a common field made blank or long
    QTest::addColumn<QString>("valore");
    QTest::addColumn<QStringList>("errori");
    QTest::addColumn<QStringList>("avvisi");

    // A good row with one voucher, so a message can come just from the common field that is
    // changed.
    const QList<PianoEmissione::Voce> buone{{dip(2, QStringLiteral("Rossi")), 1}};
    const QString manca = QStringLiteral("Attenzione: per salvare la scheda \u00E8 necessario indicare ");
    // An empty campo leaves the common fields as they are. A total of 0 belongs to no single row,
    // hence the Campi comuni label.
    QTest::newRow("nessun buono") << QList<PianoEmissione::Voce>{{dip(2, QStringLiteral("Rossi")), 0}} << QString()
                                  << QString()
                                  << QStringList{QStringLiteral("Campi comuni: Nessun buono da emettere: scegliere "
                                                                "almeno un dipendente.")}
                                  << QStringList();
    // 60000 + 40001 = 100001, one over the limit, while each count alone is under it: the limit
    // holds for the sum.
    QTest::newRow("troppi buoni") << QList<PianoEmissione::Voce>{{dip(2, QStringLiteral("A")), 60000},
                                                                 {dip(3, QStringLiteral("B")), 40001}}
                                  << QString() << QString()
                                  << QStringList{QStringLiteral("Campi comuni: Troppi buoni in una volta: al massimo "
                                                                "100000.")}
                                  << QStringList();
    // Two spaces count as an empty name. Row 3 asks for two vouchers but gives one error, and its
    // label has no brackets, as there is no name to show. The labels use riga, not the place in
    // the list.
    QTest::newRow("dipendente e beneficiario vuoti, per riga")
        << QList<PianoEmissione::Voce>{{dip(2, QStringLiteral("Rossi")), 1},
                                       {dip(3, QStringLiteral("  ")), 2},
                                       {dip(5, QStringLiteral("Verdi"), QString()), 1}}
        << QString() << QString()
        << QStringList{QStringLiteral("Riga 3: ") + manca + QStringLiteral("il nome del dipendente."),
                       QStringLiteral("Riga 5 (Verdi): ") + manca
                           + QStringLiteral("il beneficiario del buono pasto.")}
        << QStringList();
    // Six vouchers share the blank value, yet it is told once.
    QTest::newRow("valore comune vuoto, una volta sola")
        << QList<PianoEmissione::Voce>{{dip(2, QStringLiteral("A")), 3}, {dip(3, QStringLiteral("B")), 3}}
        << QStringLiteral("valore") << QStringLiteral(" ")
        << QStringList{QStringLiteral("Campi comuni: ") + manca + QStringLiteral("il valore del buono pasto.")}
        << QStringList();
    QTest::newRow("data comune vuota") << buone << QStringLiteral("inizio") << QString()
                                       << QStringList{QStringLiteral("Campi comuni: ") + manca
                                                      + QStringLiteral("la data di inizio validit\u00E0 del buono "
                                                                       "pasto.")}
                                       << QStringList();
    // 251 characters are one over the limit. The text is cut, not refused, so this is a warning
    // and the plan can still be issued.
    QTest::newRow("nota comune troppo lunga") << buone << QStringLiteral("note") << QString(251, QLatin1Char('n'))
                                              << QStringList()
                                              << QStringList{QStringLiteral("Campi comuni: il campo \"Note\" supera "
                                                                            "i 250 caratteri e sar\u00E0 troncato.")};
    // The first letter of the name in row 7 is outside the archive's encoding, and 51 characters
    // are one over the limit of 50. The labels still show the names in full, as typed.
    QTest::newRow("testi della riga lunghi o fuori codifica")
        << QList<PianoEmissione::Voce>{{dip(7, QStringLiteral("\u0141ukasz")), 1},
                                       {dip(8, QString(51, QLatin1Char('x'))), 1}}
        << QString() << QString() << QStringList()
        << QStringList{QStringLiteral("Riga 7 (\u0141ukasz): il campo \"Dipendente\" contiene caratteri che "
                                      "l'archivio non pu\u00F2 conservare; saranno salvati come punti interrogativi "
                                      "(?)."),
                       QStringLiteral("Riga 8 (") + QString(51, QLatin1Char('x'))
                           + QStringLiteral("): il campo \"Dipendente\" supera i 50 caratteri e sar\u00E0 "
                                            "troncato.")};
}

void TestPianoEmissione::problemi()
{
    QFETCH(QList<PianoEmissione::Voce>, voci);
    QFETCH(QString, campo);
    QFETCH(QString, valore);
    QFETCH(QStringList, errori);
    QFETCH(QStringList, avvisi);
    PianoEmissione::CampiComuni c = comuni();
    if (campo == QLatin1String("valore"))
        c.valore = valore;
    else if (campo == QLatin1String("inizio"))
        c.inizioValidita = valore;
    else if (campo == QLatin1String("note"))
        c.note = valore;
    const PianoEmissione piano(voci, c, 0);
    // A problem carries a row number, but testo wants the name too. A number that no entry has
    // gives an empty name. The name is not trimmed: for the blank-name case testo gets two spaces
    // and must leave out the brackets.
    auto nome = [&](int riga) {
        for (const PianoEmissione::Voce &v : voci)
            if (v.dipendente.riga == riga)
                return v.dipendente.dipendente;
        return QString();
    };
    QStringList e, a;
    for (const PianoEmissione::Problema &p : piano.errori())
        e << PianoEmissione::testo(p, nome(p.riga));
    for (const PianoEmissione::Problema &p : piano.avvisi())
        a << PianoEmissione::testo(p, nome(p.riga));
    QCOMPARE(e, errori);
    QCOMPARE(a, avvisi);
    // The plan can be issued exactly when it has no errors, whatever the warnings.
    QCOMPARE(piano.emettibile(), errori.isEmpty());
}

// The latest voucher of each employee gives the address; blank names are
// no employee; a large archive is read in well under a second or two.
void TestPianoEmissione::dipendentiDellArchivio()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prova.eur"));
    TArchivio archivio;
    archivio.Apri(path);
    // The beneficiary is built from the name, so the later check on "zeta srl" shows that it comes
    // from the latest record, not from the older one with spaces in its name.
    auto scheda = [](const QString &nome, const QString &via) {
        return SchedeProva::scheda({{TScheda::Dipendente, nome},
                                    {TScheda::Via, via},
                                    {TScheda::Citta, QStringLiteral("Cesena")},
                                    {TScheda::Beneficiario, nome + QStringLiteral(" srl")}});
    };
    QByteArray molte;
    // 500 names with 200 vouchers each, every voucher with a different address.
    for (int i = 0; i < 100000; ++i)
        molte += scheda(QStringLiteral("Dip %1").arg(i % 500), QStringLiteral("Via %1").arg(i)).encode();
    archivio.AccodaBlocco(molte);
    // The same employee as the later zeta once the spaces are gone: the two must merge, and this
    // address must lose.
    archivio.AccodaScheda(scheda(QStringLiteral("  zeta  "), QStringLiteral("Via vecchia")));
    archivio.AccodaScheda(scheda(QStringLiteral(" "), QStringLiteral("Senza nome")));
    archivio.AccodaScheda(scheda(QStringLiteral("zeta"), QStringLiteral("Via nuova")));
    archivio.AccodaScheda(scheda(QStringLiteral("Alfa"), QStringLiteral("Via A")));
    archivio.Chiudi();

    ArchivioFile letto(path);
    AperturaArchivio aperto(letto);
    // Times the reading alone, not the writing above.
    QElapsedTimer timer;
    timer.start();
    const QList<RigaDipendente> dipendenti = dipendentiDaArchivio(letto);
    const qint64 ms = timer.elapsed();
    // 500 numbered names, plus Alfa and zeta.
    QCOMPARE(dipendenti.size(), 502);
    QCOMPARE(dipendenti.first().dipendente, QStringLiteral("Alfa"));
    // Alfa was appended last, as record 100004, and yet is row 1: rows number the sorted result,
    // not the archive.
    QCOMPARE(dipendenti.first().riga, 1);
    QCOMPARE(dipendenti.at(1).dipendente, QStringLiteral("Dip 0"));
    // The last i with i % 500 == 0 is 199 * 500 = 99500.
    QCOMPARE(dipendenti.at(1).via, QStringLiteral("Via 99500"));
    QCOMPARE(dipendenti.last().dipendente, QStringLiteral("zeta"));
    QCOMPARE(dipendenti.last().via, QStringLiteral("Via nuova"));
    QCOMPARE(dipendenti.last().beneficiario, QStringLiteral("zeta srl"));
    QCOMPARE(dipendenti.last().citta, QStringLiteral("Cesena"));
    QVERIFY2(ms < 3000, qPrintable(QString::number(ms)));
    aperto.chiudi();
}

// No window is made here, so a core application is enough. The functions defined below are slots
// of the class and run like the others.
QTEST_GUILESS_MAIN(TestPianoEmissione)
// The mobile keeps what the card's field keeps of the same text pasted in:
// digits only, up to its limit; a change is listed before issuing.
void TestPianoEmissione::cellulareSoloCifre_data()
{
    QTest::addColumn<QString>("scritto");
    QTest::addColumn<QString>("salvato");
    QTest::addColumn<bool>("avviso");
    QTest::newRow("solo cifre") << QStringLiteral("3331234567") << QStringLiteral("3331234567") << false;
    // Losing spaces at the ends calls for no warning; losing those inside, as in "piu e spazi",
    // does.
    QTest::newRow("spazi attorno") << QStringLiteral("  3331234567 ") << QStringLiteral("3331234567") << false;
    QTest::newRow("vuoto") << QString() << QString() << false;
    QTest::newRow("trattino") << QStringLiteral("333-1234567") << QStringLiteral("3331234567") << true;
    // Four digits of prefix and ten of number make 14, within the limit of 15.
    QTest::newRow("prefisso tra parentesi")
        << QStringLiteral("(0039) 3331234567") << QStringLiteral("00393331234567") << true;
    // Sixteen characters typed, twelve digits kept: nothing cut.
    QTest::newRow("piu e spazi") << QStringLiteral("+39 333 123 4567") << QStringLiteral("393331234567") << true;
    // Of twenty digits the first 15 stay. The one warning quotes them; no second one about length
    // is expected.
    QTest::newRow("troppe cifre") << QStringLiteral("12345678901234567890") << QStringLiteral("123456789012345")
                                  << true;
    // Nothing is left to save, so the message says the field stays empty instead of quoting a
    // value.
    QTest::newRow("nessuna cifra") << QStringLiteral("non ha") << QString() << true;
}

void TestPianoEmissione::cellulareSoloCifre()
{
    QFETCH(QString, scritto);
    QFETCH(QString, salvato);
    QFETCH(bool, avviso);
    RigaDipendente d = dip(2, QStringLiteral("Rossi"));
    d.cellulare = scritto;
    const PianoEmissione p({{d, 1}}, comuni(), 0);
    // No text in the table blocks the issue: the mobile gives a warning at most.
    QVERIFY(p.emettibile());
    QCOMPARE(p.scheda(0)[TScheda::Cellulare], salvato);
    QStringList avvisi;
    for (const PianoEmissione::Problema &a : p.avvisi())
        avvisi << PianoEmissione::testo(a, d.dipendente);
    const QString atteso = salvato.isEmpty()
                               ? QStringLiteral("Riga 2 (Rossi): il campo \"Cellulare\" accetta solo cifre e "
                                                "rester\u00E0 vuoto.")
                               : QStringLiteral("Riga 2 (Rossi): il campo \"Cellulare\" accetta solo cifre e "
                                                "sar\u00E0 salvato come %1.")
                                     .arg(salvato);
    QCOMPARE(avvisi, avviso ? QStringList{atteso} : QStringList());
}

#include "tst_pianoemissione.moc"
