// The transactions that the game runs as the player intercepts a signal, connects a caller,
// hears a radio hijack or walks away from the switchboard.
#include "engine/story_engine.h"

#include <algorithm>
#include <functional>

namespace zanto {
namespace {

// Multiplication by 1 or -1 that wraps like the tag sums do (negating the lowest value keeps it).
int64_t wrapping_multiply(int64_t amount, int64_t multiplier) {
    // Unsigned arithmetic wraps modulo 2^64: 5 times -1 becomes 2^64 - 5, which reads back as -5.
    return static_cast<int64_t>(static_cast<uint64_t>(amount) * static_cast<uint64_t>(multiplier));
}

} // namespace

// A connection is offered only when every bit of its required_mask is set in the story's mask:
// required 0b101 passes with mask 0b111, but with 0b011 only 0b001 remains and it is skipped. Its
// numbered rules then decide when the signal has a numbered form, otherwise its comparisons by
// name.
void StoryEngine::offer(const Signal &signal, std::vector<const Connection *> &offered) const {
    offered.clear();
    const std::vector<NumberedItem> *numbered = numbered_.connections(signal);
    for (size_t index = 0; index < signal.connections.size(); ++index) {
        const Connection &connection = signal.connections[index];
        if ((connection.required_mask & state_.mask) != connection.required_mask)
            continue;
        if (numbered ? passes((*numbered)[index].rules) : compare(connection.comparisons))
            offered.push_back(&connection);
    }
}

Connection StoryEngine::offered_copy(const Signal &signal, const Connection &stored) {
    Connection copy = stored;
    // A hijack's connection carries the signal's generated_mask, so finishing it ORs that mask
    // into the story's as well.
    if (signal.hijack)
        copy.mask |= signal.generated_mask;
    return copy;
}

std::vector<Connection>
StoryEngine::offered_copies(const Signal &signal, const std::vector<const Connection *> &offered) {
    std::vector<Connection> copies;
    copies.reserve(offered.size());
    for (const Connection *stored : offered)
        copies.push_back(offered_copy(signal, *stored));
    return copies;
}

std::vector<Connection> StoryEngine::eligible_connections(const Signal &signal) const {
    std::vector<const Connection *> offered;
    offer(signal, offered);
    return offered_copies(signal, offered);
}

std::vector<Connection> StoryEngine::begin_normal_signal(const Signal &signal) {
    // cancel_normal_signal undoes these by applying the same changes times -1: a +2 returns to
    // where it was.
    _apply_tag_changes(signal);
    return eligible_connections(signal);
}

void StoryEngine::cancel_normal_signal(const Signal &signal) {
    _apply_tag_changes(signal, -1);
}

void StoryEngine::begin_hijack(const Signal &signal) {
    _record_rewards(signal);
}

void StoryEngine::finish_hijack_without_connection(const Signal &signal) {
    // Only a hijack with no connections at all finishes here; one whose connections exist but none
    // are offered raises TransactionError.
    if (!signal.connections.empty())
        throw TransactionError("hijack has serialized connections but none are currently eligible");
    // The tag changes of the connection that finished last are applied once more, before the
    // hijack's own changes and mask.
    if (state_.last_connection)
        _apply_tag_changes(*state_.last_connection);
    _apply_tag_changes(signal);
    state_.mask |= signal.generated_mask;
    _consume(signal);
}

void StoryEngine::finish_connection(const Signal &signal, const Connection &connection,
                                    bool hijack) {
    finish(signal, ConnectionCopy(connection), hijack);
}

void StoryEngine::finish(const Signal &signal, ConnectionCopy copy, bool hijack,
                         const NumberedItem *numbered) {
    // The copy is stored first so that connection refers into last_connection, which outlives the
    // by-value parameter.
    state_.last_connection = std::move(copy);
    const Connection &connection = *state_.last_connection;
    _record_rewards(connection);
    // A numbered item supplies the connection's changes by tag number; otherwise the connection's
    // own table is applied by name.
    if (numbered)
        add_tag_changes(numbered->changes, 1);
    else
        _apply_tag_changes(connection);
    // A hijack's own tag changes come here, at its finish, and not when it began.
    if (hijack)
        _apply_tag_changes(signal);
    state_.mask |= connection.mask;
    _consume(signal);
}

void StoryEngine::connect(const Signal &signal, const Connection &stored) {
    // Only a connection of the content's own signals keeps its place and has a numbered form:
    // any other is copied afresh and read by name.
    const std::optional<size_t> signal_index = index_in(data.signals, signal);
    const std::optional<size_t> index =
        signal_index ? index_in(signal.connections, stored) : std::nullopt;
    if (!index) {
        // A signal outside data.signals, or a connection outside its signal, gets a fresh copy and
        // no numbered form on every connect.
        finish(signal, offered_copy(signal, stored), signal.hijack);
        return;
    }
    // The first connect through a stored connection makes its copy; later ones share that copy
    // instead of copying the connection again.
    ConnectionCopy &copy = stored_copies_[*signal_index][*index];
    if (!copy)
        copy = offered_copy(signal, stored);
    finish(signal, copy, signal.hijack, &numbered_.connection_at(*signal_index, *index));
}

void StoryEngine::record_connection_rewards(const Connection &connection) {
    _record_rewards(connection);
}

void StoryEngine::_apply_tag_changes(const Signal &signal, int64_t multiplier) {
    // The signal's numbered form is used when it has one, otherwise its tag table by name.
    if (const NumberedItem *numbered = numbered_.signal(signal))
        add_tag_changes(numbered->changes, multiplier);
    else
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
    const std::vector<std::string> &names = changes.names_in_order();
    for (size_t place = 0; place < names.size(); ++place)
        state_.tags.add(names[place], wrapping_multiply(changes.value_at(place), multiplier));
}

void StoryEngine::add_tag_changes(const std::vector<NumberedChange> &changes, int64_t multiplier) {
    for (const NumberedChange &change : changes) {
        const int64_t amount = wrapping_multiply(change.amount, multiplier);
        // A place of size() means the state lacks the tag, so it is added by name and appended at
        // the end.
        const size_t place = tag_places()[change.tag];
        if (place == state_.tags.size())
            state_.tags.add(numbered_.tag_names()[change.tag], amount);
        else
            state_.tags.add_at(place, amount);
    }
}

void StoryEngine::record_rewards(const std::string &note, const std::vector<int64_t> &numbers) {
    std::vector<std::string> &notes = state_.notes;
    std::vector<int64_t> &achievements = state_.achievements;
    // An empty note records nothing, and a note or achievement already held is not added again, so
    // each keeps the place of its first arrival.
    if (!note.empty() && std::find(notes.begin(), notes.end(), note) == notes.end())
        notes.push_back(note);
    for (const int64_t number : numbers)
        if (std::find(achievements.begin(), achievements.end(), number) == achievements.end())
            achievements.push_back(number);
}

} // namespace zanto
