// Waiting, in a test, for another thread or process to get somewhere.
#pragma once

#include <chrono>
#include <thread>

namespace zanto::testing {

// How long a test waits for something that takes milliseconds when all is well.
inline constexpr std::chrono::seconds PATIENCE{10};

// Looks at condition every millisecond until it holds; false when it still does not after
// PATIENCE.
template <class Condition> bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace zanto::testing
