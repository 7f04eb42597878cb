#include "app/Application.h"

#include "password/PasswordStore.h"
#include "app/PageWindows.h"
#include "app/DepositoScelto.h"
#include "archive/DepositoArchivi.h"
#include "program/PrimoAvvio.h"
#include "backup/Ripristino.h"
#include "platform/Errors.h"
#include "text/LocaleSettings.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramFonts.h"
#include "platform_ui/Ui.h"

#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Velmora"));
    setOrganizationName(QStringLiteral("Velmora"));
    setQuitOnLastWindowClosed(false);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const VelmoraError &e) {
        Ui::error(nullptr, e.message());
    } catch (const std::exception &e) {
        Ui::error(nullptr, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        Ui::error(nullptr, QStringLiteral("Errore imprevisto."));
    }
    return false;
}

void Application::loadTranslations()
{
    const QString dirs[] = {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const char *name : {"qtbase_it", "qt_it"}) {
        for (const QString &dir : dirs) {
            auto *translator = new QTranslator(qApp);
            if (translator->load(QLatin1String(name), dir)) {
                QCoreApplication::installTranslator(translator);
                break;
            }
            delete translator;
        }
    }
}

namespace {
// Qt ends the program with an English message when it cannot start, most
// often because the system lacks a library its screen plugin needs. The
// user reads why in Italian, followed by Qt's own words.
QtMessageHandler qtHandler = nullptr;
void startMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        qtHandler(type, context, message);
        return;
    }
    std::fprintf(stderr,
                 "Velmora non può partire: %s\n"
                 "Dettagli: %s\n"
                 "Il sistema deve avere glibc 2.35 o successiva (Debian 12, Ubuntu 22.04 o successive) e un "
                 "desktop X11; vedere LEGGIMI.txt nella cartella del programma.\n",
                 message.contains(QLatin1String("platform plugin"))
                     ? "impossibile usare lo schermo grafico (modulo \"xcb\" di Qt: manca una libreria "
                       "di sistema o lo schermo non risponde)."
                     : "errore all'avvio.",
                 qUtf8Printable(message));
    std::fflush(stderr);
    std::_Exit(3);
}

// The program keeps its archives in its own folder: when it cannot write
// there, it says so at once rather than at the first save. False once the
// user has read why.
bool folderWritable()
{
    const QString folder = ProgramFolder::path();
    QString reason;
    if (ProgramFolder::canWrite(folder, &reason))
        return true;
    QString shown = folder;
    if (shown.size() > 1 && shown.endsWith(QDir::separator()))
        shown.chop(1);
    Ui::error(nullptr, QStringLiteral("Impossibile scrivere nella cartella del programma %1: %2\n"
                                      "Velmora tiene i suoi archivi nella propria cartella e va installato "
                                      "in una cartella in cui l'utente pu\u00F2 scrivere (non sotto "
                                      "\"Programmi\").")
                           .arg(shown, reason));
    return false;
}
}

int runVelmora(int argc, char **argv)
{
#ifdef Q_OS_UNIX
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs("Velmora: nessuno schermo grafico disponibile (DISPLAY non impostato).\n", stderr);
        return 2;
    }
#endif
    qtHandler = qInstallMessageHandler(startMessages);
    Application app(argc, argv);
    qInstallMessageHandler(qtHandler);
    Application::loadTranslations();
    ProgramFonts::load(ProgramFolder::path() + QStringLiteral("fonts"));
    LocaleSettings::apply();
    // Before anything is written in the folder.
    if (!folderWritable())
        return 1;
    // The store is read before any window lists an archive; a setting that
    // cannot be followed ends the run rather than leave the user on the
    // wrong archives.
    const DepositoScelto::Scelta scelta = DepositoScelto::leggi();
    if (!scelta.avviso.isEmpty() && scelta.connessione.isEmpty()) {
        Ui::error(nullptr, scelta.avviso);
        return 1;
    }
    if (!scelta.avviso.isEmpty())
        Ui::warning(nullptr, scelta.avviso);
    QString error;
    if (!PrimoAvvio::preparaPassword(&error))
        Ui::error(nullptr, QStringLiteral("Impossibile creare il file della password %1: %2")
                               .arg(PasswordStore::kFileName, error));
    // A restore cut off when the program last ended is finished before any
    // window lists or opens the archive, by the store it was made in.
    const Ripristino::Interrotti interrotti = DepositoScelto::deposito().completaRipristiniInterrotti();
    if (!interrotti.danneggiati.isEmpty())
        Ui::warning(nullptr, Ripristino::messaggio(interrotti));
    else if (!interrotti.completati.isEmpty())
        Ui::information(nullptr, Ripristino::messaggio(interrotti));
    PageWindows &windows = PageWindows::instance();
    windows.createAll();
    windows.showMainWindow();
    const int rc = app.exec();
    windows.destroyAll();
    return rc;
}
