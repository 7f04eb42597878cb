// Text that reaches the card from outside the keyboard: the clipboard, a
// record or a defaults file written by another program, characters the
// archive's code page cannot hold.
#include "WorkstationTest.h"

#include "text/Cp1252.h"
#include "core/DatiBuono.h"
#include "support/SchedeProva.h"

#include <QClipboard>
#include <QFile>
#include <QTest>

namespace {
const QString kInserita = QStringLiteral("La scheda corrente \u00E8 stata inserita in archivio.");

void fillCard(TfrmBiglietti *w, const TScheda &s)
{
    for (int f = 0; f < 12; ++f)
        w->edit(f)->setText(s[f]);
}

// Every byte of every field's stored text is printable.
void verifyNoControlStored(const QByteArray &record)
{
    for (int f = 0; f < TScheda::FieldCount; ++f) {
        const int at = TScheda::offset(f);
        const int length = quint8(record.at(at));
        for (int i = 1; i <= length; ++i) {
            const quint8 b = quint8(record.at(at + i));
            if (b < 0x20 || b == 0x7F)
                QFAIL(qPrintable(QStringLiteral("field %1 holds byte %2").arg(f).arg(b)));
        }
    }
}

QString avviso(const QString &campi, bool several)
{
    return QStringLiteral("Attenzione: ") + (several ? QStringLiteral("i campi ") : QStringLiteral("il campo ")) + campi
           + (several ? QStringLiteral(" contengono") : QStringLiteral(" contiene"))
           + QStringLiteral(" caratteri che l'archivio non pu\u00F2 conservare; saranno salvati come punti"
                            " interrogativi (?).\r\n\r\nSalvare comunque la scheda?");
}
}

class TestTestiEsterni : public QObject
{
    Q_OBJECT
private slots:
    // A pasted line break would write keys of its own into the defaults file
    // and a raw line feed into the record.
    void pastedLineBreaksReachNeitherDefaultsNorRecord()
    {
        const QString cleaned = QStringLiteral("Bar  Condizioni=HACK  Valore=999");
        WorkstationTest t;
        t.open();
        TfrmBiglietti *w = t.w;
        fillCard(w, SchedeProva::completa(1));
        w->txtLuogo->clear();
        w->txtLuogo->setFocus();
        QApplication::clipboard()->setText(QStringLiteral("Bar\r\nCondizioni=HACK\r\nValore=999"));
        QTest::keyClick(w->txtLuogo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w->txtLuogo->text(), cleaned);

        w->cmdSalva->click();
        QCOMPARE(t.ui.lastText(), kInserita);
        const QByteArray record = SchedeProva::contenuto(t.archivePath());
        QCOMPARE(record.size(), TScheda::kSize);
        QCOMPARE(record.mid(TScheda::offset(TScheda::Luogo), 1 + cleaned.size()), "\x20" + cleaned.toLatin1());
        verifyNoControlStored(record);

        w->close();
        const QString ini = t.folder.file(QStringLiteral("Mensa.ini"));
        QCOMPARE(SchedeProva::contenuto(ini),
                 QByteArray("[Dati Buono]\r\nInizio=01/02/2024\r\nScadenza=31/12/2024\r\nValore=1,50\r\n"
                            "Luogo=Bar  Condizioni=HACK  Valore=999\r\nCondizioni=Condizioni 1\r\n"));
        t.open();
        QCOMPARE(w->txtScritta->text(), QStringLiteral("Condizioni 1"));
        QCOMPARE(w->txtEvento->text(), QStringLiteral("1,50"));
        QCOMPARE(w->txtLuogo->text(), cleaned);
    }

    // Control characters in files another program wrote show as blanks, and
    // saving the card stores none of them.
    void loadedControlsShowAsBlanks()
    {
        WorkstationTest t;
        TScheda s = SchedeProva::completa(1);
        s[TScheda::Dipendente] = QStringLiteral("\tRossi\x7F");
        s[TScheda::Note] = QStringLiteral("a\x01" "b\nc");
        SchedeProva::accoda(t.archivePath(), {s});
        QVERIFY(SchedeProva::scriviFile(t.folder.file(QStringLiteral("Mensa.ini")),
                                        "[Dati Buono]\r\nLuogo=Bar\tCentrale\x01\r\nCondizioni=Solo\x1Bpranzo\r\n"));
        t.open();
        TfrmBiglietti *w = t.w;
        QCOMPARE(w->txtLuogo->text(), QStringLiteral("Bar Centrale"));
        QCOMPARE(w->txtScritta->text(), QStringLiteral("Solo pranzo"));
        w->cmdPrimo->click();
        QCOMPARE(w->txtAcquirente->text(), QStringLiteral("Rossi"));
        QCOMPARE(w->txtNote->text(), QStringLiteral("a b c"));
        w->cmdSalva->click();
        QCOMPARE(t.ui.boxes.size(), 1);
        const QByteArray record = SchedeProva::contenuto(t.archivePath());
        verifyNoControlStored(record);
        QCOMPARE(TScheda::decode(record)[TScheda::Note], QStringLiteral("a b c"));
    }

    // Looking at a record loses nothing: fields longer than what can be
    // typed show whole and an untouched card is saved back byte for byte.
    void shownRecordSavedBackUnchanged()
    {
        WorkstationTest t;
        TScheda s = SchedeProva::completa(2);
        s[TScheda::FineValidita] = QStringLiteral("31/12/2024 o fino a esaurimento dei fondi");
        s[TScheda::InizioValidita] = QStringLiteral("1 gennaio 2024");
        s[TScheda::Valore] = QStringLiteral("1234567890123456,00");
        s[TScheda::Cellulare] = QStringLiteral("+39 333 1234567");
        s[TScheda::Numero] = QStringLiteral("2024/000123-bis/AB");
        s[TScheda::Via] = QString(120, QLatin1Char('v'));
        SchedeProva::accoda(t.archivePath(), {SchedeProva::completa(1), s});
        const QByteArray before = SchedeProva::contenuto(t.archivePath());
        t.open();
        TfrmBiglietti *w = t.w;
        w->cmdUltimo->click();
        for (int f = 0; f < 12; ++f)
            QCOMPARE(w->edit(f)->text(), s[f]);
        w->cmdSalva->click();
        QCOMPARE(t.ui.boxes.size(), 1);
        QCOMPARE(t.ui.boxes.first().kind, Ui::BoxKind::Information);
        QCOMPARE(SchedeProva::contenuto(t.archivePath()), before);
    }

    // Characters the archive cannot hold: a warning names the field first;
    // No goes back to it, Yes saves and the card shows what was stored. A
    // character beyond the 16-bit range counts as one when cut to capacity.
    void unrepresentableCharactersAsked_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("named");
        QTest::newRow("rouble and omega") << int(TScheda::Note) << QStringLiteral("Prezzo 5 \u20BD \u03A9mega")
                                          << QStringLiteral("Prezzo 5 ? ?mega") << QStringLiteral("\"Note\"");
        QTest::newRow("emoji in a full name") << int(TScheda::Dipendente)
                                              << QStringLiteral("\U0001F600") + QString(49, QLatin1Char('a'))
                                              << QStringLiteral("?") + QString(49, QLatin1Char('a'))
                                              << QStringLiteral("\"Dipendente\"");
        QTest::newRow("Polish city") << int(TScheda::Citta) << QStringLiteral("\u0141\u00F3d\u017A")
                                     << QStringLiteral("?\u00F3d?") << QStringLiteral("\"Citt\u00E0\"");
    }
    void unrepresentableCharactersAsked()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QFETCH(QString, named);
        WorkstationTest t;
        t.open();
        TfrmBiglietti *w = t.w;
        fillCard(w, SchedeProva::completa(1));
        w->edit(field)->setText(text);
        w->txtNum->setFocus();

        t.ui.answer(Ui::Answer::No);
        w->cmdSalva->click();
        QCOMPARE(t.ui.boxes.size(), 1);
        QCOMPARE(t.ui.boxes.first().kind, Ui::BoxKind::Confirmation);
        QCOMPARE(t.ui.boxes.first().text, avviso(named, false));
        QCOMPARE(QApplication::focusWidget(), w->edit(field));
        QCOMPARE(w->edit(field)->text(), text);
        QVERIFY(w->lblPosizione->text().isEmpty());
        QCOMPARE(SchedeProva::contenuto(t.archivePath()).size(), 0);

        t.ui.answer(Ui::Answer::Yes);
        w->cmdSalva->click();
        QCOMPARE(t.ui.boxes.size(), 3);
        QCOMPARE(t.ui.boxes.at(1).kind, Ui::BoxKind::Confirmation);
        QCOMPARE(t.ui.lastText(), kInserita);
        QCOMPARE(SchedeProva::leggiScheda(t.archivePath(), 1)[field], stored);
        QCOMPARE(w->edit(field)->text(), stored);
    }

    void severalFieldsNamedInOneWarning()
    {
        WorkstationTest t;
        t.open();
        TfrmBiglietti *w = t.w;
        fillCard(w, SchedeProva::completa(1));
        w->txtNote->setText(QStringLiteral("\u2603"));
        w->txtAcquirente->setText(QStringLiteral("\u0141ukasz"));
        w->txtLuogo->setText(QStringLiteral("Caf\u00E9 \u0130stanbul"));
        w->txtNote->setFocus();
        t.ui.answer(Ui::Answer::No);
        w->cmdSalva->click();
        QCOMPARE(t.ui.boxes.size(), 1);
        QCOMPARE(t.ui.boxes.first().text,
                 avviso(QStringLiteral("\"Dipendente\", \"Spendibile presso\" e \"Note\""), true));
        QCOMPARE(QApplication::focusWidget(), w->txtAcquirente);
        QCOMPARE(SchedeProva::contenuto(t.archivePath()).size(), 0);
    }
};

QTEST_MAIN(TestTestiEsterni)
#include "tst_testiesterni.moc"
