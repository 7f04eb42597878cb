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
#include "archive/NomeArchivio.h"
#include "archive/LogoStore.h"
#include "archive/Scheda.h"
#include "archives_ui/SceltaTrasferimento.h"
#include "core/DatiBuono.h"
#include "postgres/DepositoArchiviPostgres.h"
#include "search_ui/AvanzamentoLettura.h"
#include "verifica/RegistroIncassi.h"
#include "text/IniProfile.h"
#include "search_ui/TrovaBiglietti.h"
#include "platform/ProgramFolder.h"
#include "support/PageWindowsFixture.h"
#include "support/PrivatePostgresServer.h"
#include "support/SchedeProva.h"
#include "support/SmallDisk.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "workstation/Biglietti.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QProgressDialog>
#include <QTimer>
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

// An archive of the program folder with all it keeps beside it: records
// of every byte value, defaults and column choices in its .ini, logos at two
// positions, a cashing log (one number a spreadsheet would take for a formula).
struct ArchivioCompleto
{
    QByteArray schede, logo1, logo3, registro;
    QString ini;
};

ArchivioCompleto scriviArchivioCompleto(const QString &nome, int quante, quint32 seme, int logo = 3000)
{
    ArchivioCompleto a;
    a.schede = SchedeProva::casuali(qint64(quante) * TScheda::kSize, seme);
    if (!SchedeProva::scriviFile(ProgramFolder::path() + nome + QStringLiteral(".eur"), a.schede))
        qFatal("cannot write the archive");
    a.ini = FileDatiBuono(nome);
    ScriviDatiBuono(a.ini, {QStringLiteral("01/01/2026"), QStringLiteral("31/12/2026"), QStringLiteral("7,50"),
                            QStringLiteral("Mensa \u00E0 Nord"), QStringLiteral("Non cedibile")});
    IniProfile::writeStrings(a.ini, QStringLiteral("Colonne File"),
                             {qMakePair(QStringLiteral("Cognome"), QStringLiteral("2")),
                              qMakePair(QStringLiteral("Nome"), QStringLiteral("3"))});
    a.logo1 = SchedeProva::casuali(logo, seme + 1);
    a.logo3 = SchedeProva::casuali(logo + 2000, seme + 2);
    QDir().mkpath(LogoStore::folder());
    if (!SchedeProva::scriviFile(LogoStore::fileFor(nome, QStringLiteral("1")), a.logo1)
        || !SchedeProva::scriviFile(LogoStore::fileFor(nome, QStringLiteral("3")), a.logo3))
        qFatal("cannot write the logos");
    const QDateTime quando(QDate(2026, 3, 2), QTime(9, 15, 7));
    RegistroIncassi::registra(nome, quando, 1, QStringLiteral("101"), QStringLiteral("7,50"));
    RegistroIncassi::registra(nome, quando.addSecs(61), 3, QStringLiteral("=103"), QStringLiteral("7,50"));
    a.registro = SchedeProva::contenuto(RegistroIncassi::percorso(nome));
    return a;
}

// What the folder holds of the archive nome: its file, logos, log, and
// anything half-written beside them.
QStringList nellaCartella(const QString &nome)
{
    QStringList out;
    for (const QString &f : folderContents(ProgramFolder::path()))
        if (f.startsWith(nome) && !f.endsWith(QStringLiteral("_Incassi.lck"))) // the log's lock, no data
            out << f;
    for (const QString &f : folderContents(LogoStore::folder()))
        if (f.startsWith(nome))
            out << QStringLiteral("Logo_Ditta/") + f;
    return out;
}

QString md5(const QByteArray &b) { return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex()); }

// What the server holds of the archive nome, in one line.
QString sulServer(const QString &nome)
{
    return sql(QStringLiteral("SELECT (SELECT count(*) FROM velmora_archivi WHERE nome = '%1') || ' archivi, ' || "
                              "(SELECT count(*) FROM velmora_schede s JOIN velmora_archivi a ON a.id = s.archivio "
                              "WHERE a.nome = '%1') || ' schede, ' || "
                              "(SELECT count(*) FROM velmora_loghi WHERE archivio = '%1') || ' loghi, ' || "
                              "(SELECT count(*) FROM velmora_incassi WHERE archivio = '%1') || ' incassi, ' || "
                              "(SELECT count(*) FROM velmora_predefiniti WHERE archivio = '%1') || ' predefiniti'")
                   .arg(nome));
}

// The choice of the folder's archive to move: checks what it offers, picks one.
void scegli(ScriptedUi &ui, const QStringList &attese, const QString &nome)
{
    ui.onDialog([=](QDialog *d) {
        auto *scelta = qobject_cast<TfrmSceltaTrasferimento *>(d);
        QVERIFY(scelta);
        QCOMPARE(entries(scelta->lstArchivi), attese);
        const QList<QListWidgetItem *> found = scelta->lstArchivi->findItems(nome, Qt::MatchStartsWith);
        QVERIFY(!found.isEmpty());
        scelta->lstArchivi->setCurrentItem(found.first());
        QTest::mouseClick(scelta->btnTrasferisci, Qt::LeftButton);
    });
}

// Alt and the key, in the list of the window the user is in (a dialog
// closed a moment ago leaves no window active).
bool altEd(TfrmApriArchivio *lista, Qt::Key key)
{
    lista->activateWindow();
    if (!QTest::qWaitForWindowActive(lista))
        return false;
    QTest::keyClick(lista->lstFiles, key, Qt::AltModifier);
    return true;
}

// Once a third of the records went: presses the progress dialog's cancel,
// or restarts the server (every session ended at once) when riavvia; *dove
// is where it stood, of how many.
void aUnTerzo(QWidget *finestra, bool riavvia, QPair<int, int> *dove)
{
    auto *timer = new QTimer(finestra);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, finestra, [=] {
        auto *progress = finestra->findChild<QProgressDialog *>();
        if (progress && progress->isVisible() && progress->value() >= progress->maximum() / 3) {
            *dove = {progress->value(), progress->maximum()};
            timer->deleteLater();
            if (!riavvia)
                progress->cancel();
            else if (const QString perche = g_server->restart(); !perche.isEmpty())
                qWarning("the server did not start again: %s", qPrintable(perche));
        }
    });
    timer->start();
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
        QCOMPARE(SchedeProva::luogo(w->archivio()), nome);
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

    // A folder's archive to the server and back through the list window's
    // keys: its records, logos and cashing log come back byte for byte, its
    // defaults and column choices value for value; run again, each move asks
    // before it replaces and adds nothing when told no.
    void transferBothWays()
    {
        TempProgramFolder folder;
        nuovoDatabase();
        const quint32 seme = quint32(qEnvironmentVariableIntValue("VELMORA_SEED")) + 31;
        const QString ripeti = QStringLiteral("VELMORA_SEED gives %1").arg(seme);
        const ArchivioCompleto mensa = scriviArchivioCompleto(QStringLiteral("Mensa"), 2500, seme);
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Bar.eur")), QByteArray()));
        ScriptedUi ui;
        PageWindowsFixture pages;
        PageWindows &p = pages.windows();
        p.mostraApriArchivio();
        TfrmApriArchivio *lista = p.frmApriArchivio;
        QVERIFY(lista->panTrasferimenti->isVisible());
        QVERIFY(lista->btnVersoServer->toolTip().contains(QStringLiteral("Alt+S")));
        QVERIFY(lista->btnVersoCartella->toolTip().contains(QStringLiteral("Alt+C")));

        // Alt+S: the folder's two archives offered, Mensa moved whole.
        scegli(ui, {QStringLiteral("Bar"), QStringLiteral("Mensa")}, QStringLiteral("Mensa"));
        QVERIFY(altEd(lista, Qt::Key_S));
        QCOMPARE(ui.lastText(), QStringLiteral("L'archivio Mensa \u00E8 stato trasferito sul server 127.0.0.1/ditta "
                                               "(2500 schede)."));
        QCOMPARE(entries(lista->lstFiles), QStringList{QStringLiteral("Mensa")});
        QCOMPARE(sulServer(QStringLiteral("Mensa")),
                 QStringLiteral("1 archivi, 2500 schede, 2 loghi, 2 incassi, 1 predefiniti"));
        QCOMPARE(sql(QStringLiteral("SELECT md5(string_agg(s.dati, ''::bytea ORDER BY s.posizione)) FROM velmora_schede s")),
                 md5(mensa.schede));
        QCOMPARE(sql(QStringLiteral("SELECT string_agg(posizione || ':' || md5(jpeg), ',' ORDER BY posizione) FROM velmora_loghi")),
                 QStringLiteral("1:%1,3:%2").arg(md5(mensa.logo1), md5(mensa.logo3)));
        QCOMPARE(sql(QStringLiteral("SELECT string_agg(data || ' ' || ora || ' ' || posizione || ' ' || numero, ',' ORDER BY riga) "
                                    "FROM velmora_incassi")),
                 QStringLiteral("02/03/2026 09:15:07 1 101,02/03/2026 09:16:08 3 =103"));
        QCOMPARE(sql(QStringLiteral("SELECT luogo || '|' || valore FROM velmora_predefiniti")),
                 QStringLiteral("Mensa \u00E0 Nord|7,50"));
        QCOMPARE(sql(QStringLiteral("SELECT string_agg(sezione || '/' || chiave || '=' || valore, ',' ORDER BY chiave) "
                                    "FROM velmora_impostazioni")),
                 QStringLiteral("Colonne File/Cognome=2,Colonne File/Nome=3"));

        // Run again: the one the server has is marked and asked about; No
        // adds nothing and writes no backup.
        scegli(ui, {QStringLiteral("Bar"), QStringLiteral("Mensa") + TfrmSceltaTrasferimento::segnoSulServer()},
               QStringLiteral("Mensa"));
        ui.answer(Ui::Answer::No);
        const int primaDiRifare = ui.boxes.size();
        QVERIFY(altEd(lista, Qt::Key_S));
        QCOMPARE(ui.boxes.size(), primaDiRifare + 1);
        QCOMPARE(ui.boxes.last().kind, Ui::BoxKind::Confirmation);
        QCOMPARE(ui.boxes.last().preset, Ui::Answer::No);
        QVERIFY2(ui.lastText().startsWith(QStringLiteral("Sul server 127.0.0.1/ditta esiste gi\u00E0 un archivio Mensa.")),
                 qPrintable(ui.lastText()));
        QCOMPARE(sulServer(QStringLiteral("Mensa")),
                 QStringLiteral("1 archivi, 2500 schede, 2 loghi, 2 incassi, 1 predefiniti"));
        QVERIFY(!QFileInfo::exists(folder.file(QStringLiteral("Backup"))));

        // Back into a folder that no longer has it: the same bytes.
        for (const QString &f : nellaCartella(QStringLiteral("Mensa")))
            QVERIFY(QFile::remove(folder.file(f)));
        clickEntry(lista->lstFiles, QStringLiteral("Mensa"));
        QVERIFY(altEd(lista, Qt::Key_C));
        QCOMPARE(ui.lastText(), QStringLiteral("L'archivio Mensa \u00E8 stato trasferito nella cartella del programma "
                                               "(file %1, 2500 schede).")
                                    .arg(QDir::toNativeSeparators(folder.file(QStringLiteral("Mensa.eur")))));
        QCOMPARE(nellaCartella(QStringLiteral("Mensa")),
                 (QStringList{QStringLiteral("Mensa.eur"), QStringLiteral("Mensa.ini"), QStringLiteral("Mensa_Incassi.csv"),
                              QStringLiteral("Logo_Ditta/Mensa_Foto_1.jpg"), QStringLiteral("Logo_Ditta/Mensa_Foto_3.jpg")}));
        QVERIFY2(SchedeProva::contenuto(folder.file(QStringLiteral("Mensa.eur"))) == mensa.schede, qPrintable(ripeti));
        QCOMPARE(SchedeProva::contenuto(LogoStore::fileFor(QStringLiteral("Mensa"), QStringLiteral("1"))), mensa.logo1);
        QCOMPARE(SchedeProva::contenuto(LogoStore::fileFor(QStringLiteral("Mensa"), QStringLiteral("3"))), mensa.logo3);
        QCOMPARE(SchedeProva::contenuto(RegistroIncassi::percorso(QStringLiteral("Mensa"))), mensa.registro);
        const DatiBuono dati = LeggiDatiBuono(mensa.ini);
        QCOMPARE(dati.luogo, QStringLiteral("Mensa \u00E0 Nord"));
        QCOMPARE(dati.scadenza, QStringLiteral("31/12/2026"));
        QCOMPARE(IniProfile::readString(mensa.ini, QStringLiteral("Colonne File"), QStringLiteral("Nome")), QStringLiteral("3"));

        // Again, over the file now there: asked first; No keeps the file.
        const QByteArray ridotto = mensa.schede.left(2 * TScheda::kSize);
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Mensa.eur")), ridotto));
        ui.answer(Ui::Answer::No);
        QVERIFY(altEd(lista, Qt::Key_C));
        QCOMPARE(ui.boxes.last().kind, Ui::BoxKind::Confirmation);
        QVERIFY2(ui.lastText().startsWith(QStringLiteral("Nella cartella del programma esiste gi\u00E0 il file ")),
                 qPrintable(ui.lastText()));
        QCOMPARE(SchedeProva::contenuto(folder.file(QStringLiteral("Mensa.eur"))), ridotto);
        // Yes: the file backed up first, then replaced by the server's.
        ui.answer(Ui::Answer::Yes);
        QVERIFY(altEd(lista, Qt::Key_C));
        QVERIFY2(ui.lastText().startsWith(QStringLiteral("L'archivio Mensa \u00E8 stato trasferito")), qPrintable(ui.lastText()));
        QVERIFY(SchedeProva::contenuto(folder.file(QStringLiteral("Mensa.eur"))) == mensa.schede);
        QCOMPARE(QDir(folder.file(QStringLiteral("Backup/Mensa"))).entryList(QDir::Files).size(), 1);
        QCOMPARE(fileArchivio(folder.path()), (QStringList{QStringLiteral("Bar.eur"), QStringLiteral("Mensa.eur")}));

        // To the server again with a Yes: the server's archive backed up,
        // then replaced in one go by the folder's, nothing added beside it.
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Mensa.eur")), ridotto));
        scegli(ui, {QStringLiteral("Bar"), QStringLiteral("Mensa") + TfrmSceltaTrasferimento::segnoSulServer()},
               QStringLiteral("Mensa"));
        ui.answer(Ui::Answer::Yes);
        QVERIFY(altEd(lista, Qt::Key_S));
        QCOMPARE(ui.lastText(), QStringLiteral("L'archivio Mensa \u00E8 stato trasferito sul server 127.0.0.1/ditta "
                                               "(2 schede)."));
        QCOMPARE(sulServer(QStringLiteral("Mensa")), QStringLiteral("1 archivi, 2 schede, 2 loghi, 2 incassi, 1 predefiniti"));
        QCOMPARE(sql(QStringLiteral("SELECT md5(string_agg(s.dati, ''::bytea ORDER BY s.posizione)) FROM velmora_schede s")),
                 md5(ridotto));
        QCOMPARE(QDir(folder.file(QStringLiteral("Backup/Mensa"))).entryList(QDir::Files).size(), 2);
        QCOMPARE(entries(lista->lstFiles), QStringList{QStringLiteral("Mensa")});
    }

    // A move into a program folder whose disk fills up midway (a small
    // tmpfs of the test's own): the user is told, and the folder keeps
    // nothing of it, neither the archive file nor a logo, log or defaults.
    void transferIntoAFullFolder_data()
    {
        QTest::addColumn<qint64>("libero");
        // Whole pages, as tmpfs counts them.
        const auto pagine = [](qint64 bytes) { return (bytes + 4095) / 4096 * 4096; };
        const qint64 schede = 1000 * qint64(TScheda::kSize);
        QTest::newRow("the records do not fit") << pagine(schede / 2);
        QTest::newRow("the second logo does not fit") << pagine(schede + 150 * 1024);
    }
    void transferIntoAFullFolder()
    {
        QFETCH(qint64, libero);
        TempProgramFolder folder;
        nuovoDatabase();
        scriviArchivioCompleto(QStringLiteral("Grande"), 1000, 5, 100 * 1024);
        {
            DepositoArchiviPostgres d(g_server->connectionString(kDb));
            QCOMPARE(d.trasferisciDaFile(folder.file(QStringLiteral("Grande.eur")), QStringLiteral("Grande")), 1000);
        }
        SmallDisk disk(8 * 1024 * 1024);
        QVERIFY2(disk.isMounted(), qPrintable(disk.errorString()));
        ProgramFolder::setOverride(disk.path());
        IniProfile::writeString(ProgramSettings::fileName(), QStringLiteral("Archivio"), QStringLiteral("Connessione"),
                                QStringLiteral("host=127.0.0.1 port=%1 dbname=ditta user=velmora").arg(g_server->port()));
        QVERIFY(QDir().mkpath(LogoStore::folder()));
        DepositoScelto::dimentica();
        QVERIFY(disk.fillLeaving(libero));
        {
            ScriptedUi ui;
            PageWindowsFixture pages;
            PageWindows &p = pages.windows();
            p.mostraApriArchivio();
            TfrmApriArchivio *lista = p.frmApriArchivio;
            clickEntry(lista->lstFiles, QStringLiteral("Grande"));
            click(lista->btnVersoCartella);
            QCOMPARE(ui.boxes.size(), 1);
            QCOMPARE(ui.boxes.last().kind, Ui::BoxKind::Error);
            QVERIFY2(ui.lastText().startsWith(QStringLiteral("Impossibile trasferire l'archivio Grande nella cartella del "
                                                             "programma.\r\n\r\n")),
                     qPrintable(ui.lastText()));
        }
        const QStringList rimasti = nellaCartella(QStringLiteral("Grande"));
        ProgramFolder::setOverride(QString());
        QCOMPARE(rimasti, QStringList());
        QCOMPARE(sulServer(QStringLiteral("Grande")), QStringLiteral("1 archivi, 1000 schede, 2 loghi, 2 incassi, 1 predefiniti"));
    }

    // An archive of a batch has a logo per record: more than one page of
    // them goes to the server and back, each to its position, byte for byte.
    void logoOfEveryRecordBothWays()
    {
        TempProgramFolder folder;
        nuovoDatabase();
        const int quante = 700;
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Lotto.eur")),
                                        SchedeProva::casuali(qint64(quante) * TScheda::kSize, 11)));
        QVERIFY(QDir().mkpath(LogoStore::folder()));
        QHash<QString, QByteArray> loghi;
        for (int n = 1; n <= quante; ++n) {
            loghi.insert(QString::number(n), SchedeProva::casuali(100 + n, quint32(n)));
            QVERIFY(SchedeProva::scriviFile(LogoStore::fileFor(QStringLiteral("Lotto"), QString::number(n)),
                                            loghi.value(QString::number(n))));
        }
        DepositoArchiviPostgres d(g_server->connectionString(kDb));
        QCOMPARE(d.trasferisciDaFile(folder.file(QStringLiteral("Lotto.eur")), QStringLiteral("Lotto")), quante);
        QCOMPARE(sql(QStringLiteral("SELECT count(*) FROM velmora_loghi WHERE archivio = 'Lotto'")), QString::number(quante));
        QCOMPARE(d.trasferisciInFile(QStringLiteral("Lotto"), folder.file(QStringLiteral("Ritorno.eur"))), quante);
        for (int n = 1; n <= quante; ++n) {
            const QByteArray logo = SchedeProva::contenuto(LogoStore::fileFor(QStringLiteral("Ritorno"), QString::number(n)));
            QVERIFY2(logo == loghi.value(QString::number(n)), qPrintable(QString::number(n)));
        }
    }

    // Long moves show their progress and stop when the user cancels: at a
    // third of the way neither side keeps anything of it, and the move run
    // again goes through whole. VELMORA_TRASFERIMENTO_SCHEDE sets the size
    // (30,000 records unless told) and the times are printed.
    void transferCancelledMidway_data()
    {
        QTest::addColumn<bool>("versoServer");
        QTest::addColumn<bool>("riavvia");
        QTest::newRow("to the server, cancelled") << true << false;
        QTest::newRow("to the folder, cancelled") << false << false;
        QTest::newRow("to the server, server restarted") << true << true;
        QTest::newRow("to the folder, server restarted") << false << true;
    }
    void transferCancelledMidway()
    {
        QFETCH(bool, versoServer);
        QFETCH(bool, riavvia);
        TempProgramFolder folder;
        nuovoDatabase();
        const int quante = qEnvironmentVariableIsSet("VELMORA_TRASFERIMENTO_SCHEDE")
                               ? qEnvironmentVariableIntValue("VELMORA_TRASFERIMENTO_SCHEDE")
                               : 30000;
        const quint32 seme = quint32(qEnvironmentVariableIntValue("VELMORA_SEED")) + 7;
        const ArchivioCompleto grande = scriviArchivioCompleto(QStringLiteral("Grande"), quante, seme);
        const QStringList companions = nellaCartella(QStringLiteral("Grande"));
        if (!versoServer) {
            DepositoArchiviPostgres d(g_server->connectionString(kDb));
            QCOMPARE(d.trasferisciDaFile(folder.file(QStringLiteral("Grande.eur")), QStringLiteral("Grande")), quante);
            for (const QString &f : companions)
                QVERIFY(QFile::remove(folder.file(f)));
        }
        const QString primaSulServer = versoServer ? QStringLiteral("0 archivi, 0 schede, 0 loghi, 0 incassi, 0 predefiniti")
                                                   : sulServer(QStringLiteral("Grande"));
        AvanzamentoLettura::setRitardoMs(0);
        ScriptedUi ui;
        PageWindowsFixture pages;
        PageWindows &p = pages.windows();
        p.mostraApriArchivio();
        TfrmApriArchivio *lista = p.frmApriArchivio;
        auto avvia = [&] {
            if (versoServer) {
                scegli(ui, {QStringLiteral("Grande")}, QStringLiteral("Grande"));
                click(lista->btnVersoServer);
            } else {
                clickEntry(lista->lstFiles, QStringLiteral("Grande"));
                click(lista->btnVersoCartella);
            }
        };

        QPair<int, int> dove{-1, -1};
        aUnTerzo(lista, riavvia, &dove);
        QElapsedTimer tempo;
        tempo.start();
        avvia();
        const qint64 annullato = tempo.elapsed();
        if (riavvia) {
            QCOMPARE(ui.boxes.last().kind, Ui::BoxKind::Error);
            const QString atteso = versoServer ? QStringLiteral("Impossibile trasferire l'archivio Grande sul server 127.0.0.1/ditta.")
                                               : QStringLiteral("Impossibile trasferire l'archivio Grande nella cartella del programma.");
            QVERIFY2(ui.lastText().startsWith(atteso + QStringLiteral("\r\n\r\n")), qPrintable(ui.lastText()));
        } else {
            QCOMPARE(ui.lastText(), versoServer
                                        ? QStringLiteral("Trasferimento annullato: sul server non \u00E8 stato scritto nulla.")
                                        : QStringLiteral("Trasferimento annullato: nella cartella non \u00E8 stato scritto nulla."));
        }
        QCOMPARE(dove.second, quante);
        QVERIFY2(dove.first >= quante / 3 && dove.first < quante, qPrintable(QString::number(dove.first)));
        QCOMPARE(sulServer(QStringLiteral("Grande")), primaSulServer);
        QCOMPARE(nellaCartella(QStringLiteral("Grande")), versoServer ? companions : QStringList());
        QTRY_VERIFY(!lista->findChild<QProgressDialog *>());

        // The same move again, to its end (after a restart, on a new session).
        tempo.restart();
        avvia();
        const qint64 intero = tempo.elapsed();
        QVERIFY2(ui.lastText().startsWith(QStringLiteral("L'archivio Grande \u00E8 stato trasferito")), qPrintable(ui.lastText()));
        QCOMPARE(sulServer(QStringLiteral("Grande")),
                 QStringLiteral("1 archivi, %1 schede, 2 loghi, 2 incassi, 1 predefiniti").arg(quante));
        QCOMPARE(nellaCartella(QStringLiteral("Grande")), companions);
        if (!versoServer)
            QVERIFY2(SchedeProva::contenuto(folder.file(QStringLiteral("Grande.eur"))) == grande.schede,
                     qPrintable(QStringLiteral("VELMORA_SEED gives %1").arg(seme)));
        qInfo("%d records %s: %s at %d after %lld ms, whole in %lld ms", quante,
              versoServer ? "to the server" : "to the folder", riavvia ? "server restarted" : "cancelled", dove.first,
              annullato, intero);
        AvanzamentoLettura::setRitardoMs(500);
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
