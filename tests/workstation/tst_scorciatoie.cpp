// The workstation's shortcuts work from inside its edits too, on the key
// bindings of an X11 desktop, where an edit claims some of the same keys for
// itself (Ctrl+E moves to the end of the line). The test runs itself again on
// a virtual X display, because the key bindings come with the platform.
#include "WorkstationTest.h"

#include <QKeySequence>
#include <QProcess>
#include <QStandardPaths>

class TestScorciatoie : public QObject
{
    Q_OBJECT
private slots:
    void desktopBindsCtrlE();
    void shortcutsFromEdits_data();
    void shortcutsFromEdits();
};

void TestScorciatoie::desktopBindsCtrlE()
{
    // Without this the test below would prove nothing.
    QVERIFY(QKeySequence::keyBindings(QKeySequence::MoveToEndOfLine).contains(QKeySequence(Qt::CTRL | Qt::Key_E)));
}

void TestScorciatoie::shortcutsFromEdits_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("position");
    const QString esporta = QStringLiteral(" Esporta archivio buoni pasto in Excel");
    QTest::newRow("ctrl+e in the number") << int(TScheda::Numero) << int(Qt::Key_E) << int(Qt::ControlModifier)
                                          << esporta << QString();
    QTest::newRow("ctrl+e in the notes") << int(TScheda::Note) << int(Qt::Key_E) << int(Qt::ControlModifier)
                                         << esporta << QString();
    QTest::newRow("ctrl+f in the employee") << int(TScheda::Dipendente) << int(Qt::Key_F)
                                            << int(Qt::ControlModifier)
                                            << QStringLiteral(" Trova buoni pasto in archivio") << QString();
    QTest::newRow("ctrl+p in the place") << int(TScheda::Luogo) << int(Qt::Key_P) << int(Qt::ControlModifier)
                                         << QStringLiteral(" Stampa buono pasto") << QString();
    QTest::newRow("ctrl+i in the beneficiary") << int(TScheda::Beneficiario) << int(Qt::Key_I)
                                               << int(Qt::ControlModifier) << QStringLiteral(" Incassa buoni")
                                               << QString();
    QTest::newRow("ctrl+m in the notes") << int(TScheda::Note) << int(Qt::Key_M) << int(Qt::ControlModifier)
                                         << QStringLiteral(" Emissione multipla") << QString();
    QTest::newRow("f1 in the value") << int(TScheda::Valore) << int(Qt::Key_F1) << int(Qt::NoModifier)
                                     << QStringLiteral(" Guida all'utilizzo del software") << QString();
    QTest::newRow("ctrl+page down in the street") << int(TScheda::Via) << int(Qt::Key_PageDown)
                                                  << int(Qt::ControlModifier) << QString() << QStringLiteral("3");
}

void TestScorciatoie::shortcutsFromEdits()
{
    QFETCH(int, field);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, caption);
    QFETCH(QString, position);
    WorkstationTest t;
    SchedeProva::accoda(t.archivePath(), SchedeProva::complete(3));
    t.open();
    QLineEdit *e = t.w->edit(field);
    e->setFocus();
    QTRY_VERIFY(e->hasFocus());
    QTest::keyClick(e, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (caption.isEmpty())
        QVERIFY(t.ui.dialogTitles.isEmpty());
    else
        QCOMPARE(t.ui.dialogTitles, QList<QString>{caption});
    QCOMPARE(t.w->lblPosizione->text(), position);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("VELMORA_X11_RUN")) {
        QApplication app(argc, argv);
        TestScorciatoie test;
        return QTest::qExec(&test, argc, argv);
    }
    // Starts again on a virtual display of its own.
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xauth")).isEmpty()) {
        fprintf(stdout, "FAIL: xvfb-run and xauth are needed for a virtual X display (Debian packages xvfb, xauth)\n");
        return 1;
    }
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString program = arguments.takeFirst();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_X11_RUN"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(xvfbRun, QStringList{QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1366x768x24"),
                                     program} + arguments);
    if (!child.waitForStarted() || !child.waitForFinished(240000)) {
        fprintf(stdout, "FAIL: the run on the virtual display did not finish\n");
        child.kill();
        return 1;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
}

#include "tst_scorciatoie.moc"
