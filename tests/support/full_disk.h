// A disk that fills up, for as long as a FullDisk lasts: no file of this process may grow past
// a few bytes, so every write beyond them fails as it would on a full disk.
#pragma once

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace zanto::testing {

class FullDisk {
public:
    static constexpr rlim_t ROOM_LEFT_BYTES = 16;

    FullDisk() {
        getrlimit(RLIMIT_FSIZE, &before_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead
        const rlimit tiny{ROOM_LEFT_BYTES, before_.rlim_max};
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    rlimit before_{};                         // the limit given back
    void (*previous_handler_)(int) = nullptr; // the handler given back
};

} // namespace zanto::testing
