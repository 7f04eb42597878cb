#include "export/RecordsModel.h"

#include <QTest>

// The grid's rows keep their text packed; these cases cover what the packing
// cannot hold and how edits and re-reads meet.
class TestRecordsModel : public QObject
{
    Q_OBJECT
private slots:
    void cellsKeepTheirText_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << int(RecordsModel::colAcquirente) << "Mario Rossi" << "Mario Rossi";
        QTest::newRow("trimmed") << int(RecordsModel::colCitta) << " \tMilano\r\n" << "Milano";
        QTest::newRow("Windows-1252 letters") << int(RecordsModel::colNote) << "Caff\u00E8 \u20AC \u201Cok\u201D"
                                              << "Caff\u00E8 \u20AC \u201Cok\u201D";
        QTest::newRow("outside the code page") << int(RecordsModel::colNote) << "\u03A9 e \U0001F600"
                                               << "\u03A9 e \U0001F600";
        QTest::newRow("longer than a slot") << int(RecordsModel::colScritta) << QString(300, QLatin1Char('x'))
                                            << QString(300, QLatin1Char('x'));
        QTest::newRow("empty") << int(RecordsModel::colPagato) << "" << "";
    }

    void cellsKeepTheirText()
    {
        QFETCH(int, column);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        RecordsModel model;
        model.resetRows(3);
        TScheda s;
        s[RecordsModel::fieldOf(column)] = stored;
        s[TScheda::Valore] = QStringLiteral("7,50");
        model.setRecord(1, s);
        QCOMPARE(model.cell(1, column), shown);
        QCOMPARE(model.cell(1, RecordsModel::colPosto), QStringLiteral("7,50"));
        QCOMPARE(model.cell(1, RecordsModel::colNum), QStringLiteral("2"));
        // Rows not read stay empty and unnumbered.
        QCOMPARE(model.cell(0, column), QString());
        QCOMPARE(model.cell(0, RecordsModel::colNum), QString());
    }

    void rowReadAgainDropsItsEdits()
    {
        RecordsModel model;
        model.resetRows(2);
        TScheda s;
        s[TScheda::Note] = QStringLiteral("prima");
        const QByteArray block = s.encode() + s.encode();
        model.setRecords(0, block);
        QVERIFY(model.setData(model.index(0, RecordsModel::colNote), QStringLiteral("scritta"), Qt::EditRole));
        QVERIFY(model.setData(model.index(1, RecordsModel::colNote), QStringLiteral("resta"), Qt::EditRole));
        QCOMPARE(model.cell(0, RecordsModel::colNote), QStringLiteral("scritta"));
        model.setRecords(0, s.encode());
        QCOMPARE(model.cell(0, RecordsModel::colNote), QStringLiteral("prima"));
        QCOMPARE(model.cell(1, RecordsModel::colNote), QStringLiteral("resta"));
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
