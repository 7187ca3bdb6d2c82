// Everything that one story in progress has moved, as one value: the fields the rules read and
// the fields the save keeps. Copying it puts a story aside whole and == tells two stories
// apart, so a field added here is copied, compared and checked everywhere at once; the save
// form is converted to and from it here and nowhere else.
#pragma once

#include "engine/content.h"
#include "engine/path_set.h"
#include "engine/save_record.h"

#include <string>
#include <utility>
#include <vector>

namespace zanto {

// A copy of a connection, or none, that is never changed once made. The copies of a story state
// share it, which keeps them cheap; == compares the connections held. A story state and its
// copies live on one thread at a time, in the game as in every tool, so the count of holders is
// a plain number: tools put states back by the million, and an atomic count cost them dearly.
class ConnectionCopy {
public:
    ConnectionCopy() = default;
    ConnectionCopy(Connection connection) : held_(new Held{std::move(connection), 1}) {}
    ConnectionCopy(const ConnectionCopy &other) : held_(other.held_) { hold(); }
    ConnectionCopy(ConnectionCopy &&other) noexcept : held_(std::exchange(other.held_, nullptr)) {}
    ConnectionCopy &operator=(ConnectionCopy &&other) noexcept {
        if (this != &other) {
            release();
            held_ = std::exchange(other.held_, nullptr);
        }
        return *this;
    }
    // Tools put a story back over a copy of itself by the million, and the two mostly hold the
    // same connection: then no count of its holders needs changing.
    ConnectionCopy &operator=(const ConnectionCopy &other) {
        if (held_ != other.held_) {
            other.hold();
            release();
            held_ = other.held_;
        }
        return *this;
    }
    ~ConnectionCopy() { release(); }

    bool has_value() const { return held_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const Connection &operator*() const { return held_->connection; }
    const Connection *operator->() const { return &held_->connection; }
    void reset() {
        release();
        held_ = nullptr;
    }

    bool operator==(const ConnectionCopy &other) const {
        return held_ == other.held_ ||
               (held_ && other.held_ && held_->connection == other.held_->connection);
    }

private:
    struct Held {
        const Connection connection;
        size_t holders; // the copies that hold it
    };
    void hold() const {
        if (held_)
            ++held_->holders;
    }
    void release() {
        if (held_ && --held_->holders == 0)
            delete held_;
    }

    Held *held_ = nullptr;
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
