// Renders the two archive windows to PNG files for a look at them:
//   helper_archivi_screenshot <output folder>
#include "app/PageWindows.h"
#include "app/PictureButton.h"
#include "archives_ui/ApriArchivio.h"
#include "archives_ui/CreaArchivio.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

// Clears the window state before resizing so that 1280 by 800 applies rather than a maximized
// size, then handles the pending events so that layout is settled before the window is drawn into
// the picture.
static void shoot(PageWindow *window, const QString &file)
{
    window->showPage();
    window->setWindowState(Qt::WindowNoState);
    window->resize(1280, 800);
    QApplication::processEvents();
    window->grab().save(file);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // helper_archivi_screenshot <out> <picture resource> <side>: one picture, enlarged.
    if (argc > 3) {
        // Text that is not a number becomes 0 here, which asks for a picture of no size.
        const int side = QString::fromLocal8Bit(argv[3]).toInt();
        renderPicture(QString::fromLocal8Bit(argv[2]), QSize(side, side), 1).save(out + QStringLiteral("/picture.png"));
        return 0;
    }
    QTemporaryDir folder;
    // The windows look for archives in the program folder, so it is pointed at the temporary one
    // before any file or window is created.
    ProgramFolder::setOverride(folder.path());
    QString error;
    for (const char *name : {"Mensa aziendale.eur", "buoni 2024.EUR", "Cantiere Nord.eur", "amministrazione.eur"})
        FileSystem::createEmpty(ProgramFolder::path() + QString::fromLatin1(name), &error);

    PageWindows &windows = PageWindows::instance();
    windows.createAll();
    shoot(windows.frmCreaArchivio, out + QStringLiteral("/crea_archivio.png"));
    windows.frmCreaArchivio->txtFile->setText(QStringLiteral("Mensa sede di Torino"));
    windows.frmCreaArchivio->grab().save(out + QStringLiteral("/crea_archivio_nome.png"));
    windows.frmCreaArchivio->hide();
    shoot(windows.frmApriArchivio, out + QStringLiteral("/apri_archivio.png"));
    // Rows count from 0 and the list sorts without regard to case: amministrazione, buoni 2024,
    // Cantiere Nord, Mensa aziendale. Row 1 is therefore "buoni 2024.EUR".
    windows.frmApriArchivio->lstFiles->setCurrentRow(1);
    windows.frmApriArchivio->grab().save(out + QStringLiteral("/apri_archivio_selezione.png"));
    windows.destroyAll();
    return 0;
}
