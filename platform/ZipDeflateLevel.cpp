#include "platform/ZipDeflateLevel.h"

#include <cstdio>
#include <memory>
#include <vector>

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace {

int g_level = -1;
ZipDeflateLevel::EntryWatcher *g_watcher = nullptr;
std::vector<std::unique_ptr<char[]>> *g_buffers = nullptr;

}

namespace ZipDeflateLevel {

Scope::Scope(int level) : m_previous(g_level) { g_level = level; }

Scope::~Scope() { g_level = m_previous; }

int current() { return g_level; }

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
        return -104; // ZIP_INTERNALERROR
    // 8 is Z_DEFLATED; a stored entry keeps level 0.
    if (g_level >= 1 && g_level <= 9 && method == 8 && level != 0)
        level = g_level;
    const int result = next(file, filename, zipfi, extrafield_local, size_extrafield_local, extrafield_global,
                            size_extrafield_global, comment, method, level, raw, windowBits, memLevel, strategy,
                            password, crcForCrypting, versionMadeBy, flagBase, zip64);
    if (result == 0 && g_watcher)
        g_watcher->opened(filename);
    return result;
}

// The library's temporary files (its utility.c), given a large buffer
// before their first use while LargeBuffers lives.
using MakeTemporary = FILE *(*)(char *tmpdir);
constexpr size_t kBuffer = 256 * 1024;

__attribute__((visibility("default"))) FILE *lxw_tmpfile(char *tmpdir)
{
    static const MakeTemporary next = reinterpret_cast<MakeTemporary>(dlsym(RTLD_NEXT, "lxw_tmpfile"));
    if (!next)
        return nullptr;
    FILE *file = next(tmpdir);
    if (file && g_buffers) {
        std::unique_ptr<char[]> buffer(new char[kBuffer]);
        if (std::setvbuf(file, buffer.get(), _IOFBF, kBuffer) == 0)
            g_buffers->push_back(std::move(buffer));
    }
    return file;
}

// The entry's bytes and its end, forwarded in the same way; the watcher sees
// what minizip took.
using WriteEntry = int (*)(void *file, const void *buf, unsigned len);
using CloseEntry = int (*)(void *file);

__attribute__((visibility("default"))) int zipWriteInFileInZip(void *file, const void *buf, unsigned len)
{
    static const WriteEntry next = reinterpret_cast<WriteEntry>(dlsym(RTLD_NEXT, "zipWriteInFileInZip"));
    if (!next)
        return -104; // ZIP_INTERNALERROR
    const int result = next(file, buf, len);
    if (result == 0 && g_watcher)
        g_watcher->data(static_cast<const char *>(buf), len);
    return result;
}

__attribute__((visibility("default"))) int zipCloseFileInZip(void *file)
{
    static const CloseEntry next = reinterpret_cast<CloseEntry>(dlsym(RTLD_NEXT, "zipCloseFileInZip"));
    if (!next)
        return -104; // ZIP_INTERNALERROR
    const int result = next(file);
    if (result == 0 && g_watcher)
        g_watcher->closed();
    return result;
}
}

#endif
