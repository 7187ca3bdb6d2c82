// The decisions of the story's flow: which connection the switchboard selects first, what
// accepting an interception leaves behind, and where a hijack leads when its broadcast ends.
// They are made here once so that the game and every tool that plays the story agree.
#include "engine/story_engine.h"

#include <algorithm>

namespace zanto {

size_t StoryEngine::preferred_index(const Signal &signal,
                                    const std::vector<Connection> &connections) {
    const auto preferred =
        std::find_if(connections.begin(), connections.end(), [&signal](const Connection &choice) {
            return choice.name == signal.preferred_connection;
        });
    return preferred == connections.end() ? 0
                                          : static_cast<size_t>(preferred - connections.begin());
}

std::vector<Connection> StoryEngine::accept_interception(const Signal &signal) {
    KeptConnections eligible;
    accept_interception(signal, eligible);
    return std::move(eligible.copies);
}

void StoryEngine::accept_interception(const Signal &signal, KeptConnections &eligible) {
    begin_normal_signal(signal, eligible);
    // Without a connection the switchboard never opens, so there is nothing to cancel later.
    if (eligible.copies.empty())
        cancel_normal_signal(signal);
}

HijackOutcome StoryEngine::end_hijack_broadcast(const Signal &hijack) {
    if (hijack.connections.empty()) {
        finish_hijack_without_connection(hijack);
        return {HijackEnd::Finished, {}};
    }
    std::vector<Connection> eligible = eligible_connections(hijack);
    if (eligible.empty())
        return {HijackEnd::Blocked, {}};
    return {HijackEnd::Switchboard, std::move(eligible)};
}

} // namespace zanto
