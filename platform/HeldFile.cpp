#include "platform/HeldFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QRandomGenerator>

#include <condition_variable>
#include <mutex>
#include <thread>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace HeldFile {

namespace {

std::mutex g_mutex;
std::condition_variable g_done;
int g_running = 0;

bool link(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    return CreateHardLinkW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                           reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()), nullptr);
#else
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

const QString kPrefix = QStringLiteral("~velmora-sostituito-");

// Names a program that ended before its thread removed them left behind.
void dropLeftovers()
{
    const QDir temp(QDir::tempPath());
    for (const QString &name : temp.entryList({kPrefix + QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden))
        dropLater(temp.filePath(name));
}

}

QString hold(const QString &path)
{
    static const bool once = [] {
        // A program that ends waits for its removals, so as to leave no
        // name behind.
        qAddPostRoutine(waitForAll);
        return true;
    }();
    Q_UNUSED(once);
    // Removing a name twice does no harm: one another program still holds
    // only costs it the wait this spares.
    dropLeftovers();
    if (!QFileInfo(path).isFile())
        return QString();
    const QString name = QDir::tempPath() + QLatin1Char('/') + kPrefix
                         + QStringLiteral("%1.tmp").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    return link(path, name) ? name : QString();
}

void dropLater(const QString &held)
{
    if (held.isEmpty())
        return;
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        ++g_running;
    }
    std::thread([held] {
        QFile::remove(held);
        const std::lock_guard<std::mutex> lock(g_mutex);
        --g_running;
        g_done.notify_all();
    }).detach();
}

void waitForAll()
{
    std::unique_lock<std::mutex> lock(g_mutex);
    g_done.wait(lock, [] { return g_running == 0; });
}

}
