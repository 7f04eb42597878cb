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
#include "archive/DepositoArchivi.h"
#include "archives_ui/ApriArchivio.h"
#include "archives_ui/BackupRipristino.h"
#include "backup/Conservazione.h"
#include "backup/LetturaBackup.h"
#include "archives_ui/CreaArchivio.h"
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
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace ArchiviTest;

namespace {
PrivatePostgresServer *g_server = nullptr;
const QString kDb = QStringLiteral("ditta");
const QString kCreato = QStringLiteral(
    "Il file relativo al nuovo archivio è stato creato con successo.\r\n\r\n"
    "E' ora possibile visualizzarlo nell'elenco degli archivi esistenti premendo il pulsante Emissione buoni.");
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

class TestArchiviServer : public QObject
{
    Q_OBJECT
private slots:
    void init() { DepositoScelto::dimentica(); }
    void cleanup() { DepositoScelto::dimentica(); }

    void createOpenFillFindDelete()
    {
        TempProgramFolder folder;
        QCOMPARE(g_server->execute(QStringLiteral("DROP DATABASE IF EXISTS ditta")), QString());
        QCOMPARE(g_server->execute(QStringLiteral("CREATE DATABASE ditta")), QString());
        IniProfile::writeString(ProgramSettings::fileName(), QStringLiteral("Archivio"), QStringLiteral("Connessione"),
                                QStringLiteral("host=127.0.0.1 port=%1 dbname=ditta user=velmora").arg(g_server->port()));
        ScriptedUi ui;
        PageWindowsFixture pages;
        PageWindows &p = pages.windows();
        const QString nome = QStringLiteral("Mensa Nord");

        // Made by the create window: a row on the server, no file here.
        p.mostraCreaArchivio();
        QTest::keyClicks(p.frmCreaArchivio->txtFile, nome);
        click(p.frmCreaArchivio->btnApplica);
        QCOMPARE(ui.lastText(), kCreato);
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
        // The opening kept the state the session starts from, in the program folder.
        QCOMPARE(Conservazione::elenco(nome).size(), 1);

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
        // The closing backed up what the session changed.
        const QList<Conservazione::Backup> backups = Conservazione::elenco(nome);
        QCOMPARE(backups.size(), 2);
        ContenutoBackup contenuto;
        QVERIFY(LetturaBackup::esamina(backups.last().percorso, &contenuto, nullptr));
        QCOMPARE(contenuto.schede, qint64(2));

        // Deleted from the list: the server holds neither it nor its records.
        p.mostraApriArchivio();
        clickEntry(lista->lstFiles, nome);
        ui.answer(Ui::Answer::Yes);
        click(lista->btnElimina);
        QCOMPARE(ui.lastText(), kEliminato);
        QCOMPARE(entries(lista->lstFiles), QStringList());
        QCOMPARE(sql(QStringLiteral("SELECT count(*) FROM velmora_archivi")), QStringLiteral("0"));
        QCOMPARE(sql(QStringLiteral("SELECT count(*) FROM velmora_schede")), QStringLiteral("0"));
        QCOMPARE(fileArchivio(folder.path()), QStringList());
    }

    // "Backup e ripristino" on the server, through the store alone: a backup
    // made, listed with its records; a voucher cashed since comes back
    // cashed after the restore and the message lists it; the copy to
    // another folder and its import as a new archive on the server.
    void backupWindow()
    {
        TempProgramFolder folder;
        QCOMPARE(g_server->execute(QStringLiteral("DROP DATABASE IF EXISTS ditta")), QString());
        QCOMPARE(g_server->execute(QStringLiteral("CREATE DATABASE ditta")), QString());
        IniProfile::writeString(ProgramSettings::fileName(), QStringLiteral("Archivio"), QStringLiteral("Connessione"),
                                QStringLiteral("host=127.0.0.1 port=%1 dbname=ditta user=velmora").arg(g_server->port()));
        const QString nome = QStringLiteral("Mensa");
        DepositoArchivi &deposito = DepositoScelto::deposito();
        deposito.crea(nome);
        auto a = deposito.archivio(nome);
        a->apri();
        a->accodaScheda(SchedeProva::numerata(1, {{TScheda::Valore, QStringLiteral("7,50")}}));
        a->accodaScheda(SchedeProva::numerata(2, {{TScheda::Valore, QStringLiteral("7,50")}}));
        a->chiudi();
        ScriptedUi ui;
        TfrmBackup w(nullptr, nome);
        QCOMPARE(w.cmbArchivio->currentText(), nome);
        QCOMPARE(w.lstBackup->topLevelItemCount(), 0);
        w.cmdBackupClick();
        QCOMPARE(ui.lastText(), QStringLiteral("Il backup dell'archivio Mensa \u00E8 stato eseguito con successo."));
        QCOMPARE(w.lstBackup->topLevelItemCount(), 1);
        QCOMPARE(w.lstBackup->topLevelItem(0)->text(1), QStringLiteral("2"));

        a->apri();
        auto incassi = a->incassi();
        QVERIFY(!incassi->incassa(2, a->leggiScheda(2), QDateTime(QDate(2026, 3, 5), QTime(12, 30, 0))));
        a->chiudi();
        ui.answer(Ui::Answer::Yes); // the restore
        ui.answer(Ui::Answer::Yes); // the voucher cashed since stays cashed
        w.cmdRipristinaClick();
        QCOMPARE(ui.lastText(), QStringLiteral("L'archivio Mensa \u00E8 stato ripristinato con successo.\r\n\r\n"
                                               "Sono stati segnati di nuovo come incassati i buoni pasto incassati "
                                               "dopo la data del backup:\r\nn. 2, \u20AC 7,50, incassato il 05/03/2026 12:30:00"));
        QCOMPARE(ui.boxes.at(ui.boxes.size() - 2).text.left(40), QStringLiteral("Dopo la data del backup sono stati incas"));
        a->apri();
        QCOMPARE(a->leggiScheda(2)[TScheda::Incassato], incassatoSi());
        a->chiudi();
        // The state before the restore was backed up first.
        QCOMPARE(w.lstBackup->topLevelItemCount(), 2);

        QTemporaryDir usb;
        ui.folderAnswer = usb.path();
        w.lstBackup->setCurrentItem(w.lstBackup->topLevelItem(1));
        const QString file = QFileInfo(w.lstBackup->topLevelItem(1)->data(0, Qt::UserRole).toString()).fileName();
        w.cmdCopiaClick();
        QCOMPARE(ui.lastText(), QStringLiteral("Il backup \u00E8 stato copiato in %1.").arg(usb.path()));
        QVERIFY(QFileInfo::exists(usb.filePath(file)));
        // Copied again: the user is asked before the file there is replaced.
        ui.answer(Ui::Answer::No);
        w.cmdCopiaClick();
        QCOMPARE(ui.lastText(), QStringLiteral("Nella cartella scelta c'\u00E8 gi\u00E0 il file %1.\r\n\r\nSi conferma "
                                               "la sostituzione?").arg(file));

        ui.fileAnswer = usb.filePath(file);
        w.cmdImportaClick();
        QCOMPARE(ui.lastText(), QStringLiteral("Il backup \u00E8 stato importato come archivio Mensa (2)."));
        QCOMPARE(w.cmbArchivio->currentText(), QStringLiteral("Mensa (2)"));
        QCOMPARE(schedeSulServer(QStringLiteral("Mensa (2)")), QStringLiteral("1,2"));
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
