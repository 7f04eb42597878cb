#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

// Reads small pieces of a large file at any offset through a few cached
// blocks: a list window shows a handful of records at a time, far apart in
// the file, and must not hold the whole file in memory. Plain reads, not a
// memory map, so that a file cut short by another program gives short reads
// instead of a fault.
class BlockCache
{
public:
    explicit BlockCache(int blockSize = 16 * 1024, int blocks = 64);

    bool open(const QString &path);
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    // Each block is then read holding a shared FileLock on lockFile (an
    // open file beside), so that a writer holding it alone never has a
    // block read half written. Null: no lock.
    void setSharedLock(QFile *lockFile) { m_lock = lockFile; }

    // Copies size bytes at offset into out; false (out left undefined) when
    // the file does not hold them all.
    bool read(qint64 offset, int size, char *out);

private:
    struct Block
    {
        qint64 start = -1;
        QByteArray data;
        quint64 used = 0;
    };
    const Block *block(qint64 start);

    QFile m_file;
    QFile *m_lock = nullptr;
    int m_blockSize;
    std::vector<Block> m_blocks;
    quint64 m_clock = 0;
};
