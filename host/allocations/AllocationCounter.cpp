/*
 * Counts heap calls per thread by defining malloc, calloc, realloc, the aligned forms and free.
 * Each notes the call and forwards it to glibc's __libc_ functions, and operator new and delete
 * are routed through them. A call counts only while countingDepth is above zero, that is, while
 * some CountedAllocations lives on the thread. Nested counters each report the difference from the
 * total at their construction. In sanitizer builds none of the replacements is compiled, so
 * Available() is false and Count() stays 0.
 */
#include "host/allocations/AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELLUMBRA_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELLUMBRA_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef VELLUMBRA_COUNT_ALLOCATIONS
#define VELLUMBRA_COUNT_ALLOCATIONS 1
#endif

namespace {

// Initial-exec: reading them never allocates, even from inside malloc.
__attribute__((tls_model("initial-exec"))) thread_local int countingDepth = 0;
// Running total for the thread, never reset; each counter subtracts the total it started from.
__attribute__((tls_model("initial-exec"))) thread_local long heapCalls = 0;

inline void Note()
{
    if (countingDepth > 0)
        ++heapCalls;
}

} // namespace

bool CountedAllocations::Available()
{
    return VELLUMBRA_COUNT_ALLOCATIONS != 0;
}

CountedAllocations::CountedAllocations() : start(heapCalls)
{
    // A depth instead of a flag, so when an inner counter ends, an outer one on the same thread
    // keeps counting.
    ++countingDepth;
}

CountedAllocations::~CountedAllocations()
{
    --countingDepth;
}

long CountedAllocations::Count() const
{
    return heapCalls - start;
}

#if VELLUMBRA_COUNT_ALLOCATIONS

// glibc's own allocator, under the names it exports for exactly this use.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);

void* malloc(size_t size)
{
    Note();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    Note();
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size)
{
    Note();
    return __libc_realloc(pointer, size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    Note();
    return __libc_memalign(alignment, size);
}

void* memalign(size_t alignment, size_t size)
{
    Note();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size)
{
    Note();
    void* pointer = __libc_memalign(alignment, size);
    if (pointer == nullptr)
        return 12; // ENOMEM
    *result = pointer;
    return 0;
}

void free(void* pointer)
{
    // free(nullptr) is not counted, so deleting a null pointer adds nothing.
    if (pointer != nullptr)
        Note();
    __libc_free(pointer);
}
}

void* operator new(size_t size)
{
    // A zero-byte request asks for one byte, so each new gets its own non-null pointer. Going
    // through malloc makes each new count once.
    if (void* pointer = malloc(size == 0 ? 1 : size))
        return pointer;
    throw std::bad_alloc();
}

void* operator new[](size_t size)
{
    return operator new(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return malloc(size == 0 ? 1 : size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return malloc(size == 0 ? 1 : size);
}

void operator delete(void* pointer) noexcept
{
    free(pointer);
}

void operator delete[](void* pointer) noexcept
{
    free(pointer);
}

void operator delete(void* pointer, size_t) noexcept
{
    free(pointer);
}

void operator delete[](void* pointer, size_t) noexcept
{
    free(pointer);
}

#endif
