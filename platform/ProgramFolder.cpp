/*
 * Tells which folder the program works in and whether files can be made there. path() prefers the
 * folder kept by setOverride, which holds for the whole process until it is set again or emptied,
 * and falls back on the executable's own. Folders get a native separator at the end, so a name is
 * joined by plain appending.
 */
#include "platform/ProgramFolder.h"

#include "platform/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#ifdef Q_OS_WIN
#include <string>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
// Built at the first call, so it can be used while other static objects are still being
// constructed.
QString &overrideFolder()
{
    static QString folder;
    return folder;
}

QString withSeparator(const QString &folder)
{
    QString native = QDir::toNativeSeparators(folder);
    if (!native.endsWith(QDir::separator()))
        native += QDir::separator();
    return native;
}
}

namespace ProgramFolder {

QString path()
{
    if (!overrideFolder().isEmpty())
        return withSeparator(overrideFolder());
    return withSeparator(QCoreApplication::applicationDirPath());
}

void setOverride(const QString &folder) { overrideFolder() = folder; }

bool canWrite(const QString &folder, QString *reason)
{
    const QString base = withSeparator(folder);
    // A name already taken is tried again under another, so that no file of
    // the folder is ever touched.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Eight hex digits, padded with zeros: 0x1a2b gives ~velmora-prova-00001a2b.tmp.
        const QString probe = base + QStringLiteral("~velmora-prova-%1.tmp")
                                         .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
#ifdef Q_OS_WIN
        const std::wstring name = QDir::toNativeSeparators(probe).toStdWString();
        HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD code = GetLastError();
            if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)
                continue;
            *reason = SystemErrors::text(int(code));
            return false;
        }
        // The handle was opened without sharing, so the file cannot be deleted until it is closed.
        CloseHandle(h);
        if (!DeleteFileW(name.c_str())) {
            *reason = SystemErrors::text(int(GetLastError()));
            return false;
        }
        return true;
#else
        const QByteArray name = QFile::encodeName(probe);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Copied at once, before another call can change errno.
            const int code = errno;
            if (code == EEXIST)
                continue;
            *reason = SystemErrors::text(code);
            return false;
        }
        ::close(fd);
        // A folder that lets a file be made but not removed counts as not writable.
        if (::unlink(name.constData()) != 0) {
            *reason = SystemErrors::text(errno);
            return false;
        }
        return true;
#endif
    }
    *reason = SystemErrors::text(
#ifdef Q_OS_WIN
        ERROR_FILE_EXISTS
#else
        EEXIST
#endif
    );
    return false;
}

}
