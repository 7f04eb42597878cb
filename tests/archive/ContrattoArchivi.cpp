// The cases every store of archives runs (see ContrattoArchivi.h).
#include "archive/ContrattoArchivi.h"

#include "archive/DepositoArchiviFile.h"
#include "backup/Ripristino.h"
#include "platform/Errors.h"
#include "postgres/ConnessionePostgres.h"
#include "postgres/DepositoArchiviPostgres.h"
#include "support/ArchiviInMemoria.h"
#include "support/SchedeProva.h"
#include "support/TempProgramFolder.h"

#include <QColor>
#include <QImage>
#include <QTest>

#include <stdexcept>

namespace ContrattoArchivi {
namespace {
Deposito g_deposito = Deposito::File;
QByteArray g_server;
QByteArray g_connessione;

// Gives each case an empty schema of its own and returns the connection string that leads to it.
// The server string must be in libpq's key=value form, since an option is appended: the first case
// gets options='-c search_path=caso_1', so unqualified table names resolve in that schema.
QByteArray nuovoSchema()
{
    static int casi = 0;
    const QByteArray schema = "caso_" + QByteArray::number(++casi);
    ConnessionePostgres c(g_server);
    // The counter starts again at 1 in each process, so a schema of the same name may be left from
    // an earlier run and has to go first. CASCADE drops its tables with it.
    c.esegui(QByteArray("DROP SCHEMA IF EXISTS " + schema + " CASCADE").constData());
    c.esegui(QByteArray("CREATE SCHEMA " + schema).constData());
    return g_server + " options='-c search_path=" + schema + "'";
}
}

// Must come before the first deposito(). The server string is used for Postgres only.
void usa(Deposito deposito, const QByteArray &server)
{
    g_deposito = deposito;
    g_server = server;
}

// Each call is meant to give an empty store: a new object in memory, a new schema, or the files in
// the program folder. For the files the emptiness comes from the TempProgramFolder, which each
// case therefore creates before calling this.
std::unique_ptr<DepositoArchivi> deposito()
{
    if (g_deposito == Deposito::Memoria)
        return std::make_unique<ArchiviInMemoria>();
    if (g_deposito == Deposito::Postgres) {
        g_connessione = nuovoSchema();
        return std::make_unique<DepositoArchiviPostgres>(g_connessione);
    }
    return std::make_unique<DepositoArchiviFile>();
}

QByteArray connessione() { return g_connessione; }

// Appends numerata(1) to numerata(quante), so that record i stands at position i, and returns the
// archive closed. With 0 it stays empty. The name must be new in the store, because crea() throws
// on one that exists.
std::unique_ptr<ArchivioSchede> conSchede(DepositoArchivi &d, const QString &nome, int quante)
{
    d.crea(nome);
    auto a = d.archivio(nome);
    a->apri();
    for (int i = 1; i <= quante; ++i)
        a->accodaScheda(SchedeProva::numerata(i));
    a->chiudi();
    return a;
}

// Opens and closes the archive itself, so the cases call it after closing theirs. It reads all the
// records in one block and cuts it up: record i, counted from 0, starts at byte i * kSize. An
// empty archive gives an empty block and an empty list.
QList<TScheda> tutte(ArchivioSchede &a)
{
    AperturaArchivio aperto(a);
    QList<TScheda> schede;
    const int n = a.numeroSchede();
    const QByteArray blocco = a.leggiBlocco(1, n);
    for (int i = 0; i < n; ++i)
        schede.append(TScheda::decode(blocco.constData() + qsizetype(i) * TScheda::kSize));
    aperto.chiudi();
    return schede;
}

// Both ends are included: numerate(1, 3) gives three records, and a first number above the last
// gives none.
QList<TScheda> numerate(int da, int a)
{
    QList<TScheda> schede;
    for (int i = da; i <= a; ++i)
        schede.append(SchedeProva::numerata(i));
    return schede;
}

// The cases reach the stores only through DepositoArchivi and ArchivioSchede, so the same
// expectations hold for each kind of store that usa() selects. In each case the folder is declared
// before the store and the archives, so it is destroyed after them.
class TestArchivioSchede : public QObject
{
    Q_OBJECT
private slots:
    void countsAndReads()
    {
        TempProgramFolder folder;
        auto d = deposito();
        auto a = conSchede(*d, QStringLiteral("Mensa"), 0);
        AperturaArchivio aperto(*a);
        QCOMPARE(a->numeroSchede(), 0);
        QCOMPARE(a->leggiBlocco(1, 0), QByteArray());
        QVERIFY_THROWS_EXCEPTION(IoError, a->leggiScheda(1));
        QCOMPARE(a->accodaScheda(SchedeProva::completa(1)), 1);
        QCOMPARE(a->accodaScheda(SchedeProva::completa(2)), 2);
        QCOMPARE(a->accodaScheda(SchedeProva::completa(3)), 3);
        QCOMPARE(a->numeroSchede(), 3);
        QCOMPARE(a->leggiScheda(2), SchedeProva::completa(2));
        // A block is the records' bytes, one after the other.
        QCOMPARE(a->leggiBlocco(2, 2), SchedeProva::completa(2).encode() + SchedeProva::completa(3).encode());
        // The room given is reused, whatever it held.
        QByteArray into(10 * TScheda::kSize, 'x');
        // The buffer goes in ten records long, filled with 'x', and must come out exactly one
        // record long.
        a->leggiBlocco(3, 1, into);
        QCOMPARE(into, SchedeProva::completa(3).encode());
        // With three records, two from position 3 would need a fourth: the read is refused whole,
        // not cut short. Positions start at 1, so 0 is refused as well.
        QVERIFY_THROWS_EXCEPTION(IoError, a->leggiBlocco(3, 2));
        QVERIFY_THROWS_EXCEPTION(IoError, a->leggiBlocco(0, 1));
        aperto.chiudi();
        QVERIFY(!a->aperto());
        // Closed, nothing is read.
        QVERIFY_THROWS_EXCEPTION(IoError, a->numeroSchede());
        // An error inside an action leaves the archive closed, its records kept.
        try {
            // The guard's destructor closes the archive when leggiScheda(9) throws. Record 4 was
            // appended before the error and stays, which is why four are counted below: closing
            // does not undo what the action has written.
            AperturaArchivio azione(*a);
            a->accodaScheda(SchedeProva::completa(4));
            a->leggiScheda(9);
        } catch (const IoError &) {
        }
        QVERIFY(!a->aperto());
        QCOMPARE(tutte(*a).size(), 4);
    }

    void checkedOverwrite_data()
    {
        QTest::addColumn<int>("posizione");
        QTest::addColumn<int>("caricata"); // 0: no check; else the record numerata(caricata) as loaded
        QTest::addColumn<QString>("errore"); // empty: written
        QTest::addRow("as loaded") << 2 << 2 << QString();
        QTest::addRow("unchecked") << 2 << 0 << QString();
        // Record 2 is still numerata(2), but the caller claims to have loaded numerata(3). The
        // mismatch plays the part of a change by another station.
        QTest::addRow("changed since loaded")
            << 2 << 3 << QStringLiteral("La scheda \u00E8 stata modificata da un'altra postazione.");
        QTest::addRow("last record, changed") << 3 << 2 << QStringLiteral("La scheda \u00E8 stata modificata da un'altra postazione.");
        QTest::addRow("past the end") << 4 << 0 << QStringLiteral("La scheda 4 non esiste in archivio.");
        QTest::addRow("past the end, checked") << 4 << 3 << QStringLiteral("La scheda 4 non esiste in archivio.");
        QTest::addRow("position 0") << 0 << 0 << QStringLiteral("Posizione non valida.");
    }
    void checkedOverwrite()
    {
        QFETCH(int, posizione);
        QFETCH(int, caricata);
        QFETCH(QString, errore);
        TempProgramFolder folder;
        auto d = deposito();
        auto a = conSchede(*d, QStringLiteral("Mensa"), 3);
        const TScheda nuova = SchedeProva::completa(9);
        const TScheda attesa = SchedeProva::numerata(caricata);
        AperturaArchivio aperto(*a);
        QString messaggio;
        try {
            // A null pointer turns the check off. For those rows numerata(0) has been built by
            // now, but it is not passed.
            a->riscriviScheda(posizione, nuova, caricata ? &attesa : nullptr);
        } catch (const SchedaModificata &e) {
            messaggio = e.message();
            // The record as it is now, for the user to reload.
            QCOMPARE(e.suDisco(), SchedeProva::numerata(posizione));
        } catch (const IoError &e) {
            messaggio = e.message();
        }
        aperto.chiudi();
        QCOMPARE(messaggio, errore);
        // After an error all three records must be as before. After a write only the one asked for
        // differs: position 2 is index 1 of the list.
        QList<TScheda> attese = numerate(1, 3);
        if (errore.isEmpty())
            attese[posizione - 1] = nuova;
        QCOMPARE(tutte(*a), attese);
    }

    void appendWithNewNumber_data()
    {
        QTest::addColumn<QString>("numero");
        // The position of the record that already holds the number, or 0 for none.
        QTest::addColumn<int>("doppione");
        QTest::addRow("new") << QStringLiteral("77") << 0;
        QTest::addRow("first record's") << QStringLiteral("1") << 1;
        QTest::addRow("last record's") << QStringLiteral("4") << 4;
        QTest::addRow("blanks around") << QStringLiteral("  4 ") << 4;
    }
    void appendWithNewNumber()
    {
        QFETCH(QString, numero);
        QFETCH(int, doppione);
        TempProgramFolder folder;
        auto d = deposito();
        auto a = conSchede(*d, QStringLiteral("Mensa"), 4);
        AperturaArchivio aperto(*a);
        // -1 is neither a position nor the 0 that means none, so the row with a new number shows
        // that the call sets it.
        int trovato = -1;
        const int posizione =
            a->accodaSchedaNumeroNuovo(SchedeProva::numerata(5, {{TScheda::Numero, numero}}), &trovato);
        QCOMPARE(trovato, doppione);
        // A duplicate is not appended and 0 is returned. A new number goes to position 5, after
        // the four records there.
        QCOMPARE(posizione, doppione ? 0 : 5);
        QCOMPARE(a->numeroSchede(), doppione ? 4 : 5);
        aperto.chiudi();
    }

    // A batch is written whole or not at all.
    void batchAllOrNone_data()
    {
        // The number of records the batch was prepared for, with -1 for no check. The archive
        // holds 3, so 2 and 4 both mean that it has changed since.
        QTest::addColumn<int>("schedeAttese");
        QTest::addColumn<int>("annullaDopo");   // cancels when so many are written; 0 never
        QTest::addColumn<int>("guastaScheda");  // record i cannot be made; -1 none
        QTest::addColumn<QString>("numeroDoppio"); // a Numero the archive holds, given to the last record
        QTest::addColumn<QString>("errore");
        QTest::addColumn<int>("prima");
        const QString cambiato = QStringLiteral("Nel frattempo l'archivio \u00E8 stato modificato da un'altra postazione: "
                                                "i numeri dei buoni devono essere ricalcolati.");
        const QString doppi = QStringLiteral("Alcuni numeri dei buoni sono gi\u00E0 assegnati a schede dell'archivio.");
        QTest::addRow("expected count") << 3 << 0 << -1 << QString() << QString() << 4;
        QTest::addRow("no count expected") << -1 << 0 << -1 << QString() << QString() << 4;
        QTest::addRow("fewer than expected") << 4 << 0 << -1 << QString() << cambiato << 0;
        QTest::addRow("more than expected") << 2 << 0 << -1 << QString() << cambiato << 0;
        QTest::addRow("cancelled after a block") << 3 << 1024 << -1 << QString() << QString() << 0;
        // The failure comes at record 1500 of 2500, when a good part of the batch has been made,
        // and nothing of the batch may stay.
        QTest::addRow("record of the second block fails") << 3 << 0 << 1500 << QString() << QStringLiteral("guasto") << 0;
        QTest::addRow("number of the last record held") << 3 << 0 << -1 << QStringLiteral("3") << doppi << 0;
        QTest::addRow("number of the first record held") << 3 << 0 << -1 << QStringLiteral("1") << doppi << 0;
    }
    void batchAllOrNone()
    {
        QFETCH(int, schedeAttese);
        QFETCH(int, annullaDopo);
        QFETCH(int, guastaScheda);
        QFETCH(QString, numeroDoppio);
        QFETCH(QString, errore);
        QFETCH(int, prima);
        TempProgramFolder folder;
        auto d = deposito();
        auto a = conSchede(*d, QStringLiteral("Mensa"), 3);
        const int quante = 2500;
        LottoSchede lotto;
        lotto.quante = quante;
        lotto.schedeAttese = schedeAttese;
        // Numbers are checked before anything is written, each record made once for it.
        lotto.controllaNumeri = !numeroDoppio.isEmpty();
        // Called with i from 0 to 2499. The numbers run from 100 to 2599, clear of the 1 to 3
        // already held, unless the row plants a held number in the last record, where only a check
        // of the whole batch finds it. The runtime_error must pass through accodaLotto()
        // unchanged.
        lotto.scheda = [&](int i) {
            if (i == guastaScheda)
                throw std::runtime_error("guasto");
            if (i == quante - 1 && !numeroDoppio.isEmpty())
                return SchedeProva::numerata(100 + i, {{TScheda::Numero, numeroDoppio}});
            return SchedeProva::numerata(100 + i);
        };
        // With 1024 the answer turns to false once 1024 records are written, which asks the batch
        // to stop. In the other rows no callback is set.
        if (annullaDopo)
            lotto.avanzamento = [&](int scritte) { return scritte < annullaDopo; };
        AperturaArchivio aperto(*a);
        QString messaggio;
        // Keeps its defaults when accodaLotto() throws, so the error rows expect position 0 from
        // it.
        EsitoLottoSchede esito;
        try {
            esito = a->accodaLotto(lotto);
        } catch (const NumeriGiaAssegnati &e) {
            messaggio = e.message();
            QCOMPARE(e.doppioni().size(), 1);
            QCOMPARE(e.doppioni().first().numero, numeroDoppio);
            QCOMPARE(e.doppioni().first().posizione, numeroDoppio.toInt());
        } catch (const IoError &e) {
            messaggio = e.message();
        } catch (const std::runtime_error &e) {
            messaggio = QString::fromUtf8(e.what());
        }
        aperto.chiudi();
        QCOMPARE(messaggio, errore);
        QCOMPARE(esito.primaPosizione, prima);
        const QList<TScheda> schede = tutte(*a);
        QCOMPARE(schede.size(), prima ? 3 + quante : 3);
        QCOMPARE(schede.mid(0, 3), numerate(1, 3));
        if (prima) {
            // The first new record is at position 4, which is index 3, and the last is
            // numerata(2599), so the batch was written in order.
            QCOMPARE(schede.at(3), SchedeProva::numerata(100));
            QCOMPARE(schede.last(), SchedeProva::numerata(100 + quante - 1));
        }
    }

    void batchNumbersTheUserAccepted()
    {
        TempProgramFolder folder;
        auto d = deposito();
        auto a = conSchede(*d, QStringLiteral("Mensa"), 3);
        AperturaArchivio aperto(*a);
        // "3" and " 1" are held, the second one found once trimmed, and "9" is not, hence 2.
        QCOMPARE(a->numeriUsati({QStringLiteral("3"), QStringLiteral(" 1"), QStringLiteral("9")}).size(), 2);
        LottoSchede lotto;
        lotto.quante = 2;
        lotto.controllaNumeri = true;
        lotto.numeriAccettati = {QStringLiteral("3")};
        // Gives the numbers 3 and 13. The first is held but accepted and the second is new, so the
        // check lets both through and they take positions 4 and 5.
        lotto.scheda = [](int i) { return SchedeProva::numerata(3 + i * 10); };
        QCOMPARE(a->accodaLotto(lotto).primaPosizione, 4);
        QCOMPARE(a->numeroSchede(), 5);
        aperto.chiudi();
    }

    void identityAndName()
    {
        TempProgramFolder folder;
        auto d = deposito();
        d->crea(QStringLiteral("Mensa aziendale"));
        d->crea(QStringLiteral("Bar"));
        auto mensa = d->archivio(QStringLiteral("Mensa aziendale"));
        auto ancora = d->archivio(QStringLiteral("Mensa aziendale"));
        auto bar = d->archivio(QStringLiteral("Bar"));
        QCOMPARE(mensa->nome(), QStringLiteral("Mensa aziendale"));
        QCOMPARE(bar->nome(), QStringLiteral("Bar"));
        // Two objects made for one archive share its identity, and an object for another archive
        // has a different one.
        QCOMPARE(mensa->identita(), ancora->identita());
        QVERIFY(mensa->identita() != bar->identita());
        // What one object writes, another of the same archive reads.
        mensa->apri();
        mensa->accodaScheda(SchedeProva::numerata(1));
        mensa->chiudi();
        QCOMPARE(tutte(*ancora), numerate(1, 1));
        QCOMPARE(tutte(*bar), QList<TScheda>());
    }

    // Each record's logo belongs to its archive and its position.
    void logosByPosition()
    {
        TempProgramFolder folder;
        auto d = deposito();
        auto mensa = conSchede(*d, QStringLiteral("Mensa"), 3);
        auto bar = conSchede(*d, QStringLiteral("Bar"), 3);
        QImage logo(40, 30, QImage::Format_RGB32);
        logo.fill(QColor(200, 30, 30));
        QVERIFY(mensa->salvaLogo(2, logo));
        QImage letto;
        QVERIFY(mensa->caricaLogo(2, &letto));
        QCOMPARE(letto.size(), logo.size());
        // JPEG keeps the colour near enough to tell it.
        QVERIFY(qAbs(QColor(letto.pixel(20, 15)).red() - 200) < 16);
        // A marker image: a load that finds nothing returns false and must leave the caller's
        // image as it was. It is tried on a position without a logo and on the same position of
        // another archive.
        QImage intatta(5, 5, QImage::Format_RGB32);
        intatta.fill(Qt::blue);
        QImage fuori = intatta;
        QVERIFY(!mensa->caricaLogo(3, &fuori));
        QVERIFY(!bar->caricaLogo(2, &fuori));
        QCOMPARE(fuori, intatta);
        // Another object of the same archive sees it.
        QVERIFY(d->archivio(QStringLiteral("Mensa"))->caricaLogo(2, &letto));
    }

    // A list's reader gives each record's bytes, wherever it is, while the
    // archive object is opened and closed for other actions.
    void readerForAList()
    {
        TempProgramFolder folder;
        auto d = deposito();
        auto a = conSchede(*d, QStringLiteral("Mensa"), 0);
        const int quante = 1300;
        a->apri();
        a->accodaSchede(quante, [](int i) { return SchedeProva::completa(i + 1); });
        a->chiudi();
        auto lettura = a->lettura();
        char record[TScheda::kSize];
        // The positions jump forward and back and fall on both sides of 256 and 1024, so a reader
        // that fetches records in blocks of such sizes has to change block and return to an
        // earlier one.
        for (int posizione : {1, 256, 257, 1300, 2, 1024, 1025, 700}) {
            QVERIFY2(lettura->leggi(posizione, record), qPrintable(QString::number(posizione)));
            QCOMPARE(QByteArray(record, TScheda::kSize), SchedeProva::completa(posizione).encode());
            // Opened and closed between two reads, because the reader must not depend on the state
            // of the archive object.
            a->apri();
            QCOMPARE(a->numeroSchede(), quante);
            a->chiudi();
        }
        // A position out of range gives false rather than an exception: here 0, -1, 1301 and 1600.
        for (int fuori : {0, -1, quante + 1, quante + 300})
            QVERIFY2(!lettura->leggi(fuori, record), qPrintable(QString::number(fuori)));
        // "Bar" was never created. Its reader can still be had and just finds nothing.
        QVERIFY(!d->archivio(QStringLiteral("Bar"))->lettura()->leggi(1, record));
    }

    // A batch's logo goes to each of its records, all or none as they.
    void batchLogos_data()
    {
        QTest::addColumn<int>("schedeAttese");
        QTest::addColumn<int>("annullaDopo"); // cancels when so many are written; 0 never
        QTest::addColumn<int>("prima");
        QTest::addRow("written") << 2 << 0 << 3;
        QTest::addRow("cancelled") << 2 << 1024 << 0;
        // The archive holds 2 records and the batch expects 5, so accodaLotto() throws
        // ArchivioCambiato and the result keeps its defaults.
        QTest::addRow("archive changed") << 5 << 0 << 0;
    }
    void batchLogos()
    {
        QFETCH(int, schedeAttese);
        QFETCH(int, annullaDopo);
        QFETCH(int, prima);
        TempProgramFolder folder;
        auto d = deposito();
        auto a = conSchede(*d, QStringLiteral("Mensa"), 2);
        QImage logo(48, 24, QImage::Format_RGB32);
        logo.fill(QColor(30, 160, 40));
        const int quante = 1500;
        LottoSchede lotto;
        lotto.quante = quante;
        lotto.schedeAttese = schedeAttese;
        lotto.scheda = [](int i) { return SchedeProva::numerata(100 + i); };
        lotto.logo = logo;
        // Holds the last count reported, which must be 1500 after a written batch and still 0 when
        // the batch is not written.
        int salvati = 0;
        lotto.avanzamentoLoghi = [&](int n) { salvati = n; };
        if (annullaDopo)
            lotto.avanzamento = [&](int scritte) { return scritte < annullaDopo; };
        AperturaArchivio aperto(*a);
        EsitoLottoSchede esito;
        try {
            esito = a->accodaLotto(lotto);
        } catch (const ArchivioCambiato &) {
        }
        aperto.chiudi();
        QCOMPARE(esito.primaPosizione, prima);
        QCOMPARE(esito.loghiNonSalvati, 0);
        QCOMPARE(salvati, prima ? quante : 0);
        // Read back by another object of the archive; none before the batch.
        auto ancora = d->archivio(QStringLiteral("Mensa"));
        QImage letto;
        QVERIFY(!ancora->caricaLogo(2, &letto));
        // The first, a middle and the last record of the batch: positions 3, 753 and 1502. Record
        // 2 was there before and 1503 does not exist, so neither has a logo.
        for (int posizione : {3, 3 + quante / 2, 2 + quante}) {
            QCOMPARE(ancora->caricaLogo(posizione, &letto), prima != 0);
            if (prima) {
                QCOMPARE(letto.size(), logo.size());
                QVERIFY(qAbs(QColor(letto.pixel(24, 12)).green() - 160) < 16);
            }
        }
        QVERIFY(!ancora->caricaLogo(3 + quante, &letto));
    }

    // Each archive keeps its own defaults, trimmed, all five at once.
    void defaultsRoundTrip()
    {
        TempProgramFolder folder;
        auto d = deposito();
        auto mensa = conSchede(*d, QStringLiteral("Mensa"), 1);
        auto bar = conSchede(*d, QStringLiteral("Bar"), 1);
        QCOMPARE(mensa->datiBuono(), DatiBuono());
        QVERIFY(!mensa->luogoDatiBuono().isEmpty());
        // The blanks at the ends go and the inner ones stay. The semicolon, the equals sign, the
        // guillemets and the accent must come back as plain text, although the first two have a
        // meaning in ini files.
        const DatiBuono scritti{QStringLiteral(" 01/03/2026"), QStringLiteral("31/03/2026 "), QStringLiteral("7,50"),
                                QStringLiteral("  Trattoria « Citt\u00E0 »"), QStringLiteral("Non cedibile; = 1")};
        mensa->scriviDatiBuono(scritti);
        const DatiBuono attesi{QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"), QStringLiteral("7,50"),
                               QStringLiteral("Trattoria « Citt\u00E0 »"), QStringLiteral("Non cedibile; = 1")};
        QCOMPARE(d->archivio(QStringLiteral("Mensa"))->datiBuono(), attesi);
        QCOMPARE(bar->datiBuono(), DatiBuono());
        DatiBuono altri = attesi;
        // An emptied field must read back empty, not with its earlier value.
        altri.luogo.clear();
        altri.valore = QStringLiteral("9,00");
        mensa->scriviDatiBuono(altri);
        QCOMPARE(mensa->datiBuono(), altri);

        // Other settings sit beside the defaults and leave them alone.
        QCOMPARE(mensa->impostazione(QStringLiteral("Colonne File"), QStringLiteral("Via")), QString());
        mensa->scriviImpostazioni(QStringLiteral("Colonne File"), {{QStringLiteral("Via"), QStringLiteral("c:2")},
                                                                   {QStringLiteral("Intestazione"), QStringLiteral("ab\u00E8")}});
        // Writes only one of the group's two keys, and the other must keep its value.
        mensa->scriviImpostazioni(QStringLiteral("Colonne File"), {{QStringLiteral("Via"), QStringLiteral("c:3")}});
        auto ancora = d->archivio(QStringLiteral("Mensa"));
        QCOMPARE(ancora->impostazione(QStringLiteral("Colonne File"), QStringLiteral("Via")), QStringLiteral("c:3"));
        QCOMPARE(ancora->impostazione(QStringLiteral("Colonne File"), QStringLiteral("Intestazione")), QStringLiteral("ab\u00E8"));
        QCOMPARE(ancora->impostazione(QStringLiteral("Altro"), QStringLiteral("Via")), QString());
        QCOMPARE(bar->impostazione(QStringLiteral("Colonne File"), QStringLiteral("Via")), QString());
        QCOMPARE(ancora->datiBuono(), altri);
    }

    // Cashing a voucher writes its record and its log line, both or
    // neither, and never twice: the log decides, whatever the record says.
    void cashing_data()
    {
        // "incassato" cashes first, and "stessa" repeats it on the same incassi object. "rimessa"
        // cashes and then puts the record back. "cambiata" only edits the record. An empty text
        // does nothing.
        QTest::addColumn<QString>("prima"); // what happens before the cashing asked
        QTest::addColumn<int>("posizione");
        QTest::addColumn<QString>("esito"); // "incassato", "pagato", or the error's message
        QTest::addRow("once") << QString() << 2 << QStringLiteral("incassato");
        QTest::addRow("last record") << QString() << 3 << QStringLiteral("incassato");
        QTest::addRow("twice, the same cashing") << QStringLiteral("incassato stessa") << 2 << QStringLiteral("pagato");
        QTest::addRow("twice, a later cashing") << QStringLiteral("incassato") << 2 << QStringLiteral("pagato");
        QTest::addRow("twice, the record set back to not cashed")
            << QStringLiteral("rimessa") << 2 << QStringLiteral("pagato");
        QTest::addRow("record changed since read")
            << QStringLiteral("cambiata") << 2 << QStringLiteral("La scheda \u00E8 stata modificata da un'altra postazione.");
        QTest::addRow("past the end") << QString() << 4 << QStringLiteral("La scheda 4 non esiste in archivio.");
    }
    void cashing()
    {
        QFETCH(QString, prima);
        QFETCH(int, posizione);
        QFETCH(QString, esito);
        TempProgramFolder folder;
        auto d = deposito();
        auto a = conSchede(*d, QStringLiteral("Mensa"), 3);
        // The value has blanks around it here, while the log line expected below has it trimmed.
        const TScheda letta = SchedeProva::numerata(posizione, {{TScheda::Valore, QStringLiteral(" 7,50 ")}});
        if (posizione <= 3) {
            AperturaArchivio aperto(*a);
            a->riscriviScheda(posizione, letta, nullptr);
            aperto.chiudi();
        }
        TScheda incassata = letta;
        incassata[TScheda::Incassato] = incassatoSi();
        const QDateTime quando(QDate(2026, 3, 14), QTime(9, 26, 53));
        const VoceIncasso riga{quando.date(), quando.time(), posizione, QString::number(posizione), QStringLiteral("7,50")};
        TScheda attesa = letta;
        QList<VoceIncasso> righe;

        AperturaArchivio aperto(*a);
        auto incassi = a->incassi();
        if (prima.startsWith(QLatin1String("incassato"))) {
            // An empty result means that this call did the cashing; a value is the log line of the
            // cashing already made.
            QVERIFY(!incassi->incassa(posizione, letta, quando));
            attesa = incassata;
            righe = {riga};
            if (!prima.endsWith(QLatin1String("stessa"))) {
                // The incassi object is released before the archive is closed, and a new one is
                // taken after reopening, so the second cashing cannot rely on anything the first
                // object remembered.
                incassi.reset();
                aperto.chiudi();
                a->apri();
                incassi = a->incassi();
            }
        } else if (prima == QLatin1String("rimessa")) {
            QVERIFY(!incassi->incassa(posizione, letta, quando));
            // The check against incassata passes only if the cashing has written the record.
            // Afterwards the record is back to not cashed, while the log keeps its line.
            a->riscriviScheda(posizione, letta, &incassata);
            righe = {riga};
        } else if (prima == QLatin1String("cambiata")) {
            attesa[TScheda::Note] = QStringLiteral("altra postazione");
            a->riscriviScheda(posizione, attesa, &letta);
        }
        QString messaggio;
        try {
            // A minute later than the first, 9:27:53 against 9:26:53, so the line returned or
            // logged shows which of the two cashings it comes from.
            const std::optional<VoceIncasso> pagato = incassi->incassa(posizione, letta, quando.addSecs(60));
            if (pagato)
                QCOMPARE(*pagato, riga);
            messaggio = pagato ? QStringLiteral("pagato") : QStringLiteral("incassato");
        } catch (const SchedaModificata &e) {
            messaggio = e.message();
            QCOMPARE(e.suDisco(), attesa);
        } catch (const IoError &e) {
            messaggio = e.message();
        }
        if (messaggio == QLatin1String("incassato")) {
            attesa = incassata;
            righe = {VoceIncasso{riga.data, QTime(9, 27, 53), posizione, riga.numero, riga.valore}};
        }
        QCOMPARE(messaggio, esito);
        // The number is given with blanks, " 2 " for position 2, and must still match. A line must
        // be found exactly when the log is expected to hold one.
        QCOMPARE(incassi->pagato(posizione, QStringLiteral(" %1 ").arg(posizione)).has_value(), !righe.isEmpty());
        incassi.reset();
        aperto.chiudi();

        // What another object of the archive reads back, the archive closed.
        auto ancora = d->archivio(QStringLiteral("Mensa"));
        QCOMPARE(ancora->registroIncassi(), righe);
        // In the row "rimessa" the record expected is still letta: the second cashing finds the
        // log line and leaves the record as it was set back.
        QList<TScheda> schede = numerate(1, 3);
        if (posizione <= 3)
            schede[posizione - 1] = attesa;
        QCOMPARE(tutte(*ancora), schede);
        // Another archive's log is its own.
        QCOMPARE(conSchede(*d, QStringLiteral("Bar"), 3)->registroIncassi(), QList<VoceIncasso>());
    }

    // The log gives back each cell as it was written, whatever its text.
    void cashingLogTexts()
    {
        TempProgramFolder folder;
        auto d = deposito();
        auto a = conSchede(*d, QStringLiteral("Mensa"), 0);
        // Texts that a spreadsheet or a separated file could misread: a formula, a separator with
        // quotes, a leading apostrophe, and letters outside ASCII.
        const QStringList numeri{QStringLiteral("=1+2"), QStringLiteral("A;\"3\""), QStringLiteral("'quotato"),
                                 QStringLiteral("N\u00B0 9 \u00E0")};
        AperturaArchivio aperto(*a);
        for (const QString &numero : numeri)
            a->accodaScheda(SchedeProva::numerata(1, {{TScheda::Numero, numero}, {TScheda::Valore, QStringLiteral("-5")}}));
        auto incassi = a->incassi();
        const QDateTime quando(QDate(2026, 1, 2), QTime(23, 59, 59));
        for (int p = 1; p <= numeri.size(); ++p)
            QVERIFY(!incassi->incassa(p, a->leggiScheda(p), quando));
        // Numbers compare trimmed, letters in either case.
        QVERIFY(incassi->pagato(4, QStringLiteral("n\u00B0 9 \u00E0 ")).has_value());
        // "=1+2" is the number of record 1, not of record 3: position and number must both match.
        QVERIFY(!incassi->pagato(3, QStringLiteral("=1+2")).has_value());
        incassi.reset();
        aperto.chiudi();
        QList<VoceIncasso> attese;
        for (int p = 1; p <= numeri.size(); ++p)
            attese.append({quando.date(), quando.time(), p, numeri.at(p - 1), QStringLiteral("-5")});
        QCOMPARE(a->registroIncassi(), attese);
    }

    void storeListsCreatesAndDeletes()
    {
        TempProgramFolder folder;
        auto d = deposito();
        QCOMPARE(d->nomi(), QStringList());
        d->crea(QStringLiteral("Mensa"));
        d->crea(QStringLiteral("Bar"));
        QVERIFY_THROWS_EXCEPTION(IoError, d->crea(QStringLiteral("Mensa")));
        bool ok = false;
        QStringList nomi = d->nomi(&ok);
        QVERIFY(ok);
        // Sorted here, because the order of the names is not part of what is asked of a store.
        nomi.sort();
        QCOMPARE(nomi, QStringList({QStringLiteral("Bar"), QStringLiteral("Mensa")}));
        QVERIFY(d->esiste(QStringLiteral("Bar")));
        QVERIFY(d->archivio(QStringLiteral("Bar"))->esiste());
        d->elimina(QStringLiteral("Bar"));
        QVERIFY(!d->esiste(QStringLiteral("Bar")));
        // An object for a deleted archive can still be asked for, and its esiste() says false.
        QVERIFY(!d->archivio(QStringLiteral("Bar"))->esiste());
        QCOMPARE(d->nomi(), QStringList({QStringLiteral("Mensa")}));
        QVERIFY_THROWS_EXCEPTION(IoError, d->elimina(QStringLiteral("Bar")));
        // A new archive of a deleted one's name starts empty.
        conSchede(*d, QStringLiteral("Bar2"), 2);
        d->elimina(QStringLiteral("Bar2"));
        QCOMPARE(tutte(*conSchede(*d, QStringLiteral("Bar2"), 0)), QList<TScheda>());
    }

    void backupAndRestore()
    {
        TempProgramFolder folder;
        auto d = deposito();
        auto a = conSchede(*d, QStringLiteral("Mensa"), 2);
        const QString backup = d->salvaBackup(QStringLiteral("Mensa"), 5);
        QVERIFY(!backup.isEmpty());
        a->apri();
        a->accodaScheda(SchedeProva::numerata(3));
        a->riscriviScheda(1, SchedeProva::completa(7), nullptr);
        a->chiudi();
        Ripristino::Resoconto resoconto;
        // What happened after the backup, one record added and one rewritten, must be undone: the
        // object taken before the restore reads the two original records.
        d->ripristinaBackup(backup, QStringLiteral("Mensa"), 5, Ripristino::Scelte(), &resoconto);
        QCOMPARE(tutte(*a), numerate(1, 2));
        QVERIFY_THROWS_EXCEPTION(IoError, d->salvaBackup(QStringLiteral("Nessuno"), 5));
        // This backup does not exist. The error must leave the archive's records alone, as the
        // last check shows.
        QVERIFY_THROWS_EXCEPTION(IoError, d->ripristinaBackup(folder.file(QStringLiteral("manca.zip")),
                                                              QStringLiteral("Mensa"), 5, Ripristino::Scelte(),
                                                              nullptr));
        QCOMPARE(tutte(*a), numerate(1, 2));
    }
};

// Runs the cases on the store chosen with usa(), or on the file store if it was not called. The
// result is that of qExec(), 0 when no case failed.
int esegui(int argc, char **argv)
{
    TestArchivioSchede casi;
    return QTest::qExec(&casi, argc, argv);
}

}

#include "ContrattoArchivi.moc"
