#include "platform/ZipDeflateLevel.h"

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace {

int g_level = -1;

}

namespace ZipDeflateLevel {

Scope::Scope(int level) : m_previous(g_level) { g_level = level; }

Scope::~Scope() { g_level = m_previous; }

int current() { return g_level; }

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
    return next(file, filename, zipfi, extrafield_local, size_extrafield_local, extrafield_global,
                size_extrafield_global, comment, method, level, raw, windowBits, memLevel, strategy, password,
                crcForCrypting, versionMadeBy, flagBase, zip64);
}
}

#endif
