#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tarn {

// The allocator of the string grid's per-cell stores. A grid of 100,000 × 19 cells needs a 45 MB store at once;
// taken in 4 KB pages, the kernel's eleven thousand page faults cost more than filling the cells. Large stores
// are asked for in huge pages where the system offers them (Linux, transparent huge pages on request); small
// ones, and other systems, use the ordinary heap.
template <class T>
struct CellAllocator
{
    using value_type = T;

    CellAllocator() = default;
    template <class U>
    CellAllocator(const CellAllocator<U>&) noexcept
    {
    }

    static constexpr std::size_t kHugePage = std::size_t(2) << 20;
    static constexpr std::size_t kLarge = std::size_t(4) << 20;   // from here on, huge pages pay

    static std::size_t largeSize(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        return bytes >= kLarge ? (bytes + kHugePage - 1) / kHugePage * kHugePage : 0;
    }

    T* allocate(std::size_t n)
    {
#if defined(__linux__)
        if (const std::size_t size = largeSize(n)) {
            void* p = std::aligned_alloc(kHugePage, size);
            if (!p)
                throw std::bad_alloc();
            ::madvise(p, size, MADV_HUGEPAGE);   // advice only: without it the pages come one by one
            return static_cast<T*>(p);
        }
#endif
        return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T))));
    }

    void deallocate(T* p, std::size_t n) noexcept
    {
#if defined(__linux__)
        if (largeSize(n)) {
            std::free(p);
            return;
        }
#endif
        ::operator delete(p, n * sizeof(T), std::align_val_t(alignof(T)));
    }

    friend bool operator==(const CellAllocator&, const CellAllocator&) noexcept { return true; }
};

} // namespace tarn
