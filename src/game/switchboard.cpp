// The switchboard: the eligible connections of an intercepted signal or of a radio hijack on a
// ring, the preferred one selected first. The player picks one and confirms it on its prompt.
#include "canvas/canvas.h"
#include "game/switchboard_ring.h"
#include "game/zanto_game.h"

namespace zanto {
namespace {

constexpr SDL_Color IDLE_NODE{82, 145, 151, 255};

} // namespace

int64_t ZantoGame::_preferred_index(const Signal &signal) const {
    return static_cast<int64_t>(StoryEngine::preferred_index(signal, connections));
}

std::string ZantoGame::connection_label(const Connection &connection) {
    return connection.name.value_or("Unknown");
}

const Connection *ZantoGame::selected_connection() const {
    if (connection_index < 0 || static_cast<size_t>(connection_index) >= connections.size())
        return nullptr;
    return &connections[static_cast<size_t>(connection_index)];
}

void ZantoGame::announce_switchboard() {
    const Connection *selected = selected_connection();
    if (selected == nullptr)
        return;
    std::vector<std::string> clips{"switchboardmode", "possible connections"};
    if (const auto clip = name_clip(selected->name.value_or("")))
        clips.push_back(*clip);
    access->speak(clips);
    pending_screen_reader_announcement.clear();
}

void ZantoGame::announce_connection_selection() {
    const Connection *selected = selected_connection();
    if (selected == nullptr)
        return;
    access->speak_name(selected->name.value_or(""));
    pending_screen_reader_announcement.clear();
}

void ZantoGame::move_connection_selection(int step) {
    const auto count = static_cast<int64_t>(connections.size());
    if (count == 0)
        return;
    connection_index = ((connection_index + step) % count + count) % count;
    access->play_sfx("bwomp1");
    announce_connection_selection();
}

void ZantoGame::cancel_connections() {
    if (current_signal != nullptr && !current_signal->hijack)
        engine.cancel_normal_signal(*current_signal);
    current_signal = nullptr;
    connections.clear();
    state = ScreenState::aether;
    access->speak({"aethermode"});
    check_hijack();
}

void ZantoGame::handle_connections_key(SDL_Keycode key) {
    switch (key) {
    case SDLK_LEFT:
    case SDLK_a:
    case SDLK_UP:
    case SDLK_w:
        move_connection_selection(-1);
        return;
    case SDLK_RIGHT:
    case SDLK_d:
    case SDLK_DOWN:
    case SDLK_s:
    case SDLK_TAB:
        move_connection_selection(1);
        return;
    case SDLK_RETURN:
    case SDLK_e:
        confirm_index = 0;
        state = ScreenState::connection_confirm;
        announce_connection_confirmation();
        return;
    case SDLK_ESCAPE:
        cancel_connections();
        return;
    default:
        return;
    }
}

void ZantoGame::draw_connections() {
    canvas->background();
    const std::string caller =
        current_signal != nullptr ? current_signal->user_name.value_or("UNKNOWN") : "UNKNOWN";
    canvas->draw_header("SWITCHBOARD", "Choose a connection for " + caller);
    for (size_t k = 0; k < connections.size(); ++k) {
        const bool selected = static_cast<int64_t>(k) == connection_index;
        const SDL_Color color = selected ? CYAN : IDLE_NODE;
        const Point node = switchboard_node(k, connections.size());
        canvas->circle({node.x, node.y}, selected ? 40 : 30, color, 2);
        canvas->text(connection_label(connections[k]), {node.x, node.y}, canvas->small(), color,
                     true);
    }
    if (const Connection *selected = selected_connection())
        canvas->text("CONNECT WITH " + connection_label(*selected), {512, 520}, canvas->font(),
                     CYAN, true);
    canvas->text("\u2190/\u2192 choose   \u2022   Enter connect   \u2022   Esc return to Aether",
                 {512, 552}, canvas->tiny(), PALE, true);
}

} // namespace zanto
