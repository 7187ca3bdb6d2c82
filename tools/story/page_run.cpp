#include "page_run.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <utility>

namespace zanto::story {
namespace {

constexpr size_t SMALL_PAGE = size_t{4} << 10;
constexpr size_t HUGE_PAGE = size_t{2} << 20;

size_t round_up(size_t value, size_t step) {
    return (value + step - 1) / step * step;
}

void *map(size_t bytes) {
    void *mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    return mapped;
}

} // namespace

PageRun::PageRun(size_t bytes) {
    if (bytes < HUGE_PAGE) {
        bytes_ = round_up(bytes, SMALL_PAGE);
        start_ = map(bytes_);
        return;
    }
    // Huge pages cover only whole 2 MiB steps of the address space: map a step more than
    // needed and hand back what lies outside the steps the run takes.
    bytes_ = round_up(bytes, HUGE_PAGE);
    const auto mapped = reinterpret_cast<uintptr_t>(map(bytes_ + HUGE_PAGE));
    const uintptr_t start = round_up(mapped, HUGE_PAGE);
    if (start != mapped)
        munmap(reinterpret_cast<void *>(mapped), start - mapped);
    if (const size_t after = mapped + HUGE_PAGE - start; after != 0)
        munmap(reinterpret_cast<void *>(start + bytes_), after);
    start_ = reinterpret_cast<void *>(start);
    // Without huge pages (an old kernel, or one set never to use them) the run still works,
    // in small pages.
    madvise(start_, bytes_, MADV_HUGEPAGE);
}

PageRun::~PageRun() {
    if (start_ != nullptr)
        munmap(start_, bytes_);
}

PageRun::PageRun(PageRun &&other) noexcept
    : start_(std::exchange(other.start_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

PageRun &PageRun::operator=(PageRun &&other) noexcept {
    std::swap(start_, other.start_);
    std::swap(bytes_, other.bytes_);
    return *this;
}

} // namespace zanto::story
