// The story checker over the shipped story, with and without the restoration overlay: states
// and transitions explored per second, bytes held per visited state, and the process's peak
// resident memory per state (run one case per process, with --benchmark_filter, for that one).
#include "story_search.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

const std::filesystem::path GAME_DATA =
    std::filesystem::path(ZANTO_SOURCE_DATA_ROOT) / "data" / "game_data.json";

// The peak resident memory of this process so far, from /proc/self/status.
double peak_resident_bytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) * 1024;
    return 0;
}

void explore_shipped_story(benchmark::State &state) {
    const zanto::GameData data = zanto::load_game_data(GAME_DATA, state.range(0) != 0);
    zanto::story::SearchLimits limits;
    limits.threads = static_cast<unsigned>(state.range(1));
    size_t states = 0, transitions = 0, bytes = 0;
    for (auto _ : state) {
        zanto::story::StorySearch search(data, limits);
        const zanto::story::Exploration &exploration = search.run();
        states = exploration.states;
        transitions = exploration.transitions;
        bytes = exploration.bytes;
        if (!exploration.complete())
            state.SkipWithError("the search did not complete");
    }
    using Counter = benchmark::Counter;
    state.counters["states"] = static_cast<double>(states);
    state.counters["transitions"] = static_cast<double>(transitions);
    state.counters["states_per_s"] = Counter(static_cast<double>(states), Counter::kIsRate);
    state.counters["transitions_per_s"] =
        Counter(static_cast<double>(transitions), Counter::kIsRate);
    state.counters["bytes_per_state"] = static_cast<double>(bytes) / static_cast<double>(states);
    state.counters["peak_rss_per_state"] = peak_resident_bytes() / static_cast<double>(states);
}

// Arguments: overlay (1 on, 0 off), threads (0: one per core).
BENCHMARK(explore_shipped_story)
    ->ArgNames({"overlay", "threads"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
