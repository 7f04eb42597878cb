#include "export/RecordsModel.h"
#include "archive/ArchivioFile.h"
#include "support/SchedeProva.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The grid's rows are read from the archive when a cell is wanted; only the
// user's edits are held. These cases cover how the record's text shows, how
// edits and reads meet, and an archive cut short under the grid.
class TestRecordsModel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString archiveOf(const QList<TScheda> &schede)
    {
        const QString path = m_dir.filePath(QStringLiteral("Mensa.eur"));
        return SchedeProva::scriviArchivio(path, schede) ? path : QString();
    }

    // What the export window hands the grid: the reader of the archive file at path.
    static std::unique_ptr<LetturaArchivio> lettura(const QString &path) { return ArchivioFile(path).lettura(); }

    // The stored bytes the export would write for a cell, or a null array
    // when it must ask for the cell's text.
    static QByteArray bytesOf(const RecordsModel &model, int row, int column)
    {
        const char *bytes = nullptr;
        int length = -1;
        if (!model.cellBytes(row, column, &bytes, &length))
            return QByteArray();
        return QByteArray(bytes, length);
    }

    static TScheda schedaNumero(int n)
    {
        return SchedeProva::scheda(
            {{TScheda::Numero, QString::number(n)}, {TScheda::Note, QStringLiteral("nota %1").arg(n)}});
    }

private slots:
    void cellsShowTheRecordTrimmed_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << int(RecordsModel::colAcquirente) << "Mario Rossi" << "Mario Rossi";
        QTest::newRow("trimmed") << int(RecordsModel::colCitta) << " \tMilano\r\n" << "Milano";
        QTest::newRow("inner blanks kept") << int(RecordsModel::colVia) << "  Via  Roma 1 " << "Via  Roma 1";
        QTest::newRow("Windows-1252 letters") << int(RecordsModel::colNote) << "Caff\u00E8 \u20AC \u201Cok\u201D"
                                              << "Caff\u00E8 \u20AC \u201Cok\u201D";
        QTest::newRow("only blanks") << int(RecordsModel::colPagato) << " \t " << "";
        QTest::newRow("empty") << int(RecordsModel::colPagato) << "" << "";
    }

    void cellsShowTheRecordTrimmed()
    {
        QFETCH(int, column);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        TScheda s;
        s[RecordsModel::fieldOf(column)] = stored;
        s[TScheda::Valore] = QStringLiteral("7,50");
        RecordsModel model;
        model.showArchive(lettura(archiveOf({TScheda(), s})), 2);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.cell(1, column), shown);
        QCOMPARE(model.data(model.index(1, column), Qt::DisplayRole).toString(), shown);
        QCOMPARE(model.cell(1, RecordsModel::colPosto), QStringLiteral("7,50"));
        QCOMPARE(model.cell(1, RecordsModel::colNum), QStringLiteral("2"));
        QCOMPARE(model.cell(0, column), QString());
        QCOMPARE(model.cell(0, RecordsModel::colNum), QStringLiteral("1"));
    }

    void editsStayOverTheArchive()
    {
        constexpr int kRows = 3000; // about 3 MB: more than the grid's cache holds
        QList<TScheda> schede;
        for (int i = 1; i <= kRows; ++i)
            schede.append(schedaNumero(i));
        const QString path = archiveOf(schede);
        RecordsModel model;
        model.showArchive(lettura(path), kRows);
        const QString outside = QStringLiteral("\u03A9 e \U0001F600 ") + QString(300, QLatin1Char('x'));
        QVERIFY(model.setData(model.index(5, RecordsModel::colNote), outside, Qt::EditRole));
        QVERIFY(model.setData(model.index(6, RecordsModel::colPosto), QStringLiteral("  9,00 "), Qt::EditRole));
        // The record's own columns cannot be typed over.
        QVERIFY(!model.setData(model.index(5, RecordsModel::colNumX), QStringLiteral("x"), Qt::EditRole));
        // Every row read once, as the export does, the edited rows again.
        for (int row = 0; row < kRows; ++row)
            QCOMPARE(model.cell(row, RecordsModel::colNumX), QString::number(row + 1));
        QCOMPARE(model.cell(5, RecordsModel::colNote), outside);
        QCOMPARE(model.cell(6, RecordsModel::colPosto), QStringLiteral("  9,00 "));
        QCOMPARE(model.cell(5, RecordsModel::colNumX), QStringLiteral("6"));
        QCOMPARE(model.cell(5, RecordsModel::colNum), QStringLiteral("6"));
        QCOMPARE(model.cell(4, RecordsModel::colNote), QStringLiteral("nota 5"));
        QCOMPARE(model.cell(kRows - 1, RecordsModel::colNote), QStringLiteral("nota %1").arg(kRows));
        // The export takes unedited cells as stored, edited ones as text.
        QCOMPARE(bytesOf(model, 4, RecordsModel::colNote), QByteArray("nota 5"));
        QCOMPARE(bytesOf(model, 5, RecordsModel::colNumX), QByteArray("6"));
        QVERIFY(bytesOf(model, 5, RecordsModel::colNote).isNull());
        QVERIFY(bytesOf(model, 6, RecordsModel::colPosto).isNull());
        QCOMPARE(bytesOf(model, 6, RecordsModel::colNote), QByteArray("nota 7"));
        QVERIFY(bytesOf(model, 5, RecordsModel::colNum).isNull());
        // The archive shown again starts from its own text.
        model.showArchive(lettura(path), kRows);
        QCOMPARE(model.cell(5, RecordsModel::colNote), QStringLiteral("nota 6"));
    }

    void recordsCutAwayShowEmptyUnnumberedRows()
    {
        const QString path = archiveOf({schedaNumero(1), schedaNumero(2), schedaNumero(3)});
        RecordsModel model;
        model.showArchive(lettura(path), 3);
        QVERIFY(model.setData(model.index(2, RecordsModel::colNote), QStringLiteral("a mano"), Qt::EditRole));
        // Another program cuts the file in the middle of the second record.
        QVERIFY(QFile::resize(path, TScheda::kSize + TScheda::kSize / 2));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.cell(0, RecordsModel::colNumX), QStringLiteral("1"));
        QCOMPARE(model.cell(0, RecordsModel::colNum), QStringLiteral("1"));
        for (int column = 0; column < RecordsModel::ColumnCount; ++column)
            QCOMPARE(model.cell(1, column), QString());
        QCOMPARE(model.cell(2, RecordsModel::colNote), QStringLiteral("a mano"));
        QCOMPARE(model.cell(2, RecordsModel::colNum), QString());
        QVERIFY(bytesOf(model, 1, RecordsModel::colNote).isNull());
        QCOMPARE(bytesOf(model, 0, RecordsModel::colNote), QByteArray("nota 1"));
    }

    void missingArchiveLeavesEmptyRows()
    {
        RecordsModel model;
        ArchivioFile nessuno(m_dir.filePath(QStringLiteral("Nessuno.eur")));
        QVERIFY(!nessuno.esiste());
        model.showArchive(nessuno.lettura(), 4);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.cell(3, RecordsModel::colNum), QString());
        QCOMPARE(model.cell(3, RecordsModel::colNumX), QString());
    }

    void editOnAnUnreadRowLeavesItUnnumbered()
    {
        RecordsModel model;
        QVERIFY(model.setData(model.index(4, RecordsModel::colNote), QStringLiteral("a mano"), Qt::EditRole));
        QCOMPARE(model.cell(4, RecordsModel::colNote), QStringLiteral("a mano"));
        QCOMPARE(model.cell(4, RecordsModel::colNum), QString());
    }
};

QTEST_MAIN(TestRecordsModel)
#include "tst_RecordsModel.moc"
