/*
 * Runs the switchboard screen over game.connections, with game.connection_index as the selected
 * one. Arrow keys and Tab move the selection round the ring with wraparound and speak the chosen
 * name. The intercept key moves on to the connection prompt, and Escape drops the current signal
 * and returns to the field. Drawing places each connection with switchboard_node and labels it
 * with connection_label, while describe() gives the same state as a sentence.
 */
#include "game/switchboard.h"

#include "canvas/canvas.h"
#include "game/switchboard_ring.h"
#include "game/zanto_game.h"

namespace zanto {
namespace {

// Nothing is said when no connection is selected. Pending screen reader text is cleared so only
// these clips are heard, and the selected name's clip is added only when one is found.
void announce_switchboard(ZantoGame &game) {
    const Connection *selected = game.selected_connection();
    if (selected == nullptr)
        return;
    std::vector<std::string> clips{"switchboardmode", "possible connections"};
    if (const auto clip = ZantoGame::name_clip(selected->name.value_or("")))
        clips.push_back(*clip);
    game.pending_screen_reader_announcement.clear();
    game.say(clips);
}

// Used after a move or on returning from the prompt: only the name is said, and any pending screen
// reader text is dropped.
void announce_connection_selection(ZantoGame &game) {
    const Connection *selected = game.selected_connection();
    if (selected == nullptr)
        return;
    game.say_name(selected->name.value_or(""));
    game.pending_screen_reader_announcement.clear();
}

void move_connection_selection(ZantoGame &game, int step) {
    const auto count = static_cast<int64_t>(game.connections.size());
    if (count == 0)
        return;
    // The double modulo wraps both ways: with 3 connections, -1 from index 0 gives ((0 - 1) % 3 +
    // 3) % 3 = 2.
    game.connection_index = ((game.connection_index + step) % count + count) % count;
    game.access->play_sfx("bwomp1");
    announce_connection_selection(game);
}

// Escape: back to the field; a normal signal's tag changes are taken back, while a hijack stays
// queued and breaks in again.
void leave_switchboard(ZantoGame &game) {
    if (game.current_signal != nullptr && !game.current_signal->hijack)
        game.engine.cancel_normal_signal(*game.current_signal);
    // Clearing the signal and the connections leaves the field with no transmission under way.
    game.current_signal = nullptr;
    game.connections.clear();
    game.go_to(ScreenState::aether);
}

std::string caller_of(const ZantoGame &game) {
    return game.current_signal != nullptr ? game.current_signal->user_name.value_or("UNKNOWN")
                                          : "UNKNOWN";
}

// A label wider than the inside of its node would be crossed by the ring: it stands on a plate
// of the ground's colour, which breaks the ring where the letters are.
void draw_node_label(Canvas &canvas, const std::string &label, Point node, int radius,
                     SDL_Color color) {
    constexpr int PLATE_MARGIN = 4;
    constexpr int RING_WIDTH = 2;
    int width = 0;
    int height = 0;
    // A plate is drawn only when measuring succeeds (TTF_SizeUTF8 returns 0) and the label plus
    // both margins reaches the ring's inner width. At radius 30 that width is 56, so a 48-pixel
    // label already gets a plate. The plate is as tall as the text and centred on the node.
    if (TTF_SizeUTF8(canvas.small(), label.c_str(), &width, &height) == 0 &&
        width + 2 * PLATE_MARGIN >= 2 * (radius - RING_WIDTH))
        canvas.rounded_box({node.x - width / 2 - PLATE_MARGIN, node.y - height / 2,
                            width + 2 * PLATE_MARGIN, height},
                           PLATE_MARGIN, DARK);
    canvas.text(label, {node.x, node.y}, canvas.small(), color, true);
}

// Shift is looked at only on the field: here Tab and Shift+Tab both choose the next connection.
bool jumps(const Press &press) {
    return press.is(Action::next_signal) || press.is(Action::previous_signal);
}

class SwitchboardScreen : public Screen {
public:
    // Returning from the confirmation prompt says only the selected name; any other arrival says
    // the full switchboard introduction.
    void enter(ZantoGame &game, Arrival arrival) override {
        if (arrival.from == ScreenState::connection_confirm)
            announce_connection_selection(game);
        else
            announce_switchboard(game);
    }

    void resume(ZantoGame &game) override { game.say({"switchboardmode"}); }

    // Left and Up step back; Right, Down and either Tab step forward; keys with no branch are
    // ignored.
    void key(ZantoGame &game, const Press &press) override {
        if (press.is(Action::move_left) || press.is(Action::move_up))
            move_connection_selection(game, -1);
        else if (press.is(Action::move_right) || press.is(Action::move_down) || jumps(press))
            move_connection_selection(game, 1);
        else if (press.is(Action::intercept))
            game.go_to(ScreenState::connection_confirm);
        else if (press.is(Action::back))
            leave_switchboard(game);
    }

    void draw(const ZantoGame &game, Canvas &canvas) const override {
        canvas.background();
        canvas.draw_header("SWITCHBOARD", "Choose a connection for " + caller_of(game));
        const std::vector<Connection> &connections = game.connections;
        for (size_t k = 0; k < connections.size(); ++k) {
            const bool selected = static_cast<int64_t>(k) == game.connection_index;
            const SDL_Color color = selected ? CYAN : IDLE_NODE;
            const Point node = switchboard_node(k, connections.size());
            // The selected node is drawn larger, which also raises the width at which its label
            // needs a plate.
            const int radius = selected ? 40 : 30;
            canvas.circle({node.x, node.y}, radius, color, 2);
            draw_node_label(canvas, connection_label(connections[k]), node, radius, color);
        }
        if (const Connection *selected = game.selected_connection())
            canvas.text("CONNECT WITH " + connection_label(*selected), {512, 520}, canvas.font(),
                        CYAN, true);
        const KeyBindings &keys = game.key_bindings();
        canvas.text(keys.hint({Action::move_left, Action::move_right}, "\u2190/\u2192") +
                        " choose   \u2022   " + keys.hint({Action::intercept}, "Enter") +
                        " connect   \u2022   " + keys.hint({Action::back}, "Esc") +
                        " return to Aether",
                    {512, 552}, canvas.tiny(), PALE, true);
    }

    // E.g. "Switchboard for UNKNOWN. Unknown selected, 1 of 1." when neither signal nor connection
    // has a name; the position is 1-based.
    std::string describe(const ZantoGame &game) const override {
        const Connection *selected = game.selected_connection();
        std::string sentence = "Switchboard for " + caller_of(game) + ". ";
        if (selected == nullptr)
            return sentence + "No connection selected.";
        return sentence + connection_label(*selected) + " selected, " +
               std::to_string(game.connection_index + 1) + " of " +
               std::to_string(game.connections.size()) + ".";
    }

    const char *help_clip() const override { return "switchboardhelp"; }
};

} // namespace

std::unique_ptr<Screen> make_switchboard_screen() {
    return std::make_unique<SwitchboardScreen>();
}

// An empty but present name is returned as it is.
std::string connection_label(const Connection &connection) {
    return connection.name.value_or("Unknown");
}

} // namespace zanto
