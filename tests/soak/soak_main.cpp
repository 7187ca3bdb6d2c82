// The whole-game soak: `zanto_soak [--seed N] [--steps N] [--trace]` plays the shipped story with
// random keys and stops at the first broken rule, printing the seed and step that reproduce it; at
// the end it reports what the walk did, the time it took and the memory it held.
#include "soak_walk.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

struct Options {
    uint64_t seed = 1;
    uint64_t steps = 10000;
    bool trace = false;
};

// A line of /proc/self/status, e.g. "VmRSS:  51200 kB", or "?" where there is none.
std::string process_status(const char *field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return line.substr(line.find_first_not_of(" \t", std::strlen(field)));
    return "?";
}

std::string memory() {
    return "RSS " + process_status("VmRSS:") + ", peak " + process_status("VmHWM:");
}

bool parse(int argc, char **argv, Options &options) {
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--trace") {
            options.trace = true;
            --i;
            continue;
        }
        if (i + 1 == argc)
            return false;
        const uint64_t value = std::strtoull(argv[i + 1], nullptr, 10);
        if (name == "--seed")
            options.seed = value;
        else if (name == "--steps")
            options.steps = value;
        else
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Options options;
    if (!parse(argc, argv, options)) {
        std::cerr << "usage: zanto_soak [--seed N] [--steps N] [--trace]\n";
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    zanto::soak::SoakWalk walk(options.seed, options.trace ? &std::cout : nullptr);
    const auto failure = walk.run(1);
    std::cout << "soak: seed " << options.seed << ", start: " << memory() << std::endl;
    const auto rest = failure ? failure : walk.run(options.steps > 0 ? options.steps - 1 : 0);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    const zanto::soak::WalkCounts &counts = walk.counts();
    std::cout << "soak: " << counts.steps << " steps in " << took.count() << " s; "
              << counts.new_games << " new games, " << counts.saves << " saves, "
              << counts.stories_ended << " stories ended, " << counts.credits_entered
              << " credits shown, " << counts.quits << " quits; end: " << memory() << std::endl;
    if (rest) {
        std::cerr << "soak: broken at step " << rest->step << " of seed " << options.seed << ": "
                  << rest->rule << "\nsoak: reproduce with zanto_soak --seed " << options.seed
                  << " --steps " << rest->step + 1 << std::endl;
        return 1;
    }
    return 0;
}
