#include "platform/ZipDeflateLevel.h"

#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#ifndef _WIN32
#include "platform/ChunkDeflate.h"

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <dlfcn.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

int g_level = -1;
int g_pieceThreads = 0;
#ifndef _WIN32
void dropPiecedEntry();
#endif
ZipDeflateLevel::EntryWatcher *g_watcher = nullptr;
std::vector<std::unique_ptr<char[]>> *g_buffers = nullptr;

}

namespace ZipDeflateLevel {

Scope::Scope(int level) : m_previous(g_level) { g_level = level; }

Scope::~Scope() { g_level = m_previous; }

int current() { return g_level; }

InPieces::InPieces(int threads) : m_previous(g_pieceThreads)
{
    // More than a few threads gain nothing: the library's one thread
    // reading its part is then what the entry waits for.
    g_pieceThreads = threads > 0 ? threads : std::clamp(QThread::idealThreadCount(), 1, 4);
}

InPieces::~InPieces()
{
#ifndef _WIN32
    // An entry a failure left open, with its threads.
    dropPiecedEntry();
#endif
    g_pieceThreads = m_previous;
}

int pieceThreads()
{
#ifdef _WIN32
    return 0;
#else
    return g_pieceThreads;
#endif
}

LargeBuffers::LargeBuffers() { g_buffers = new std::vector<std::unique_ptr<char[]>>; }

LargeBuffers::~LargeBuffers()
{
    delete g_buffers;
    g_buffers = nullptr;
}

Watch::Watch(EntryWatcher *watcher) : m_previous(g_watcher) { g_watcher = watcher; }

Watch::~Watch() { g_watcher = m_previous; }

}

#ifndef _WIN32

// minizip's entry opening (minizip/zip.h, whose header Debian does not ship
// with the library): the same parameters, in C types of the same size.
extern "C" {
using WriteEntry = int (*)(void *file, const void *buf, unsigned len);
using CloseEntry = int (*)(void *file);
using CloseRawEntry = int (*)(void *file, unsigned long long uncompressedSize, unsigned long crc);
}

namespace {

constexpr int kInternalError = -104; // ZIP_INTERNALERROR

WriteEntry nextWrite()
{
    static const WriteEntry next = reinterpret_cast<WriteEntry>(dlsym(RTLD_NEXT, "zipWriteInFileInZip"));
    return next;
}

// The entry being deflated in pieces: minizip opened it raw, takes the
// pieces as they are done and is told the size and CRC at its close.
struct PiecedEntry
{
    void *file = nullptr;
    int error = 0;
    std::unique_ptr<ChunkDeflate> deflate;
};

std::unique_ptr<PiecedEntry> g_entry;

void dropPiecedEntry() { g_entry.reset(); }

std::unique_ptr<PiecedEntry> piecedEntry(void *file, int level)
{
    auto entry = std::make_unique<PiecedEntry>();
    entry->file = file;
    PiecedEntry *to = entry.get();
    entry->deflate = std::make_unique<ChunkDeflate>(level, g_pieceThreads, [to](const char *bytes, size_t size) {
        const WriteEntry write = nextWrite();
        const int result = write ? write(to->file, bytes, unsigned(size)) : kInternalError;
        if (result != 0)
            to->error = result;
        return result == 0;
    });
    return entry;
}

}

extern "C" {
using OpenEntry = int (*)(void *file, const char *filename, const void *zipfi, const void *extrafield_local,
                          unsigned size_extrafield_local, const void *extrafield_global,
                          unsigned size_extrafield_global, const char *comment, int method, int level, int raw,
                          int windowBits, int memLevel, int strategy, const char *password,
                          unsigned long crcForCrypting, unsigned long versionMadeBy, unsigned long flagBase,
                          int zip64);

__attribute__((visibility("default"))) int
zipOpenNewFileInZip4_64(void *file, const char *filename, const void *zipfi, const void *extrafield_local,
                        unsigned size_extrafield_local, const void *extrafield_global,
                        unsigned size_extrafield_global, const char *comment, int method, int level, int raw,
                        int windowBits, int memLevel, int strategy, const char *password,
                        unsigned long crcForCrypting, unsigned long versionMadeBy, unsigned long flagBase, int zip64)
{
    static const OpenEntry next = reinterpret_cast<OpenEntry>(dlsym(RTLD_NEXT, "zipOpenNewFileInZip4_64"));
    if (!next)
        return kInternalError;
    // 8 is Z_DEFLATED; a stored entry keeps level 0.
    if (g_level >= 1 && g_level <= 9 && method == 8 && level != 0)
        level = g_level;
    // An entry left open by a failure is dropped with its threads.
    g_entry.reset();
    const bool pieces = g_pieceThreads > 0 && method == 8 && level != 0 && raw == 0 && !password;
    const int result = next(file, filename, zipfi, extrafield_local, size_extrafield_local, extrafield_global,
                            size_extrafield_global, comment, method, level, pieces ? 1 : raw, windowBits, memLevel,
                            strategy, password, crcForCrypting, versionMadeBy, flagBase, zip64);
    if (result == 0 && pieces)
        g_entry = piecedEntry(file, level);
    if (result == 0 && g_watcher)
        g_watcher->opened(filename);
    return result;
}

// The library's temporary files (its utility.c), given a large buffer
// before their first use while LargeBuffers lives, and their writes made on
// a thread of their own.
using MakeTemporary = FILE *(*)(char *tmpdir);
constexpr size_t kBuffer = 256 * 1024;

}

namespace {

// A temporary file whose writes go to the system on a thread of its own,
// two buffers at most waiting: the thread that writes a sheet's rows spent
// a tenth of its time copying them into the file. Reads and seeks first
// wait for the writes; a failed write fails every call after it.
class BackgroundFile
{
public:
    explicit BackgroundFile(FILE *file) : m_file(file), m_fd(fileno(file)) {}
    ~BackgroundFile()
    {
        settle();
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_closing = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        std::fclose(m_file);
    }
    BackgroundFile(const BackgroundFile &) = delete;
    BackgroundFile &operator=(const BackgroundFile &) = delete;

    ssize_t write(const char *bytes, size_t size)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_error || m_queued.size() < 2; });
        if (m_error) {
            errno = m_error;
            return -1;
        }
        Piece piece;
        if (!m_spare.empty()) {
            piece = std::move(m_spare.back());
            m_spare.pop_back();
        }
        piece.bytes.assign(bytes, bytes + size);
        piece.at = m_position;
        m_position += off_t(size);
        m_queued.push_back(std::move(piece));
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        lock.unlock();
        m_changed.notify_all();
        return ssize_t(size);
    }

    ssize_t read(char *bytes, size_t size)
    {
        if (!settle())
            return -1;
        const ssize_t n = ::pread(m_fd, bytes, size, m_position);
        if (n > 0)
            m_position += n;
        return n;
    }

    int seek(off64_t *offset, int whence)
    {
        if (!settle())
            return -1;
        off_t base = 0;
        if (whence == SEEK_CUR) {
            base = m_position;
        } else if (whence == SEEK_END) {
            struct stat info;
            if (::fstat(m_fd, &info) != 0)
                return -1;
            base = info.st_size;
        }
        if (base + *offset < 0) {
            errno = EINVAL;
            return -1;
        }
        m_position = off_t(base + *offset);
        *offset = m_position;
        return 0;
    }

private:
    struct Piece
    {
        std::vector<char> bytes;
        off_t at = 0;
    };

    // Waits for the writes; false (errno set) when one failed.
    bool settle()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_queued.empty() && !m_writing; });
        if (m_error) {
            errno = m_error;
            return false;
        }
        return true;
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_closing || !m_queued.empty(); });
            if (m_queued.empty())
                return;
            Piece piece = std::move(m_queued.front());
            m_queued.pop_front();
            m_writing = true;
            const bool failed = m_error != 0;
            lock.unlock();
            int error = 0;
            // A write may be cut short (a size limit, a full disk): on
            // until the system names the reason.
            for (size_t done = 0; !failed && done < piece.bytes.size();) {
                const ssize_t n = ::pwrite(m_fd, piece.bytes.data() + done, piece.bytes.size() - done,
                                           piece.at + off_t(done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    error = n < 0 ? errno : ENOSPC;
                    break;
                }
                done += size_t(n);
            }
            lock.lock();
            m_writing = false;
            if (error && !m_error)
                m_error = error;
            m_spare.push_back(std::move(piece));
            m_changed.notify_all();
        }
    }

    FILE *const m_file;
    const int m_fd;
    // The stream's thread only.
    off_t m_position = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Piece> m_queued;
    std::vector<Piece> m_spare;
    bool m_writing = false;
    bool m_closing = false;
    int m_error = 0;
    std::thread m_thread;
};

ssize_t backgroundRead(void *cookie, char *bytes, size_t size)
{
    return static_cast<BackgroundFile *>(cookie)->read(bytes, size);
}

ssize_t backgroundWrite(void *cookie, const char *bytes, size_t size)
{
    return static_cast<BackgroundFile *>(cookie)->write(bytes, size);
}

int backgroundSeek(void *cookie, off64_t *offset, int whence)
{
    return static_cast<BackgroundFile *>(cookie)->seek(offset, whence);
}

int backgroundClose(void *cookie)
{
    delete static_cast<BackgroundFile *>(cookie);
    return 0;
}

}

extern "C" {

__attribute__((visibility("default"))) FILE *lxw_tmpfile(char *tmpdir)
{
    static const MakeTemporary next = reinterpret_cast<MakeTemporary>(dlsym(RTLD_NEXT, "lxw_tmpfile"));
    if (!next)
        return nullptr;
    FILE *file = next(tmpdir);
    if (!file || !g_buffers)
        return file;
    auto *background = new BackgroundFile(file);
    FILE *stream = fopencookie(background, "w+", {backgroundRead, backgroundWrite, backgroundSeek, backgroundClose});
    if (!stream) {
        // The file as the library made it, closed with the cookie.
        delete background;
        return next(tmpdir);
    }
    std::unique_ptr<char[]> buffer(new char[kBuffer]);
    if (std::setvbuf(stream, buffer.get(), _IOFBF, kBuffer) == 0)
        g_buffers->push_back(std::move(buffer));
    // One thread at a time writes a temporary file (the one calling the
    // library), so the stream's lock, taken by every one of the library's
    // many small writes, guards nothing.
    __fsetlocking(stream, FSETLOCKING_BYCALLER);
    return stream;
}

// The entry's bytes and its end, forwarded in the same way, or deflated in
// pieces; the watcher sees what minizip or the pieces took.
__attribute__((visibility("default"))) int zipWriteInFileInZip(void *file, const void *buf, unsigned len)
{
    int result = 0;
    if (g_entry && g_entry->file == file) {
        if (!g_entry->deflate->write(static_cast<const char *>(buf), len))
            result = g_entry->error ? g_entry->error : kInternalError;
    } else {
        const WriteEntry next = nextWrite();
        result = next ? next(file, buf, len) : kInternalError;
    }
    if (result == 0 && g_watcher)
        g_watcher->data(static_cast<const char *>(buf), len);
    return result;
}

__attribute__((visibility("default"))) int zipCloseFileInZip(void *file)
{
    int result = 0;
    if (g_entry && g_entry->file == file) {
        // A raw entry's close takes its size and CRC as given.
        static const CloseRawEntry closeRaw
            = reinterpret_cast<CloseRawEntry>(dlsym(RTLD_NEXT, "zipCloseFileInZipRaw64"));
        const std::unique_ptr<PiecedEntry> entry = std::move(g_entry);
        if (!entry->deflate->finish())
            result = entry->error ? entry->error : kInternalError;
        else if (!closeRaw)
            result = kInternalError;
        else
            result = closeRaw(file, entry->deflate->size(), entry->deflate->crc());
    } else {
        static const CloseEntry next = reinterpret_cast<CloseEntry>(dlsym(RTLD_NEXT, "zipCloseFileInZip"));
        result = next ? next(file) : kInternalError;
    }
    if (result == 0 && g_watcher)
        g_watcher->closed();
    return result;
}
}

#endif
