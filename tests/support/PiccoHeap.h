#pragma once
// The heap's high-water mark of this process, in bytes allocated (the sizes
// the allocator hands out, whether touched or not), to bound what a piece of
// code holds at its worst without reading the process's resident size, which
// moves with the allocator, the libraries and the machine.
//
// Include it in ONE test program only, in one file: with glibc it takes the
// place of malloc and its kin for the whole process (every library included)
// and passes each call on to glibc's own; under AddressSanitizer it listens
// to the sanitizer's allocation hooks instead.
//
//   PiccoHeap::azzera();              // the mark starts at what is held now
//   ... code ...
//   const qint64 cresciuto = PiccoHeap::crescita();   // the peak above that start

#include <QtGlobal>

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_PICCO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_PICCO_ASAN 1
#endif
#endif

#if defined(VELMORA_PICCO_ASAN)
// The sanitizer's own calls (GCC ships no header for them).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void *, std::size_t),
                                               void (*)(const volatile void *));
std::size_t __sanitizer_get_allocated_size(const volatile void *);
}
#elif defined(__GLIBC__)
#include <malloc.h>
#include <cerrno>
#endif

namespace PiccoHeap {

namespace detail {
inline std::atomic<long long> &attuale()
{
    static std::atomic<long long> v{0};
    return v;
}
inline std::atomic<long long> &picco()
{
    static std::atomic<long long> v{0};
    return v;
}
inline std::atomic<long long> &inizio()
{
    static std::atomic<long long> v{0};
    return v;
}
inline void preso(std::size_t n)
{
    const long long ora = attuale().fetch_add((long long)n, std::memory_order_relaxed) + (long long)n;
    long long p = picco().load(std::memory_order_relaxed);
    while (ora > p && !picco().compare_exchange_weak(p, ora, std::memory_order_relaxed)) {
    }
}
inline void reso(std::size_t n) { attuale().fetch_sub((long long)n, std::memory_order_relaxed); }
}

// Whether this build can count at all (glibc or AddressSanitizer); a test
// on another system fails, saying so.
constexpr bool disponibile()
{
#if defined(VELMORA_PICCO_ASAN) || defined(__GLIBC__)
    return true;
#else
    return false;
#endif
}

inline void azzera()
{
    const long long ora = detail::attuale().load();
    detail::inizio().store(ora);
    detail::picco().store(ora);
}

// Bytes held now, above what was held at azzera().
inline qint64 tenuto() { return detail::attuale().load() - detail::inizio().load(); }
// The most held at once since azzera(), above what was held then.
inline qint64 crescita() { return detail::picco().load() - detail::inizio().load(); }

}

#if defined(VELMORA_PICCO_ASAN)
namespace PiccoHeap::detail {
inline void allaMalloc(const volatile void *, std::size_t n) { preso(n); }
inline void allaFree(const volatile void *p) { reso(__sanitizer_get_allocated_size(p)); }
struct Installa
{
    Installa() { __sanitizer_install_malloc_and_free_hooks(allaMalloc, allaFree); }
};
inline Installa installa;
}
#elif defined(__GLIBC__)
extern "C" {
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);
void __libc_free(void *);
void *__libc_memalign(std::size_t, std::size_t);

void *malloc(std::size_t n)
{
    void *p = __libc_malloc(n);
    if (p)
        PiccoHeap::detail::preso(malloc_usable_size(p));
    return p;
}
void *calloc(std::size_t n, std::size_t size)
{
    void *p = __libc_calloc(n, size);
    if (p)
        PiccoHeap::detail::preso(malloc_usable_size(p));
    return p;
}
void *realloc(void *old, std::size_t n)
{
    const std::size_t prima = old ? malloc_usable_size(old) : 0;
    void *p = __libc_realloc(old, n);
    // Counted as the block's change of size: a large block moves by the page
    // tables, not by a copy.
    if (p) {
        const std::size_t dopo = malloc_usable_size(p);
        if (dopo >= prima)
            PiccoHeap::detail::preso(dopo - prima);
        else
            PiccoHeap::detail::reso(prima - dopo);
    } else if (n == 0) {
        PiccoHeap::detail::reso(prima);
    }
    return p;
}
void free(void *p)
{
    if (p)
        PiccoHeap::detail::reso(malloc_usable_size(p));
    __libc_free(p);
}
void *memalign(std::size_t alignment, std::size_t n)
{
    void *p = __libc_memalign(alignment, n);
    if (p)
        PiccoHeap::detail::preso(malloc_usable_size(p));
    return p;
}
void *aligned_alloc(std::size_t alignment, std::size_t n) { return memalign(alignment, n); }
int posix_memalign(void **out, std::size_t alignment, std::size_t n)
{
    if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void *p = memalign(alignment, n);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}
void *valloc(std::size_t n) { return memalign(4096, n); }
void *pvalloc(std::size_t n) { return memalign(4096, (n + 4095) & ~std::size_t(4095)); }
}
#endif
