// Replaces the program's operator new and delete with malloc and free, counting down to the
// one allocation a FailingAllocation makes find no memory.
#include "support/failing_allocation.h"

#include <cstdlib>
#include <new>

namespace {

constexpr long DISARMED = -1;
long allocations_left = DISARMED; // before the failing one; the tests run on one thread
bool failure_reached = false;

} // namespace

namespace zanto::testing {

FailingAllocation::FailingAllocation(long allocations_first) {
    failure_reached = false;
    allocations_left = allocations_first;
}

FailingAllocation::~FailingAllocation() {
    allocations_left = DISARMED;
}

bool FailingAllocation::failed() const {
    return failure_reached;
}

} // namespace zanto::testing

// As the library's own operator new does when malloc finds no memory: the new-handler, when
// one is set, may make room and return, and the allocation is tried again.
void *operator new(std::size_t size) {
    if (allocations_left != DISARMED && allocations_left-- == 0) {
        allocations_left = DISARMED;
        failure_reached = true;
        const std::new_handler make_room = std::get_new_handler();
        if (!make_room)
            throw std::bad_alloc();
        make_room();
    }
    if (void *memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

// Counted as the others, and freed by the same delete (a standard sort takes its buffer so).
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void operator delete(void *memory) noexcept {
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete(void *memory, const std::nothrow_t &) noexcept {
    std::free(memory);
}
