// The card fields' key filter in its two forms: the workstation's card and
// the batch window's common fields judge every key alike, but for Ctrl+Invio
// and the keys without text in a field of digits or of an amount.
#include "archive/Scheda.h"
#include "workstation/FiltroCampi.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QtTest>

// Lets the filter's answer travel through the test table as a QVariant. It has to stand at global
// scope, before the first addColumn or QFETCH of the type.
Q_DECLARE_METATYPE(FiltroCampi::Tasto)

class TestFiltroCampi : public QObject
{
    Q_OBJECT
private slots:
    void tasti_data();
    void tasti();
    void campoNonRegolato();
};

// Each row carries two expected answers, "scheda" for the workstation's card and "lotto" for the
// batch window. "dopo" is the text after the filter alone has run, not after the edit has handled
// the key.
void TestFiltroCampi::tasti_data()
{
    using T = FiltroCampi::Tasto;
    QTest::addColumn<int>("campo");
    QTest::addColumn<QString>("prima");
    QTest::addColumn<int>("tasto");
    QTest::addColumn<int>("modificatori");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<T>("scheda");
    QTest::addColumn<T>("lotto");
    // What the edit holds after the key, when the filter inserted it.
    QTest::addColumn<QString>("dopo");
    // Kept as plain ints because the column is an int; tasti() turns them back into keyboard
    // modifiers.
    const int no = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const QString vuoto;

    QTest::newRow("Invio") << int(TScheda::Dipendente) << vuoto << int(Qt::Key_Return) << no << "\r" << T::Prossimo
                           << T::Prossimo << vuoto;
    // The keypad's Enter comes with a modifier of its own, which must not make it count as a
    // shortcut.
    QTest::newRow("Invio del tastierino") << int(TScheda::Note) << vuoto << int(Qt::Key_Enter)
                                          << int(Qt::KeypadModifier) << "\r" << T::Prossimo << T::Prossimo << vuoto;
    // First of the differences between the two forms: the card moves to the next field, the batch
    // window lets the key through.
    QTest::newRow("Ctrl+Invio") << int(TScheda::Note) << vuoto << int(Qt::Key_Return) << ctrl << vuoto << T::Prossimo
                                << T::Lascia << vuoto;
    // The filter only answers that the date is to be emptied; the text is still there afterwards,
    // so the clearing is up to the caller.
    QTest::newRow("Canc in una data") << int(TScheda::InizioValidita) << "01/04/2026" << int(Qt::Key_Delete) << no
                                      << vuoto << T::Svuota << T::Svuota << "01/04/2026";
    QTest::newRow("lettera in una data") << int(TScheda::FineValidita) << vuoto << int(Qt::Key_A) << no << "a"
                                         << T::Calendario << T::Calendario << vuoto;
    // Tab carries a text just as a letter does, yet it must pass, or the focus could not leave the
    // date.
    QTest::newRow("Tab in una data") << int(TScheda::FineValidita) << vuoto << int(Qt::Key_Tab) << no << "\t"
                                     << T::Lascia << T::Lascia << vuoto;
    // Escape and the arrow below are swallowed on the card and left alone in the batch window,
    // while Home passes in both.
    QTest::newRow("Esc nel valore") << int(TScheda::Valore) << "7" << int(Qt::Key_Escape) << no << "\x1b" << T::Preso
                                    << T::Lascia << "7";
    QTest::newRow("freccia in giu nel cellulare") << int(TScheda::Cellulare) << vuoto << int(Qt::Key_Down) << no
                                                  << vuoto << T::Preso << T::Lascia << vuoto;
    QTest::newRow("Home nel valore") << int(TScheda::Valore) << "7" << int(Qt::Key_Home) << no << vuoto << T::Lascia
                                     << T::Lascia << "7";
    QTest::newRow("Esc in un testo") << int(TScheda::Dipendente) << vuoto << int(Qt::Key_Escape) << no << "\x1b"
                                     << T::Lascia << T::Lascia << vuoto;
    QTest::newRow("lettera nel cellulare") << int(TScheda::Cellulare) << "333" << int(Qt::Key_A) << no << "a"
                                           << T::Preso << T::Preso << "333";
    // Left to the edit, which would type the digit itself. No edit handles the key here, so the
    // text stays "333".
    QTest::newRow("cifra nel cellulare") << int(TScheda::Cellulare) << "333" << int(Qt::Key_5) << no << "5"
                                         << T::Lascia << T::Lascia << "333";
    // The filter writes a comma in place of the point and takes the key, so "7" becomes "7," and
    // no point follows.
    QTest::newRow("punto nel valore") << int(TScheda::Valore) << "7" << int(Qt::Key_Period) << no << "." << T::Preso
                                      << T::Preso << "7,";
    // The text of Ctrl+V is a control character, not a digit, but refusing it would block pasting.
    // Backspace below passes for the same reason.
    QTest::newRow("Ctrl+V nel valore") << int(TScheda::Valore) << "7" << int(Qt::Key_V) << ctrl << "\x16"
                                       << T::Lascia << T::Lascia << "7";
    QTest::newRow("Backspace nel valore") << int(TScheda::Valore) << "7" << int(Qt::Key_Backspace) << no << "\b"
                                          << T::Lascia << T::Lascia << "7";
    // Fifteen digits are already there, so a sixteenth is swallowed even though it is a valid one.
    QTest::newRow("oltre il limite") << int(TScheda::Cellulare) << "123456789012345" << int(Qt::Key_6) << no << "6"
                                     << T::Preso << T::Preso << "123456789012345";
}

void TestFiltroCampi::tasti()
{
    QFETCH(int, campo);
    QFETCH(QString, prima);
    QFETCH(int, tasto);
    QFETCH(int, modificatori);
    QFETCH(QString, testo);
    QFETCH(FiltroCampi::Tasto, scheda);
    QFETCH(FiltroCampi::Tasto, lotto);
    QFETCH(QString, dopo);
    // The two flags go by position and are opposite in the two forms; swapping them would swap the
    // expected answers.
    const struct
    {
        const char *finestra;
        FiltroCampi::Varianti varianti;
        FiltroCampi::Tasto atteso;
    } forme[] = {{"scheda", {false, true}, scheda}, {"emissione multipla", {true, false}, lotto}};
    for (const auto &forma : forme) {
        FiltroCampi filtro(forma.varianti);
        QLineEdit edit;
        // Ties the edit to its field and must come before campo() and tasto(), which otherwise
        // know nothing of the edit.
        filtro.regola(&edit, campo);
        QCOMPARE(filtro.campo(&edit), campo);
        // Only the two dates are read-only; setText() below still works on them, as read-only
        // stops just the user's typing.
        QCOMPARE(edit.isReadOnly(), campo == TScheda::InizioValidita || campo == TScheda::FineValidita);
        edit.setText(prima);
        // Handed straight to the filter and never sent to the edit, so any change of text is the
        // filter's own work.
        const QKeyEvent key(QEvent::KeyPress, tasto, Qt::KeyboardModifiers(modificatori), testo);
        const FiltroCampi::Tasto esito = filtro.tasto(&edit, &key);
        QVERIFY2(esito == forma.atteso, forma.finestra);
        QVERIFY2(edit.text() == dopo,
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(forma.finestra), edit.text())));
    }
}

// An edit of the window that is no card field keeps every key.
void TestFiltroCampi::campoNonRegolato()
{
    // The card's flags, under which Enter in a regulated field would answer Prossimo.
    FiltroCampi filtro({false, true});
    QLineEdit edit;
    QCOMPARE(filtro.campo(&edit), -1);
    const QKeyEvent invio(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QVERIFY(filtro.tasto(&edit, &invio) == FiltroCampi::Tasto::Lascia);
}

QTEST_MAIN(TestFiltroCampi)
#include "tst_filtrocampi.moc"
