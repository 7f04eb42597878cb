/*
 * Checks how a voucher notice becomes a WhatsApp message, how that text is percent-encoded into an
 * address, and which missing field is reported first. The early tests call the plain functions on
 * an AvvisoBuono; the last two fill in the workstation card, click its button and read the
 * warnings and opened addresses recorded by the test's ui. Both levels expect the same wording, so
 * a change to the message text has to be made in several expected strings.
 */
#include "WorkstationTest.h"

#include "program/BuildSettings.h"
#include "app/OpenURL.h"
#include "core/WhatsApp.h"

#include <QTest>

namespace {
// A notice with every field set here filled, from which tests blank single fields. The accented
// letter and the ampersand give the encoding something to escape. condizioni does not appear in
// the expected message, yet primoMancante requires it.
AvvisoBuono avvisoCompleto()
{
    AvvisoBuono a;
    a.cellulare = QStringLiteral("3331234567");
    a.numero = QStringLiteral("12");
    a.valore = QStringLiteral("7,50");
    a.inizio = QStringLiteral("01/09/2024");
    a.fine = QStringLiteral("31/12/2024");
    a.beneficiario = QStringLiteral("Niccol\u00F2 Bianchi");
    a.luogo = QStringLiteral("Bar & Co");
    a.condizioni = QStringLiteral("Non cedibile");
    return a;
}
}

class TestWhatsApp : public QObject
{
    Q_OBJECT
private slots:
    void messaggio()
    {
        QCOMPARE(MessaggioWhatsApp(avvisoCompleto()),
                 QStringLiteral("La informiamo che \u00E8 stato emesso il buono pasto n. 12 del valore di euro 7,50"
                                " spendibile dal 01/09/2024 al 31/12/2024. Il buono \u00E8 intestato al beneficiario"
                                " Niccol\u00F2 Bianchi che potr\u00E0 utilizzarlo presso Bar & Co"));
    }

    void messaggioTrimsAndLeavesGaps()
    {
        // Blanks and tabs around a field are cut, while a missing field leaves a gap instead of an
        // error: without a start date two blanks meet in "dal  al", and without a place the
        // message ends in a blank.
        AvvisoBuono a = avvisoCompleto();
        a.numero = QStringLiteral("  12\t");
        a.luogo = QStringLiteral("   ");
        a.inizio.clear();
        const QString m = MessaggioWhatsApp(a);
        QVERIFY(m.contains(QStringLiteral("buono pasto n. 12 del valore")));
        QVERIFY(m.contains(QStringLiteral("spendibile dal  al 31/12/2024")));
        QVERIFY(m.endsWith(QStringLiteral("che potr\u00E0 utilizzarlo presso ")));
    }

    void codifica_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("unreserved kept") << "Az09-._~" << "Az09-._~";
        QTest::newRow("blank and ampersand") << "Bar & Co" << "Bar%20%26%20Co";
        // Escapes are made from UTF-8 bytes, not from the character code: U+00E8 is the two bytes
        // C3 A8 and so becomes %C3%A8.
        QTest::newRow("accented as UTF-8") << QStringLiteral("\u00E8\u00E0") << "%C3%A8%C3%A0";
        QTest::newRow("euro sign") << QStringLiteral("\u20AC") << "%E2%82%AC";
        // Left raw, an ampersand would begin another query key, a # would begin the fragment and a
        // % would look like an escape.
        QTest::newRow("reserved") << "a/b?c=d+e#f%" << "a%2Fb%3Fc%3Dd%2Be%23f%25";
        // A blank must come out as %20 and a plus as %2B, since many readers of a query take a raw
        // plus for a blank.
        QTest::newRow("plus and comma") << "+39 7,50" << "%2B39%207%2C50";
        QTest::newRow("empty") << "" << "";
    }
    void codifica()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(CodificaPercento(text), encoded);
    }

    void indirizzo()
    {
        AvvisoBuono a = avvisoCompleto();
        // The blanks around the number must not reach the address: phone= is followed directly by
        // the digits.
        a.cellulare = QStringLiteral(" 3331234567 ");
        QCOMPARE(IndirizzoWhatsApp(QStringLiteral("https://web.example/send"), a),
                 QStringLiteral(
                 "https://web.example/send?phone=3331234567&text=La%20informiamo%20che%20%C3%A8%20stato%20em"
                 "esso%20il%20buono%20pasto%20n.%2012%20del%20valore%20di%20euro%207%2C50%20spendibile%20dal"
                 "%2001%2F09%2F2024%20al%2031%2F12%2F2024.%20Il%20buono%20%C3%A8%20intestato%20al%20benefici"
                 "ario%20Niccol%C3%B2%20Bianchi%20che%20potr%C3%A0%20utilizzarlo%20presso%20Bar%20%26%20Co"));
    }

    void sendPageIsSecureSendPath()
    {
        // Only the scheme and the path are fixed here, so a different host does not break the
        // test.
        const QUrl page(PaginaInvioWhatsApp());
        QCOMPARE(page.scheme(), QStringLiteral("https"));
        QCOMPARE(page.path(), QStringLiteral("/send"));
    }

    void primoMancante_data()
    {
        QTest::addColumn<QStringList>("emptied");
        // The enum travels as an int, so the column needs no metatype of its own. The rows pin the
        // order mobile, number, value, conditions: with num, val and cond blank, the answer is
        // Numero.
        QTest::addColumn<int>("missing");
        QTest::newRow("all present") << QStringList() << int(CampoMancante::Nessuno);
        QTest::newRow("all empty") << QStringList{"cel", "num", "val", "cond"} << int(CampoMancante::Cellulare);
        QTest::newRow("only mobile missing") << QStringList{"cel"} << int(CampoMancante::Cellulare);
        QTest::newRow("number before value") << QStringList{"num", "val", "cond"} << int(CampoMancante::Numero);
        QTest::newRow("value before conditions") << QStringList{"val", "cond"} << int(CampoMancante::Valore);
        QTest::newRow("conditions") << QStringList{"cond"} << int(CampoMancante::Condizioni);
        QTest::newRow("dates and place not needed") << QStringList{"inizio", "fine", "luogo", "benef"}
                                                    << int(CampoMancante::Nessuno);
    }
    void primoMancante()
    {
        QFETCH(QStringList, emptied);
        QFETCH(int, missing);
        AvvisoBuono a = avvisoCompleto();
        // Blanks and a tab instead of an empty string, so the required fields must count as
        // missing after trimming too.
        const QString blank = QStringLiteral(" \t ");
        if (emptied.contains("cel")) a.cellulare = blank;
        if (emptied.contains("num")) a.numero = blank;
        if (emptied.contains("val")) a.valore = blank;
        if (emptied.contains("cond")) a.condizioni = blank;
        if (emptied.contains("inizio")) a.inizio.clear();
        if (emptied.contains("fine")) a.fine.clear();
        if (emptied.contains("luogo")) a.luogo.clear();
        if (emptied.contains("benef")) a.beneficiario.clear();
        QCOMPARE(int(PrimoCampoMancante(a)), missing);
    }

    // The card's warnings, in order, each moving the focus to its field.
    void windowWarningsInOrder()
    {
        WorkstationTest t;
        t.open();
        TfrmBiglietti *w = t.w;
        // Emptying the fields first makes sure that no value already on the card hides a warning.
        for (int f = 0; f < 12; ++f)
            w->edit(f)->clear();
        const QString head = QStringLiteral(
            "Attenzione: per inviare il messaggio tramite WhatsApp \u00E8 necessario indicare ");
        // Each round expects the warning for its field and then fills that field, so the next
        // click gets one step further. The first click finds all four missing and names the mobile
        // number; once that is filled, the second names the voucher number.
        const struct { QLineEdit *field; const char *tail; const char *fill; } steps[] = {
            {w->txtCel, "il numero di cellulare del dipendente.", "3331234567"},
            {w->txtNum, "il numero del buono pasto.", "12"},
            {w->txtEvento, "il valore del buono pasto.", "7,50"},
            {w->txtScritta, "le condizioni di utilizzo del buono pasto.", "Non cedibile"},
        };
        for (const auto &step : steps) {
            // Without this the count below would include the warnings of earlier rounds.
            t.ui.boxes.clear();
            // The focus starts on a field that no step expects, so finding it on step.field shows
            // that the click moved it.
            w->txtAcquirente->setFocus();
            w->btnWhatsApp->click();
            QCOMPARE(t.ui.boxes.size(), 1);
            QCOMPARE(t.ui.boxes.first().kind, Ui::BoxKind::Warning);
            QCOMPARE(t.ui.boxes.first().text, head + QString::fromUtf8(step.tail));
            QCOMPARE(QApplication::focusWidget(), step.field);
            QVERIFY(t.ui.openedUrls.isEmpty());
            step.field->setText(QString::fromUtf8(step.fill));
        }
        // Only the four required fields have been filled since the clearing, which is enough for
        // the address to open; dates, place and beneficiary are optional.
        t.ui.boxes.clear();
        w->btnWhatsApp->click();
        QVERIFY(t.ui.boxes.isEmpty());
        QCOMPARE(t.ui.openedUrls.size(), 1);
    }

    // What reaches the desktop keeps every escape: nothing is decoded on the way.
    void windowOpensEncodedAddress()
    {
        WorkstationTest t;
        t.open();
        TfrmBiglietti *w = t.w;
        w->txtCel->setText(QStringLiteral("3331234567"));
        w->txtNum->setText(QStringLiteral("12"));
        w->txtEvento->setText(QStringLiteral("7,50"));
        // Several control names do not tell what the field holds. As the expected address shows,
        // txtEvento carries the value, txtPrezzo the start date, txtSpettatore the end date and
        // txtPosto the beneficiary.
        w->txtPrezzo->setText(QStringLiteral("01/09/2024"));
        w->txtSpettatore->setText(QStringLiteral("31/12/2024"));
        w->txtPosto->setText(QStringLiteral("Niccol\u00F2"));
        w->txtLuogo->setText(QStringLiteral("Bar & Co"));
        w->txtScritta->setText(QStringLiteral("Non cedibile"));
        w->btnWhatsApp->click();
        QCOMPARE(t.ui.openedUrls.size(), 1);
        const QUrl url = t.ui.openedUrls.first();
        // toEncoded() keeps the escapes and yields plain ASCII, so Latin-1 loses nothing; the
        // default toString() could show some escapes decoded and hide a difference.
        const QString encoded = QString::fromLatin1(url.toEncoded());
        // The send page is a build setting; what follows it is stated in full.
        QCOMPARE(encoded, QStringLiteral(VELMORA_WHATSAPP_SEND) + QStringLiteral(
                 "?phone=3331234567&text=La%20informiamo%20che%20%C3%A8%20stato%20emesso%20il%20buono%20past"
                 "o%20n.%2012%20del%20valore%20di%20euro%207%2C50%20spendibile%20dal%2001%2F09%2F2024%20al%2"
                 "031%2F12%2F2024.%20Il%20buono%20%C3%A8%20intestato%20al%20beneficiario%20Niccol%C3%B2%20ch"
                 "e%20potr%C3%A0%20utilizzarlo%20presso%20Bar%20%26%20Co"));
        // The query still splits into exactly the two keys.
        QCOMPARE(url.query(QUrl::FullyEncoded).split(QLatin1Char('&')).size(), 2);
        // Nothing was written: the archive file does not even exist.
        QVERIFY(!QFile::exists(t.archivePath()));
    }
};

QTEST_MAIN(TestWhatsApp)
#include "tst_whatsapp.moc"
