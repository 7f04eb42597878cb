#pragma once
#include <QApplication>

// The program's application object. A failure that no handler catches is
// shown in an error box and the program carries on.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Loads Qt's own Italian texts for the standard buttons.
    static void loadTranslations();
};

// Runs the whole program; the executable's main only calls this.
int runVelmora(int argc, char **argv);
