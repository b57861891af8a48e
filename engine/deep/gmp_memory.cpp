#include "engine/deep/gmp_memory.h"

#include <cstdlib>
#include <new>

#include <gmp.h>

namespace vexmira {

namespace {

void* Allocate(std::size_t size)
{
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void* Reallocate(void* old, std::size_t, std::size_t size)
{
    void* p = std::realloc(old, size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void Free(void* p, std::size_t)
{
    std::free(p);
}

}  // namespace

void ThrowOnGmpAllocationFailure()
{
    // The same heap as GMP's own functions, so blocks taken before this
    // call are freed and grown as before.
    mp_set_memory_functions(Allocate, Reallocate, Free);
}

}  // namespace vexmira
