// The log: the notes collected from transmissions, five at a time, each played as its own
// recorded clip. Its keys are shared with the achievements screen: both scroll, both close back
// to the field.
#include "canvas/canvas.h"
#include "game/zanto_game.h"

#include <cstdio>

namespace zanto {
namespace {

constexpr size_t NOTES_SHOWN = 5;

// An entry's number: at least two digits, counting from 1.
std::string entry_number(int64_t position) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%02lld", static_cast<long long>(position + 1));
    return digits;
}

} // namespace

void ZantoGame::open_log() {
    scroll = 0;
    state = ScreenState::notes;
    access->speak({"logmode"});
}

void ZantoGame::speak_current_note() {
    if (engine.state().notes.empty())
        return;
    const size_t last = engine.state().notes.size() - 1;
    access->speak({"l-" + engine.state().notes[std::min(static_cast<size_t>(scroll), last)]});
}

void ZantoGame::handle_list_key(SDL_Keycode key) {
    const bool log = state == ScreenState::notes;
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_n:
    case SDLK_l:
        state = ScreenState::aether;
        return;
    case SDLK_DOWN:
    case SDLK_s:
    case SDLK_PAGEDOWN:
        if (log) {
            ++scroll;
            speak_current_note();
        } else {
            const auto count = static_cast<int64_t>(unlocked_achievement_names().size());
            if (count > 0)
                scroll = std::min(scroll + 1, count - 1);
            speak_current_achievement();
        }
        return;
    case SDLK_UP:
    case SDLK_w:
    case SDLK_PAGEUP:
        scroll = std::max<int64_t>(0, scroll - 1);
        if (log)
            speak_current_note();
        else
            speak_current_achievement();
        return;
    case SDLK_r:
        if (!log)
            speak_current_achievement();
        return;
    default:
        return;
    }
}

void ZantoGame::draw_notes() {
    canvas->background("Zanto_UI_BG_log");
    canvas->draw_header("LOG", "Recovered notes from intercepted transmissions");
    if (engine.state().notes.empty())
        canvas->text("No new notes.", {60, 135}, canvas->font(), PALE);
    int y = 120;
    const auto count = static_cast<int64_t>(engine.state().notes.size());
    for (int64_t at = scroll; at < count && at < scroll + static_cast<int64_t>(NOTES_SHOWN); ++at) {
        const std::string &key = engine.state().notes[static_cast<size_t>(at)];
        const std::string *text = data.note_text(key);
        canvas->text(entry_number(at), {55, y}, canvas->small(), CYAN);
        y = canvas->wrapped(text != nullptr ? *text : key, {100, y, 840, 80}, canvas->small(),
                            PALE);
        y += 22;
    }
    canvas->text("\u2191/\u2193 scroll   \u2022   N or Esc close", {512, 548}, canvas->tiny(), PALE,
                 true);
}

} // namespace zanto
