// The game's side of an author's own story: reading its files again while it plays, and the
// screen reader standing in for the voices it does not have yet.
#include "engine/story_carry.h"
#include "game/zanto_game.h"
#include "text/name_clips.h"

namespace zanto {
namespace {

// The screens of a transmission under way, which a reload closes.
bool in_transmission(ScreenState state) {
    return state == ScreenState::intercept_confirm || state == ScreenState::connections ||
           state == ScreenState::connection_confirm || state == ScreenState::playback ||
           state == ScreenState::blocked;
}

// The screens of a story in play, as opposed to the menu.
bool in_story(ScreenState state) {
    return state != ScreenState::menu;
}

// The sounds decoded so far may be the story's old ones: the voice and the beacon start afresh
// on the new media, the voice switched on or off as it was.
void forget_decoded_sounds(ZantoGame &game) {
    const bool enabled = game.access->enabled();
    const auto resolver = [&game](const std::string &reference) {
        return game.audio_path(reference);
    };
    const auto report = [&game](const std::string &fault) { game.report(fault); };
    game.beacon->stop();
    game.beacon = std::make_unique<Beacon>(game.mixer(), resolver, report);
    game.access->stop_guides();
    game.access->stop_voice();
    game.access = std::make_unique<AccessAudio>(
        game.mixer(), resolver, [&game] { return game.now(); }, report);
    game.access->set_enabled(enabled, false);
}

} // namespace

void ZantoGame::reload_story() {
    story_look_ = look_at_story(story_folder);
    story_looked_at_ = now();
    GameData fresh;
    StoryMedia fresh_media;
    try {
        fresh = load_game_data(story_folder / "game_data.json", restored_content);
        fresh_media = load_story_media(root, story_folder);
    } catch (const std::exception &error) {
        failure_message(std::string("The story was not reloaded: ") + error.what());
        return;
    }
    set_transmission_aside();
    const CarriedStory carried = carry_story(engine.state(), fresh);
    data = std::move(fresh);
    media = std::move(fresh_media);
    forget_decoded_sounds(*this);
    index_unvoiced_texts();
    engine.reset();
    if (carried.state) {
        engine.set_state(*carried.state);
        engine.refresh();
    }
    sync_node_positions();
    return_after_reload(!carried.state);
    status_message(carried.state ? "Story reloaded."
                                 : "Story reloaded and started again: " + carried.why + ".");
}

void ZantoGame::reload_changed_story() {
    if (!setup_.watch_story || now() - story_looked_at_ < STORY_LOOK_INTERVAL_MS)
        return;
    story_looked_at_ = now();
    if (look_at_story(story_folder) != story_look_)
        reload_story();
}

void ZantoGame::set_transmission_aside() {
    const ScreenState shown = screen_beneath().value_or(state());
    const bool interception_accepted =
        shown == ScreenState::connections || shown == ScreenState::connection_confirm ||
        (shown == ScreenState::playback && playback_kind == PlaybackKind::connection);
    if (current_signal != nullptr && !current_signal->hijack && interception_accepted)
        engine.cancel_normal_signal(*current_signal);
    if (shown == ScreenState::playback)
        mixer().stop_music();
    current_signal = nullptr;
    connections.clear();
    connection_index = 0;
}

void ZantoGame::return_after_reload(bool started_again) {
    const ScreenState shown = screen_beneath().value_or(state());
    if (!in_story(shown))
        return;
    if (engine.state().game_over)
        go_to(ScreenState::credits, Announce::no);
    else if (started_again || in_transmission(shown) || shown == ScreenState::credits)
        go_to(ScreenState::aether, Announce::no);
}

void ZantoGame::index_unvoiced_texts() {
    unvoiced_texts_.clear();
    const auto add_name = [this](const std::optional<std::string> &name) {
        if (const auto clip = find_name_clip(name.value_or("")))
            unvoiced_texts_.emplace(*clip, *name);
    };
    for (const Signal &signal : data.signals) {
        add_name(signal.user_name);
        for (const Connection &connection : signal.connections)
            add_name(connection.name);
    }
    for (const auto &[key, text] : data.notes)
        unvoiced_texts_.emplace("l-" + key, text);
}

void ZantoGame::speak_unvoiced(const std::vector<std::string> &clips) {
    if (!access->enabled())
        return;
    std::string words;
    for (const std::string &clip : clips) {
        const auto text = unvoiced_texts_.find(clip);
        if (text == unvoiced_texts_.end() || audio_path(clip))
            continue;
        words += (words.empty() ? "" : ". ") + text->second;
    }
    if (!words.empty())
        pending_screen_reader_announcement = words;
}

} // namespace zanto
