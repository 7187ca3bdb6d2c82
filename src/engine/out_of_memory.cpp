#include "engine/out_of_memory.h"

#include <cstdlib>

namespace zanto {
namespace {

// Room for the unwinding after a shortage: the JSON library's destructors allocate a stack as
// large as the container they destroy, 16 bytes per entry.
constexpr std::size_t RESERVE_BYTES = std::size_t{16} << 20;

int guards_held = 0;                         // nesting depth of the guards now held
void *reserve = nullptr;                     // the memory held back, while it is
std::new_handler previous_handler = nullptr; // the handler before the outermost guard
std::uint64_t shortages = 0;                 // allocations that found no memory, ever
std::uint64_t shortages_before_guards = 0;   // shortages when the outermost guard began

// Called by operator new when memory runs out: the first time, the reserve is given up and the
// allocation tries again; after that, memory is truly gone.
void give_up_reserve() {
    ++shortages;
    if (!reserve)
        throw std::bad_alloc();
    std::free(reserve);
    reserve = nullptr;
}

} // namespace

OutOfMemoryError::OutOfMemoryError(const std::filesystem::path &file)
    : ContentError(file.string() + ": ran out of memory while loading this file") {}

MemoryGuard::MemoryGuard() : shortages_at_start_(shortages) {
    if (guards_held++ > 0)
        return;
    shortages_before_guards = shortages;
    reserve = std::malloc(RESERVE_BYTES);
    previous_handler = std::set_new_handler(give_up_reserve);
}

MemoryGuard::~MemoryGuard() {
    if (--guards_held > 0)
        return;
    std::set_new_handler(previous_handler);
    std::free(reserve);
    reserve = nullptr;
}

bool MemoryGuard::ran_out() const {
    return shortages != shortages_at_start_;
}

bool MemoryGuard::running_out() {
    return guards_held > 0 && shortages != shortages_before_guards;
}

} // namespace zanto
