// Running out of memory while a story or save file loads ends that load with one message naming
// the file, like any other fault of the file. Catching std::bad_alloc is not enough: the JSON
// library's destructors allocate, so unwinding a half-built document after one failed
// allocation would fail again inside a destructor and end the program. While a file loads, a
// reserve of memory is held back; the first allocation that fails is given the reserve instead
// of failing, the load stops at its next step, and the unwinding has room to run.
#pragma once

#include "engine/json_fields.h"

#include <cstdint>
#include <filesystem>
#include <new>

namespace zanto {

// A load that ran out of memory; the message names the file.
class OutOfMemoryError : public ContentError {
public:
    explicit OutOfMemoryError(const std::filesystem::path &file);
};

// Holds the reserve for as long as it lasts (guards inside another share the outermost one's).
// Loads run on one thread at a time.
class MemoryGuard {
public:
    MemoryGuard();
    ~MemoryGuard();
    MemoryGuard(const MemoryGuard &) = delete;
    MemoryGuard &operator=(const MemoryGuard &) = delete;

    // Whether memory ran out since this guard began.
    bool ran_out() const;
    // Whether memory ran out while any guard is held: a long load stops at its next step.
    static bool running_out();

private:
    std::uint64_t shortages_at_start_; // shortages counted before this guard began
};

// Runs load, which loads the file at path, and returns what it gives. Running out of memory
// there ends in an OutOfMemoryError naming the file, unless a guard inside named its own file.
template <typename Load> auto guard_memory(const std::filesystem::path &path, Load &&load) {
    const MemoryGuard guard;
    try {
        auto loaded = load();
        if (guard.ran_out())
            throw OutOfMemoryError(path);
        return loaded;
    } catch (const OutOfMemoryError &) {
        throw;
    } catch (const std::bad_alloc &) {
        throw OutOfMemoryError(path);
    } catch (const ContentError &) {
        if (guard.ran_out())
            throw OutOfMemoryError(path); // the load stopped because memory ran out
        throw;
    }
}

} // namespace zanto
