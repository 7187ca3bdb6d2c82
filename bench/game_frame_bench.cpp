// Whole frames of the game itself, update and draw with presentation, on the shipped story and
// backgrounds: the busiest screens the game has, each with a status message showing.
#include "bench_game.h"
#include "frame_bench.h"

namespace zanto::bench {
namespace {

ZantoGame &bench_game() {
    static ZantoGame *game =
        make_bench_game([] { return SDL_GetTicks64(); }, "zanto-bench-save.json");
    return *game;
}

// Four signals of the shipped story on the field with the receiver on the first one.
void four_signals_one_targeted(ZantoGame &game) {
    put_four_signals_on_field(game);
    const Point target = game.signal_position(*game.engine.state().active.front());
    game.player = {static_cast<double>(target.x), static_cast<double>(target.y)};
}

// The switchboard of the first signal with four connections on its ring, the second selected.
void switchboard_of_four(ZantoGame &game) {
    four_signals_one_targeted(game);
    game.current_signal = game.engine.state().active.front();
    game.connections = game.current_signal->connections;
    game.connections.resize(4, game.connections.front());
    game.connection_index = 1;
    game.show(ScreenState::connections);
}

// A conversation on the playback screen, held paused so the frames keep showing it.
void conversation_playing(ZantoGame &game) {
    switchboard_of_four(game);
    game.playback_kind = PlaybackKind::connection;
    game.playback_paused = true;
    game.show(ScreenState::playback);
}

FrameCase game_case(std::function<void(ZantoGame &)> set_up) {
    return {[set_up]() -> Canvas & {
                ZantoGame &game = bench_game();
                set_up(game);
                return *game.canvas;
            },
            [] {
                ZantoGame &game = bench_game();
                game.status_message("Accessibility audio on");
                game.update(1.0 / 60.0);
                game.draw();
            }};
}

void on_screen(ScreenState state, ZantoGame &game) {
    game.show(state);
}

const bool game_frames_registered =
    (register_frame_case("GameMenuFrame",
                         game_case([](ZantoGame &game) { on_screen(ScreenState::menu, game); })),
     register_frame_case("GameHelpFrame",
                         game_case([](ZantoGame &game) { on_screen(ScreenState::help, game); })),
     register_frame_case("GameAetherFrame", game_case(four_signals_one_targeted)),
     register_frame_case("GameSwitchboardFrame", game_case(switchboard_of_four)),
     register_frame_case("GamePlaybackFrame", game_case(conversation_playing)), true);

} // namespace
} // namespace zanto::bench
