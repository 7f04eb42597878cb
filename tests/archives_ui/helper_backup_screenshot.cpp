// Shows one window about backups on the screen for a few seconds, for a
// screenshot of the real desktop (Xvfb, import -window root):
//   helper_backup_screenshot avvio | lista | backup  [seconds]
#include "app/Avvio.h"
#include "app/PageWindows.h"
#include "archive/Archivio.h"
#include "archives_ui/ApriArchivio.h"
#include "archives_ui/BackupRipristino.h"
#include "backup/ScritturaBackup.h"
#include "text/LocaleSettings.h"
#include "platform/ProgramFolder.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Any word other than avvio or lista ends in the last branch below and shows the backup
    // window.
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("backup");
    const int seconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 6;
    TempProgramFolder folder;
    for (const char *name : {"Mensa aziendale", "Cantiere Nord"}) {
        QFile f(TArchivio::pathFor(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly);
        // 1055 * 1234 gives 1,301,870 blanks, so each archive has a real size to show.
        f.write(QByteArray(1055 * 1234, ' '));
        f.close();
        QString error;
        // Three runs for each of the two archives give the backup window several entries to list.
        for (int i = 0; i < 3; ++i)
            ScritturaBackup::esegui(QString::fromLatin1(name), 20, &error);
    }
    LocaleSettings::apply();
    PageWindows &windows = PageWindows::instance();
    windows.createAll();
    // Declared outside the branches because show() returns at once: the dialog has to stay alive
    // until the event loop ends.
    std::unique_ptr<TfrmBackup> dialog;
    if (which == QLatin1String("avvio")) {
        windows.frmAvvio->showPage();
    } else if (which == QLatin1String("lista")) {
        windows.frmApriArchivio->showPage();
        windows.frmApriArchivio->lstFiles->setCurrentRow(1);
    } else {
        windows.frmAvvio->showPage();
        dialog = std::make_unique<TfrmBackup>(windows.frmAvvio, QStringLiteral("Mensa aziendale"));
        dialog->show();
    }
    // The timer fires only once exec() runs; 6 seconds become 6000 milliseconds.
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    const int rc = app.exec();
    // The dialog was built on frmAvvio, so it is released before destroyAll() takes that window
    // away.
    dialog.reset();
    windows.destroyAll();
    return rc;
}
