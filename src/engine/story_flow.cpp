// The decisions of the story's flow: which connection the switchboard selects first, what
// accepting an interception leaves behind, where a hijack leads when its broadcast ends, and
// the player's moves made of them. They are made here once so that the game and every tool
// that plays the story agree.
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

void StoryEngine::accept(const Signal &signal, std::vector<const Connection *> &offered) {
    _apply_tag_changes(signal);
    offer(signal, offered);
    // Without a connection the switchboard never opens, so there is nothing to cancel later.
    if (offered.empty())
        cancel_normal_signal(signal);
}

std::vector<Connection> StoryEngine::accept_interception(const Signal &signal) {
    std::vector<const Connection *> offered;
    accept(signal, offered);
    return offered_copies(signal, offered);
}

HijackEnd StoryEngine::broadcast_end(const Signal &hijack,
                                     std::vector<const Connection *> &offered) {
    offered.clear();
    if (hijack.connections.empty()) {
        finish_hijack_without_connection(hijack);
        return HijackEnd::Finished;
    }
    offer(hijack, offered);
    return offered.empty() ? HijackEnd::Blocked : HijackEnd::Switchboard;
}

HijackOutcome StoryEngine::end_hijack_broadcast(const Signal &hijack) {
    std::vector<const Connection *> offered;
    const HijackEnd end = broadcast_end(hijack, offered);
    return {end, offered_copies(hijack, offered)};
}

MoveResult StoryEngine::make_move(const Move &move) {
    MoveResult result;
    make_move(move, result);
    return result;
}

void StoryEngine::make_move(const Move &move, MoveResult &result) {
    const Signal &signal = *move.signal;
    result.end = MoveEnd::Field;
    result.offered.clear();
    switch (move.kind) {
    case MoveKind::Intercept:
        accept(signal, result.offered);
        break;
    case MoveKind::Connect:
        connect(signal, *move.connection);
        break;
    case MoveKind::Leave:
        // A hijack's tag changes come only at its finish, and it stays queued to play again.
        if (!signal.hijack)
            cancel_normal_signal(signal);
        break;
    case MoveKind::Hijack:
        begin_hijack(signal);
        if (broadcast_end(signal, result.offered) == HijackEnd::Blocked)
            result.end = MoveEnd::Blocked;
        break;
    }
    if (!result.offered.empty())
        result.end = MoveEnd::Switchboard;
}

} // namespace zanto
