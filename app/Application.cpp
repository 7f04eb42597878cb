#include "app/Application.h"

#include "app/PageWindows.h"
#include "backup/Ripristino.h"
#include "platform/Errors.h"
#include "platform/LocaleSettings.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramFonts.h"
#include "platform/Ui.h"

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

int runVelmora(int argc, char **argv)
{
#ifdef Q_OS_UNIX
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs("Velmora: nessuno schermo grafico disponibile (DISPLAY non impostato).\n", stderr);
        return 2;
    }
#endif
    Application app(argc, argv);
    Application::loadTranslations();
    ProgramFonts::load(ProgramFolder::path() + QStringLiteral("fonts"));
    LocaleSettings::apply();
    // A restore cut off when the program last ended is finished before any
    // window lists or opens the archive.
    const Ripristino::Interrotti interrotti = Ripristino::completaInterrottiConEsito();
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
