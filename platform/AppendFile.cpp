/*
 * Appends through an unbuffered file, syncs it, and restores the old length if either step fails.
 */
#include "platform/AppendFile.h"

#include "platform/Errors.h"
#include "platform/FileSystem.h"

#include <QFile>

namespace AppendFile {

bool appendDurably(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        *error = SystemErrors::lastText();
        return false;
    }
    const qint64 before = file.size();
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += n;
    }
    // The error text is taken before the cut-back and the close, because those calls can overwrite
    // the system's last error.
    if (done != bytes.size() || !FileSystem::syncFile(file)) {
        *error = SystemErrors::lastText();
        file.resize(before);
        file.close();
        return false;
    }
    file.close();
    return true;
}

}
