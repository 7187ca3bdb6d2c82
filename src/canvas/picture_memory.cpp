#include "canvas/picture_memory.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include <sys/mman.h>

namespace zanto {
namespace {

constexpr std::uintptr_t HUGE_PAGE_BYTES = std::uintptr_t{2} << 20;

std::uintptr_t rounded_up(std::uintptr_t value, std::uintptr_t step) {
    return (value + step - 1) / step * step;
}

// The C library's functions, which SDL used before and which take the smaller blocks.
struct MemoryFunctions {
    SDL_malloc_func malloc = nullptr;
    SDL_calloc_func calloc = nullptr;
    SDL_realloc_func realloc = nullptr;
    SDL_free_func free = nullptr;
};
MemoryFunctions library; // set once, before SDL is pointed here

// The blocks placed on huge pages, by address, with the length mapped for each.
struct PictureBlocks {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, std::size_t> lengths;
};

// Never destroyed: SDL may free a block while the program's statics are being destroyed.
PictureBlocks &picture_blocks() {
    static auto *const blocks = new PictureBlocks;
    return *blocks;
}

// A mapping of its own for the block, made of whole huge pages: the last part of a 2.4 MB
// picture on small pages of its own would cost five times what the huge pages cost together.
// Null when there is no memory for it.
void *map_picture_block(std::size_t size) {
    const std::size_t length = rounded_up(size, HUGE_PAGE_BYTES);
    void *reserved = mmap(nullptr, length + HUGE_PAGE_BYTES, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (reserved == MAP_FAILED) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(reserved);
    const std::uintptr_t block = rounded_up(start, HUGE_PAGE_BYTES);
    const std::uintptr_t end = start + length + HUGE_PAGE_BYTES;
    if (block > start) {
        munmap(reserved, block - start);
    }
    munmap(reinterpret_cast<void *>(block + length), end - (block + length));
    // Without huge pages the block is still a plain mapping, so the advice may fail.
    madvise(reinterpret_cast<void *>(block), length, MADV_HUGEPAGE);
    try {
        PictureBlocks &blocks = picture_blocks();
        std::lock_guard lock(blocks.mutex);
        blocks.lengths.emplace(block, length);
    } catch (const std::bad_alloc &) {
        munmap(reinterpret_cast<void *>(block), length);
        return nullptr;
    }
    return reinterpret_cast<void *>(block);
}

// The length mapped for a block placed here, or 0 for a block of the C library's.
std::size_t picture_block_length(void *memory) {
    const auto address = reinterpret_cast<std::uintptr_t>(memory);
    if (address % HUGE_PAGE_BYTES != 0) {
        return 0;
    }
    PictureBlocks &blocks = picture_blocks();
    std::lock_guard lock(blocks.mutex);
    const auto found = blocks.lengths.find(address);
    return found == blocks.lengths.end() ? 0 : found->second;
}

// Unmaps a block placed here; false for a block of the C library's, left alone.
bool unmap_picture_block(void *memory) {
    const std::size_t length = picture_block_length(memory);
    if (length == 0) {
        return false;
    }
    {
        PictureBlocks &blocks = picture_blocks();
        std::lock_guard lock(blocks.mutex);
        blocks.lengths.erase(reinterpret_cast<std::uintptr_t>(memory));
    }
    munmap(memory, length);
    return true;
}

void *SDLCALL allocate(std::size_t size) {
    return size >= PICTURE_BLOCK_BYTES ? map_picture_block(size) : library.malloc(size);
}

void *SDLCALL allocate_zeroed(std::size_t count, std::size_t size) {
    std::size_t total = 0;
    if (__builtin_mul_overflow(count, size, &total)) {
        return nullptr;
    }
    // A fresh mapping reads as zeros already.
    return total >= PICTURE_BLOCK_BYTES ? map_picture_block(total) : library.calloc(count, size);
}

void *SDLCALL reallocate(void *memory, std::size_t size) {
    const std::size_t length = picture_block_length(memory);
    if (length == 0) {
        return library.realloc(memory, size);
    }
    void *moved = allocate(size);
    if (moved != nullptr) {
        std::memcpy(moved, memory, std::min(length, size));
        unmap_picture_block(memory);
    }
    return moved;
}

void SDLCALL release(void *memory) {
    if (memory != nullptr && !unmap_picture_block(memory)) {
        library.free(memory);
    }
}

} // namespace

void place_pictures_on_huge_pages() {
    static std::once_flag placed;
    std::call_once(placed, [] {
        SDL_GetOriginalMemoryFunctions(&library.malloc, &library.calloc, &library.realloc,
                                       &library.free);
        SDL_SetMemoryFunctions(allocate, allocate_zeroed, reallocate, release);
    });
}

} // namespace zanto
