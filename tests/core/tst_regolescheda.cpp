/*
 * Checks the rules between the texts of a card and its record in the archive: missing fields, the
 * proposed number, moving between cards, trimming and storing texts, and saving. The rules that
 * need no archive are tested in memory, many of them from tables of rows. The two tests of salva
 * use an archive file in a temporary folder: they open it with apri, pass it to
 * RegoleScheda::salva, and close or abandon it before reading the file again through SchedeProva.
 * For salva, position 0 appends a card and a positive position overwrites that record, after
 * comparing it with an expected card if one is given.
 */
#include "archive/Archivio.h"
#include "archive/ArchivioFile.h"
#include "core/RegoleScheda.h"
#include "platform/FaultInjection.h"
#include "support/SchedeProva.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
using Passo = RegoleScheda::Passo;
using Esito = RegoleScheda::Esito;

// A card that can be saved: every field filled.
TScheda completa(const QString &numero = QStringLiteral("1"))
{
    // The order of the texts decides the field each one lands in, with the number fifth, the value
    // ninth and the place tenth. Tests that look for "Anna Neri" or "Bar Centrale" depend on it.
    TScheda s = SchedeProva::inOrdine({"Anna Neri", "Via Po 1", "Torino", "3331234567", numero, "01/02/2026",
                                       "28/02/2026", "Mensa Nord", "7,50", "Bar Centrale", "Non cedibile", "Nota"});
    // Incassato is not among the twelve texts, so it is set separately.
    s[TScheda::Incassato] = incassatoNo();
    return s;
}

}

class TestRegoleScheda : public QObject
{
    Q_OBJECT
private slots:
    // Each row puts the text blank into the fields listed in vuoti, starting from a complete card.
    // atteso is the one field reported, even when several are missing.
    void campoMancante_data()
    {
        QTest::addColumn<QList<int>>("vuoti");
        QTest::addColumn<QString>("blank");
        QTest::addColumn<int>("atteso"); // -1: the card can be saved
        const QList<int> tutti = {TScheda::Dipendente, TScheda::Via, TScheda::Citta, TScheda::Cellulare,
                                  TScheda::Numero, TScheda::InizioValidita, TScheda::FineValidita,
                                  TScheda::Beneficiario, TScheda::Valore, TScheda::Luogo, TScheda::Condizioni,
                                  TScheda::Note};
        QTest::newRow("complete") << QList<int>() << "" << -1;
        QTest::newRow("all blank") << tutti << "" << int(TScheda::Dipendente);
        QTest::newRow("optional fields blank")
            << QList<int>{TScheda::Via, TScheda::Citta, TScheda::Cellulare, TScheda::Note} << "" << -1;
        QTest::newRow("number") << QList<int>{TScheda::Numero} << "" << int(TScheda::Numero);
        // The list names the end before the start, yet the start is expected: the order of the
        // check comes from the rule, not from the order in which the fields were emptied.
        QTest::newRow("start, end") << QList<int>{TScheda::FineValidita, TScheda::InizioValidita} << ""
                                    << int(TScheda::InizioValidita);
        QTest::newRow("end") << QList<int>{TScheda::FineValidita} << "" << int(TScheda::FineValidita);
        QTest::newRow("beneficiary of blanks") << QList<int>{TScheda::Beneficiario} << " \t " << int(TScheda::Beneficiario);
        // A control character alone counts as blank, just as spaces and tabs do in the row above.
        QTest::newRow("value of a control character") << QList<int>{TScheda::Valore} << "\x01" << int(TScheda::Valore);
        QTest::newRow("value before place") << QList<int>{TScheda::Luogo, TScheda::Valore} << "" << int(TScheda::Valore);
        QTest::newRow("conditions last") << QList<int>{TScheda::Condizioni, TScheda::Note} << ""
                                         << int(TScheda::Condizioni);
        // A non-breaking space is a character, not a blank.
        QTest::newRow("non-breaking space counts") << QList<int>{TScheda::Dipendente} << "\u00A0" << -1;
    }
    void campoMancante()
    {
        QFETCH(QList<int>, vuoti);
        QFETCH(QString, blank);
        QFETCH(int, atteso);
        TScheda s = completa();
        for (int f : vuoti)
            s[f] = blank;
        const auto mancante = RegoleScheda::primoCampoMancante(s);
        // A card that can be saved has no missing field to look at, so the test ends before the
        // dereferences below.
        if (atteso < 0) {
            QVERIFY(!mancante);
            return;
        }
        QVERIFY(mancante);
        QCOMPARE(int(mancante->campo), atteso);
        // The message carried by the result must be the one given for the same field; its wording
        // is checked in messaggiCampiMancanti.
        QCOMPARE(mancante->messaggio, RegoleScheda::messaggioCampoMancante(mancante->campo));
    }

    void messaggiCampiMancanti_data()
    {
        QTest::addColumn<int>("campo");
        QTest::addColumn<QString>("messaggio");
        const QString inizio = QStringLiteral("Attenzione: per salvare la scheda \u00E8 necessario indicare ");
        QTest::newRow("employee") << int(TScheda::Dipendente) << inizio + "il nome del dipendente.";
        QTest::newRow("number") << int(TScheda::Numero) << inizio + "il numero del buono pasto.";
        QTest::newRow("start") << int(TScheda::InizioValidita)
                               << inizio + QStringLiteral("la data di inizio validit\u00E0 del buono pasto.");
        QTest::newRow("end") << int(TScheda::FineValidita) << inizio + "la data di scadenza del buono pasto.";
        QTest::newRow("beneficiary") << int(TScheda::Beneficiario) << inizio + "il beneficiario del buono pasto.";
        QTest::newRow("value") << int(TScheda::Valore) << inizio + "il valore del buono pasto.";
        QTest::newRow("place") << int(TScheda::Luogo)
                               << inizio + QStringLiteral("dove pu\u00F2 essere utilizzato il buono pasto.");
        QTest::newRow("conditions") << int(TScheda::Condizioni)
                                    << inizio + "le condizioni di utilizzo del buono pasto.";
        // Note may be left blank, so there is no message for it and the text is empty.
        QTest::newRow("not required") << int(TScheda::Note) << QString();
    }
    void messaggiCampiMancanti()
    {
        QFETCH(int, campo);
        QFETCH(QString, messaggio);
        // The field travels through the table as an int, a type QtTest can store without
        // registration, and is cast back here.
        QCOMPARE(RegoleScheda::messaggioCampoMancante(TScheda::Field(campo)), messaggio);
    }

    // The proposal is the number of cards plus one, written without grouping: 1233 cards give
    // "1234", not "1.234".
    void numeroProposto_data()
    {
        QTest::addColumn<int>("schede");
        QTest::addColumn<QString>("numero");
        QTest::newRow("empty archive") << 0 << "1";
        QTest::newRow("after 41") << 41 << "42";
        QTest::newRow("no thousands separator") << 1233 << "1234";
        // The expected text is the largest 32-bit signed integer, so kMassimoSchede has to stay
        // one below it for the sum to fit an int.
        QTest::newRow("largest archive") << TArchivio::kMassimoSchede << "2147483647";
    }
    void numeroProposto()
    {
        QFETCH(int, schede);
        QFETCH(QString, numero);
        QCOMPARE(RegoleScheda::numeroProposto(schede), numero);
    }

    // mostrata is the position text shown on the card, empty for a new card. Positions count from
    // 1, which leaves 0 free to mean that there is nowhere to go.
    void posizioneDopo_data()
    {
        QTest::addColumn<int>("passo");
        QTest::addColumn<QString>("mostrata");
        QTest::addColumn<int>("schede");
        QTest::addColumn<int>("verso"); // 0: the card stays
        QTest::newRow("first from new") << int(Passo::Primo) << "" << 5 << 1;
        QTest::newRow("first from 4") << int(Passo::Primo) << "4" << 5 << 1;
        // A new card has no position to step back from, so going back leads to the first card, as
        // going forward does.
        QTest::newRow("back from new") << int(Passo::Indietro) << "" << 5 << 1;
        QTest::newRow("back from 4") << int(Passo::Indietro) << "4" << 5 << 3;
        QTest::newRow("back from 1 stays") << int(Passo::Indietro) << "1" << 5 << 0;
        // The shown text is trimmed before it is read as a number, so " 3 " leads back to 2.
        QTest::newRow("back, blanks around") << int(Passo::Indietro) << " 3 " << 5 << 2;
        QTest::newRow("forward from new") << int(Passo::Avanti) << "" << 5 << 1;
        QTest::newRow("forward from 4") << int(Passo::Avanti) << "4" << 5 << 5;
        QTest::newRow("forward from last stays") << int(Passo::Avanti) << "5" << 5 << 0;
        // A card can show a position past the end (the archive file was
        // replaced meanwhile): forward stays.
        QTest::newRow("forward past the end stays") << int(Passo::Avanti) << "9" << 5 << 0;
        QTest::newRow("last from new") << int(Passo::Ultimo) << "" << 5 << 5;
        QTest::newRow("last from 2") << int(Passo::Ultimo) << "2" << 7 << 7;
    }
    void posizioneDopo()
    {
        QFETCH(int, passo);
        QFETCH(QString, mostrata);
        QFETCH(int, schede);
        QFETCH(int, verso);
        QCOMPARE(RegoleScheda::posizioneDopo(Passo(passo), mostrata, schede), verso);
    }

    void testiDellaScheda()
    {
        QStringList testi;
        // Each text carries its own index between blanks and a carriage return, so the loop below
        // checks both the trimming and that text f reaches field f.
        for (int f = 0; f < RegoleScheda::kCampiTesto; ++f)
            testi << QStringLiteral(" \t campo %1 \r").arg(f);
        const TScheda s = RegoleScheda::schedaDaTesti(testi, true);
        for (int f = 0; f < RegoleScheda::kCampiTesto; ++f)
            QCOMPARE(s[f], QStringLiteral("campo %1").arg(f));
        QCOMPARE(s[TScheda::Incassato], QStringLiteral("S\u00EC"));
        QCOMPARE(RegoleScheda::schedaDaTesti(testi, false)[TScheda::Incassato], QStringLiteral("No"));
        // Fields the list does not reach stay blank.
        QCOMPARE(RegoleScheda::schedaDaTesti({QStringLiteral("Anna")}, false)[TScheda::Note], QString());

        // A control character at an end of a stored field is trimmed with it;
        // one inside becomes a blank.
        QCOMPARE(RegoleScheda::testoDaMostrare(QStringLiteral("\x01 Anna\x02Neri \x7F")), QStringLiteral("Anna Neri"));

        TScheda stored;
        stored[TScheda::Incassato] = QStringLiteral(" S\u00EC ");
        QCOMPARE(RegoleScheda::incassato(stored), std::optional<bool>(true));
        stored[TScheda::Incassato] = QStringLiteral("No");
        QCOMPARE(RegoleScheda::incassato(stored), std::optional<bool>(false));
        // Other texts give an empty optional rather than false. The match is exact in accent and
        // case, so "si" and "NO" are not recognised, and a caller can tell an unreadable flag from
        // a real "No".
        for (const char *other : {"", "si", "NO", "X"}) {
            stored[TScheda::Incassato] = QString::fromLatin1(other);
            QCOMPARE(RegoleScheda::incassato(stored), std::optional<bool>());
        }
    }

    // comeSalvata gives the card as the archive would keep it. Here 60 letters are cut to the 50
    // the field holds, and U+0101 becomes a question mark while the euro sign survives. Such a
    // card differs from its own record until it has passed through this method.
    void comeSalvata()
    {
        TScheda s = completa();
        s[TScheda::Dipendente] = QString(60, QLatin1Char('a'));
        s[TScheda::Note] = QStringLiteral("\u20AC 5 \u0101");
        const TScheda salvata = RegoleScheda::comeSalvata(s);
        QCOMPARE(salvata[TScheda::Dipendente], QString(50, QLatin1Char('a')));
        QCOMPARE(salvata[TScheda::Note], QStringLiteral("\u20AC 5 ?"));
        QCOMPARE(salvata[TScheda::Luogo], QStringLiteral("Bar Centrale"));
    }

    // Blank text stays blank, while text that is no number becomes "0,00", so the two remain
    // distinct after normalising.
    void valoreNormalizzato_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("valore");
        QTest::newRow("whole") << "7" << "7,00";
        QTest::newRow("thousands") << "1.234,5" << "1234,50";
        QTest::newRow("blank") << "  " << "";
        QTest::newRow("not a number") << "7,5a" << "0,00";
    }
    void valoreNormalizzato()
    {
        QFETCH(QString, testo);
        QFETCH(QString, valore);
        QCOMPARE(RegoleScheda::valoreNormalizzato(testo), valore);
    }

    // Append, refuse a number in use, append anyway, overwrite: on a real file.
    void salva()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("Mensa.eur"));
        ArchivioFile archivio(file);
        // No file has been written at this path yet: opening must work for an archive that does
        // not exist, and the first save then creates record 1.
        archivio.apri();

        TScheda prima = completa(QStringLiteral("101"));
        // Position 0 asks for a new record, and with nothing to overwrite there is no expected
        // card. The position returned is the one the card received.
        RegoleScheda::Salvataggio esito = RegoleScheda::salva(archivio, prima, 0, nullptr);
        QCOMPARE(int(esito.esito), int(Esito::Inserita));
        QCOMPARE(esito.posizione, 1);

        TScheda seconda = completa(QStringLiteral("102"));
        seconda[TScheda::Dipendente] = QStringLiteral("Bruno");
        esito = RegoleScheda::salva(archivio, seconda, 0, nullptr);
        QCOMPARE(int(esito.esito), int(Esito::Inserita));
        QCOMPARE(esito.posizione, 2);

        // The number is compared trimmed; nothing is written.
        TScheda doppia = completa(QStringLiteral(" 101 "));
        doppia[TScheda::Dipendente] = QStringLiteral("Carla");
        esito = RegoleScheda::salva(archivio, doppia, 0, nullptr);
        QCOMPARE(int(esito.esito), int(Esito::NumeroUsato));
        // doppione is the position of the record already holding number 101, while posizione stays
        // 0 because the card received none.
        QCOMPARE(esito.doppione, 1);
        QCOMPARE(esito.posizione, 0);
        // The archive is closed before its records are counted, since the count is taken from the
        // file by its path.
        archivio.chiudi();
        QCOMPARE(SchedeProva::numeroSchede(file), 2);

        archivio.apri();
        // The last argument accepts a number already in use, so the card refused above is now
        // appended as the third record.
        esito = RegoleScheda::salva(archivio, doppia, 0, nullptr, true);
        QCOMPARE(int(esito.esito), int(Esito::Inserita));
        QCOMPARE(esito.posizione, 3);

        // A position overwrites that record, whatever its number.
        TScheda nuova = completa(QStringLiteral("101"));
        nuova[TScheda::Dipendente] = QStringLiteral("Dario");
        // The expected card is compared with what the record holds, so it is passed through
        // comeSalvata, which applies the cuts and replacements of storing.
        const TScheda attesa = RegoleScheda::comeSalvata(seconda);
        esito = RegoleScheda::salva(archivio, nuova, 2, &attesa);
        QCOMPARE(int(esito.esito), int(Esito::Modificata));
        QCOMPARE(esito.posizione, 2);

        // The record is no longer what the card was filled from: nothing written.
        TScheda tarda = completa(QStringLiteral("555"));
        tarda[TScheda::Dipendente] = QStringLiteral("Elena");
        // Record 2 now holds Dario while attesa still describes Bruno. The mismatch must throw
        // instead of overwriting a change the card has not seen.
        QVERIFY_THROWS_EXCEPTION(SchedaModificata, RegoleScheda::salva(archivio, tarda, 2, &attesa));
        archivio.chiudi();

        QCOMPARE(SchedeProva::numeroSchede(file), 3);
        QCOMPARE(SchedeProva::leggiScheda(file, 1)[TScheda::Dipendente], QStringLiteral("Anna Neri"));
        // Still Dario: the refused save of Elena left the record alone, and the count of 3 shows
        // that it was not appended either.
        QCOMPARE(SchedeProva::leggiScheda(file, 2)[TScheda::Dipendente], QStringLiteral("Dario"));
        QCOMPARE(SchedeProva::leggiScheda(file, 3)[TScheda::Dipendente], QStringLiteral("Carla"));
    }

    // A position the archive no longer has (a backup restored, the archive
    // emptied, by another workstation) is told apart from any other failure
    // of the write, which stays what it is.
    void salvaUnaSchedaNonPiuInArchivio()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Mensa.eur"));
        QVERIFY(SchedeProva::scriviArchivio(file, {completa(QStringLiteral("1")), completa(QStringLiteral("2"))}));
        // The bytes are kept before the archive is opened, to show at the end that no failed save
        // changed the file.
        const QByteArray prima = SchedeProva::contenuto(file);
        ArchivioFile archivio(file);
        archivio.apri();
        const TScheda attesa = completa(QStringLiteral("3"));
        // Position 3 of 2 must be reported as gone with or without an expected card, not as a
        // changed record. The cast gives both list elements the same pointer type; a bare nullptr
        // would keep the type of the list from being deduced.
        for (const TScheda *conAttesa : {&attesa, static_cast<const TScheda *>(nullptr)}) {
            try {
                RegoleScheda::salva(archivio, completa(QStringLiteral("3")), 3, conAttesa);
                QFAIL("a record past the end was written");
            } catch (const SchedaNonPiuInArchivio &e) {
                QCOMPARE(e.posizione(), 3);
                QCOMPARE(e.schede(), 2);
            }
        }
        // Armed after the loop, so that the cases above fail for their position alone. Position 2
        // exists, so the save below can fail just because of the write.
        FaultInjection::arm(QString::fromLatin1(FaultInjection::ArchiveWrite));
        bool altroErrore = false;
        // The handler for a missing record comes before the one for IoError, so that such an
        // exception cannot set altroErrore even if it is an IoError too.
        try {
            RegoleScheda::salva(archivio, completa(QStringLiteral("9")), 2, nullptr);
        } catch (const SchedaNonPiuInArchivio &) {
        } catch (const IoError &) {
            altroErrore = true;
        }
        // Disarmed before the check, because a failing QVERIFY2 leaves the method at once and the
        // fault would stay armed for the tests that follow.
        FaultInjection::disarm();
        QVERIFY2(altroErrore, "a failing write within the archive was taken for a record that is gone");
        // The archive is given up rather than closed after the failed write, and the file must
        // then match its earlier content byte for byte.
        archivio.abbandona();
        QCOMPARE(SchedeProva::contenuto(file), prima);
        // The text depends on how many cards are left: two are given as a figure, a single one in
        // words.
        QVERIFY(RegoleScheda::messaggioSchedaNonPiuInArchivio(3, 2).contains(QStringLiteral("ora contiene 2 schede")));
        QVERIFY(RegoleScheda::messaggioSchedaNonPiuInArchivio(3, 1).contains(QStringLiteral("una sola scheda")));
    }

    void messaggiSalvataggio()
    {
        QCOMPARE(RegoleScheda::messaggioSalvata(Esito::Inserita),
                 QStringLiteral("La scheda corrente \u00E8 stata inserita in archivio."));
        QCOMPARE(RegoleScheda::messaggioSalvata(Esito::Modificata),
                 QStringLiteral("Le modifiche apportate alla scheda corrente sono state salvate in archivio."));
        // The number 101 and the position 7 differ, so exchanging the two arguments in the message
        // would make the comparison fail.
        QCOMPARE(RegoleScheda::messaggioNumeroUsato(QStringLiteral("101"), 7),
                 QStringLiteral("Attenzione: il numero di buono pasto 101 \u00E8 gi\u00E0 assegnato alla scheda n. 7 "
                                "dell'archivio.\r\n\r\nSi desidera inserire comunque la nuova scheda con lo stesso "
                                "numero?"));
    }
};

QTEST_GUILESS_MAIN(TestRegoleScheda)
#include "tst_regolescheda.moc"
