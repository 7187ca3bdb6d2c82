/*
 * Builds and runs the game from a GameSetup, which real_game_setup fills from the environment or a
 * caller passes in, naming the files, clock, sound, speech and keyboard hooks. The constructor
 * loads the story on another thread while the window opens, draws the menu, then opens sound and
 * speech and applies the settings. run polls events each frame, routes presses to global actions
 * or the current screen, updates and draws. Screen changes are queued and applied after each event
 * and each update, and the say methods remember a closure so say_again repeats the last thing
 * spoken.
 */
#include "game/zanto_game.h"

#include "audio/mixer_library.h"
#include "audio/sdl_mixer.h"
#include "canvas/canvas.h"
#include "canvas/picture_memory.h"
#include "files/save_file.h"
#include "files/settings_file.h"
#include "game/data_places.h"
#include "game/menu.h"
#include "game/story_folder.h"
#include "speech/speech_dispatcher.h"
#include "text/name_clips.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

namespace zanto {
namespace {

// The volume each mixer channel follows besides the master volume: the beacon goes with the
// guide tones, the proximity noise with the ambient loop.
std::optional<Volume> channel_volume(int channel) {
    // Channels not listed follow only the master volume.
    switch (channel) {
    case Beacon::CHANNEL:
    case AccessAudio::HORIZONTAL_CHANNEL:
    case AccessAudio::VERTICAL_CHANNEL:
        return Volume::guides;
    case AccessAudio::VOICE_CHANNEL:
        return Volume::voice;
    case AccessAudio::SFX_CHANNEL:
        return Volume::effects;
    case AccessAudio::AMBIENT_CHANNEL:
    case AccessAudio::PROXIMITY_CHANNEL:
        return Volume::ambient;
    default:
        return std::nullopt;
    }
}

std::filesystem::path story_folder_of(const GameSetup &setup) {
    // Without a story folder the story is read from the root's "data" folder.
    return setup.story.empty() ? setup.root / "data" : setup.story;
}

bool restored_content_of(const GameSetup &setup) {
    // A value in the setup overrides the environment.
    return setup.restored_content.value_or(restored_content_from_environment());
}

// The window and its canvas, reading already the menu's picture, which the first frame shows.
std::unique_ptr<Canvas> open_canvas(const GameSetup &setup) {
    auto canvas = std::make_unique<Canvas>(setup.root, CanvasSetup{setup.font_cache, setup.report});
    canvas->prefetch_background(MENU_BACKGROUND);
    return canvas;
}

void apply_volumes(GainMixer &mixer, const Settings &settings) {
    const double master = settings.gain(Volume::master);
    for (int channel = 0; channel < Mixer::CHANNEL_COUNT; ++channel) {
        const std::optional<Volume> own = channel_volume(channel);
        // Each channel's gain is the master times its own volume: master 0.5 and voice 0.8 give
        // the voice channel 0.4.
        mixer.set_gain(channel, master * (own ? settings.gain(*own) : 1.0));
    }
    mixer.set_music_gain(master * settings.gain(Volume::music));
}

} // namespace

bool restored_content_from_environment() {
    const char *value = std::getenv("ZANTO_RESTORED_CONTENT");
    // Unset or any value but "0" turns it on; only "0" turns it off.
    return value == nullptr || std::string(value) != "0";
}

std::filesystem::path font_cache_file() {
    const char *cache = std::getenv("XDG_CACHE_HOME");
    const char *home = std::getenv("HOME");
    // Only absolute paths are used; XDG_CACHE_HOME wins over HOME, and with neither the result is
    // an empty path.
    if (cache != nullptr && *cache == '/')
        return std::filesystem::path(cache) / "zanto" / "fonts";
    if (home != nullptr && *home == '/')
        return std::filesystem::path(home) / ".cache" / "zanto" / "fonts";
    return {};
}

GameSetup real_game_setup(const std::filesystem::path &story) {
    const DataPlaces places = find_data_places();
    GameSetup setup;
    setup.root = places.root;
    // Without a story the save file sits where save_file_path puts it; with one it comes from
    // story_save_file.
    setup.save_file =
        story.empty() ? save_file_path(places.packaged, places.root) : story_save_file(story);
    setup.story = story;
    setup.watch_story = !story.empty();
    setup.report = [](const std::string &fault) { std::cerr << "zanto: " << fault << std::endl; };
    setup.open_mixer = [] { return std::make_unique<SdlMixer>(); };
    // The sound library loads on its own thread while the window and the story are made.
    setup.start_loading_mixer = start_loading_mixer_library;
    // The speech output is made only when open_sound calls this, and it reports faults through a
    // copy of the same report function.
    setup.open_speech = [report = setup.report] {
        SpeechDispatcherSettings settings;
        settings.report = report;
        return std::make_unique<SpeechDispatcherOutput>(std::move(settings));
    };
    setup.font_cache = font_cache_file();
    setup.settings_file = settings_file_path();
    setup.ticks = [] { return SDL_GetTicks64(); };
    setup.sleep = [](uint32_t ms) { SDL_Delay(ms); };
    setup.key_held = [](SDL_Scancode key) { return SDL_GetKeyboardState(nullptr)[key] != 0; };
    return setup;
}

ZantoGame::MediaSystem::MediaSystem() {
    place_pictures_on_huge_pages();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
        throw std::runtime_error(std::string("cannot start SDL: ") + SDL_GetError());
    // A throwing constructor never runs its destructor, so SDL is shut down here by hand before
    // the throw.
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

// data and media are both moved out of loaded_story(), which waits once for the background load
// and rethrows any fault the loader threw; engine is built on data once it is filled.
ZantoGame::ZantoGame(GameSetup setup)
    : setup_(std::move(setup)), story_loading_(start_loading()), canvas(open_canvas(setup_)),
      clock(setup_.ticks, setup_.sleep), restored_content(restored_content_of(setup_)),
      story_folder(story_folder_of(setup_)), data(std::move(loaded_story().data)), engine(data),
      media(std::move(loaded_story().media)), root(setup_.root), save_file(setup_.save_file) {
    // With data and media moved out, the kept story is dropped.
    loaded_story_.reset();
    const std::vector<std::string> setting_faults = read_settings();
    apply_look();
    // One screen object per ScreenState, in the enum's order, so screen() can index them by the
    // state's value.
    for (size_t each = 0; each < SCREEN_COUNT; ++each)
        screen_objects_.push_back(make_screen(static_cast<ScreenState>(each)));
    save_lock.claim(save_file.parent_path()); // a copy started later on this folder won't save
    index_unvoiced_texts();
    if (setup_.watch_story)
        story_look_ = look_at_story(story_folder);
    // The menu is shown while the sound output opens, which waits for SDL2_mixer to load.
    select_first_option(*this);
    draw();
    open_sound();
    // apply_settings uses the mixer and accessibility audio, and the setting faults are spoken, so
    // both wait until open_sound has made the mixer, access audio and screen reader.
    apply_settings(Announce::no);
    for (const std::string &fault : setting_faults) {
        report(fault);
        status_message(fault);
    }
    say_main_menu(*this);
}

void ZantoGame::open_sound() {
    // SDL's audio (started by the mixer) and controllers are started once the menu is shown,
    // each on its own, so that a machine without them still plays the game.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    mixer_ = std::make_unique<GainMixer>(setup_.open_mixer());
    // A mixer that fails to open is kept, and the game goes on without sound.
    if (!mixer_->is_open() && setup_.report)
        setup_.report("No audio output could be opened; the game plays without sound");
    // Beacon and accessibility audio find their sound files through the story's media.
    const auto resolver = [this](const std::string &reference) { return audio_path(reference); };
    beacon = std::make_unique<Beacon>(*mixer_, resolver, setup_.report);
    access = std::make_unique<AccessAudio>(*mixer_, resolver, setup_.ticks, setup_.report);
    screen_reader = setup_.open_speech ? std::make_unique<ScreenReader>(setup_.open_speech())
                                       : std::make_unique<ScreenReader>();
}

ZantoGame::~ZantoGame() = default;

std::future<ZantoGame::LoadedStory> ZantoGame::start_loading() {
    // The loader captures copies of the paths and flag, so the thread never reads the game object
    // while it is still being built.
    auto story =
        std::async(std::launch::async, [root = setup_.root, folder = story_folder_of(setup_),
                                        restored = restored_content_of(setup_)] {
            GameData data = load_game_data(folder / "game_data.json", restored);
            return LoadedStory{std::move(data), load_story_media(root, folder)};
        });
    // Second: while a library loads, the loader holds back every thread being started.
    if (setup_.start_loading_mixer)
        setup_.start_loading_mixer();
    return story;
}

ZantoGame::LoadedStory &ZantoGame::loaded_story() {
    // A future yields its value only once, so the first call waits and keeps the story and later
    // calls return the kept one.
    if (!loaded_story_)
        loaded_story_.emplace(story_loading_.get());
    return *loaded_story_;
}

std::optional<std::string> ZantoGame::audio_path(const std::string &reference) const {
    const auto path = media.resolve(reference);
    return path ? std::optional<std::string>(path->string()) : std::nullopt;
}

std::vector<std::string> ZantoGame::read_settings() {
    // With no settings file the defaults stay and nothing is reported.
    if (setup_.settings_file.empty())
        return {};
    SettingsRead read = read_settings_file(setup_.settings_file);
    settings = std::move(read.settings);
    std::vector<std::string> faults;
    // Key bindings are replaced only when the settings hold some; faults in them are collected,
    // and the file's own message, if any, goes first.
    if (!settings.keys.empty())
        key_bindings_ = KeyBindings::from_json(settings.keys, faults);
    if (read.message)
        faults.insert(faults.begin(), *read.message);
    return faults;
}

void ZantoGame::set_key_bindings(KeyBindings bindings) {
    key_bindings_ = std::move(bindings);
    // Bindings are copied into the settings so that settings_changed writes them with the rest.
    settings.keys = key_bindings_.to_json();
    settings_changed();
}

void ZantoGame::apply_settings(Announce announce) {
    apply_volumes(*mixer_, settings);
    apply_look();
    controllers_.set_enabled(settings.controller);
    // Accessibility audio is switched only when it differs from the setting, so reapplying
    // unchanged settings announces nothing.
    if (access->enabled() != settings.accessibility_audio)
        access->set_enabled(settings.accessibility_audio, announce == Announce::yes);
}

void ZantoGame::apply_look() {
    canvas->set_high_contrast(settings.high_contrast);
    canvas->set_large_text(settings.large_text);
    canvas->set_fullscreen(settings.fullscreen);
}

void ZantoGame::settings_changed() {
    apply_settings(Announce::yes);
    if (setup_.settings_file.empty())
        return;
    // A failed write plays the failure cue and shows the message; the settings already applied
    // stay in effect.
    if (const auto failure = write_settings_file(setup_.settings_file, settings))
        failure_message(*failure);
}

void ZantoGame::play_music_sample(const std::string &reference) {
    if (const std::optional<std::string> path = audio_path(reference))
        mixer_->play_music(*path);
}

void ZantoGame::save() {
    if (const auto failure = write_save_file(save_file, engine.to_save(), save_lock))
        failure_message(*failure);
    // Presence is checked again even when the write failed.
    refresh_save_presence();
}

void ZantoGame::refresh_save_presence() {
    std::error_code ignored;
    // The error_code overload never throws; a path that cannot be checked counts as no save.
    save_exists_ = std::filesystem::exists(save_file, ignored);
    save_checked_at_ = now();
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
        // All pending events are handled before the frame's update, each followed by its screen
        // changes.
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
    // Key repeats are ignored: only the first press of a held key counts.
    if (Controllers::is_controller_event(event))
        handle_controller_event(event);
    else if (event.type == SDL_KEYDOWN && event.key.repeat == 0)
        handle_press(key_bindings_.press(event.key.keysym));
    // Changes are applied after each event, so the next event in the same frame reaches the new
    // screen.
    make_screen_changes();
}

void ZantoGame::handle_controller_event(const SDL_Event &event) {
    const Controllers::Outcome outcome = controllers_.handle(event);
    if (!outcome.news.empty())
        status_message(outcome.news);
    if (outcome.press)
        handle_press(*outcome.press);
}

void ZantoGame::handle_press(const Press &press) {
    // A screen that takes every key gets even the global actions such as fullscreen or help; help
    // pressed on the help screen closes it instead of opening another.
    if (current_screen().takes_every_key(*this))
        current_screen().key(*this, press);
    else if (press.is(Action::fullscreen))
        toggle_fullscreen();
    else if (press.is(Action::access_audio))
        toggle_accessibility_audio();
    else if (press.is(Action::say_again))
        say_again();
    else if (press.is(Action::where_am_i))
        say_text(describe());
    else if (press.is(Action::reload_story))
        reload_story();
    else if (press.is(Action::help) && state() == ScreenState::help)
        close_over();
    else if (press.is(Action::help))
        open_over(ScreenState::help);
    else
        current_screen().key(*this, press);
}

bool ZantoGame::action_held(Action action) const {
    const std::vector<KeyChord> &keys = key_bindings_.keys(action);
    // An action is held when any controller holds it or any key bound to it is down, checked
    // through that key's scancode.
    return controllers_.held(action) ||
           std::any_of(keys.begin(), keys.end(), [this](const KeyChord &chord) {
               return setup_.key_held(SDL_GetScancodeFromKey(chord.key));
           });
}

void ZantoGame::go_to(ScreenState next, Announce announce) {
    // Changes are only queued here; make_screen_changes applies them in order.
    screen_changes_.push_back({ScreenChange::Kind::replace, next, announce});
}

void ZantoGame::open_over(ScreenState next) {
    screen_changes_.push_back({ScreenChange::Kind::open_over, next, Announce::yes});
}

void ZantoGame::close_over() {
    // The state given here is not read when the change is made.
    screen_changes_.push_back({ScreenChange::Kind::close_over, state(), Announce::yes});
}

void ZantoGame::make_screen_changes() {
    // A leave, enter or resume that queues more changes runs inside this loop; the guard stops a
    // nested call from applying them, so the outer loop applies them in order.
    if (making_screen_changes_)
        return;
    making_screen_changes_ = true;
    while (!screen_changes_.empty()) {
        const ScreenChange change = screen_changes_.front();
        screen_changes_.pop_front();
        make_screen_change(change);
    }
    making_screen_changes_ = false;
}

void ZantoGame::make_screen_change(const ScreenChange &change) {
    const ScreenState from = state();
    switch (change.kind) {
    case ScreenChange::Kind::replace:
        // leave is told which screen comes next, and enter which one came before and whether to
        // announce.
        current_screen().leave(*this, change.next);
        screens_ = {change.next};
        current_screen().enter(*this, {from, change.announce});
        return;
    case ScreenChange::Kind::open_over:
        current_screen().leave(*this, change.next);
        screens_.push_back(change.next);
        current_screen().enter(*this, {from, change.announce});
        return;
    case ScreenChange::Kind::close_over:
        // Closing the only screen does nothing; the screen beneath gets resume rather than enter.
        if (screens_.size() < 2)
            return;
        current_screen().leave(*this, screens_[screens_.size() - 2]);
        screens_.pop_back();
        current_screen().resume(*this);
        return;
    }
}

std::optional<ScreenState> ZantoGame::screen_beneath() const {
    if (screens_.size() < 2)
        return std::nullopt;
    return screens_[screens_.size() - 2];
}

const Screen &ZantoGame::screen(ScreenState state) const {
    return *screen_objects_[static_cast<size_t>(state)];
}

std::string ZantoGame::describe() const {
    return screen(state()).describe(*this);
}

void ZantoGame::toggle_fullscreen() {
    settings.fullscreen = !settings.fullscreen;
    settings_changed();
}

void ZantoGame::toggle_accessibility_audio() {
    settings.accessibility_audio = !settings.accessibility_audio;
    settings_changed();
    // The message reads the accessibility audio's state after the change, so it says what took
    // effect.
    status_message(std::string("Accessibility audio ") + (access->enabled() ? "on" : "off"));
}

std::vector<GuideNode> ZantoGame::guide_nodes() {
    std::vector<GuideNode> nodes;
    for (const Signal *signal : engine.state().active)
        nodes.push_back({signal->path_id, signal_position(*signal)});
    return nodes;
}

void ZantoGame::update(double dt) {
    // On the aether screen the step runs before the guide sounds are updated, so they follow this
    // frame's moves; other screens step after the audio.
    if (state() == ScreenState::aether)
        current_screen().step(*this, dt);
    const bool in_aether = state() == ScreenState::aether;
    // The settings play samples on the loops' channels, which the field's sound leaves alone.
    if (state() != ScreenState::settings) {
        const std::vector<GuideNode> nodes = guide_nodes();
        access->update_guides(player, nodes, in_aether);
        access->update_environment(player, nodes, in_aether);
    }
    access->update_voice();
    flush_screen_reader_announcement();
    if (state() != ScreenState::aether)
        current_screen().step(*this, dt);
    if (!status.empty() && now() > status_until)
        status.clear();
    // Changes queued by a step or by a story reload are applied at the end of the frame.
    reload_changed_story();
    make_screen_changes();
}

void ZantoGame::flush_screen_reader_announcement() {
    // Queued announcements wait until the recorded voice is idle, so the screen reader does not
    // talk over it.
    if (pending_screen_reader_announcement.empty() || !access->voice_idle())
        return;
    const std::string text = std::move(pending_screen_reader_announcement);
    // A moved-from string holds no promised value, so it is cleared before new text is queued.
    pending_screen_reader_announcement.clear();
    say_text(text);
}

void ZantoGame::status_message(const std::string &message, uint64_t duration_ms) {
    status = message;
    status_until = now() + duration_ms;
    say_text(message);
}

void ZantoGame::failure_message(const std::string &message) {
    access->play_sfx(FAILURE_CUE);
    status_message(message);
}

void ZantoGame::say(const std::vector<std::string> &clips) {
    access->speak(clips);
    speak_unvoiced(clips);
    // The clips are captured by copy, so say_again repeats them after the caller's vector is gone.
    say_again_ = [this, clips] {
        access->speak(clips);
        speak_unvoiced(clips);
    };
}

void ZantoGame::say_name(const std::string &name) {
    const auto clip = find_name_clip(name);
    // A name whose clip exists but whose sound file is not found is read by the screen reader when
    // accessibility audio is on.
    if (clip && !audio_path(*clip) && access->enabled()) {
        say_text(name);
        return;
    }
    access->speak_name(name);
    say_again_ = [this, name] { access->speak_name(name); };
}

void ZantoGame::say_after_voice(const std::string &text) {
    if (text.empty())
        return;
    // Texts queued before the voice ends are joined: "Signal lost" then "Menu" give "Signal lost.
    // Menu".
    if (!pending_screen_reader_announcement.empty())
        pending_screen_reader_announcement += ". ";
    pending_screen_reader_announcement += text;
}

void ZantoGame::say_text(const std::string &text) {
    // With speech off nothing is said and say_again keeps the previous line; say_setting speaks
    // even then.
    if (settings.speech)
        say_setting(text);
}

void ZantoGame::say_setting(const std::string &text) {
    screen_reader->speak(text);
    say_again_ = [this, text] { screen_reader->speak(text); };
}

void ZantoGame::say_again() {
    if (say_again_)
        say_again_();
}

void ZantoGame::draw() {
    screen(state()).draw(*this, *canvas);
    // The status line is drawn over the screen before the frame is shown.
    if (!status.empty())
        canvas->draw_status(status);
    canvas->present();
}

} // namespace zanto

namespace zanto {

void ZantoGame::sync_node_positions() {
    // Slots are reassigned before each read, so positions follow the current active signals and
    // the player.
    assign_slots(engine.state().active, node_positions, player);
}

Point ZantoGame::signal_position(const Signal &signal) {
    sync_node_positions();
    return node_positions.at(signal.path_id);
}

const Signal *ZantoGame::near_signal() {
    sync_node_positions();
    const std::optional<size_t> target = find_target(engine.state().active, node_positions, player);
    if (!target)
        return nullptr;
    // Finding a target also moves focus_index to it.
    focus_index = static_cast<int64_t>(*target);
    return engine.state().active[*target];
}

const Signal *ZantoGame::targeted_signal() const {
    // Unlike near_signal, this neither reassigns slots nor moves the focus, so it uses the
    // positions from the last sync.
    const std::optional<size_t> target = find_target(engine.state().active, node_positions, player);
    return target ? engine.state().active[*target] : nullptr;
}

void ZantoGame::play_beacon(const Signal *signal) {
    if (access->enabled() || signal == nullptr || state() != ScreenState::aether)
        beacon->stop();
    else
        beacon->play(signal->soundtrack);
}

std::vector<std::string> ZantoGame::unlocked_achievement_names() const {
    std::vector<std::string> names;
    for (const int64_t index : engine.state().achievements) {
        const bool listed =
            index >= 0 && static_cast<uint64_t>(index) < data.achievement_names.size();
        // An index outside the names list is named by number, as "Achievement 7".
        names.push_back(listed ? data.achievement_names[static_cast<size_t>(index)]
                               : "Achievement " + std::to_string(index));
    }
    return names;
}

const Connection *ZantoGame::selected_connection() const {
    // A negative or too large index means nothing is selected.
    if (connection_index < 0 || static_cast<size_t>(connection_index) >= connections.size())
        return nullptr;
    return &connections[static_cast<size_t>(connection_index)];
}

} // namespace zanto
