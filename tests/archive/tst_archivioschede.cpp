// What every archive of records promises, whatever holds it: the cases of
// TestArchivioSchede run through ArchivioSchede and DepositoArchivi only,
// once on every store (the files of a program folder, one in memory that
// shows the cases need no file, and a PostgreSQL server of the test's own);
// TestArchivioFile and TestArchivioPostgres hold what only files, or only
// the server, have.
#include "archive/ArchivioSchede.h"
#include "archive/DepositoArchiviFile.h"
#include "postgres/ConnessionePostgres.h"
#include "postgres/DepositoArchiviPostgres.h"
#include "backup/Ripristino.h"
#include "platform/Errors.h"
#include "support/ArchiviInMemoria.h"
#include "support/PrivatePostgresServer.h"
#include "support/RecordPattern.h"
#include "support/SchedeProva.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMetaMethod>
#include <QThread>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <signal.h>
#include <stdexcept>

namespace {
// The store the cases run on now (see main).
enum class Deposito { File, Memoria, Postgres } g_deposito = Deposito::File;

// The server the PostgreSQL cases share, started once by main; each case
// gets a schema of its own on it, as a fresh database.
PrivatePostgresServer *g_server = nullptr;
QByteArray g_connessione;

QString schemaDi(const QByteArray &connessione)
{
    return QString::fromUtf8(connessione.mid(connessione.lastIndexOf('=') + 1)).remove(QLatin1Char('\''));
}

QByteArray nuovoSchema()
{
    static int casi = 0;
    const QString schema = QStringLiteral("caso_%1").arg(++casi);
    const QString errore = g_server->execute(QStringLiteral("CREATE SCHEMA ") + schema);
    if (!errore.isEmpty())
        throw std::runtime_error("CREATE SCHEMA: " + errore.toStdString());
    return g_server->connectionString() + " options='-c search_path=" + schema.toUtf8() + "'";
}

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

// An archive nome made in the store and holding records numerata(1) to (quante).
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

QList<TScheda> numerate(int da, int a)
{
    QList<TScheda> schede;
    for (int i = da; i <= a; ++i)
        schede.append(SchedeProva::numerata(i));
    return schede;
}
}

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
        a->leggiBlocco(3, 1, into);
        QCOMPARE(into, SchedeProva::completa(3).encode());
        QVERIFY_THROWS_EXCEPTION(IoError, a->leggiBlocco(3, 2));
        QVERIFY_THROWS_EXCEPTION(IoError, a->leggiBlocco(0, 1));
        aperto.chiudi();
        QVERIFY(!a->aperto());
        // Closed, nothing is read.
        QVERIFY_THROWS_EXCEPTION(IoError, a->numeroSchede());
        // An error inside an action leaves the archive closed, its records kept.
        try {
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
        QList<TScheda> attese = numerate(1, 3);
        if (errore.isEmpty())
            attese[posizione - 1] = nuova;
        QCOMPARE(tutte(*a), attese);
    }

    void appendWithNewNumber_data()
    {
        QTest::addColumn<QString>("numero");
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
        int trovato = -1;
        const int posizione =
            a->accodaSchedaNumeroNuovo(SchedeProva::numerata(5, {{TScheda::Numero, numero}}), &trovato);
        QCOMPARE(trovato, doppione);
        QCOMPARE(posizione, doppione ? 0 : 5);
        QCOMPARE(a->numeroSchede(), doppione ? 4 : 5);
        aperto.chiudi();
    }

    // A batch is written whole or not at all.
    void batchAllOrNone_data()
    {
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
        lotto.scheda = [&](int i) {
            if (i == guastaScheda)
                throw std::runtime_error("guasto");
            if (i == quante - 1 && !numeroDoppio.isEmpty())
                return SchedeProva::numerata(100 + i, {{TScheda::Numero, numeroDoppio}});
            return SchedeProva::numerata(100 + i);
        };
        if (annullaDopo)
            lotto.avanzamento = [&](int scritte) { return scritte < annullaDopo; };
        AperturaArchivio aperto(*a);
        QString messaggio;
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
        QCOMPARE(a->numeriUsati({QStringLiteral("3"), QStringLiteral(" 1"), QStringLiteral("9")}).size(), 2);
        LottoSchede lotto;
        lotto.quante = 2;
        lotto.controllaNumeri = true;
        lotto.numeriAccettati = {QStringLiteral("3")};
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
        for (int posizione : {1, 256, 257, 1300, 2, 1024, 1025, 700}) {
            QVERIFY2(lettura->leggi(posizione, record), qPrintable(QString::number(posizione)));
            QCOMPARE(QByteArray(record, TScheda::kSize), SchedeProva::completa(posizione).encode());
            a->apri();
            QCOMPARE(a->numeroSchede(), quante);
            a->chiudi();
        }
        for (int fuori : {0, -1, quante + 1, quante + 300})
            QVERIFY2(!lettura->leggi(fuori, record), qPrintable(QString::number(fuori)));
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
        const DatiBuono scritti{QStringLiteral(" 01/03/2026"), QStringLiteral("31/03/2026 "), QStringLiteral("7,50"),
                                QStringLiteral("  Trattoria « Citt\u00E0 »"), QStringLiteral("Non cedibile; = 1")};
        mensa->scriviDatiBuono(scritti);
        const DatiBuono attesi{QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"), QStringLiteral("7,50"),
                               QStringLiteral("Trattoria « Citt\u00E0 »"), QStringLiteral("Non cedibile; = 1")};
        QCOMPARE(d->archivio(QStringLiteral("Mensa"))->datiBuono(), attesi);
        QCOMPARE(bar->datiBuono(), DatiBuono());
        DatiBuono altri = attesi;
        altri.luogo.clear();
        altri.valore = QStringLiteral("9,00");
        mensa->scriviDatiBuono(altri);
        QCOMPARE(mensa->datiBuono(), altri);

        // Other settings sit beside the defaults and leave them alone.
        QCOMPARE(mensa->impostazione(QStringLiteral("Colonne File"), QStringLiteral("Via")), QString());
        mensa->scriviImpostazioni(QStringLiteral("Colonne File"), {{QStringLiteral("Via"), QStringLiteral("c:2")},
                                                                   {QStringLiteral("Intestazione"), QStringLiteral("ab\u00E8")}});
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
            QVERIFY(!incassi->incassa(posizione, letta, quando));
            attesa = incassata;
            righe = {riga};
            if (!prima.endsWith(QLatin1String("stessa"))) {
                incassi.reset();
                aperto.chiudi();
                a->apri();
                incassi = a->incassi();
            }
        } else if (prima == QLatin1String("rimessa")) {
            QVERIFY(!incassi->incassa(posizione, letta, quando));
            a->riscriviScheda(posizione, letta, &incassata);
            righe = {riga};
        } else if (prima == QLatin1String("cambiata")) {
            attesa[TScheda::Note] = QStringLiteral("altra postazione");
            a->riscriviScheda(posizione, attesa, &letta);
        }
        QString messaggio;
        try {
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
        QCOMPARE(incassi->pagato(posizione, QStringLiteral(" %1 ").arg(posizione)).has_value(), !righe.isEmpty());
        incassi.reset();
        aperto.chiudi();

        // What another object of the archive reads back, the archive closed.
        auto ancora = d->archivio(QStringLiteral("Mensa"));
        QCOMPARE(ancora->registroIncassi(), righe);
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
        nomi.sort();
        QCOMPARE(nomi, QStringList({QStringLiteral("Bar"), QStringLiteral("Mensa")}));
        QVERIFY(d->esiste(QStringLiteral("Bar")));
        QVERIFY(d->archivio(QStringLiteral("Bar"))->esiste());
        d->elimina(QStringLiteral("Bar"));
        QVERIFY(!d->esiste(QStringLiteral("Bar")));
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
        d->ripristinaBackup(backup, QStringLiteral("Mensa"), 5, Ripristino::Scelte(), &resoconto);
        QCOMPARE(tutte(*a), numerate(1, 2));
        QVERIFY_THROWS_EXCEPTION(IoError, d->salvaBackup(QStringLiteral("Nessuno"), 5));
        QVERIFY_THROWS_EXCEPTION(IoError, d->ripristinaBackup(folder.file(QStringLiteral("manca.zip")),
                                                              QStringLiteral("Mensa"), 5, Ripristino::Scelte(),
                                                              nullptr));
        QCOMPARE(tutte(*a), numerate(1, 2));
    }
};

// What only the archive files promise.
class TestArchivioFile : public QObject
{
    Q_OBJECT
private slots:
    void extensionInCapitals()
    {
        TempProgramFolder folder;
        auto d = deposito();
        // A file whose extension is in capitals is listed, and its name leads to it.
        QVERIFY(SchedeProva::scriviArchivio(folder.file(QStringLiteral("CASSA.EUR")), numerate(1, 2)));
        QVERIFY(d->nomi().contains(QStringLiteral("CASSA")));
        QVERIFY(d->esiste(QStringLiteral("CASSA")));
        QCOMPARE(tutte(*d->archivio(QStringLiteral("CASSA"))), numerate(1, 2));
        d->elimina(QStringLiteral("CASSA"));
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("CASSA.EUR"))));
        QVERIFY(!d->nomi().contains(QStringLiteral("CASSA")));
    }

    // Another workstation is another program: a card saved as new and then
    // saved again must notice what that program wrote over it in between,
    // and a batch planned before its append must not be written.
    void anotherWorkstationInBetween()
    {
        TempProgramFolder folder;
        auto d = deposito();
        auto a = conSchede(*d, QStringLiteral("Mensa"), 1);
        const TScheda salvata = SchedeProva::completa(2);
        a->apri();
        int doppione = 0;
        QCOMPARE(a->accodaSchedaNumeroNuovo(salvata, &doppione), 2);
        const int contate = a->numeroSchede();
        a->chiudi();

        // The other program overwrites record 2 (1 + 1 % 2) once.
        const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/helper_appender");
        QProcess altra;
        altra.start(helper, {DepositoArchiviFile::percorso(QStringLiteral("Mensa")), QStringLiteral("1"),
                             QStringLiteral("B"), QStringLiteral("overwrite")});
        QVERIFY2(altra.waitForFinished(120000), qPrintable(altra.errorString()));
        QCOMPARE(altra.exitCode(), 0);
        const TScheda altrui = SchedeProva::numerata(1, {{TScheda::Dipendente, QStringLiteral("B")},
                                                         {TScheda::Note, notePattern(QStringLiteral("B"), 1)}});

        TScheda modificata = salvata;
        modificata[TScheda::Note] = QStringLiteral("corretta");
        a->apri();
        try {
            a->riscriviScheda(2, modificata, &salvata);
            QFAIL("the other workstation's change went unnoticed");
        } catch (const SchedaModificata &e) {
            QCOMPARE(e.suDisco(), altrui);
        }
        a->chiudi();
        QCOMPARE(tutte(*a), QList<TScheda>({SchedeProva::numerata(1), altrui}));

        // The other program appends; a batch counted before is refused whole.
        altra.start(helper, {DepositoArchiviFile::percorso(QStringLiteral("Mensa")), QStringLiteral("1"),
                             QStringLiteral("C")});
        QVERIFY2(altra.waitForFinished(120000), qPrintable(altra.errorString()));
        QCOMPARE(altra.exitCode(), 0);
        a->apri();
        QVERIFY_THROWS_EXCEPTION(ArchivioCambiato,
                                 a->accodaSchede(5, [](int i) { return SchedeProva::numerata(10 + i); }, contate));
        QCOMPARE(a->numeroSchede(), 3);
        a->chiudi();
    }
};

// What only the server store has: workstations that are other processes
// with connections of their own, and the server's own failures.
class TestArchivioPostgres : public QObject
{
    Q_OBJECT

    std::unique_ptr<QProcess> altra(const QStringList &argomenti)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationDirPath() + QStringLiteral("/helper_postgres"), argomenti);
        if (!p->waitForStarted(60000))
            qWarning("helper_postgres did not start: %s", qPrintable(p->errorString()));
        return p;
    }
    // The next line the other workstation says (empty if it says none in 120 s).
    static QByteArray riga(QProcess &p)
    {
        QDeadlineTimer limite(120000);
        while (!p.canReadLine() && !limite.hasExpired() && (p.state() == QProcess::Running || p.bytesAvailable()))
            p.waitForReadyRead(200);
        return p.readLine().trimmed();
    }
    static bool attendi(const std::function<bool()> &condizione)
    {
        QDeadlineTimer limite(120000);
        while (!condizione()) {
            if (limite.hasExpired())
                return false;
            QThread::msleep(50);
        }
        return true;
    }

private slots:
    // Two workstations write the same record, or a record of the same new
    // number, at the same moment: one wins, the other is told.
    void twoWorkstationsAtOnce_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QByteArray>("attesa"); // the winner's answer; the loser's is the other
        QTest::addColumn<QByteArray>("perdente");
        QTest::addRow("cashing the same voucher") << QStringLiteral("riscrivi") << QByteArray("vinta")
                                                  << QByteArray("modificata");
        QTest::addRow("cashing the same voucher with its log line") << QStringLiteral("incassa") << QByteArray("vinta")
                                                                    << QByteArray("pagata");
        QTest::addRow("appending the same number") << QStringLiteral("numero") << QByteArray("vinta 4")
                                                   << QByteArray("doppione 4");
    }
    void twoWorkstationsAtOnce()
    {
        QFETCH(QString, modo);
        QFETCH(QByteArray, attesa);
        QFETCH(QByteArray, perdente);
        TempProgramFolder folder;
        auto d = deposito();
        auto a = conSchede(*d, QStringLiteral("Mensa"), 3);
        const bool incassa = modo == QLatin1String("incassa");
        const bool riscrivi = modo == QLatin1String("riscrivi") || incassa;
        const QStringList comuni{modo, QString::fromUtf8(g_connessione), QStringLiteral("Mensa"),
                                 riscrivi ? QStringLiteral("2") : QStringLiteral("77")};
        auto primaAltra = altra(comuni + QStringList{QStringLiteral("A")});
        auto secondaAltra = altra(comuni + QStringList{QStringLiteral("B")});
        const QByteArray pronta = riscrivi ? "caricata" : "pronta";
        QCOMPARE(riga(*primaAltra), pronta);
        QCOMPARE(riga(*secondaAltra), pronta);
        {
            // A third connection holds what both will lock, until both wait
            // for it: their writes then meet for certain.
            ConnessionePostgres blocco(g_connessione);
            blocco.assicura();
            TransazionePostgres t(blocco);
            blocco.esegui(riscrivi ? "SELECT 1 FROM velmora_schede s JOIN velmora_archivi a ON a.id = s.archivio "
                                     "WHERE a.nome = 'Mensa' AND s.posizione = 2 FOR UPDATE OF s"
                                   : "SELECT 1 FROM velmora_archivi WHERE nome = 'Mensa' FOR UPDATE");
            for (QProcess *p : {primaAltra.get(), secondaAltra.get()}) {
                p->write("via\n");
                QVERIFY(p->waitForBytesWritten(60000));
            }
            QVERIFY2(attendi([] {
                         return g_server->query(QStringLiteral(
                                    "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'")) == "2";
                     }),
                     "the two workstations never both waited for the record");
        }
        QList<QByteArray> esiti{riga(*primaAltra), riga(*secondaAltra)};
        for (QProcess *p : {primaAltra.get(), secondaAltra.get()}) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
        }
        const QString vincitore = esiti.at(0) == attesa ? QStringLiteral("A") : QStringLiteral("B");
        std::sort(esiti.begin(), esiti.end());
        QList<QByteArray> attesi{attesa, perdente};
        std::sort(attesi.begin(), attesi.end());
        QCOMPARE(esiti, attesi);
        QList<TScheda> schede = numerate(1, 3);
        if (incassa) {
            schede[1][TScheda::Incassato] = incassatoSi();
        } else if (riscrivi) {
            schede[1][TScheda::Incassato] = incassatoSi();
            schede[1][TScheda::Note] = vincitore;
        } else {
            schede.append(SchedeProva::numerata(1, {{TScheda::Numero, QStringLiteral("77")}, {TScheda::Note, vincitore}}));
        }
        QCOMPARE(tutte(*a), schede);
        // One line in the log: the winner's.
        QCOMPARE(a->registroIncassi().size(), incassa ? 1 : 0);
    }

    // A workstation killed in the middle of a batch leaves none of it, and
    // the archive is free for the next one at once.
    void batchOfAKilledWorkstation()
    {
        TempProgramFolder folder;
        auto d = deposito();
        auto a = conSchede(*d, QStringLiteral("Mensa"), 3);
        auto lotto = altra({QStringLiteral("lotto"), QString::fromUtf8(g_connessione), QStringLiteral("Mensa"),
                            QStringLiteral("100000"), QStringLiteral("3")});
        QCOMPARE(riga(*lotto), QByteArray("scritte 1024"));
        QCOMPARE(riga(*lotto), QByteArray("scritte 2048"));
        QCOMPARE(riga(*lotto), QByteArray("scritte 3072"));
        // The server is in the middle of the batch's COPY.
        QCOMPARE(g_server->query(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND query LIKE 'COPY%'")),
                 QStringLiteral("1"));
        ::kill(pid_t(lotto->processId()), SIGKILL);
        QVERIFY(lotto->waitForFinished(120000));
        // The next append waits for the dead batch's lock, then numbers on.
        a->apri();
        QCOMPARE(a->accodaScheda(SchedeProva::numerata(4)), 4);
        a->chiudi();
        QCOMPARE(tutte(*a), numerate(1, 4));
        QCOMPARE(g_server->query(QStringLiteral("SELECT count(*) FROM %1.velmora_schede").arg(schemaDi(g_connessione))),
                 QStringLiteral("4"));
    }

    // What the user reads when the server cannot be used.
    void serverNotReached_data()
    {
        QTest::addColumn<QByteArray>("connessione");
        QTest::addColumn<QString>("messaggio");
        const QByteArray porta = QByteArray::number(g_server->port());
        QTest::addRow("nothing listening")
            << QByteArray("host=127.0.0.1 port=1 dbname=ditta user=velmora connect_timeout=10")
            << QStringLiteral("Il server degli archivi 127.0.0.1:1/ditta non risponde: controllare che sia acceso e "
                              "raggiungibile dalla rete.");
        QTest::addRow("no such database")
            << QByteArray("host=127.0.0.1 port=" + porta + " dbname=manca user=velmora")
            << QStringLiteral("Sul server degli archivi 127.0.0.1:%1/manca il database non esiste.").arg(g_server->port());
        QTest::addRow("no such user")
            << QByteArray("host=127.0.0.1 port=" + porta + " dbname=postgres user=nessuno")
            << QStringLiteral("Il server degli archivi 127.0.0.1:%1/postgres non ha accettato l'utente o la password.")
                   .arg(g_server->port());
    }
    void serverNotReached()
    {
        QFETCH(QByteArray, connessione);
        QFETCH(QString, messaggio);
        DepositoArchiviPostgres d(connessione);
        bool ok = true;
        QCOMPARE(d.nomi(&ok), QStringList());
        QVERIFY(!ok);
        auto a = d.archivio(QStringLiteral("Mensa"));
        try {
            a->apri();
            QFAIL("opened without a server");
        } catch (const IoError &e) {
            QCOMPARE(e.message(), messaggio);
        }
        QVERIFY(!a->aperto());
        QImage logo;
        QVERIFY(!a->caricaLogo(1, &logo));
    }

    // An archive file moved onto the server and back is the same file,
    // whatever its records' bytes (every byte value, lengths beyond their
    // slots, bytes after a field's text).
    void transferRoundTrip_data()
    {
        QTest::addColumn<int>("quante");
        QTest::addRow("empty") << 0;
        QTest::addRow("one record") << 1;
        QTest::addRow("three blocks") << 2500;
    }
    void transferRoundTrip()
    {
        QFETCH(int, quante);
        TempProgramFolder folder;
        const quint32 seme = quint32(qEnvironmentVariableIntValue("VELMORA_SEED")) + quint32(quante);
        const QByteArray bytes = SchedeProva::casuali(qint64(quante) * TScheda::kSize, seme);
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Cassa.eur")), bytes));
        deposito();
        DepositoArchiviPostgres d(g_connessione);
        QCOMPARE(d.trasferisciDaFile(folder.file(QStringLiteral("Cassa.eur")), QStringLiteral("Cassa")), quante);
        auto a = d.archivio(QStringLiteral("Cassa"));
        a->apri();
        QCOMPARE(a->numeroSchede(), quante);
        QVERIFY2(a->leggiBlocco(1, quante) == bytes, qPrintable(QStringLiteral("VELMORA_SEED gives %1").arg(seme)));
        a->chiudi();
        // Run again, it does not add the records a second time.
        QVERIFY_THROWS_EXCEPTION(IoError, d.trasferisciDaFile(folder.file(QStringLiteral("Cassa.eur")), QStringLiteral("Cassa")));
        QCOMPARE(tutte(*a).size(), quante);
        QCOMPARE(d.trasferisciInFile(QStringLiteral("Cassa"), folder.file(QStringLiteral("Ritorno.eur"))), quante);
        QVERIFY2(SchedeProva::contenuto(folder.file(QStringLiteral("Ritorno.eur")), "manca") == bytes,
                 qPrintable(QStringLiteral("VELMORA_SEED gives %1").arg(seme)));
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("Ritorno.eur.trasferimento"))));
        // Never over an existing file.
        QVERIFY_THROWS_EXCEPTION(IoError, d.trasferisciInFile(QStringLiteral("Cassa"), folder.file(QStringLiteral("Cassa.eur"))));
        QCOMPARE(SchedeProva::contenuto(folder.file(QStringLiteral("Cassa.eur"))), bytes);
    }

    // A file that ends in a record cut short is not moved, nor half of it.
    void transferOfACutFile()
    {
        TempProgramFolder folder;
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Cassa.eur")),
                                        SchedeProva::casuali(3 * TScheda::kSize + 100, 7)));
        deposito();
        DepositoArchiviPostgres d(g_connessione);
        QVERIFY_THROWS_EXCEPTION(IoError, d.trasferisciDaFile(folder.file(QStringLiteral("Cassa.eur")), QStringLiteral("Cassa")));
        QVERIFY(!d.esiste(QStringLiteral("Cassa")));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int esito = 0;
    for (const Deposito d : {Deposito::File, Deposito::Memoria}) {
        g_deposito = d;
        qInfo("store: %s", d == Deposito::File ? "files" : "memory");
        TestArchivioSchede casi;
        esito |= QTest::qExec(&casi, argc, argv);
    }
    g_deposito = Deposito::File;
    TestArchivioFile file;
    esito |= QTest::qExec(&file, argc, argv);

    // One private server for every case of the server store.
    QElapsedTimer tempo;
    tempo.start();
    PrivatePostgresServer server;
    if (const QString perche = server.start(); !perche.isEmpty()) {
        qCritical("FAIL: the PostgreSQL store is not tested: %s", qPrintable(perche));
        return 1;
    }
    qInfo("store: PostgreSQL on port %d, started in %lld ms", server.port(), tempo.elapsed());
    g_server = &server;
    g_deposito = Deposito::Postgres;
    {
        TestArchivioSchede casi;
        esito |= QTest::qExec(&casi, argc, argv);
    }
    TestArchivioPostgres postgres;
    esito |= QTest::qExec(&postgres, argc, argv);
    qInfo("store: PostgreSQL, server start and every case in %lld ms", tempo.elapsed());
    g_server = nullptr;
    return esito;
}
#include "tst_archivioschede.moc"
