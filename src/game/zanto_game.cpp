#include "game/zanto_game.h"

#include "audio/sdl_mixer.h"
#include "canvas/canvas.h"
#include "files/save_file.h"
#include "game/data_places.h"

#include <SDL2/SDL_ttf.h>

#include <cstdlib>
#include <stdexcept>

namespace zanto {

const char *const HELP_SPEECH =
    "Keyboard controls. W A S D or arrow keys: move the receiver through the Aether. Tab or "
    "Shift plus Tab: jump to the next or previous signal. Enter or E: intercept, select, or "
    "confirm. Escape: cancel or go back. N opens notes. L opens achievements. Space: pause or "
    "resume transmission audio. R replays transmission audio. S skips transmission audio. F2 "
    "toggles voice and positional accessibility audio. F11 toggles full screen. Press F1, "
    "Enter, or Escape to close help. While this help screen is open, press R to read these "
    "controls again.";

const char *const CREDITS_SPEECH =
    "Transmission complete. You reached the end of ZANTO. ZANTO was made by the Skelda Port "
    "radio crew in 2026. This desktop edition plays by ear or by eye, with voice prompts, "
    "positional tones and your screen reader. Press Enter or Escape to return to the main "
    "menu. Press R to read the credits again.";

bool restored_content_from_environment() {
    const char *value = std::getenv("ZANTO_RESTORED_CONTENT");
    return value == nullptr || std::string(value) != "0";
}

GameSetup real_game_setup() {
    const DataPlaces places = find_data_places();
    GameSetup setup;
    setup.root = places.root;
    setup.save_file = save_file_path(places.packaged, places.root);
    setup.open_mixer = [] { return std::make_unique<SdlMixer>(); };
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
      canvas(std::make_unique<Canvas>(setup_.root)), clock(setup_.ticks, setup_.sleep),
      restored_content(setup_.restored_content.value_or(restored_content_from_environment())),
      data(load_game_data(setup_.root / "data" / "game_data.json", restored_content)), engine(data),
      media(load_media_manifest(setup_.root / "data" / "media_manifest.json")), root(setup_.root),
      save_file(setup_.save_file) {
    if (mixer_->is_open())
        beacon_channel = 1;
    access = std::make_unique<AccessAudio>(
        *mixer_, [this](const std::string &reference) { return audio_path(reference); },
        setup_.ticks);
    screen_reader = setup_.open_speech ? std::make_unique<ScreenReader>(setup_.open_speech())
                                       : std::make_unique<ScreenReader>();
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
}

void ZantoGame::run() {
    while (running) {
        const double dt = frame_seconds(clock.tick(FRAMES_PER_SECOND));
        SDL_Event event;
        while (SDL_PollEvent(&event))
            handle_event(event);
        update(dt);
        draw();
    }
}

void ZantoGame::handle_event(const SDL_Event &event) {
    if (event.type == SDL_QUIT) {
        running = false;
        return;
    }
    if (event.type != SDL_KEYDOWN || event.key.repeat != 0)
        return;
    handle_key(event.key.keysym.sym);
}

void ZantoGame::handle_key(SDL_Keycode key) {
    switch (key) {
    case SDLK_F11:
        canvas->toggle_fullscreen();
        return;
    case SDLK_F2:
        toggle_accessibility_audio();
        return;
    case SDLK_F1:
        if (state == screen_state::HELP)
            close_help();
        else
            open_help();
        return;
    default:
        break;
    }
    if (state == screen_state::MENU)
        handle_menu_key(key);
    else if (state == screen_state::HELP)
        handle_help_key(key);
}

void ZantoGame::toggle_accessibility_audio() {
    access->set_enabled(!access->enabled());
    status_message(std::string("Accessibility audio ") + (access->enabled() ? "on" : "off"));
}

std::vector<GuideNode> ZantoGame::guide_nodes() const {
    std::vector<GuideNode> nodes;
    for (const Signal *signal : engine.active) {
        const auto slot = node_positions.find(signal->path_id);
        if (slot != node_positions.end())
            nodes.push_back({signal->path_id, slot->second});
    }
    return nodes;
}

void ZantoGame::update(double) {
    const bool in_aether = state == screen_state::AETHER;
    const std::vector<GuideNode> nodes = guide_nodes();
    access->update_guides(player, nodes, in_aether);
    access->update_environment(player, nodes, in_aether);
    access->update_voice();
    flush_screen_reader_announcement();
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
    using DrawEntry = void (ZantoGame::*)();
    static const std::map<std::string, DrawEntry, std::less<>> entries = {
        {screen_state::MENU, &ZantoGame::draw_menu},
        {screen_state::AETHER, &ZantoGame::draw_aether},
        {screen_state::INTERCEPT_CONFIRM, &ZantoGame::draw_intercept_confirm},
        {screen_state::CONNECTIONS, &ZantoGame::draw_connections},
        {screen_state::CONNECTION_CONFIRM, &ZantoGame::draw_connection_confirm},
        {screen_state::PLAYBACK, &ZantoGame::draw_playback},
        {screen_state::NOTES, &ZantoGame::draw_notes},
        {screen_state::ACHIEVEMENTS, &ZantoGame::draw_achievements},
        {screen_state::HELP, &ZantoGame::draw_help},
        {screen_state::CREDITS, &ZantoGame::draw_credits},
        {screen_state::BLOCKED, &ZantoGame::draw_blocked},
    };
    (this->*entries.at(state))();
}

} // namespace zanto
