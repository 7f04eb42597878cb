#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QFile;

// File-system chores the program needs, in one place so that another
// operating system only needs changes here. Failures come with an Italian
// text of the system's reason.
namespace FileSystem {
// Reading stops here: a settings file, a journal or a picture is never
// larger, and a link to a device must not be read for ever.
inline constexpr qint64 kMaxReadBytes = 64 * 1024 * 1024;

bool exists(const QString &path);
bool isFile(const QString &path);
// A symbolic link, whether or not what it points to exists.
bool isSymLink(const QString &path);
qint64 size(const QString &path);
// Names (not paths) of the regular files directly in folder whose names end
// with suffix, compared without regard to ASCII case.
QStringList filesWithSuffix(const QString &folder, const QString &suffix, bool *ok = nullptr);
// Whether a file name (not a path) is one of the temporary files the
// writes below make beside their target.
bool isTemporaryName(const QString &name);
bool makePath(const QString &folder);
bool removeFile(const QString &path, QString *error);
// Renames, replacing a file of the new name.
bool replaceFile(const QString &from, const QString &to, QString *error);
// Opens path for reading into file. On Windows another process may still
// replace or remove the file meanwhile, as on Linux (Qt's own opens there
// do not allow it). Unbuffered: large reads go straight into the caller's
// memory rather than through Qt's buffer.
bool openForReading(QFile &file, const QString &path, bool unbuffered = false);
// Opens an existing file for reading and writing in place, with the same
// sharing as openForReading (another process may replace it meanwhile).
bool openForUpdating(QFile &file, const QString &path);
// Reads a regular file whole; fails for anything else (a folder, a device,
// a pipe) and for a file longer than maxBytes (*tooLarge is then true).
bool readAll(const QString &path, QByteArray *out, qint64 maxBytes = kMaxReadBytes, bool *tooLarge = nullptr);
// The one way the program writes a whole file: the content goes to a
// temporary file in the same folder, every step (write, flush to the disk,
// close, rename) is checked, and only a whole file is renamed into place. A
// failure leaves the old file as it was and no temporary file behind. A
// read-only file is not replaced; a link is replaced by the file itself.
bool writeAtomically(const QString &path, const QByteArray &content, QString *error);
// The same for content that a library writes to a file name of its own:
// produce(temporary, error) writes the new file at temporary, a fresh file
// beside path, and says whether it wrote it all. The file is then flushed to
// disk and renamed over path; every step is checked, and on any failure the
// temporary file goes and path is left as it was.
using FileProducer = std::function<bool(const QString &temporary, QString *error)>;
bool writeAtomicallyWith(const QString &path, const FileProducer &produce, QString *error);
// Starts writing to disk what has been written to file so far, without
// waiting for it: a large file produced piece by piece then goes to the
// disk while the rest is made, and the final flush has little left to do.
// Only a hint; nothing fails.
void startWriteBack(QFile &file);
// The same content written to many files as writeAtomically writes each,
// but flushed to the disk once for them all: every temporary file is
// written, the disk is flushed, then each is renamed into place. Returns how
// many paths were not written (each left as it was). progress hears how
// many temporary files are written so far.
int writeManyAtomically(const QStringList &paths, const QByteArray &content,
                        const std::function<void(int written)> &progress = {});
// Creates an empty file; fails when the name cannot be a file here or when
// anything (a dangling link included) already has that name.
bool createEmpty(const QString &path, QString *error);
// The separator of the platform's file names.
QChar separator();
// How long a name in folder may be, and how long a name is, both in the
// units the file system counts (bytes of the encoded name, or UTF-16 units).
int maxNameLength(const QString &folder);
int nameLength(const QString &name);
// The longest full path the system accepts.
int maxPathLength(const QString &folder);
// Makes renames and removals in folder last across a power cut.
void syncFolder(const QString &folder);
// Brings what was written to an open file (and its new length) to the disk.
bool syncFile(QFile &file);
// Removes a folder with everything in it; true when it is gone.
bool removeFolder(const QString &folder);
// Names of the folders directly in folder.
QStringList subfolders(const QString &folder);
// Bytes free for this user on the disk that holds path; -1 when unknown.
qint64 freeBytes(const QString &path);
// Milliseconds since the epoch of the last change of the file's content.
qint64 modifiedMsecs(const QString &path);
// Copies a file whole: through a temporary file beside to, flushed to disk
// and renamed into place (writeAtomicallyWith); never a partial copy.
bool copyAtomically(const QString &from, const QString &to, QString *error);
// The bytes of a file name as libzip takes it: the system's own encoding
// here, UTF-8 on Windows (where libzip opens the file by its wide name).
QByteArray zipFileName(const QString &path);
// A secret (the verification key) written as writeAtomically writes, but
// readable by its owner alone from the moment it exists: mode 0600, or 0640
// with the folder's group when the folder is shared by a group (writable by
// its group), so that workstations of other users in it still read it. The
// Windows file keeps the folder's permissions.
bool writePrivately(const QString &path, const QByteArray &content, QString *error);
// Brings an existing file to the permissions writePrivately gives.
bool makePrivate(const QString &path, QString *error);
}
