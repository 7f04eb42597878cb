// Shows the archive list with the archives on a private server, and the
// choice and progress of a move to the server, on the real screen, and
// saves what the screen shows:
//   helper_trasferimenti_screenshot <output folder>
// (run under Xvfb at the size to look at; QT_SCALE_FACTOR works as usual).
#include "app/DepositoScelto.h"
#include "app/PageWindows.h"
#include "app/PictureButton.h"
#include "archives_ui/ApriArchivio.h"
#include "archives_ui/SceltaTrasferimento.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "postgres/DepositoArchiviPostgres.h"
#include "program/ProgramSettings.h"
#include "search_ui/AvanzamentoLettura.h"
#include "support/PrivatePostgresServer.h"
#include "text/IniProfile.h"

#include <QApplication>
#include <QListWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

// Takes the whole screen, not one window, so whatever lies on top is in the picture too. The wait
// keeps events running for 400 ms, which gives the windows time to be laid out and painted.
static void shoot(const QString &file)
{
    QTest::qWait(400);
    QApplication::primaryScreen()->grabWindow(0).save(file);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    PrivatePostgresServer server;
    // start() answers with the reason for a failure; an empty text means the server is running.
    if (const QString why = server.start(); !why.isEmpty()) {
        qCritical("no server: %s", qPrintable(why));
        return 1;
    }
    // The database has to exist before the connection below names it.
    server.execute(QStringLiteral("CREATE DATABASE ditta"));
    QTemporaryDir folder;
    ProgramFolder::setOverride(folder.path());
    // The connection is written before the store is first asked for, because the cast further down
    // counts on getting the Postgres one. The port comes from the running server.
    IniProfile::writeString(ProgramSettings::fileName(), QStringLiteral("Archivio"), QStringLiteral("Connessione"),
                            QStringLiteral("host=127.0.0.1 port=%1 dbname=ditta user=velmora").arg(server.port()));
    QString error;
    for (const char *name : {"Mensa aziendale.eur", "Cantiere Nord.eur", "amministrazione.eur"})
        FileSystem::createEmpty(ProgramFolder::path() + QString::fromLatin1(name), &error);
    auto *d = dynamic_cast<DepositoArchiviPostgres *>(&DepositoScelto::deposito());
    d->crea(QStringLiteral("Sede di Torino"));
    // Cantiere Nord is now on the server as well as among the names handed to the choice window
    // below, so that window has a name found on both sides.
    d->trasferisciDaFile(ProgramFolder::path() + QStringLiteral("Cantiere Nord.eur"), QStringLiteral("Cantiere Nord"));

    PageWindows &windows = PageWindows::instance();
    windows.createAll();
    windows.mostraApriArchivio();
    TfrmApriArchivio *lista = windows.frmApriArchivio;
    lista->lstFiles->setCurrentRow(1);
    // The focus is placed by hand so that the picture shows the button as the keyboard user sees
    // it.
    lista->btnVersoServer->setFocus();
    shoot(out + QStringLiteral("/lista_server.png"));

    {
    TfrmSceltaTrasferimento scelta(lista, d->hostDatabase(), {QStringLiteral("Mensa aziendale"), QStringLiteral("Cantiere Nord"),
                                                              QStringLiteral("amministrazione")},
                                   d->nomi());
    scelta.show();
    shoot(out + QStringLiteral("/scelta_trasferimento.png"));
    scelta.hide();
    }

    // With no delay the progress window can show on its first call; otherwise a single call might
    // come too early to display anything.
    AvanzamentoLettura::setRitardoMs(0);
    {
        // The inner block ends the progress window before destroyAll() removes the list it was
        // built on.
        AvanzamentoLettura avanzamento(lista, QStringLiteral("Trasferimento dell'archivio Mensa aziendale sul server in corso..."));
        // 340000 of 1000000 puts the bar at 34 percent.
        avanzamento(340000, 1000000);
        shoot(out + QStringLiteral("/avanzamento_trasferimento.png"));
    }
    windows.destroyAll();
    return 0;
}
