// The archive windows with the archives on a PostgreSQL server of the
// test's own: an archive is made, opened, filled, browsed, searched and
// deleted through the windows the user sees, and every step lands on the
// server; the program folder never gets an archive file.
#include "ArchiviTest.h"

#include "app/Avvio.h"
#include "app/DepositoScelto.h"
#include "app/PageWindows.h"
#include "program/ProgramSettings.h"
#include "archive/ArchivioSchede.h"
#include "archives_ui/ApriArchivio.h"
#include "archives_ui/CreaArchivio.h"
#include "archive/NomeArchivio.h"
#include "text/IniProfile.h"
#include "search_ui/TrovaBiglietti.h"
#include "support/PageWindowsFixture.h"
#include "support/PrivatePostgresServer.h"
#include "support/SchedeProva.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "workstation/Biglietti.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace ArchiviTest;

namespace {
PrivatePostgresServer *g_server = nullptr;
const QString kDb = QStringLiteral("ditta");
// On the server the windows speak of the archive on the server, never of a file.
QString creatoSulServer()
{
    return QStringLiteral("Il nuovo archivio \u00E8 stato creato con successo sul server 127.0.0.1/ditta.\r\n\r\n"
                          "E' ora possibile visualizzarlo nell'elenco degli archivi esistenti premendo il pulsante "
                          "Emissione buoni.");
}
const QString kNonCreatoSulServer = QStringLiteral("Impossibile creare il nuovo archivio sul server ");
const QString kConfermaEliminaSulServer = QStringLiteral(
    "Si sta per eliminare l'archivio selezionato dal server 127.0.0.1/ditta. Si ricorda che l'archivio eliminato "
    "non potr\u00E0 essere recuperato.\r\n\r\nSi conferma l'eliminazione dell'archivio?");
const QString kInserita = QStringLiteral("La scheda corrente \u00E8 stata inserita in archivio.");
const QString kEliminato = QStringLiteral("L'archivio è stato eliminato con successo.");

QString sql(const QString &query) { return g_server->query(query, kDb); }

QString schedeSulServer(const QString &nome)
{
    return sql(QStringLiteral("SELECT coalesce(string_agg(convert_from(s.numero, 'LATIN1'), ',' ORDER BY s.posizione), '-') FROM velmora_schede s "
                              "JOIN velmora_archivi a ON a.id = s.archivio WHERE a.nome = '%1'")
                   .arg(nome));
}

// Archive files of any letter case in the program folder.
QStringList fileArchivio(const QString &folder)
{
    QStringList out;
    for (const QString &name : folderContents(folder))
        if (name.endsWith(QStringLiteral(".eur"), Qt::CaseInsensitive))
            out << name;
    return out;
}

void fillCard(TfrmBiglietti *w, const TScheda &s)
{
    for (int f = 0; f < 12; ++f)
        w->edit(f)->setText(s[f]);
    w->chkPagato->setChecked(false);
}
}

// The program folder's settings name a fresh database ditta on the server.
void nuovoDatabase(const QString &db = kDb)
{
    QCOMPARE(g_server->execute(QStringLiteral("DROP DATABASE IF EXISTS ditta")), QString());
    QCOMPARE(g_server->execute(QStringLiteral("CREATE DATABASE ditta")), QString());
    IniProfile::writeString(ProgramSettings::fileName(), QStringLiteral("Archivio"), QStringLiteral("Connessione"),
                            QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=velmora").arg(g_server->port()).arg(db));
}

class TestArchiviServer : public QObject
{
    Q_OBJECT
private slots:
    void init() { DepositoScelto::dimentica(); }
    void cleanup() { DepositoScelto::dimentica(); }

    void createOpenFillFindDelete()
    {
        TempProgramFolder folder;
        nuovoDatabase();
        ScriptedUi ui;
        PageWindowsFixture pages;
        PageWindows &p = pages.windows();
        const QString nome = QStringLiteral("Mensa Nord");

        // Made by the create window: a row on the server, no file here.
        p.mostraCreaArchivio();
        QTest::keyClicks(p.frmCreaArchivio->txtFile, nome);
        click(p.frmCreaArchivio->btnApplica);
        QCOMPARE(ui.lastText(), creatoSulServer());
        QVERIFY(p.frmAvvio->isVisible());
        QCOMPARE(fileArchivio(folder.path()), QStringList());
        QCOMPARE(sql(QStringLiteral("SELECT string_agg(nome, ',') FROM velmora_archivi")), nome);

        // Listed by its name and opened: the workstation names it.
        p.mostraApriArchivio();
        TfrmApriArchivio *lista = p.frmApriArchivio;
        QCOMPARE(entries(lista->lstFiles), QStringList{nome});
        QCOMPARE(lista->lblCreati->text(), QStringLiteral("Sono stati creati 1 archivi."));
        clickEntry(lista->lstFiles, nome);
        click(lista->btnApri);
        TfrmBiglietti *w = p.frmBiglietti;
        QVERIFY(w->isVisible());
        QCOMPARE(w->lblFile->text(), nome);
        QCOMPARE(w->lblNome->text(), nome);
        QCOMPARE(w->archivio().nome(), nome);
        QVERIFY(w->archivio().identita().startsWith(QStringLiteral("postgresql://")));

        // Two vouchers saved on the card.
        for (int n : {1, 2}) {
            w->cmdNuovo->click();
            fillCard(w, SchedeProva::completa(n));
            w->cmdSalva->click();
            QCOMPARE(ui.lastText(), kInserita);
            QCOMPARE(w->lblPosizione->text(), QString::number(n));
        }
        QCOMPARE(schedeSulServer(nome), QStringLiteral("101,102"));

        // Browsed back to the first.
        w->cmdPrimo->click();
        QCOMPARE(w->lblPosizione->text(), QStringLiteral("1"));
        QCOMPARE(w->txtAcquirente->text(), QStringLiteral("Dipendente 1"));
        w->cmdAvanti->click();
        QCOMPARE(w->txtAcquirente->text(), QStringLiteral("Dipendente 2"));
        w->cmdIndietro->click();
        QCOMPARE(w->txtNum->text(), QStringLiteral("101"));

        // The search window finds both.
        QStringList trovate;
        ui.onDialog([&](QDialog *d) {
            auto *trova = qobject_cast<TfrmTrovaBiglietti *>(d);
            QVERIFY(trova);
            QTest::keyClicks(trova->txtAcquirente, QStringLiteral("dipendente"));
            QTest::mouseClick(trova->btnCerca, Qt::LeftButton);
            trovate = trova->RigheElenco();
            d->reject();
        });
        w->cmdTrova->click();
        QCOMPARE(trovate.size(), 2);
        QVERIFY2(trovate.at(0).contains(QStringLiteral("Dipendente 1")) && trovate.at(1).contains(QStringLiteral("Dipendente 2")),
                 qPrintable(trovate.join(QLatin1Char('|'))));

        // Out of the workstation: its defaults go to the server too.
        const int boxes = ui.boxes.size();
        w->cmdEsci->click();
        QCOMPARE(ui.boxes.size(), boxes);
        QVERIFY(p.frmAvvio->isVisible());
        QCOMPARE(sql(QStringLiteral("SELECT count(*) FROM velmora_predefiniti WHERE archivio = '%1'").arg(nome)),
                 QStringLiteral("1"));

        // Deleted from the list: the server holds neither it nor its records.
        p.mostraApriArchivio();
        clickEntry(lista->lstFiles, nome);
        ui.answer(Ui::Answer::Yes);
        click(lista->btnElimina);
        QCOMPARE(ui.boxes.at(ui.boxes.size() - 2).text, kConfermaEliminaSulServer);
        QCOMPARE(ui.lastText(), kEliminato);
        QCOMPARE(entries(lista->lstFiles), QStringList());
        QCOMPARE(sql(QStringLiteral("SELECT count(*) FROM velmora_archivi")), QStringLiteral("0"));
        QCOMPARE(sql(QStringLiteral("SELECT count(*) FROM velmora_schede")), QStringLiteral("0"));
        QCOMPARE(fileArchivio(folder.path()), QStringList());
    }

    // The create window on the server: no rule about the length of a path
    // (a name of the longest length the field takes, too long for the
    // program folder's files, is made on the server), and its messages
    // name the server, not a file.
    void createWordingOnServer_data()
    {
        QTest::addColumn<QString>("db");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("creato");
        QTest::newRow("short name") << kDb << QStringLiteral("Mensa Sud") << true;
        QTest::newRow("longest name") << kDb << QString(NomeArchivio::kLunghezzaMassima, QLatin1Char('m')) << true;
        QTest::newRow("no such database") << QStringLiteral("nessuna") << QStringLiteral("Mensa Sud") << false;
    }
    void createWordingOnServer()
    {
        QFETCH(QString, db);
        QFETCH(QString, nome);
        QFETCH(bool, creato);
        TempProgramFolder folder;
        nuovoDatabase(db);
        // The same name is refused by the files' rule in this folder.
        if (nome.size() == NomeArchivio::kLunghezzaMassima)
            QVERIFY(!NomeArchivio::avvisoTroppoLungo(nome, folder.path()).isEmpty());
        ScriptedUi ui;
        PageWindowsFixture pages;
        PageWindows &p = pages.windows();
        p.mostraCreaArchivio();
        QTest::keyClicks(p.frmCreaArchivio->txtFile, nome);
        click(p.frmCreaArchivio->btnApplica);
        QCOMPARE(ui.boxes.size(), 1);
        if (creato) {
            QCOMPARE(ui.lastText(), creatoSulServer());
            QCOMPARE(sql(QStringLiteral("SELECT string_agg(nome, ',') FROM velmora_archivi")), nome);
        } else {
            QVERIFY2(ui.lastText().startsWith(kNonCreatoSulServer + QStringLiteral("127.0.0.1/nessuna.\r\n\r\n")),
                     qPrintable(ui.lastText()));
            QVERIFY2(ui.lastText().contains(QStringLiteral("nessuna")), qPrintable(ui.lastText()));
            QVERIFY(!ui.lastText().contains(QStringLiteral("file")));
        }
        QCOMPARE(fileArchivio(folder.path()), QStringList());
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    PrivatePostgresServer server;
    if (const QString perche = server.start(); !perche.isEmpty()) {
        qCritical("FAIL: the archive windows on a server are not tested: %s", qPrintable(perche));
        return 1;
    }
    g_server = &server;
    TestArchiviServer t;
    const int esito = QTest::qExec(&t, argc, argv);
    g_server = nullptr;
    return esito;
}
#include "tst_archiviserver.moc"
