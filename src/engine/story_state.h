// Everything that one story in progress has moved, as one value: the fields the rules read and
// the fields the save keeps. Copying it puts a story aside whole and == tells two stories
// apart, so a field added here is copied, compared and checked everywhere at once; the save
// form is converted to and from it here and nowhere else.
#pragma once

#include "engine/content.h"
#include "engine/path_set.h"
#include "engine/save_record.h"

#include <memory>
#include <string>
#include <vector>

namespace zanto {

// A copy of a connection, or none, that is never changed once made. The copies of a story state
// share it, which keeps them cheap; == compares the connections held.
class ConnectionCopy {
public:
    ConnectionCopy() = default;
    ConnectionCopy(Connection connection)
        : held_(std::make_shared<const Connection>(std::move(connection))) {}
    ConnectionCopy(const ConnectionCopy &) = default;
    ConnectionCopy(ConnectionCopy &&) noexcept = default;
    ConnectionCopy &operator=(ConnectionCopy &&) noexcept = default;
    // Tools put a story back over a copy of itself by the million, and the two mostly hold the
    // same connection: then no count of its holders needs changing.
    ConnectionCopy &operator=(const ConnectionCopy &other) {
        if (held_ != other.held_)
            held_ = other.held_;
        return *this;
    }

    bool has_value() const { return held_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const Connection &operator*() const { return *held_; }
    const Connection *operator->() const { return held_.get(); }
    void reset() { held_.reset(); }

    bool operator==(const ConnectionCopy &other) const {
        return held_ == other.held_ || (held_ && other.held_ && *held_ == *other.held_);
    }

private:
    std::shared_ptr<const Connection> held_;
};

struct StoryState {
    int64_t mask = 0;                      // the story's bit set, only ever ORed with more bits
    TagTable tags;                         // the story's counters
    PathSet consumed;                      // path ids used up for this story
    std::vector<const Signal *> active;    // signals on offer, in order of activation
    std::vector<std::string> notes;        // collected note keys, first arrival first
    std::vector<int64_t> achievements;     // collected achievement numbers, first arrival first
    int64_t act_index = 0;                 // acts passed
    bool game_over = false;                // the last act has been passed
    const Signal *queued_hijack = nullptr; // the hijack waiting to play, or playing
    ConnectionCopy last_connection;        // the connection that finished last, not saved

    bool operator==(const StoryState &) const = default;

    // A new story of the content, before its first refresh: the initial mask and tags.
    static StoryState beginning(const GameData &data);
    // A saved story over the content's initial tags, before its first refresh: nothing on
    // offer, no hijack queued and no connection finished yet.
    static StoryState from_save(const SaveRecord &record, const GameData &data);
    // The story as the save file holds it.
    SaveRecord to_save() const;
};

} // namespace zanto
