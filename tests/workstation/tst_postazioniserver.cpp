// Two copies of the program, each its own process with its own program
// folder, on one archive of a database server of the test's own: both save
// new cards under the number New proposes, overwrite the same card and cash
// the same vouchers through "Incassa buoni", at the same moments. No number
// twice, every save in or refused with the program's message, every voucher
// cashed once with its one log line. The orders drawn replay with
// VELMORA_SEED (printed).
#include "archive/ArchivioSchede.h"
#include "core/RegoleScheda.h"
#include "postgres/DepositoArchiviPostgres.h"
#include "program/ProgramSettings.h"
#include "support/PrivatePostgresServer.h"
#include "support/SchedeProva.h"
#include "support/TempProgramFolder.h"
#include "text/IniProfile.h"
#include "verifica/ChiaveVerifica.h"
#include "verifica/CodiceVerifica.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {
PrivatePostgresServer *g_server = nullptr;
const QString kDb = QStringLiteral("ditta");
const QString kNome = QStringLiteral("Mensa");

QString sql(const QString &query)
{
    QString errore;
    const QString valore = g_server->query(query, kDb, &errore);
    if (!errore.isEmpty())
        qWarning("%s: %s", qPrintable(query), qPrintable(errore));
    return valore;
}

QString data(int giorni) { return QDate::currentDate().addDays(giorni).toString(QStringLiteral("dd/MM/yyyy")); }

// One workstation's process: the commands sent, each line it answered.
class Postazione
{
public:
    Postazione(const QString &cartella, const QString &marca) : m_marca(marca)
    {
        m_p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/helper_postazione_server"),
                  {cartella, marca});
        m_p.waitForStarted(60000);
    }
    ~Postazione()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished();
        }
    }

    void invia(const QString &riga)
    {
        m_detto += QStringLiteral("> ") + riga + QLatin1Char('\n');
        m_p.write((riga + QLatin1Char('\n')).toUtf8());
        // Sent now, not when this process is next waited for: the other
        // workstation must not wait for this one's answer to get its line.
        m_p.waitForBytesWritten(60000);
    }

    // The next line it says; empty when it ended or said nothing for three
    // minutes (a loaded machine starts Qt slowly).
    QString risposta()
    {
        QDeadlineTimer limite(180000);
        while (!m_p.canReadLine()) {
            if (m_p.state() == QProcess::NotRunning || limite.hasExpired())
                return QString();
            m_p.waitForReadyRead(1000);
        }
        const QString riga = QString::fromUtf8(m_p.readLine()).chopped(1);
        m_detto += riga + QLatin1Char('\n');
        return riga;
    }

    // The next line starting with one of the words; those before it that
    // start with another of "passando" go to *passate. Empty, with
    // spiegazione() saying why, for any other line.
    QString attendi(const QStringList &parole, const QStringList &passando = {}, QStringList *passate = nullptr)
    {
        for (;;) {
            const QString riga = risposta();
            const QString prima = riga.section(QLatin1Char(' '), 0, 0);
            if (parole.contains(prima))
                return riga;
            if (!riga.isEmpty() && passando.contains(prima)) {
                if (passate)
                    passate->append(riga);
                continue;
            }
            m_errore = riga.isEmpty() ? QStringLiteral("no answer (%1)").arg(stato()) : riga;
            return QString();
        }
    }

    bool finisci()
    {
        invia(QStringLiteral("fine"));
        m_p.closeWriteChannel();
        if (!m_p.waitForFinished(180000)) {
            m_errore = QStringLiteral("did not end");
            return false;
        }
        m_detto += QString::fromUtf8(m_p.readAllStandardOutput());
        if (m_p.exitStatus() != QProcess::NormalExit || m_p.exitCode() != 0) {
            m_errore = stato();
            return false;
        }
        return true;
    }

    QString spiegazione()
    {
        return QStringLiteral("workstation %1: %2\n--- its dialogue:\n%3--- its errors:\n%4")
            .arg(m_marca, m_errore, m_detto, QString::fromLocal8Bit(m_p.readAllStandardError()));
    }
    const QString &marca() const { return m_marca; }

private:
    QString stato() const
    {
        if (m_p.state() == QProcess::Running)
            return QStringLiteral("still running");
        if (m_p.error() == QProcess::FailedToStart)
            return m_p.errorString();
        return m_p.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed")
                                                      : QStringLiteral("ended with %1").arg(m_p.exitCode());
    }

    QString m_marca;
    QProcess m_p;
    QString m_detto;
    QString m_errore;
};
}

class TestPostazioniServer : public QObject
{
    Q_OBJECT
private slots:
    void twoProgramsAtOnce();
};

void TestPostazioniServer::twoProgramsAtOnce()
{
    const quint32 seme = qEnvironmentVariableIsSet("VELMORA_SEED")
                             ? quint32(qEnvironmentVariableIntValue("VELMORA_SEED"))
                             : QRandomGenerator::global()->generate() >> 1;
    const QByteArray perSeme = "VELMORA_SEED=" + QByteArray::number(seme) + " repeats this run";
    qInfo("%s", perSeme.constData());
    QRandomGenerator caso(seme);
    TempProgramFolder primaCartella;

    QCOMPARE(g_server->execute(QStringLiteral("DROP DATABASE IF EXISTS ditta")), QString());
    QCOMPARE(g_server->execute(QStringLiteral("CREATE DATABASE ditta")), QString());
    const QByteArray connessione = g_server->connectionString(kDb);

    // Record 1 is the card both overwrite; 2 to kBuoni the vouchers both cash.
    const int kBuoni = 30;
    {
        DepositoArchiviPostgres deposito(connessione);
        deposito.crea(kNome);
        auto a = deposito.archivio(kNome);
        AperturaArchivio aperto(*a);
        QCOMPARE(a->accodaSchede(kBuoni, [](int i) {
            return SchedeProva::numerata(i + 1, {{TScheda::InizioValidita, data(-10)}, {TScheda::FineValidita, data(365)},
                                                 {TScheda::Beneficiario, QStringLiteral("Ristorante")},
                                                 {TScheda::Valore, QStringLiteral("7,50")},
                                                 {TScheda::Luogo, QStringLiteral("Bar")},
                                                 {TScheda::Condizioni, QStringLiteral("Pranzo")},
                                                 {TScheda::Note, QStringLiteral("Nota")}});
        }), 1);
        aperto.chiudi();
    }

    // Two installations, the second a copy of the first: the same key checks
    // the vouchers' codes at both.
    QTemporaryDir secondaCartella;
    QVERIFY(secondaCartella.isValid());
    const QByteArray chiave = ChiaveVerifica::perStampa();
    for (const QString &file : {ChiaveVerifica::fileChiave(), ChiaveVerifica::fileImpronta()})
        QVERIFY2(QFile::copy(file, secondaCartella.filePath(file.section(QLatin1Char('/'), -1))), qPrintable(file));
    IniProfile::writeString(ProgramSettings::fileName(), QStringLiteral("Archivio"), QStringLiteral("Connessione"),
                            QStringLiteral("host=127.0.0.1 port=%1 dbname=ditta user=velmora").arg(g_server->port()));
    QVERIFY(QFile::copy(ProgramSettings::fileName(),
                        secondaCartella.filePath(ProgramSettings::fileName().section(QLatin1Char('/'), -1))));
    QHash<int, QString> codici;
    for (int posizione = 2; posizione <= kBuoni; ++posizione) {
        CodiceVerifica::DatiCodice d;
        d.archivio = kNome;
        d.posizione = posizione;
        d.numero = QString::number(posizione);
        d.valore = QStringLiteral("7,50");
        d.fineValidita = data(365);
        codici.insert(posizione, CodiceVerifica::perLettura(CodiceVerifica::calcola(chiave, d)));
    }

    Postazione a(primaCartella.path(), QStringLiteral("A"));
    Postazione b(secondaCartella.path(), QStringLiteral("B"));
    Postazione *entrambe[] = {&a, &b};
    const auto perche = [&](Postazione &p) { return QByteArray(perSeme + '\n' + p.spiegazione().toUtf8()); };
    for (Postazione *p : entrambe)
        QVERIFY2(!p->attendi({QStringLiteral("pronta")}).isEmpty(), perche(*p).constData());

    QHash<QString, int> inserite;  // number: position, as told
    QHash<QString, QString> diChi; // number: workstation
    QStringList salvate, rifiutate;
    int doppioni = 0;
    // What a workstation said of its issues and saves; false for a number
    // told inserted twice.
    const auto registra = [&](Postazione &p, const QStringList &righe) {
        for (const QString &riga : righe) {
            const QStringList parti = riga.split(QLatin1Char(' '));
            if (parti.at(0) == QLatin1String("doppione")) {
                ++doppioni;
            } else if (parti.at(0) == QLatin1String("inserita")) {
                if (inserite.contains(parti.value(1)))
                    return false;
                inserite.insert(parti.value(1), parti.value(2).toInt());
                diChi.insert(parti.value(1), p.marca());
            } else if (parti.at(0) == QLatin1String("salvata")) {
                salvate << parti.value(1);
            } else if (parti.at(0) == QLatin1String("rifiutata")) {
                rifiutate << parti.value(1);
            }
        }
        return true;
    };

    // Rounds in step: both press New and fill the card in, then both save
    // it: they were offered the same number, one gets it and the other is
    // asked, answers No and takes the next. Then both show the card and save
    // it at once: both loaded the same record, one save goes in and the
    // other is refused.
    const int kGiri = 6;
    for (int giro = 1; giro <= kGiri; ++giro) {
        QStringList proposte;
        for (Postazione *p : entrambe)
            p->invia(QStringLiteral("proponi"));
        for (Postazione *p : entrambe) {
            proposte << p->attendi({QStringLiteral("proposta")});
            QVERIFY2(!proposte.last().isEmpty(), perche(*p).constData());
        }
        QCOMPARE(proposte.at(1), proposte.at(0));
        const int primaDoppioni = doppioni;
        for (Postazione *p : entrambe)
            p->invia(QStringLiteral("inserisci"));
        for (Postazione *p : entrambe) {
            QStringList righe;
            const QString inserita = p->attendi({QStringLiteral("inserita")}, {QStringLiteral("doppione")}, &righe);
            QVERIFY2(!inserita.isEmpty(), perche(*p).constData());
            righe << inserita;
            QVERIFY2(registra(*p, righe), qPrintable(perSeme + "\na number told inserted twice: " + righe.last().toUtf8()));
        }
        QVERIFY2(doppioni == primaDoppioni + 1,
                 qPrintable(perSeme + "\nround " + QByteArray::number(giro) + ": both offered "
                            + proposte.at(0).toUtf8() + ", " + QByteArray::number(doppioni - primaDoppioni)
                            + " asked about it"));

        for (Postazione *p : entrambe)
            p->invia(QStringLiteral("carica"));
        for (Postazione *p : entrambe)
            QVERIFY2(!p->attendi({QStringLiteral("caricata")}).isEmpty(), perche(*p).constData());
        const qsizetype primaSalvate = salvate.size();
        for (Postazione *p : entrambe)
            p->invia(QStringLiteral("salva %1%2").arg(p->marca()).arg(giro));
        QString rifiuto;
        for (Postazione *p : entrambe) {
            const QString riga = p->attendi({QStringLiteral("salvata"), QStringLiteral("rifiutata")});
            QVERIFY2(!riga.isEmpty(), perche(*p).constData());
            registra(*p, {riga});
            if (riga.startsWith(QStringLiteral("rifiutata")))
                rifiuto = riga;
        }
        QVERIFY2(salvate.size() == primaSalvate + 1,
                 qPrintable(perSeme + "\nround " + QByteArray::number(giro) + ": "
                            + QByteArray::number(salvate.size() - primaSalvate) + " of two saves of one loaded card went in"));
        // The refused card, reloaded, shows the save that went in.
        QVERIFY2(rifiuto.section(QLatin1Char(' '), 2).split(QLatin1Char(' ')).contains(salvate.last()),
                 qPrintable(perSeme + "\nround " + QByteArray::number(giro) + ": " + salvate.last().toUtf8()
                            + " went in, the card refused shows " + rifiuto.toUtf8()));
    }

    // Then each on its own, at the same time: issues and saves of the card
    // cross as they happen to.
    const int kLiberi = 15;
    for (Postazione *p : entrambe)
        p->invia(QStringLiteral("giro %1 %2").arg(kLiberi).arg(p->marca().toLower()));
    for (Postazione *p : entrambe) {
        QStringList righe;
        const QString fine = p->attendi({QStringLiteral("girato")},
                                        {QStringLiteral("proposta"), QStringLiteral("doppione"), QStringLiteral("inserita"),
                                         QStringLiteral("caricata"), QStringLiteral("salvata"), QStringLiteral("rifiutata")},
                                        &righe);
        QVERIFY2(!fine.isEmpty(), perche(*p).constData());
        QVERIFY2(registra(*p, righe), qPrintable(perSeme + "\na number told inserted twice"));
    }

    // Cashing: first both type the vouchers in the same order, so that
    // they reach each one at about the same moment; then the rest, each in
    // an order of its own. All typed without waiting for the window.
    for (Postazione *p : entrambe)
        p->invia(QStringLiteral("cassa"));
    for (Postazione *p : entrambe)
        QVERIFY2(!p->attendi({QStringLiteral("aperta")}).isEmpty(), perche(*p).constData());
    QList<int> ordine;
    for (int posizione = 2; posizione <= kBuoni; ++posizione)
        ordine << posizione;
    std::shuffle(ordine.begin(), ordine.end(), caso);
    const QList<int> insieme = ordine.mid(0, ordine.size() / 2);
    const QList<int> sciolti = ordine.mid(ordine.size() / 2);
    QHash<int, QStringList> incassatoDa; // position: the workstations told it was cashed
    int modificati = 0, pagati = 0;
    QHash<Postazione *, QList<int>> ordini;
    for (Postazione *p : entrambe) {
        QList<int> suoi = sciolti;
        std::shuffle(suoi.begin(), suoi.end(), caso);
        ordini.insert(p, insieme + suoi);
        for (int posizione : ordini.value(p))
            p->invia(QStringLiteral("incassa %1 %2").arg(posizione).arg(codici.value(posizione)));
    }
    for (Postazione *p : entrambe) {
        for (int posizione : ordini.value(p)) {
            QStringList cambiati;
            const QString riga = p->attendi({QStringLiteral("incassato"), QStringLiteral("pagato")},
                                            {QStringLiteral("modificato")}, &cambiati);
            modificati += int(cambiati.size());
            QVERIFY2(riga.section(QLatin1Char(' '), 1) == QString::number(posizione), perche(*p).constData());
            if (riga.startsWith(QStringLiteral("incassato")))
                incassatoDa[posizione] << p->marca();
            else
                ++pagati;
        }
    }
    for (Postazione *p : entrambe) {
        p->invia(QStringLiteral("chiudi"));
        QVERIFY2(!p->attendi({QStringLiteral("chiusa")}).isEmpty(), perche(*p).constData());
    }
    for (Postazione *p : entrambe)
        QVERIFY2(p->finisci(), perche(*p).constData());
    qInfo("%d numbers taken by the other and asked about, %lld saves in and %lld refused, "
          "%d vouchers found cashed by the other, %d cashings told the record changed meanwhile",
          doppioni, qlonglong(salvate.size()), qlonglong(rifiutate.size()), pagati, modificati);

    // No number twice; positions 1 to n; every card told inserted is there.
    const int schede = kBuoni + 2 * (kGiri + kLiberi);
    QCOMPARE(sql(QStringLiteral("SELECT count(*) || ' ' || count(DISTINCT numero) || ' ' || min(posizione) || ' ' "
                                "|| max(posizione) FROM velmora_schede")),
             QStringLiteral("%1 %1 1 %1").arg(schede));
    QCOMPARE(int(inserite.size()), 2 * (kGiri + kLiberi));
    QCOMPARE(int(salvate.size() + rifiutate.size()), 2 * (kGiri + kLiberi));
    DepositoArchiviPostgres deposito(connessione);
    auto archivio = deposito.archivio(kNome);
    AperturaArchivio aperto(*archivio);
    QCOMPARE(archivio->numeroSchede(), schede);
    for (auto i = inserite.cbegin(); i != inserite.cend(); ++i) {
        const TScheda s = archivio->leggiScheda(i.value());
        QVERIFY2(s[TScheda::Numero].trimmed() == i.key() && s[TScheda::Note].trimmed() == diChi.value(i.key()),
                 qPrintable(perSeme + "\nnumber " + i.key().toUtf8() + " told at position "
                            + QByteArray::number(i.value()) + ", which holds " + s[TScheda::Numero].toUtf8()));
    }

    // The card holds every save that went in, none refused.
    const QStringList nota = archivio->leggiScheda(1)[TScheda::Note].trimmed().split(QLatin1Char(' '));
    QCOMPARE(nota.value(0), QStringLiteral("Nota"));
    QStringList attese = salvate;
    QStringList trovate = nota.mid(1);
    std::sort(attese.begin(), attese.end());
    std::sort(trovate.begin(), trovate.end());
    QVERIFY2(trovate == attese, qPrintable(perSeme + "\nsaves told: " + salvate.join(QLatin1Char(',')).toUtf8()
                                           + "\nthe card's note: " + nota.join(QLatin1Char(' ')).toUtf8()));

    // Every voucher cashed once: one workstation told so, its record marked,
    // its one line in the log.
    for (int posizione = 2; posizione <= kBuoni; ++posizione) {
        QVERIFY2(incassatoDa.value(posizione).size() == 1,
                 qPrintable(perSeme + "\nvoucher " + QByteArray::number(posizione) + " told cashed to: "
                            + incassatoDa.value(posizione).join(QLatin1Char(',')).toUtf8()));
        QCOMPARE(archivio->leggiScheda(posizione)[TScheda::Incassato], incassatoSi());
    }
    QCOMPARE(archivio->leggiScheda(1)[TScheda::Incassato], incassatoNo());
    aperto.chiudi();
    QCOMPARE(sql(QStringLiteral("SELECT count(*) || ' ' || count(DISTINCT posizione) || ' ' || min(posizione) || ' ' "
                                "|| max(posizione) || ' ' || count(*) FILTER (WHERE numero = posizione::text) "
                                "FROM velmora_incassi")),
             QStringLiteral("%1 %1 2 %2 %1").arg(kBuoni - 1).arg(kBuoni));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PrivatePostgresServer server;
    if (const QString perche = server.start(); !perche.isEmpty()) {
        qCritical("FAIL: two programs on one server are not tested: %s", qPrintable(perche));
        return 1;
    }
    g_server = &server;
    TestPostazioniServer t;
    const int esito = QTest::qExec(&t, argc, argv);
    g_server = nullptr;
    return esito;
}
#include "tst_postazioniserver.moc"
