// "Emissione multipla" reading employees from files that are not the
// program's own: the column step "Colonne del file" driven as a user would,
// the choice remembered per archive, and files refused at once.
#include "LottoEmesso.h"
#include "emissione_ui/FinestraColonne.h"
#include "emissione_ui/FinestraEmissione.h"
#include "support/FakePostazione.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "core/DatiBuono.h"
#include "archive/DepositoArchiviFile.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>
#include <sys/stat.h>

namespace {
const QByteArray kPaghe = "Matricola;Cognome;Nome;Indirizzo;CAP;Comune;Prov;Telefono;Codice fiscale\r\n"
                          "0012;Rossi;Mario;Via Roma 1;47121;Forl\xC3\xAC;FC;3331234567;RSSMRA80A01D704X\r\n"
                          "0013;Bianchi;Anna;Corso Italia 5;00100;Roma;RM;;BNCNNA\r\n";

// The table's texts of column c, row by row.
QStringList colonna(QTableWidget *t, int c)
{
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << t->item(r, c)->text();
    return out;
}
}

class TestColonneFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void filePaghe();
    void annullataNonCambiaNulla();
    void colonneRiaperte();
    void problemiTuttiInsieme();
    void dipendenteRipetuto();
    void nonUnFile_data();
    void nonUnFile();

private:
    void scegliCsv(const QByteArray &bytes);
    std::unique_ptr<TfrmEmissioneMultipla> apri();

    const QString nome = QStringLiteral("Ditta");
    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<ScriptedUi> ui;
    FakePostazione postazione;
};

void TestColonneFile::init()
{
    folder = std::make_unique<TempProgramFolder>();
    ui = std::make_unique<ScriptedUi>();
    postazione = FakePostazione();
    postazione.affidaArchivio(DepositoArchiviFile().archivio(nome));
    postazione.nome = nome;
    LottoEmesso::prepara(TArchivio::pathFor(nome), 2);
    ScriviDatiBuono(FileDatiBuono(nome), DatiBuono{QStringLiteral("01/04/2026"), QStringLiteral("30/04/2026"),
                                                   QStringLiteral("8,00"), QStringLiteral("Mensa"),
                                                   QStringLiteral("Non cedibile")});
}

void TestColonneFile::cleanup()
{
    ui.reset();
    folder.reset();
}

void TestColonneFile::scegliCsv(const QByteArray &bytes)
{
    const QString path = folder->file(QStringLiteral("paghe.csv"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    ui->fileAnswer = path;
}

std::unique_ptr<TfrmEmissioneMultipla> TestColonneFile::apri()
{
    auto w = std::make_unique<TfrmEmissioneMultipla>(nullptr, postazione);
    w->show();
    return w;
}

// The payroll export: the step shows its columns with Cognome + Nome,
// Indirizzo, Comune and Telefono already chosen; it asks for the missing
// Beneficiario, takes the firm's name typed once, and offers the same
// choice when the next month's file comes.
void TestColonneFile::filePaghe()
{
    scegliCsv(kPaghe);
    auto w = apri();
    bool vista = false;
    ui->onDialog([&](QDialog *d) {
        auto *c = qobject_cast<TfrmColonneFile *>(d);
        QVERIFY(c);
        QCOMPARE(c->windowTitle(), QStringLiteral(" Colonne del file"));
        QCOMPARE(c->tblAnteprima->columnCount(), 9);
        QCOMPARE(c->tblAnteprima->horizontalHeaderItem(1)->text(), QStringLiteral("2. Cognome"));
        QCOMPARE(colonna(c->tblAnteprima, 5), (QStringList{QStringLiteral("Forl\u00EC"), QStringLiteral("Roma")}));
        QCOMPARE(c->tblAnteprima->verticalHeaderItem(1)->text(), QStringLiteral("3"));
        const int attese[] = {1, 3, 5, 7, TfrmColonneFile::kNessuna};
        for (int campo = 0; campo < ColonneFile::NumeroCampi; ++campo)
            QCOMPARE(c->cmbFonte[campo]->currentData().toInt(), attese[campo]);
        QCOMPARE(c->cmbSeconda->currentData().toInt(), 2);
        QCOMPARE(c->lblEsempio[ColonneFile::Dipendente]->text(), QStringLiteral("Rossi Mario"));

        // Enter on the proposal: Beneficiario is asked for, the step stays.
        QTest::keyClick(c->cmbFonte[ColonneFile::Dipendente], Qt::Key_Return);
        QCOMPARE(ui->boxes.size(), 1);
        QVERIFY(ui->lastText().startsWith(QStringLiteral("Scegliere da dove prendere il Beneficiario")));
        QVERIFY(c->isVisible());

        // From the keyboard: Alt+B, the last entry, Tab, the firm's name.
        QTest::keyClick(c, Qt::Key_B, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), c->cmbFonte[ColonneFile::Beneficiario]);
        QVERIFY(!c->txtTesto[ColonneFile::Beneficiario]->isEnabled());
        QTest::keyClick(c->cmbFonte[ColonneFile::Beneficiario], Qt::Key_End);
        QCOMPARE(c->cmbFonte[ColonneFile::Beneficiario]->currentData().toInt(), TfrmColonneFile::kTesto);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), c->txtTesto[ColonneFile::Beneficiario]);
        QTest::keyClicks(c->txtTesto[ColonneFile::Beneficiario], QStringLiteral("ACME S.r.l."));
        QCOMPARE(c->lblEsempio[ColonneFile::Beneficiario]->text(), QStringLiteral("ACME S.r.l."));
        QTest::keyClick(c->txtTesto[ColonneFile::Beneficiario], Qt::Key_Return);
        vista = true;
    });
    w->btnDaCsv->click();
    QVERIFY(vista);
    QCOMPARE(ui->boxes.size(), 1);
    QCOMPARE(colonna(w->tblDipendenti, TfrmEmissioneMultipla::ColDipendente),
             (QStringList{QStringLiteral("Rossi Mario"), QStringLiteral("Bianchi Anna")}));
    QCOMPARE(colonna(w->tblDipendenti, TfrmEmissioneMultipla::ColVia),
             (QStringList{QStringLiteral("Via Roma 1"), QStringLiteral("Corso Italia 5")}));
    QCOMPARE(colonna(w->tblDipendenti, TfrmEmissioneMultipla::ColCitta),
             (QStringList{QStringLiteral("Forl\u00EC"), QStringLiteral("Roma")}));
    QCOMPARE(colonna(w->tblDipendenti, TfrmEmissioneMultipla::ColCellulare),
             (QStringList{QStringLiteral("3331234567"), QString()}));
    QCOMPARE(colonna(w->tblDipendenti, TfrmEmissioneMultipla::ColBeneficiario),
             (QStringList{QStringLiteral("ACME S.r.l."), QStringLiteral("ACME S.r.l.")}));
    QVERIFY2(w->piano().emettibile(), qPrintable(w->lstProblemi->item(0)->text()));
    QCOMPARE(w->piano().quanti(), 2);
    w.reset();

    // Next month, same columns, another window: the choice comes back and
    // Enter takes it.
    scegliCsv(QByteArray(kPaghe).replace("Rossi;Mario", "Verdi;Luca"));
    w = apri();
    ui->onDialog([&](QDialog *d) {
        auto *c = qobject_cast<TfrmColonneFile *>(d);
        QCOMPARE(c->cmbFonte[ColonneFile::Beneficiario]->currentData().toInt(), TfrmColonneFile::kTesto);
        QCOMPARE(c->txtTesto[ColonneFile::Beneficiario]->text(), QStringLiteral("ACME S.r.l."));
        QTest::keyClick(c->cmbFonte[ColonneFile::Dipendente], Qt::Key_Return);
    });
    w->btnDaCsv->click();
    QCOMPARE(ui->dialogTitles.size(), 2);
    QCOMPARE(ui->boxes.size(), 1);
    QCOMPARE(colonna(w->tblDipendenti, TfrmEmissioneMultipla::ColDipendente),
             (QStringList{QStringLiteral("Verdi Luca"), QStringLiteral("Bianchi Anna")}));
    QCOMPARE(w->tblDipendenti->item(1, TfrmEmissioneMultipla::ColBeneficiario)->text(), QStringLiteral("ACME S.r.l."));
    // The program's own columns still need no step.
    scegliCsv("Dipendente;Beneficiario\nNeri;Ditta\n");
    w->btnDaCsv->click();
    QCOMPARE(ui->dialogTitles.size(), 2);
    QCOMPARE(colonna(w->tblDipendenti, TfrmEmissioneMultipla::ColBeneficiario), QStringList{QStringLiteral("Ditta")});
}

void TestColonneFile::annullataNonCambiaNulla()
{
    scegliCsv("Dipendente;Beneficiario\nNeri;Ditta\n");
    auto w = apri();
    w->btnDaCsv->click();
    QCOMPARE(w->tblDipendenti->rowCount(), 1);
    const QByteArray ini = [&] {
        QFile f(FileDatiBuono(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    scegliCsv(kPaghe);
    ui->onDialog([](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); });
    w->btnDaCsv->click();
    QCOMPARE(ui->dialogTitles.size(), 1);
    QVERIFY(ui->boxes.isEmpty());
    QCOMPARE(colonna(w->tblDipendenti, TfrmEmissioneMultipla::ColDipendente), QStringList{QStringLiteral("Neri")});
    QFile f(FileDatiBuono(nome));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), ini);
}

// "Colonne del file..." (Alt+C) opens the step again on the file the table
// came from, with the choice in use: a column picked wrong is mended
// without reading the file again, the new choice fills the table and is the
// one the next file with these columns gets. Cancelled, nothing changes; a
// file of the program's own columns, which needs no step, reaches it too.
void TestColonneFile::colonneRiaperte()
{
    auto w = apri();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QVERIFY(!w->btnColonne->isEnabled());
    QTest::keyClick(w.get(), Qt::Key_C, Qt::AltModifier);
    QTest::qWait(300);
    QVERIFY(ui->dialogTitles.isEmpty());

    // Beneficiario taken from Matricola by mistake.
    scegliCsv(kPaghe);
    ui->onDialog([](QDialog *d) {
        auto *c = qobject_cast<TfrmColonneFile *>(d);
        QComboBox *b = c->cmbFonte[ColonneFile::Beneficiario];
        b->setCurrentIndex(b->findData(0));
        QTest::keyClick(b, Qt::Key_Return);
    });
    w->btnDaCsv->click();
    QCOMPARE(ui->dialogTitles.size(), 1);
    QCOMPARE(colonna(w->tblDipendenti, TfrmEmissioneMultipla::ColBeneficiario),
             (QStringList{QStringLiteral("0012"), QStringLiteral("0013")}));
    QVERIFY(w->btnColonne->isEnabled());

    // From the keyboard, the step again: the choice in use, mended.
    bool vista = false;
    ui->onDialog([&](QDialog *d) {
        auto *c = qobject_cast<TfrmColonneFile *>(d);
        QVERIFY(c);
        QCOMPARE(c->windowTitle(), QStringLiteral(" Colonne del file"));
        QCOMPARE(c->cmbFonte[ColonneFile::Beneficiario]->currentData().toInt(), 0);
        QCOMPARE(c->cmbFonte[ColonneFile::Citta]->currentData().toInt(), 5);
        QTest::keyClick(c, Qt::Key_B, Qt::AltModifier);
        QTest::keyClick(c->cmbFonte[ColonneFile::Beneficiario], Qt::Key_End);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(c->txtTesto[ColonneFile::Beneficiario], QStringLiteral("ACME S.r.l."));
        QTest::keyClick(c->txtTesto[ColonneFile::Beneficiario], Qt::Key_Return);
        vista = true;
    });
    // The step was the active window; the keys go to this one again.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_C, Qt::AltModifier);
    // A mnemonic presses its button a moment later, as a click shows.
    QTRY_VERIFY(vista);
    QCOMPARE(ui->dialogTitles.size(), 2);
    QVERIFY(ui->boxes.isEmpty());
    QCOMPARE(colonna(w->tblDipendenti, TfrmEmissioneMultipla::ColBeneficiario),
             (QStringList{QStringLiteral("ACME S.r.l."), QStringLiteral("ACME S.r.l.")}));
    QCOMPARE(colonna(w->tblDipendenti, TfrmEmissioneMultipla::ColDipendente),
             (QStringList{QStringLiteral("Rossi Mario"), QStringLiteral("Bianchi Anna")}));
    QVERIFY2(w->piano().emettibile(), qPrintable(w->lstProblemi->item(0)->text()));

    // Opened and cancelled: the table and the remembered choice stay.
    const auto ini = [&] {
        QFile f(FileDatiBuono(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray ricordata = ini();
    ui->onDialog([](QDialog *d) {
        auto *c = qobject_cast<TfrmColonneFile *>(d);
        c->cmbFonte[ColonneFile::Beneficiario]->setCurrentIndex(c->cmbFonte[ColonneFile::Beneficiario]->findData(0));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    w->btnColonne->click();
    QCOMPARE(ui->dialogTitles.size(), 3);
    QCOMPARE(ini(), ricordata);
    QCOMPARE(w->tblDipendenti->item(0, TfrmEmissioneMultipla::ColBeneficiario)->text(), QStringLiteral("ACME S.r.l."));

    // The next window and file with these columns get the mended choice.
    w.reset();
    w = apri();
    scegliCsv(QByteArray(kPaghe).replace("Rossi;Mario", "Verdi;Luca"));
    ui->onDialog([](QDialog *d) {
        auto *c = qobject_cast<TfrmColonneFile *>(d);
        QCOMPARE(c->txtTesto[ColonneFile::Beneficiario]->text(), QStringLiteral("ACME S.r.l."));
        QTest::keyClick(c->cmbFonte[ColonneFile::Dipendente], Qt::Key_Return);
    });
    w->btnDaCsv->click();
    QCOMPARE(ui->dialogTitles.size(), 4);
    QCOMPARE(w->tblDipendenti->item(0, TfrmEmissioneMultipla::ColBeneficiario)->text(), QStringLiteral("ACME S.r.l."));

    // The program's own columns: no step on reading, the button opens it.
    scegliCsv("Dipendente;Beneficiario\nNeri;Ditta\n");
    w->btnDaCsv->click();
    QCOMPARE(ui->dialogTitles.size(), 4);
    ui->onDialog([](QDialog *d) {
        auto *c = qobject_cast<TfrmColonneFile *>(d);
        QCOMPARE(c->cmbFonte[ColonneFile::Beneficiario]->currentData().toInt(), 1);
        c->cmbFonte[ColonneFile::Via]->setCurrentIndex(c->cmbFonte[ColonneFile::Via]->findData(1));
        QTest::keyClick(c->cmbFonte[ColonneFile::Dipendente], Qt::Key_Return);
    });
    w->btnColonne->click();
    QCOMPARE(ui->dialogTitles.size(), 5);
    QCOMPARE(colonna(w->tblDipendenti, TfrmEmissioneMultipla::ColVia), QStringList{QStringLiteral("Ditta")});

    // Employees from the archive: no file to take columns from.
    w->btnDaArchivio->click();
    QVERIFY(!w->btnColonne->isEnabled());
}

// Blank lines are left out; every other problem of the file is named in
// one message, each with its row.
void TestColonneFile::problemiTuttiInsieme()
{
    scegliCsv("Dipendente;Beneficiario\n\nRossi;A\n;\nBianchi;A;x\nVerdi;A\n\"Neri\"x;A;1;2\n");
    auto w = apri();
    w->btnDaCsv->click();
    QCOMPARE(ui->boxes.size(), 1);
    QCOMPARE(ui->lastText(), QStringLiteral("Il file non pu\u00F2 essere letto:\r\n\r\n"
                                            "Riga 5 del file: la riga ha 3 campi, l'intestazione 2.\r\n"
                                            "Riga 7 del file: la riga ha 4 campi, l'intestazione 2."));
    QCOMPARE(w->tblDipendenti->rowCount(), 0);
    scegliCsv("Dipendente;Beneficiario\n\nRossi;A\n;\n \t \nVerdi;A\n");
    w->btnDaCsv->click();
    QCOMPARE(ui->boxes.size(), 1);
    QCOMPARE(colonna(w->tblDipendenti, TfrmEmissioneMultipla::ColDipendente),
             (QStringList{QStringLiteral("Rossi"), QStringLiteral("Verdi")}));
    QCOMPARE(w->tblDipendenti->verticalHeaderItem(1)->text(), QStringLiteral("6"));
}

// Told before anything is issued; the repeated rows are left unmarked.
void TestColonneFile::dipendenteRipetuto()
{
    scegliCsv("Dipendente;Beneficiario\nRossi Mario;A\nBianchi;A\nrossi  mario;A\nVerdi;A\n");
    auto w = apri();
    w->btnDaCsv->click();
    QCOMPARE(ui->boxes.size(), 1);
    QCOMPARE(ui->boxes.first().kind, Ui::BoxKind::Warning);
    QCOMPARE(ui->lastText(), QStringLiteral("Lo stesso dipendente compare pi\u00F9 volte nel file:\r\n\r\n"
                                            "Rossi Mario: righe 2 e 4\r\n\r\n"
                                            "Le righe ripetute sono state lasciate senza segno: segnarle solo se "
                                            "quei buoni vanno emessi davvero."));
    QCOMPARE(w->tblDipendenti->rowCount(), 4);
    QList<Qt::CheckState> segni;
    for (int r = 0; r < 4; ++r)
        segni << w->tblDipendenti->item(r, TfrmEmissioneMultipla::ColDipendente)->checkState();
    QCOMPARE(segni, (QList<Qt::CheckState>{Qt::Checked, Qt::Checked, Qt::Unchecked, Qt::Checked}));
    QCOMPARE(w->piano().quanti(), 3);
}

void TestColonneFile::nonUnFile_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("cartella") << QStringLiteral("cartella")
                              << QStringLiteral("Il file non pu\u00F2 essere letto: \u00E8 una cartella, non un file.");
    QTest::newRow("/dev/zero") << QStringLiteral("/dev/zero")
                               << QStringLiteral("Il file non pu\u00F2 essere letto: \u00E8 un dispositivo, non un "
                                                 "file.");
    QTest::newRow("pipe con nome") << QStringLiteral("fifo")
                                   << QStringLiteral("Il file non pu\u00F2 essere letto: \u00E8 una pipe con nome "
                                                     "(FIFO), non un file.");
}

void TestColonneFile::nonUnFile()
{
    QFETCH(QString, tipo);
    QFETCH(QString, messaggio);
    QString path = tipo;
    if (tipo == QLatin1String("cartella")) {
        path = folder->file(QStringLiteral("dipendenti.csv"));
        QVERIFY(QDir().mkdir(path));
    } else if (tipo == QLatin1String("fifo")) {
        path = folder->file(QStringLiteral("dipendenti.csv"));
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    }
    ui->fileAnswer = path;
    auto w = apri();
    QElapsedTimer tempo;
    tempo.start();
    w->btnDaCsv->click();
    QVERIFY(tempo.elapsed() < 2000);
    QCOMPARE(ui->boxes.size(), 1);
    QCOMPARE(ui->boxes.first().kind, Ui::BoxKind::Warning);
    QCOMPARE(ui->lastText(), messaggio);
    QVERIFY(ui->dialogTitles.isEmpty());
    QCOMPARE(w->tblDipendenti->rowCount(), 0);
}

QTEST_MAIN(TestColonneFile)
#include "tst_colonnefile.moc"
