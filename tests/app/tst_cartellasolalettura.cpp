#include "password/PasswordStore.h"
#include "app/Application.h"
#include "program/PrimoAvvio.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "support/ScriptedUi.h"
#include "support/SmallDisk.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/mount.h>

// A program folder the program cannot write in (a read-only disk here; on
// Windows a folder under Program Files): the program says so when it starts
// and ends, before it writes anything, instead of failing at the first save.
class TestCartellaSolaLettura : public QObject
{
    Q_OBJECT
private slots:
    void startEndsWithMessage_data();
    void startEndsWithMessage();
    void writableFolderLeftClean();
};

namespace {
// Every entry of the folder with its size and time, to see that nothing changed.
QStringList listing(const QString &folder)
{
    QStringList out;
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                         | QDir::NoDotAndDotDot, QDir::Name))
        out << QStringLiteral("%1 %2 %3").arg(f.fileName()).arg(f.size())
                   .arg(f.lastModified().toMSecsSinceEpoch());
    return out;
}

const char kChildFlag[] = "--avvio-in";
const QString kBoxMark = QStringLiteral("BOX: ");

// The child: the program's whole start, with the folder given and the boxes
// answered and printed on one line each.
int runChild(int argc, char **argv)
{
    ProgramFolder::setOverride(QString::fromLocal8Bit(argv[2]));
    ScriptedUi ui;
    ui.onBox([](const ScriptedUi::Box &box) {
        std::printf("%s%d %s\n", qPrintable(kBoxMark), int(box.kind),
                    QString(box.text).replace(QLatin1Char('\n'), QLatin1Char('|')).toUtf8().constData());
        std::fflush(stdout);
    });
    int childArgc = 1;
    Q_UNUSED(argc);
    return runVelmora(childArgc, argv);
}
}

void TestCartellaSolaLettura::startEndsWithMessage_data()
{
    QTest::addColumn<bool>("passwordPresent");
    QTest::newRow("first start, only the supplied password") << false;
    QTest::newRow("installed, password file present") << true;
}

void TestCartellaSolaLettura::startEndsWithMessage()
{
    QFETCH(bool, passwordPresent);
    SmallDisk disk(1024 * 1024);
    QVERIFY2(disk.isMounted(), qPrintable(disk.errorString()));
    const QString folder = disk.path() + QLatin1Char('/');
    QString error;
    QVERIFY2(FileSystem::writeAtomically(folder + PrimoAvvio::kPasswordFornita, QByteArray(6000, 'p'), &error),
             qPrintable(error));
    if (passwordPresent)
        QVERIFY2(FileSystem::writeAtomically(folder + PasswordStore::kFileName, QByteArray(6000, 'q'), &error),
                 qPrintable(error));
    const QByteArray mountPoint = QFile::encodeName(disk.path());
    QVERIFY2(::mount(nullptr, mountPoint.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0,
             std::strerror(errno));
    const QStringList before = listing(disk.path());

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag), disk.path()});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    // Generous: a loaded machine; a program that went on to its windows never ends.
    const bool ended = child.waitForFinished(120000);
    if (!ended) {
        child.kill();
        child.waitForFinished(30000);
    }
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    QStringList boxes;
    for (const QString &line : out.split(QLatin1Char('\n')))
        if (line.startsWith(kBoxMark))
            boxes << line.mid(kBoxMark.size());
    QVERIFY2(ended, qPrintable(QStringLiteral("the program did not end; boxes shown: ") + boxes.join(QLatin1String(" / "))));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() != 0, "the program ended as if it had run");

    const QString expected = QStringLiteral("%1 Impossibile scrivere nella cartella del programma %2: "
                                            "Il disco \u00E8 protetto da scrittura.|"
                                            "Velmora tiene i suoi archivi nella propria cartella e va installato "
                                            "in una cartella in cui l'utente pu\u00F2 scrivere (non sotto "
                                            "\"Programmi\").")
                                 .arg(int(Ui::BoxKind::Error))
                                 .arg(QDir::toNativeSeparators(disk.path()));
    QCOMPARE(boxes, QStringList{expected});
    QCOMPARE(listing(disk.path()), before);
}

// A folder that can be written is passed and keeps no probe behind.
void TestCartellaSolaLettura::writableFolderLeftClean()
{
    SmallDisk disk(1024 * 1024);
    QVERIFY2(disk.isMounted(), qPrintable(disk.errorString()));
    QString reason;
    QVERIFY2(ProgramFolder::canWrite(disk.path(), &reason), qPrintable(reason));
    QCOMPARE(listing(disk.path()), QStringList());
    // A full disk still takes an empty file: the probe asks only for a name.
    QVERIFY(disk.fillLeaving(0));
    const QStringList full = listing(disk.path());
    QVERIFY2(ProgramFolder::canWrite(disk.path(), &reason), qPrintable(reason));
    QCOMPARE(listing(disk.path()), full);
}

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], kChildFlag) == 0)
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestCartellaSolaLettura test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cartellasolalettura.moc"
