#include "app/Application.h"
#include "platform/Errors.h"
#include "support/ScriptedUi.h"

#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {
class Thrower : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw VelmoraError(QStringLiteral("Impossibile creare il file: nome non valido"));
        return QObject::event(e);
    }
};
}

// A failure that no handler catches is shown and the program goes on.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    ScriptedUi ui;
    Thrower thrower;
    bool stillRunning = false;
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QTimer::singleShot(0, [&] {
        stillRunning = true;
        QCoreApplication::quit();
    });
    app.exec();
    const bool ok = stillRunning && ui.boxes.size() == 1 && ui.boxes.first().kind == Ui::BoxKind::Error
                    && ui.boxes.first().text == QStringLiteral("Impossibile creare il file: nome non valido");
    std::printf("%s: uncaught failure shown in an error box, program carried on\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
