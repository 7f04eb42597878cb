// Every name the create window accepts can be backed up, and stays backed
// up: the two rules on archive names are one.
#include "BackupFixture.h"

#include "archive/NomeArchivio.h"
#include "backup/Conservazione.h"
#include "backup/ContenutoBackup.h"
#include "backup/LetturaBackup.h"
#include "backup/ScritturaBackup.h"
#include "platform/FileSystem.h"
#include "text/TextRules.h"

#include <QDateTime>
#include <QTest>

namespace {

// The longest name the create window takes in folder: its limit, then cut
// until its companion files fit.
QString nomePiuLungo(const QString &folder, QChar carattere)
{
    QString nome(NomeArchivio::kLunghezzaMassima, carattere);
    while (!NomeArchivio::avvisoTroppoLungo(nome, folder).isEmpty())
        nome.chop(1);
    return nome;
}

// What the create window says of a name: empty when it takes it.
QString rifiutoCreazione(const QString &nome)
{
    for (QChar c : nome)
        if (NomeArchivio::rifiutato(c))
            return QStringLiteral("character");
    const QString motivo = NomeArchivio::motivoNonValido(nome);
    if (!motivo.isEmpty())
        return motivo;
    return NomeArchivio::avvisoTroppoLungo(nome, ProgramFolder::path());
}

}

class TestNomiBackup : public QObject
{
    Q_OBJECT
private slots:
    void nomiAccettatiHannoIlBackup_data();
    void nomiAccettatiHannoIlBackup();
    void nomiDellaCreazioneValgonoPerIlBackup();
};

void TestNomiBackup::nomiAccettatiHannoIlBackup_data()
{
    QTest::addColumn<QString>("nome");
    QTest::newRow("tilde first") << QStringLiteral("~prova");
    QTest::newRow("full stop first") << QStringLiteral(".prova");
    QTest::newRow("bar") << QStringLiteral("Mensa|Bar");
    QTest::newRow("blank inside") << QStringLiteral("Mensa aziendale");
    QTest::newRow("accented") << QStringLiteral("Caff\u00E8 citt\u00E0");
    // "*" and a character: the longest name of that character accepted.
    QTest::newRow("longest accepted") << QStringLiteral("*n");
    QTest::newRow("longest accepted, two bytes each") << QStringLiteral("*\u00E8");
}

// Each is created as the create window allows, backed up, listed, read back,
// and survives the next backup (files of the backup folder that start with
// "~" are the leftovers of cut writes).
void TestNomiBackup::nomiAccettatiHannoIlBackup()
{
    QFETCH(QString, nome);
    TempProgramFolder folder;
    if (nome.startsWith(QLatin1Char('*')))
        nome = nomePiuLungo(ProgramFolder::path(), nome.at(1));
    QVERIFY2(rifiutoCreazione(nome).isEmpty(), qPrintable(rifiutoCreazione(nome)));
    poniInsieme(nome, statoDiProva(nome, 3, 2, 7));

    QString error;
    const QString primo = ScritturaBackup::esegui(nome, 20, &error);
    QVERIFY2(!primo.isEmpty(), qPrintable(QStringLiteral("%1 characters: %2").arg(nome.size()).arg(error)));
    QCOMPARE(Conservazione::elenco(nome).size(), 1);
    ContenutoBackup letto;
    QVERIFY2(LetturaBackup::esamina(primo, &letto, &error), qPrintable(error));
    QCOMPARE(letto.archivio, nome);
    QVERIFY(Conservazione::archiviConBackup().contains(nome));

    // Made an hour ago: older than any leftover the next backup clears.
    QFile vecchio(primo);
    QVERIFY(vecchio.open(QIODevice::ReadWrite));
    QVERIFY(vecchio.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    vecchio.close();
    QVERIFY2(!ScritturaBackup::esegui(nome, 20, &error).isEmpty(), qPrintable(error));
    QVERIFY(FileSystem::isFile(primo));
    QCOMPARE(Conservazione::elenco(nome).size(), 2);
}

// Every character the create window lets through, at the start, inside and
// alone, makes a name the backup takes (the window trims as TextRules do).
void TestNomiBackup::nomiDellaCreazioneValgonoPerIlBackup()
{
    TempProgramFolder folder;
    QStringList rifiutati;
    for (char16_t u = 1; u < 0x2000; ++u) {
        const QChar c(u);
        if (c.isSurrogate())
            continue;
        for (const QString &nome : {QString(c), QString(c) + QStringLiteral("prova"), QStringLiteral("pr") + c + QStringLiteral("ova")}) {
            const QString trimmed = TextRules::trimmed(nome);
            if (trimmed.isEmpty() || !rifiutoCreazione(trimmed).isEmpty())
                continue;
            if (!NomiBackup::nomeArchivioValido(trimmed))
                rifiutati << QStringLiteral("U+%1 in \"%2\"").arg(int(u), 4, 16, QLatin1Char('0')).arg(trimmed);
        }
    }
    QVERIFY2(rifiutati.isEmpty(), qPrintable(QStringLiteral("%1 names the create window takes are refused by the "
                                                            "backup, e.g. ")
                                             .arg(rifiutati.size())
                                             + rifiutati.mid(0, 10).join(QStringLiteral(", "))));
}

QTEST_MAIN(TestNomiBackup)
#include "tst_nomibackup.moc"
