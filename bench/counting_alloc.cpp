// Global operator new/delete that count their calls and hand the work to malloc/free.
// The counters sit in this same file, so any use of them pulls these replacements into the
// executable from the static library.

#include "bench/counting_alloc.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Atomic because threads may allocate at the same time; relaxed order is enough for plain tallies
// that guard no other data. Constant initialization makes them usable by static constructors that
// allocate before main.
std::atomic<std::uint64_t> g_allocations{0};
std::atomic<std::uint64_t> g_deallocations{0};

// Counts one call, however many times the loop retries and even if it fails in the end.
void* allocate(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like running out of memory.
    if (size == 0) size = 1;
    for (;;) {
        if (void* p = std::malloc(size)) return p;
        // The handler may free some memory, install another handler or throw, so it is fetched
        // again on each failed try. With none installed, null goes back and the calling operator
        // decides whether to throw.
        std::new_handler h = std::get_new_handler();
        if (!h) return nullptr;
        h();
    }
}

void* allocate_aligned(std::size_t size, std::align_val_t align) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (size == 0) size = 1;
    std::size_t a = static_cast<std::size_t>(align);
    // posix_memalign rejects alignments below the size of a pointer: with 8-byte pointers, a
    // request for 4 becomes 8.
    if (a < sizeof(void*)) a = sizeof(void*);
    for (;;) {
        void* p = nullptr;
        if (posix_memalign(&p, a, size) == 0) return p;
        std::new_handler h = std::get_new_handler();
        if (!h) return nullptr;
        h();
    }
}

// Serves plain and aligned blocks alike, since free accepts both. Null returns before the count.
void release(void* p) noexcept {
    if (!p) return;
    g_deallocations.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}

// Turns null into the exception the throwing forms must raise; the nothrow forms skip this step
// and return the null.
void* or_throw(void* p) {
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

namespace benchalloc {
std::uint64_t allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}
std::uint64_t deallocations() {
    return g_deallocations.load(std::memory_order_relaxed);
}
}  // namespace benchalloc

void* operator new(std::size_t n) {
    return or_throw(allocate(n));
}
void* operator new[](std::size_t n) {
    return or_throw(allocate(n));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return allocate(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return or_throw(allocate_aligned(n, a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return or_throw(allocate_aligned(n, a));
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate_aligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate_aligned(n, a);
}

// All the delete forms end in release. Size and alignment arguments are ignored because free needs
// neither.
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    release(p);
}
