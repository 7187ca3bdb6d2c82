#include "game/zanto_game.h"

#include "audio/name_clips.h"
#include "audio/sdl_mixer.h"
#include "canvas/canvas.h"
#include "files/save_file.h"
#include "game/data_places.h"
#include "speech/speech_dispatcher.h"

#include <SDL2/SDL_ttf.h>

#include <cstdlib>
#include <iostream>
#include <stdexcept>

namespace zanto {
namespace {

// How often the main menu looks whether the save file is still there, for CONTINUE.
constexpr uint64_t SAVE_CHECK_MS = 500;

} // namespace

const char *const HELP_SPEECH =
    "Keyboard controls. W A S D or arrow keys: move the receiver through the Aether. Tab or "
    "Shift plus Tab: jump to the next or previous signal. Enter or E: intercept, select, or "
    "confirm. Escape: cancel or go back. N opens notes. L opens achievements. Space: pause or "
    "resume transmission audio. R replays transmission audio. S skips transmission audio. F2 "
    "toggles voice and positional accessibility audio. F11 toggles full screen. Press F1, "
    "Enter, or Escape to close help. While this help screen is open, press R to read these "
    "controls again.";

bool restored_content_from_environment() {
    const char *value = std::getenv("ZANTO_RESTORED_CONTENT");
    return value == nullptr || std::string(value) != "0";
}

std::filesystem::path font_cache_file() {
    const char *cache = std::getenv("XDG_CACHE_HOME");
    const char *home = std::getenv("HOME");
    if (cache != nullptr && *cache == '/')
        return std::filesystem::path(cache) / "zanto" / "fonts";
    if (home != nullptr && *home == '/')
        return std::filesystem::path(home) / ".cache" / "zanto" / "fonts";
    return {};
}

GameSetup real_game_setup() {
    const DataPlaces places = find_data_places();
    GameSetup setup;
    setup.root = places.root;
    setup.save_file = save_file_path(places.packaged, places.root);
    setup.report = [](const std::string &fault) { std::cerr << "zanto: " << fault << std::endl; };
    setup.open_mixer = [] { return std::make_unique<SdlMixer>(); };
    setup.open_speech = [report = setup.report] {
        SpeechDispatcherSettings settings;
        settings.report = report;
        return std::make_unique<SpeechDispatcherOutput>(std::move(settings));
    };
    setup.font_cache = font_cache_file();
    setup.ticks = [] { return SDL_GetTicks64(); };
    setup.sleep = [](uint32_t ms) { SDL_Delay(ms); };
    setup.key_held = [](SDL_Scancode key) { return SDL_GetKeyboardState(nullptr)[key] != 0; };
    return setup;
}

ZantoGame::MediaSystem::MediaSystem() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
        throw std::runtime_error(std::string("cannot start SDL: ") + SDL_GetError());
    // Audio is started apart so a machine without sound still plays the game.
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    if (TTF_Init() != 0) {
        SDL_Quit();
        throw std::runtime_error(std::string("cannot start SDL_ttf: ") + TTF_GetError());
    }
}

ZantoGame::MediaSystem::~MediaSystem() {
    TTF_Quit();
    SDL_Quit();
}

ZantoGame::ZantoGame() : ZantoGame(real_game_setup()) {}

ZantoGame::ZantoGame(GameSetup setup)
    : setup_(std::move(setup)), mixer_(setup_.open_mixer()),
      canvas(std::make_unique<Canvas>(setup_.root, CanvasSetup{setup_.font_cache, setup_.report})),
      clock(setup_.ticks, setup_.sleep),
      restored_content(setup_.restored_content.value_or(restored_content_from_environment())),
      data(load_game_data(setup_.root / "data" / "game_data.json", restored_content)), engine(data),
      media(load_media_manifest(setup_.root / "data" / "media_manifest.json")), root(setup_.root),
      save_file(setup_.save_file) {
    if (!mixer_->is_open() && setup_.report)
        setup_.report("No audio output could be opened; the game plays without sound");
    const auto resolver = [this](const std::string &reference) { return audio_path(reference); };
    beacon = std::make_unique<Beacon>(*mixer_, resolver, setup_.report);
    access = std::make_unique<AccessAudio>(*mixer_, resolver, setup_.ticks, setup_.report);
    screen_reader = setup_.open_speech ? std::make_unique<ScreenReader>(setup_.open_speech())
                                       : std::make_unique<ScreenReader>();
    refresh_save_presence();
    access->speak({"mainmenu", "newgame"});
}

ZantoGame::~ZantoGame() = default;

std::optional<std::string> ZantoGame::audio_path(const std::string &reference) const {
    const auto path = resolve_audio(media, root, reference);
    return path ? std::optional<std::string>(path->string()) : std::nullopt;
}

void ZantoGame::save() {
    if (const auto failure = write_save_file(save_file, engine.to_save()))
        status_message(*failure);
    refresh_save_presence();
}

std::optional<std::string> ZantoGame::name_clip(const std::string &name) {
    const auto clip = find_name_clip(name);
    return clip ? std::optional<std::string>(*clip) : std::nullopt;
}

void ZantoGame::run() {
    bool first_frame = true;
    bool backgrounds_waiting = true;
    while (running) {
        const uint64_t elapsed = first_frame ? clock.lap() : clock.tick(FRAMES_PER_SECOND);
        const double dt = frame_seconds(elapsed);
        SDL_Event event;
        while (SDL_PollEvent(&event))
            handle_event(event);
        update(dt);
        draw();
        // One background a frame, while the player is still looking at the first screen.
        if (backgrounds_waiting)
            backgrounds_waiting = canvas->load_next_background();
        first_frame = false;
    }
}

void ZantoGame::handle_event(const SDL_Event &event) {
    if (event.type == SDL_QUIT) {
        running = false;
        return;
    }
    if (event.type != SDL_KEYDOWN || event.key.repeat != 0)
        return;
    handle_key(event.key.keysym);
}

void ZantoGame::handle_key(const SDL_Keysym &key) {
    switch (key.sym) {
    case SDLK_F11:
        canvas->toggle_fullscreen();
        return;
    case SDLK_F2:
        toggle_accessibility_audio();
        return;
    case SDLK_F1:
        if (state == ScreenState::help)
            close_help();
        else
            open_help();
        return;
    default:
        break;
    }
    switch (state) {
    case ScreenState::menu:
        return handle_menu_key(key.sym);
    case ScreenState::aether:
        return handle_aether_key(key);
    case ScreenState::intercept_confirm:
        return handle_yes_no_key(key.sym, &ZantoGame::accept_intercept,
                                 &ZantoGame::decline_intercept);
    case ScreenState::connections:
        return handle_connections_key(key.sym);
    case ScreenState::connection_confirm:
        return handle_yes_no_key(key.sym, &ZantoGame::start_connection_audio,
                                 &ZantoGame::return_to_switchboard);
    case ScreenState::playback:
        return handle_playback_key(key.sym);
    case ScreenState::notes:
    case ScreenState::achievements:
        return handle_list_key(key.sym);
    case ScreenState::help:
        return handle_help_key(key.sym);
    case ScreenState::credits:
        return handle_credits_key(key.sym);
    case ScreenState::blocked:
        return handle_blocked_key(key.sym);
    }
}

void ZantoGame::toggle_accessibility_audio() {
    access->set_enabled(!access->enabled());
    status_message(std::string("Accessibility audio ") + (access->enabled() ? "on" : "off"));
}

std::vector<GuideNode> ZantoGame::guide_nodes() {
    std::vector<GuideNode> nodes;
    for (const Signal *signal : engine.state().active)
        nodes.push_back({signal->path_id, signal_position(*signal)});
    return nodes;
}

void ZantoGame::update(double dt) {
    if (state == ScreenState::aether)
        field_step(dt);
    const bool in_aether = state == ScreenState::aether;
    const std::vector<GuideNode> nodes = guide_nodes();
    access->update_guides(player, nodes, in_aether);
    access->update_environment(player, nodes, in_aether);
    access->update_voice();
    flush_screen_reader_announcement();
    if (state == ScreenState::playback && !playback_paused)
        playback_step();
    if (state == ScreenState::menu && now() - save_checked_at_ >= SAVE_CHECK_MS) {
        refresh_save_presence();
        menu_options();
    }
    if (!status.empty() && now() > status_until)
        status.clear();
}

void ZantoGame::flush_screen_reader_announcement() {
    if (pending_screen_reader_announcement.empty() || !access->voice_idle())
        return;
    const std::string text = std::move(pending_screen_reader_announcement);
    pending_screen_reader_announcement.clear();
    screen_reader->speak(text);
}

void ZantoGame::status_message(const std::string &message, uint64_t duration_ms) {
    status = message;
    status_until = now() + duration_ms;
}

void ZantoGame::draw() {
    draw_state();
    if (!status.empty())
        canvas->draw_status(status);
    canvas->present();
}

void ZantoGame::draw_state() {
    switch (state) {
    case ScreenState::menu:
        return draw_menu();
    case ScreenState::aether:
        return draw_aether();
    case ScreenState::intercept_confirm:
        return draw_intercept_confirm();
    case ScreenState::connections:
        return draw_connections();
    case ScreenState::connection_confirm:
        return draw_connection_confirm();
    case ScreenState::playback:
        return draw_playback();
    case ScreenState::notes:
        return draw_notes();
    case ScreenState::achievements:
        return draw_achievements();
    case ScreenState::help:
        return draw_help();
    case ScreenState::credits:
        return draw_credits();
    case ScreenState::blocked:
        return draw_blocked();
    }
}

} // namespace zanto
