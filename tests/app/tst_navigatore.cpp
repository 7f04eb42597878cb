// Each page window, made on its own, moves on only through the Navigatore it
// is handed: no other page window needs to exist.
#include "access/CambiaPassword.h"
#include "access/Password.h"
#include "app/Avvio.h"
#include "app/Navigatore.h"
#include "archives_ui/CreaArchivio.h"
#include "text/LocaleSettings.h"

#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>

namespace {
// Stands in for the program's navigator: each request becomes a word in passi instead of a window,
// so a test can compare which steps were asked for, in which order and how often.
class NavigatoreProva : public Navigatore
{
public:
    QStringList passi;
    // Serves both ways: a test sets it beforehand to play a program that is already ending, and
    // terminaProgramma sets it when a window asks to end.
    bool terminato = false;

    void mostraAccesso() override { passi << QStringLiteral("accesso"); }
    void mostraAvvio() override { passi << QStringLiteral("avvio"); }
    void mostraApriArchivio() override { passi << QStringLiteral("apriArchivio"); }
    void mostraCreaArchivio() override { passi << QStringLiteral("creaArchivio"); }
    void mostraCambiaPassword() override { passi << QStringLiteral("cambiaPassword"); }
    void apriPostazione(const QString &nome) override { passi << QStringLiteral("postazione ") + nome; }
    void terminaProgramma() override
    {
        passi << QStringLiteral("termina");
        terminato = true;
    }
    bool programmaTerminato() const override { return terminato; }
};

using Azione = std::function<void(NavigatoreProva &)>;

// Makes the window W, hands it the navigator, shows it and runs fai on it.
template <typename W>
Azione su(std::function<void(W &)> fai)
{
    // The window is made when the row runs, not while the table is being filled. fai is captured
    // by value because the stored action outlives the call to su. The window gets its navigator
    // before it is shown, and is destroyed inside this call while the caller's navigator still
    // exists.
    return [fai](NavigatoreProva &n) {
        W w;
        w.setNavigatore(&n);
        w.showPage();
        fai(w);
    };
}
}
// Lets a table column carry the action through QVariant. The macro has to stand at global scope,
// hence outside the unnamed namespace.
Q_DECLARE_METATYPE(Azione)

class TestNavigatore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { LocaleSettings::apply(); }

    void eachWindowMovesThroughItsNavigator_data()
    {
        QTest::addColumn<Azione>("azione");
        QTest::addColumn<bool>("giaTerminato");
        QTest::addColumn<QStringList>("passi");
        QTest::addRow("start: create an archive")
            << su<TfrmAvvio>([](TfrmAvvio &w) { w.appCreazioneClick(); }) << false
            << QStringList{QStringLiteral("creaArchivio")};
        QTest::addRow("start: open an archive")
            << su<TfrmAvvio>([](TfrmAvvio &w) { w.appEmissioneClick(); }) << false
            << QStringList{QStringLiteral("apriArchivio")};
        QTest::addRow("start: exit") << su<TfrmAvvio>([](TfrmAvvio &w) { w.imgEsciClick(); }) << false
                                     << QStringList{QStringLiteral("termina")};
        QTest::addRow("start: closed") << su<TfrmAvvio>([](TfrmAvvio &w) { w.close(); }) << false
                                       << QStringList{QStringLiteral("termina")};
        QTest::addRow("create archive: cancelled")
            << su<TfrmCreaArchivio>([](TfrmCreaArchivio &w) { w.btnAnnullaClick(); }) << false
            << QStringList{QStringLiteral("avvio")};
        QTest::addRow("change password: closed")
            << su<TfrmCambiaPassword>([](TfrmCambiaPassword &w) { w.close(); }) << false
            << QStringList{QStringLiteral("accesso")};
        // Same close as in the row above, but with the program already ending: the window must
        // then ask for no further page, so the expected list is empty.
        QTest::addRow("change password: closed as the program ends")
            << su<TfrmCambiaPassword>([](TfrmCambiaPassword &w) { w.close(); }) << true << QStringList{};
        QTest::addRow("password: change it")
            << su<TfrmPassword>([](TfrmPassword &w) { w.btnCambiaPasswordClick(); }) << false
            << QStringList{QStringLiteral("cambiaPassword")};
        QTest::addRow("password: closed by the system")
            << su<TfrmPassword>([](TfrmPassword &w) { w.close(); }) << false
            << QStringList{QStringLiteral("termina")};
        QTest::addRow("password: closed as the program ends")
            << su<TfrmPassword>([](TfrmPassword &w) { w.close(); }) << true << QStringList{};
    }
    void eachWindowMovesThroughItsNavigator()
    {
        QFETCH(Azione, azione);
        QFETCH(bool, giaTerminato);
        QFETCH(QStringList, passi);
        TempProgramFolder folder;
        ScriptedUi ui;
        NavigatoreProva navigatore;
        // Has to be set before the action runs, since the window may ask programmaTerminato as
        // soon as it has its navigator.
        navigatore.terminato = giaTerminato;
        azione(navigatore);
        // Comparing the whole list also catches a step too many: a close that asked twice to end
        // would give two entries and fail.
        QCOMPARE(navigatore.passi, passi);
    }
};

QTEST_MAIN(TestNavigatore)
#include "tst_navigatore.moc"
