/*
 * Writes the story player's answers, either as one JSON object or as lines of text. json_answer
 * combines the reply, its details and state_json's view of the player. text_answer starts with a
 * headline for the command. After state, reset and load it adds the full state description;
 * otherwise it adds only what changed since a StoryState snapshot taken before the command. The
 * text paths share labels for signals, masks, notes and achievements, so changes and full states
 * read alike.
 */
#include "story_output.h"

#include <algorithm>

namespace zanto::story {
namespace {

template <typename Item> bool contains(const std::vector<Item> &items, const Item &item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

std::string joined(const std::vector<std::string> &parts) {
    std::string text;
    for (const std::string &part : parts)
        text += (text.empty() ? "" : ", ") + part;
    return text;
}

std::string caller_of(const Signal &signal) {
    return signal.user_name && !signal.user_name->empty() ? *signal.user_name : "unknown caller";
}

// Example: path 3, caller Mara, call name Harbour call gives "path 3: Mara ("Harbour call")".
std::string signal_label(const Signal &signal) {
    std::string label = "path " + std::to_string(signal.path_id) + ": " + caller_of(signal);
    if (signal.name && !signal.name->empty())
        label += " (\"" + *signal.name + "\")";
    return label;
}

std::string connection_label(const Connection &connection) {
    return connection.name.value_or("Unknown");
}

// A mask as its number and the bits it sets.
std::string mask_text(int64_t mask) {
    std::vector<std::string> bits;
    // Example: 9 gives "9 (bits 0, 3)" and 0 gives "0 (no bits)"; a negative mask sets bit 63 and
    // prints as a negative number.
    for (int bit = 0; bit < 64; ++bit)
        if ((static_cast<uint64_t>(mask) >> bit) & 1u)
            bits.push_back(std::to_string(bit));
    return std::to_string(mask) + (bits.empty() ? " (no bits)" : " (bits " + joined(bits) + ")");
}

std::string note_line(const GameData &data, const std::string &key) {
    const std::string *text = data.note_text(key);
    // A key with no text is shown as its own text, e.g. "k: k".
    return key + ": " + (text != nullptr ? *text : key);
}

std::string achievement_line(const GameData &data, int64_t number) {
    // Negative numbers and numbers beyond the names list fall back to "Achievement N".
    const bool named = number >= 0 && static_cast<uint64_t>(number) < data.achievement_names.size();
    return std::to_string(number) + ": " +
           (named ? data.achievement_names[static_cast<size_t>(number)]
                  : "Achievement " + std::to_string(number));
}

// A heading with one indented line per item, or the heading with "none".
void append_list(std::vector<std::string> &lines, const std::string &heading,
                 const std::vector<std::string> &items) {
    if (items.empty()) {
        lines.push_back(heading + ": none");
        return;
    }
    lines.push_back(heading + ":");
    for (const std::string &item : items)
        lines.push_back("  " + item);
}

void append_switchboard(std::vector<std::string> &lines, const Switchboard &board) {
    lines.push_back("Switchboard of " + caller_of(*board.signal) + " (connect I):");
    // Each connection is listed with its switchboard index; only the one whose index equals
    // board.preferred is marked preferred.
    for (size_t i = 0; i < board.connections.size(); ++i)
        lines.push_back("  " + std::to_string(i) + ": " + connection_label(board.connections[i]) +
                        ", mask " + mask_text(board.connections[i].mask) +
                        (i == board.preferred ? ", preferred" : ""));
}

std::vector<std::string> tag_lines(const TagTable &tags) {
    std::vector<std::string> lines;
    for (const auto &[name, value] : tags.entries())
        lines.push_back(name + " " + std::to_string(value));
    return lines;
}

std::vector<std::string> signal_lines(const std::vector<const Signal *> &signals) {
    std::vector<std::string> lines;
    for (const Signal *signal : signals)
        lines.push_back(signal_label(*signal));
    return lines;
}

std::string tag_changes(const TagTable &before, const TagTable &after) {
    std::vector<std::string> changes;
    // Only names present afterwards are walked, so a tag that disappears is not reported: trust
    // going from 1 to 3 gives "trust 1 -> 3", and a new fear of 2 gives "fear new 2".
    for (const auto &[name, value] : after.entries()) {
        if (!before.contains(name))
            changes.push_back(name + " new " + std::to_string(value));
        else if (before.get(name) != value)
            changes.push_back(name + " " + std::to_string(before.get(name)) + " -> " +
                              std::to_string(value));
    }
    return joined(changes);
}

void append_changes(std::vector<std::string> &lines, const StoryState &before,
                    const StoryPlayer &player) {
    // Compares the engine's current state with `before`, a copy taken before the command; each
    // line reports an addition or a change, never a removal.
    const StoryState &story = player.engine().state();
    for (const std::string &note : story.notes)
        if (!contains(before.notes, note))
            lines.push_back("New note " + note_line(player.data(), note));
    for (const int64_t number : story.achievements)
        if (!contains(before.achievements, number))
            lines.push_back("New achievement " + achievement_line(player.data(), number));
    if (const std::string tags = tag_changes(before.tags, story.tags); !tags.empty())
        lines.push_back("Tags: " + tags);
    if (story.mask != before.mask)
        lines.push_back("Mask now " + mask_text(story.mask));
    std::vector<std::string> consumed;
    for (const int64_t path_id : story.consumed)
        if (before.consumed.count(path_id) == 0)
            consumed.push_back(std::to_string(path_id));
    if (!consumed.empty())
        lines.push_back("Consumed paths: " + joined(consumed));
    // act_index counts from 0 but is shown from 1.
    if (story.act_index != before.act_index)
        lines.push_back("Act passed: now act " + std::to_string(story.act_index + 1));
    for (const Signal *signal : story.active)
        if (!contains(before.active, signal))
            lines.push_back("Now active: " + signal_label(*signal));
    // A queued hijack is listed only when one is set and it differs from the one queued before.
    if (story.queued_hijack != nullptr && story.queued_hijack != before.queued_hijack)
        lines.push_back("Radio hijack queued: " + signal_label(*story.queued_hijack));
    if (story.game_over && !before.game_over)
        lines.push_back("The story is over: the credits roll.");
}

std::string hijack_outcome(const Json &details) {
    const std::string outcome = details.value("outcome", "");
    // Any other outcome, a missing one included, reads as the switchboard opening.
    if (outcome == "blocked")
        return "NO VALID CONNECTION: the hijack lists connections but none is eligible. The "
               "story cannot advance from this state (reset or load a save).";
    if (outcome == "finished")
        return "The hijack ends without a connection.";
    return "The hijack's switchboard opens.";
}

std::string connected_label(const Json &details) {
    const auto name = details.find("connection");
    // Falls back to "Unknown" when details have no connection or it is not a string.
    return name != details.end() && name->is_string() ? name->get<std::string>() : "Unknown";
}

// The first lines of an answer: what the command did.
std::vector<std::string> headline(const Reply &reply) {
    const std::string about = reply.signal != nullptr ? signal_label(*reply.signal) : "";
    const Json &details = reply.details;
    // Each command has its own wording; a command not listed here gets no headline, only the
    // changes that follow.
    if (reply.command == "intercept")
        return details.contains("status")
                   ? std::vector<std::string>{"Intercepted " + about + ".", details["status"]}
                   : std::vector<std::string>{"Intercepted " + about + "."};
    if (reply.command == "cancel" && details.contains("restarted"))
        return {"Left the hijack's switchboard: the radio hijack " + about + " starts again.",
                hijack_outcome(details)};
    if (reply.command == "cancel")
        return {"Left the switchboard of " + about + "; its tag changes are taken back."};
    if (reply.command == "hijack")
        return {"Radio hijack " + about + ".", hijack_outcome(details)};
    // For connect, reply.signal must not be null, as caller_of reads through it.
    if (reply.command == "connect")
        return {"Connected " + caller_of(*reply.signal) + " with " + connected_label(details) +
                "."};
    if (reply.command == "save")
        return {"Saved the story to " + details.value("file", "") + "."};
    if (reply.command == "load")
        return {"Continued the story saved in " + details.value("file", "") + "."};
    if (reply.command == "reset")
        return {"A new story begins."};
    if (reply.command == "help")
        return command_summary();
    return {};
}

} // namespace

Json state_json(const StoryPlayer &player) {
    const StoryState &story = player.engine().state();
    Json state = Json::object();
    Json active = Json::array();
    for (const Signal *signal : story.active)
        active.push_back(signal->path_id);
    state["active"] = std::move(active);
    state["queued_hijack"] =
        story.queued_hijack != nullptr ? Json(story.queued_hijack->path_id) : Json(nullptr);
    Json switchboard = nullptr;
    // Null when no switchboard is open; otherwise one entry per connection with its index, name
    // (null if unnamed) and mask.
    if (const auto &board = player.switchboard()) {
        switchboard = Json::array();
        for (size_t i = 0; i < board->connections.size(); ++i) {
            const Connection &connection = board->connections[i];
            switchboard.push_back(
                Json{{"index", i},
                     {"name", connection.name ? Json(*connection.name) : Json(nullptr)},
                     {"mask", connection.mask}});
        }
    }
    state["switchboard"] = std::move(switchboard);
    state["blocked"] = player.blocked();
    // The save record's members are copied last, so any that share a name with active,
    // queued_hijack, switchboard or blocked replace them.
    const Json record = save_json(story.to_save());
    for (const auto &[member, value] : record.items())
        state[member] = value;
    return state;
}

std::string json_answer(const Reply &reply, const StoryPlayer &player) {
    Json answer = Json::object();
    answer["ok"] = reply.ok;
    answer["command"] = reply.command;
    if (!reply.ok)
        answer["error"] = reply.error;
    // Details are copied after ok, command and error, so a detail of the same name replaces them;
    // state is set last and always wins.
    for (const auto &[member, value] : reply.details.items())
        answer[member] = value;
    answer["state"] = state_json(player);
    // One compact line with non-ASCII characters escaped; invalid UTF-8 is replaced instead of
    // making dump throw.
    return answer.dump(-1, ' ', true, Json::error_handler_t::replace);
}

std::vector<std::string> describe_state(const StoryPlayer &player) {
    const StoryState &story = player.engine().state();
    const GameData &data = player.data();
    // There is one act more than there are act tags: 3 act tags give "of 4".
    std::vector<std::string> lines = {// Acts are counted from 1, as the game shows them.
                                      "Act " + std::to_string(story.act_index + 1) + " of " +
                                      std::to_string(data.act_tags.size() + 1) + ", mask " +
                                      mask_text(story.mask) +
                                      (story.game_over ? ". The story is over." : ".")};
    append_list(lines, "Active signals", signal_lines(story.active));
    lines.push_back("Queued radio hijack: " + (story.queued_hijack != nullptr
                                                   ? signal_label(*story.queued_hijack)
                                                   : std::string("none")));
    // The switchboard is described only while one is open.
    if (player.switchboard())
        append_switchboard(lines, *player.switchboard());
    if (player.blocked())
        lines.push_back("Blocked: no connection of the hijack is eligible.");
    lines.push_back("Tags: " + (story.tags.empty() ? "none" : joined(tag_lines(story.tags))));
    std::vector<std::string> consumed;
    for (const int64_t path_id : story.consumed)
        consumed.push_back(std::to_string(path_id));
    lines.push_back("Consumed paths: " + (consumed.empty() ? "none" : joined(consumed)));
    std::vector<std::string> notes, achievements;
    for (const std::string &note : story.notes)
        notes.push_back(note_line(data, note));
    for (const int64_t number : story.achievements)
        achievements.push_back(achievement_line(data, number));
    append_list(lines, "Notes", notes);
    append_list(lines, "Achievements", achievements);
    return lines;
}

std::vector<std::string> text_answer(const Reply &reply, const StoryState &before,
                                     const StoryPlayer &player) {
    if (!reply.ok)
        return {"error: " + reply.error};
    if (reply.command == "state")
        return describe_state(player);
    std::vector<std::string> lines = headline(reply);
    // After reset or load, the before snapshot belongs to the story that was left, so the whole
    // state is listed instead of changes.
    if (reply.command == "reset" || reply.command == "load") {
        const std::vector<std::string> state = describe_state(player);
        lines.insert(lines.end(), state.begin(), state.end());
        return lines;
    }
    append_changes(lines, before, player);
    // The switchboard is listed again only when the reply's details carry "preferred".
    if (player.switchboard() && reply.details.contains("preferred"))
        append_switchboard(lines, *player.switchboard());
    return lines;
}

} // namespace zanto::story
