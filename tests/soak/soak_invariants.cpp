/*
 * Checks a soak walk's game against invariants and turns the first broken one into a sentence.
 * broken_screen_rule first checks the screen stack: the state must be a real screen, and there
 * must be a screen beneath exactly when help, the settings or opened-over key bindings are
 * showing. It then runs the field, focus, index and subject checks and returns the first that
 * fails. Those checks read the screen beneath an open overlay, so an index is judged by the screen
 * the player will return to. broken_save_rule compares a freshly written save with the engine's
 * own save record, letting notes and achievements grow only by what the playing hijack brings.
 */
#include "soak_invariants.h"

#include "game/field.h"
#include "game/settings_screen.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace zanto::soak {
namespace {

// Main menu options: NEW GAME, HELP / CONTROLS, SETTINGS and QUIT, with CONTINUE while a save
// exists.
constexpr int64_t MENU_OPTIONS_WITHOUT_SAVE = 4;

// Formats any value through its operator<<, used here to name a ScreenState in messages.
template <typename Value> std::string text_of(const Value &value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// end is exclusive. For example, value 5 with end 4 gives "is 5, outside 0..3"; an end of 0 reads
// "0..-1".
std::string range_fault(const char *name, int64_t value, int64_t end) {
    return std::string(name) + " is " + std::to_string(value) + ", outside 0.." +
           std::to_string(end - 1);
}

// Any value at or past SCREEN_COUNT is refused as no screen.
bool is_screen(ScreenState state) {
    return static_cast<size_t>(state) < SCREEN_COUNT;
}

// The screen the player is on, or the one below when help or the settings are open over it.
ScreenState underlying_screen(const ZantoGame &game) {
    return game.screen_beneath().value_or(game.state());
}

// A slot must equal one of the NODE_POSITIONS entries exactly.
bool is_node_slot(Point slot) {
    return std::find(NODE_POSITIONS.begin(), NODE_POSITIONS.end(), slot) != NODE_POSITIONS.end();
}

std::optional<std::string> broken_field_rule(const ZantoGame &game, FrameStart frame) {
    const StoryEngine &engine = game.engine;
    if (engine.state().active.size() > ACTIVE_LIMIT)
        return std::to_string(engine.state().active.size()) + " signals are active";
    std::set<int64_t> paths;
    std::set<std::pair<int, int>> slots;
    for (const Signal *signal : engine.state().active) {
        const std::string name = "active signal " + std::to_string(signal->path_id);
        if (engine.state().consumed.count(signal->path_id) != 0)
            return name + " is used up";
        // insert reports false on a duplicate, which catches a path_id listed twice among the
        // active signals.
        if (!paths.insert(signal->path_id).second)
            return name + " is active twice";
        const auto slot = game.node_positions.find(signal->path_id);
        if (slot == game.node_positions.end()) {
            // During playback, signals the playback step just brought get their slots only on the
            // next frame, so they are skipped. They are also left out of the shared-slot check.
            if (frame.in_playback)
                continue;
            return name + " holds no node slot";
        }
        if (!is_node_slot(slot->second))
            return name + " sits off the node slots";
        // Slots are compared by their coordinates, so two signals on the same spot are caught.
        if (!slots.insert({slot->second.x, slot->second.y}).second)
            return name + " shares its node slot";
    }
    const Vec2 at = game.player;
    // Bounds are inclusive: a receiver exactly on a RECEIVER_ limit is still on the field.
    if (at.x < RECEIVER_MIN_X || at.x > RECEIVER_MAX_X || at.y < RECEIVER_MIN_Y ||
        at.y > RECEIVER_MAX_Y)
        return "the receiver left the field";
    return std::nullopt;
}

std::optional<std::string> broken_focus_rule(const ZantoGame &game, FrameStart frame) {
    const int64_t focus = game.focus_index;
    // The range holds on every screen. Matching the target is checked only when the frame began in
    // the field and the game is still on aether.
    if (focus < 0 || focus >= static_cast<int64_t>(ACTIVE_LIMIT))
        return range_fault("focus_index", focus, ACTIVE_LIMIT);
    if (!frame.in_field || game.state() != ScreenState::aether)
        return std::nullopt;
    const auto target = find_target(game.engine.state().active, game.node_positions, game.player);
    // With no target, any in-range focus passes.
    if (target && static_cast<int64_t>(*target) != focus)
        return "focus_index " + std::to_string(focus) + " is not the target " +
               std::to_string(*target);
    return std::nullopt;
}

std::optional<std::string> broken_index_rule(const ZantoGame &game) {
    std::error_code ignored;
    const int64_t options =
        MENU_OPTIONS_WITHOUT_SAVE + (std::filesystem::exists(game.save_file, ignored) ? 1 : 0);
    if (game.menu_index < 0 || game.menu_index >= options)
        return range_fault("menu_index", game.menu_index, options);
    const auto rows = static_cast<int64_t>(settings_rows_spoken(game).size());
    if (game.settings_index < 0 || game.settings_index >= rows)
        return range_fault("settings_index", game.settings_index, rows);
    if (game.confirm_index != 0 && game.confirm_index != 1)
        return range_fault("confirm_index", game.confirm_index, 2);
    const ScreenState screen = underlying_screen(game);
    // connection_index is only meaningful on the connection screens, including when an overlay is
    // open above them, so elsewhere a stale value is allowed.
    const bool switching =
        screen == ScreenState::connections || screen == ScreenState::connection_confirm;
    const auto connections = static_cast<int64_t>(game.connections.size());
    if (switching && (game.connection_index < 0 || game.connection_index >= connections))
        return range_fault("connection_index", game.connection_index, connections);
    if (game.scroll < 0)
        return "scroll is " + std::to_string(game.scroll);
    const auto unlocked = static_cast<int64_t>(game.unlocked_achievement_names().size());
    // The limit is at least 1, so scroll 0 passes with nothing unlocked; with 3 unlocked, scroll
    // may be 0..2.
    if (screen == ScreenState::achievements && game.scroll >= std::max<int64_t>(1, unlocked))
        return range_fault("scroll", game.scroll, std::max<int64_t>(1, unlocked));
    return std::nullopt;
}

std::optional<std::string> broken_subject_rule(const ZantoGame &game) {
    const ScreenState screen = underlying_screen(game);
    const bool needs_signal =
        screen == ScreenState::intercept_confirm || screen == ScreenState::connections ||
        screen == ScreenState::connection_confirm || screen == ScreenState::blocked;
    if (needs_signal && game.current_signal == nullptr)
        return text_of(screen) + " shows no signal";
    return std::nullopt;
}

// Whether the longer list is the shorter one followed only by items the hijack brings.
template <typename Item, typename Brought>
bool grew_only_by(const std::vector<Item> &saved, const std::vector<Item> &now,
                  Brought brought_by_hijack) {
    // saved must be a prefix of now: saved [a, b] and now [a, b, c] pass only if c is brought by
    // the hijack. Equal lists pass, since all_of over an empty tail is true.
    if (saved.size() > now.size() || !std::equal(saved.begin(), saved.end(), now.begin()))
        return false;
    return std::all_of(now.begin() + static_cast<std::ptrdiff_t>(saved.size()), now.end(),
                       brought_by_hijack);
}

} // namespace

std::optional<std::string> broken_screen_rule(const ZantoGame &game, FrameStart frame) {
    if (!is_screen(game.state()))
        return "the state is no screen: " + std::to_string(static_cast<int>(game.state()));
    const std::optional<ScreenState> beneath = game.screen_beneath();
    // Help and the settings always open over a screen, while key bindings may stand alone, so it
    // counts as opened over only when it has a screen beneath.
    const bool opened_over = game.state() == ScreenState::help ||
                             game.state() == ScreenState::settings ||
                             (game.state() == ScreenState::key_bindings && beneath.has_value());
    if (opened_over != beneath.has_value())
        return "only help, the settings and the key bindings are opened over another screen, "
               "help and the settings always";
    // A screen cannot return to itself or to a value that is no screen.
    if (beneath && (!is_screen(*beneath) || *beneath == game.state()))
        return text_of(game.state()) + " returns to " + text_of(*beneath);
    // All four checks are evaluated when the list is built; the first non-empty result wins, in
    // field, focus, index, subject order.
    for (auto rule : {broken_field_rule(game, frame), broken_focus_rule(game, frame),
                      broken_index_rule(game), broken_subject_rule(game)})
        if (rule)
            return rule;
    return std::nullopt;
}

std::optional<std::string> broken_save_rule(const ZantoGame &game, const SaveRecord &saved) {
    const SaveRecord now = game.engine.to_save();
    // Any mismatch in mask, tags, used-up signals, act or game-over means the save holds another
    // story, with no hijack allowance.
    if (saved.mask != now.mask || !(saved.tags == now.tags) || saved.consumed != now.consumed ||
        saved.act_index != now.act_index || saved.game_over != now.game_over)
        return "the save holds another story:\n" + save_text(saved) + "\nthe story is:\n" +
               save_text(now);
    // The hijack playing, or whose switchboard or blocked screen followed its broadcast.
    const Signal *hijack =
        game.playback_kind == PlaybackKind::hijack ? game.current_signal : nullptr;
    // A new note is allowed only when it equals the playing hijack's note.
    const auto hijack_note = [hijack](const std::string &note) {
        return hijack != nullptr && note == hijack->note;
    };
    // A new achievement is allowed only when its number appears in the hijack's list.
    const auto hijack_achievement = [hijack](int64_t number) {
        return hijack != nullptr &&
               std::count(hijack->achievements.begin(), hijack->achievements.end(), number) != 0;
    };
    if (!grew_only_by(saved.notes, now.notes, hijack_note) ||
        !grew_only_by(saved.achievements, now.achievements, hijack_achievement))
        return "the saved notes or achievements differ from the story's:\n" + save_text(saved) +
               "\nthe story is:\n" + save_text(now);
    return std::nullopt;
}

} // namespace zanto::soak
