/*
 * Takes a snapshot of a file's metadata, turns it into a line of text and back, and compares
 * snapshots. of() fills one from the system's calls, with the times brought to nanoseconds since
 * 1970 so that they can be subtracted from each other. A snapshot that could not be taken or read
 * is marked invalid and matches nothing. sameState() compares two of them, while trustedAgainst()
 * judges whether one was taken late enough to rely on.
 */
#include "platform/FileIdentity.h"

#include <QFile>
#include <QList>

#ifdef Q_OS_WIN
#include <QDir>
#include <QFileInfo>
#include <string>
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <time.h>
#endif

namespace FileIdentity {

namespace {

// First field of the line: a text with another tag decodes as invalid.
constexpr char kTag[] = "velmora-identita-1";

#ifdef Q_OS_WIN
// 100 ns steps since 1601 to ns since 1970.
qint64 unixNs(LARGE_INTEGER t) { return (t.QuadPart - 116444736000000000LL) * 100; }
qint64 unixNs(FILETIME t)
{
    LARGE_INTEGER v;
    v.LowPart = t.dwLowDateTime;
    v.HighPart = LONG(t.dwHighDateTime);
    return unixNs(v);
}
#endif

qint64 nowNs()
{
#ifdef Q_OS_WIN
    FILETIME t;
    GetSystemTimePreciseAsFileTime(&t);
    return unixNs(t);
#else
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
#endif
}

}

QByteArray Identity::encode() const
{
    if (!valid)
        return QByteArray();
    return QByteArray(kTag) + ' ' + QByteArray::number(size) + ' ' + QByteArray::number(modifiedNs) + ' '
           + QByteArray::number(changedNs) + ' ' + QByteArray::number(device) + ' ' + QByteArray::number(file)
           + ' ' + QByteArray::number(takenNs);
}

Identity Identity::decode(const QByteArray &text)
{
    Identity id;
    // Split at each single space, so a doubled space adds an empty part and the line is refused.
    // The empty text encode() gives for an invalid identity fails the count too.
    const QList<QByteArray> parts = text.trimmed().split(' ');
    if (parts.size() != 7 || parts.at(0) != kTag)
        return id;
    bool ok[6] = {};
    id.size = parts.at(1).toLongLong(&ok[0]);
    id.modifiedNs = parts.at(2).toLongLong(&ok[1]);
    id.changedNs = parts.at(3).toLongLong(&ok[2]);
    id.device = parts.at(4).toULongLong(&ok[3]);
    id.file = parts.at(5).toULongLong(&ok[4]);
    id.takenNs = parts.at(6).toLongLong(&ok[5]);
    id.valid = ok[0] && ok[1] && ok[2] && ok[3] && ok[4] && ok[5] && id.size >= 0;
    return id;
}

bool Identity::sameState(const Identity &o) const
{
    return valid && o.valid && size == o.size && modifiedNs == o.modifiedNs && changedNs == o.changedNs
           && device == o.device && file == o.file;
}

Identity of(const QString &path)
{
    Identity id;
#ifdef Q_OS_WIN
    const std::wstring name = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdWString();
    // Asks for the attributes only and shares everything, so that looking at a file does not
    // hinder those using it.
    HANDLE h = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return id;
    BY_HANDLE_FILE_INFORMATION info;
    FILE_BASIC_INFO basic;
    // The first call gives size, volume and file index, the second the change time that the first
    // lacks.
    const bool read = GetFileInformationByHandle(h, &info)
                      && GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic);
    id.takenNs = nowNs();
    CloseHandle(h);
    if (!read)
        return id;
    // A high half of 1 and a low half of 0 make 4294967296 bytes.
    id.size = (qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    id.modifiedNs = unixNs(basic.LastWriteTime);
    id.changedNs = unixNs(basic.ChangeTime);
    id.device = info.dwVolumeSerialNumber;
    id.file = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    id.valid = true;
#else
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return id;
    id.takenNs = nowNs();
    id.size = qint64(st.st_size);
    id.modifiedNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    id.changedNs = qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    id.device = quint64(st.st_dev);
    id.file = quint64(st.st_ino);
    id.valid = true;
#endif
    return id;
}

// Compares device and file number but not size or times, so writing to the file does not change
// the answer.
bool isFileAt(QFile &open, const QString &path)
{
    const Identity now = of(path);
    if (!now.valid || !open.isOpen())
        return false;
#ifdef Q_OS_WIN
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(open.handle())), &info))
        return false;
    return now.device == info.dwVolumeSerialNumber
           && now.file == ((quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
#else
    struct stat st;
    if (::fstat(open.handle(), &st) != 0)
        return false;
    return now.device == quint64(st.st_dev) && now.file == quint64(st.st_ino);
#endif
}

bool trustedAgainst(const Identity &recorded)
{
    // The later of the two times counts, since a program can set the write time forward. An
    // identity taken 1.5 s after it is refused, one taken 2 s after it passes; a file time ahead
    // of the clock gives a negative gap and is refused.
    return recorded.valid && recorded.takenNs - qMax(recorded.changedNs, recorded.modifiedNs) >= kMarginNs;
}

}
