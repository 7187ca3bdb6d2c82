// The transactions that the game runs as the player intercepts a signal, connects a caller,
// hears a radio hijack or walks away from the switchboard.
#include "engine/story_engine.h"

#include <algorithm>

namespace zanto {
namespace {

// Multiplication by 1 or -1 that wraps like the tag sums do (negating the lowest value keeps it).
int64_t wrapping_multiply(int64_t amount, int64_t multiplier) {
    return static_cast<int64_t>(static_cast<uint64_t>(amount) * static_cast<uint64_t>(multiplier));
}

} // namespace

bool StoryEngine::is_connection_eligible(const Connection &connection) const {
    return (connection.required_mask & mask) == connection.required_mask &&
           compare(connection.comparisons);
}

std::vector<Connection> StoryEngine::eligible_connections(const Signal &signal) const {
    KeptConnections eligible;
    eligible_connections(signal, eligible);
    return std::move(eligible.copies);
}

void StoryEngine::eligible_connections(const Signal &signal, KeptConnections &eligible) const {
    size_t count = 0;
    for (const Connection &connection : signal.connections) {
        if (!is_connection_eligible(connection))
            continue;
        if (count == eligible.copies.size()) {
            eligible.copies.push_back(connection);
            eligible.sources.push_back(nullptr);
        } else if (eligible.sources[count] != &connection) {
            eligible.copies[count] = connection;
        } else {
            ++count;
            continue;
        }
        if (signal.hijack)
            eligible.copies[count].mask |= signal.generated_mask;
        eligible.sources[count++] = &connection;
    }
    eligible.copies.resize(count);
    eligible.sources.resize(count);
}

std::vector<Connection> StoryEngine::begin_normal_signal(const Signal &signal) {
    KeptConnections eligible;
    begin_normal_signal(signal, eligible);
    return std::move(eligible.copies);
}

void StoryEngine::begin_normal_signal(const Signal &signal, KeptConnections &eligible) {
    _apply_tag_changes(signal);
    eligible_connections(signal, eligible);
}

void StoryEngine::cancel_normal_signal(const Signal &signal) {
    _apply_tag_changes(signal, -1);
}

void StoryEngine::begin_hijack(const Signal &signal) {
    _record_rewards(signal);
}

void StoryEngine::finish_hijack_without_connection(const Signal &signal) {
    if (!signal.connections.empty())
        throw TransactionError("hijack has serialized connections but none are currently eligible");
    if (last_connection)
        _apply_tag_changes(*last_connection);
    _apply_tag_changes(signal);
    mask |= signal.generated_mask;
    _consume(signal);
}

void StoryEngine::finish_connection(const Signal &signal, const Connection &connection,
                                    bool hijack) {
    _record_rewards(connection);
    last_connection = connection;
    _apply_tag_changes(connection);
    if (hijack)
        _apply_tag_changes(signal);
    mask |= connection.mask;
    _consume(signal);
}

void StoryEngine::record_connection_rewards(const Connection &connection) {
    _record_rewards(connection);
}

void StoryEngine::_apply_tag_changes(const Signal &signal, int64_t multiplier) {
    add_tag_changes(signal.tag_changes, multiplier);
}

void StoryEngine::_apply_tag_changes(const Connection &connection, int64_t multiplier) {
    add_tag_changes(connection.tag_changes, multiplier);
}

void StoryEngine::_record_rewards(const Signal &signal) {
    record_rewards(signal.note, signal.achievements);
}

void StoryEngine::_record_rewards(const Connection &connection) {
    record_rewards(connection.note, connection.achievements);
}

void StoryEngine::add_tag_changes(const TagTable &changes, int64_t multiplier) {
    for (const auto &[name, amount] : changes.entries())
        tags.add(name, wrapping_multiply(amount, multiplier));
}

void StoryEngine::record_rewards(const std::string &note, const std::vector<int64_t> &numbers) {
    if (!note.empty() && std::find(notes.begin(), notes.end(), note) == notes.end())
        notes.push_back(note);
    for (const int64_t number : numbers)
        if (std::find(achievements.begin(), achievements.end(), number) == achievements.end())
            achievements.push_back(number);
}

} // namespace zanto
