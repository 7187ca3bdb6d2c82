// Memory for the checker's largest arrays, taken straight from the kernel and handed back to it
// whole. Touching a page for the first time costs far more than using it afterwards, and on the
// virtual machines the checker often runs on, touching 2 MiB at once costs far less than
// touching its 512 small pages one by one: runs of 2 MiB or more ask for huge pages.
#pragma once

#include <cstddef>

namespace zanto::story {

class PageRun {
public:
    PageRun() = default;
    // A run of at least `bytes` bytes, all zero; throws std::bad_alloc when the kernel refuses.
    explicit PageRun(size_t bytes);
    ~PageRun();
    PageRun(PageRun &&other) noexcept;
    PageRun &operator=(PageRun &&other) noexcept;
    PageRun(const PageRun &) = delete;
    PageRun &operator=(const PageRun &) = delete;

    template <typename T> T *as() const { return static_cast<T *>(start_); }

private:
    void *start_ = nullptr;
    size_t bytes_ = 0; // mapped
};

} // namespace zanto::story
