#pragma once
#include <QByteArray>
#include <QString>

class QFile;

// What the file system says of a file without reading it: size, last write,
// last change of its data or attributes, and which file it is (device and
// inode, or volume and file index). Every write changes the last change time,
// which no program can set back, and a file put in its place is another
// file: two equal identities taken apart in time mean the same bytes, unless
// the first was taken within the clock's step of the file's last change
// (see trustedAgainst).
namespace FileIdentity {

struct Identity
{
    bool valid = false;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    quint64 device = 0;
    quint64 file = 0;
    // When it was taken, on the clock the times above are on.
    qint64 takenNs = 0;

    // The identity as one line of text, and back (valid false when it does
    // not read as one).
    QByteArray encode() const;
    static Identity decode(const QByteArray &text);
    // The same file in the same state (the time each was taken apart).
    bool sameState(const Identity &other) const;
};

Identity of(const QString &path);

// Whether the open file is the one now at path (the same device and file):
// false once the name was given to another file or removed, so that whoever
// holds an old handle knows to open the name again.
bool isFileAt(QFile &open, const QString &path);

// Whether recorded, taken earlier, proves that a file showing the same state
// now has not been written since: false when the file's last change came so
// short a time before recorded was taken that a later write could carry the
// same times (file systems keep them in coarse steps).
bool trustedAgainst(const Identity &recorded);

// The margin trustedAgainst asks for between the last change and the taking.
constexpr qint64 kMarginNs = 2'000'000'000;

}
