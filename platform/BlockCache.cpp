/*
 * Serves reads from a fixed set of blocks, each starting at a multiple of the block size. A miss
 * reloads the least recently used block from the file, under the shared lock if one is set; a hit
 * touches neither file nor lock.
 */
#include "platform/BlockCache.h"

#include "platform/FileLock.h"
#include "platform/FileSystem.h"

#include <optional>

#include <cstring>

BlockCache::BlockCache(int blockSize, int blocks) : m_blockSize(blockSize), m_blocks(size_t(blocks)) {}

bool BlockCache::open(const QString &path)
{
    close();
    return FileSystem::openForReading(m_file, path);
}

void BlockCache::close()
{
    m_file.close();
    for (Block &b : m_blocks)
        b = Block();
}

const BlockCache::Block *BlockCache::block(qint64 start)
{
    Block *oldest = &m_blocks.front();
    for (Block &b : m_blocks) {
        if (b.start == start) {
            b.used = ++m_clock;
            return &b;
        }
        if (b.used < oldest->used)
            oldest = &b;
    }
    // The least recently used block makes room.
    oldest->start = -1;
    oldest->data.resize(m_blockSize);
    std::optional<FileLock> lock;
    if (m_lock && !lock.emplace(*m_lock, FileLock::Shared).isLocked())
        return nullptr;
    if (!m_file.seek(start))
        return nullptr;
    qint64 done = 0;
    while (done < m_blockSize) {
        const qint64 n = m_file.read(oldest->data.data() + done, m_blockSize - done);
        if (n <= 0)
            break;
        done += n;
    }
    // Near the end of the file the block stays shorter; read() relies on this size.
    oldest->data.resize(int(done));
    oldest->start = start;
    oldest->used = ++m_clock;
    return oldest;
}

bool BlockCache::read(qint64 offset, int size, char *out)
{
    if (!m_file.isOpen() || offset < 0 || size < 0)
        return false;
    while (size > 0) {
        // With blocks of 16384, 20000 bytes at offset 20000 take 12768 from block 16384, then 7232
        // from block 32768.
        const qint64 start = offset - offset % m_blockSize;
        const Block *b = block(start);
        const int from = int(offset - start);
        if (!b || b->data.size() <= from)
            return false;
        const int n = qMin(size, int(b->data.size()) - from);
        std::memcpy(out, b->data.constData() + from, size_t(n));
        out += n;
        offset += n;
        size -= n;
        // A short block means the file ends there.
        if (size > 0 && b->data.size() < m_blockSize)
            return false;
    }
    return true;
}
