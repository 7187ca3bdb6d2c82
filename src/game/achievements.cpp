// The achievements screen: the unlocked achievements by name, ten rows at a time, read by the
// screen reader. Its keys are the log's (see log.cpp).
#include "canvas/canvas.h"
#include "game/zanto_game.h"

namespace zanto {
namespace {

constexpr size_t ACHIEVEMENTS_SHOWN = 10;

} // namespace

std::vector<std::string> ZantoGame::unlocked_achievement_names() const {
    std::vector<std::string> names;
    for (const int64_t index : engine.state().achievements) {
        const bool listed =
            index >= 0 && static_cast<uint64_t>(index) < data.achievement_names.size();
        names.push_back(listed ? data.achievement_names[static_cast<size_t>(index)]
                               : "Achievement " + std::to_string(index));
    }
    return names;
}

void ZantoGame::open_achievements() {
    scroll = 0;
    state = ScreenState::achievements;
    access->stop_voice();
    pending_screen_reader_announcement.clear();
    const std::vector<std::string> names = unlocked_achievement_names();
    if (names.empty())
        screen_reader->speak(
            "Achievements. No achievements unlocked yet. Press L or Escape to close.");
    else
        screen_reader->speak("Achievements. " + std::to_string(names.size()) + " unlocked. " +
                             names.front() +
                             ". Use Up and Down to move through achievements. Press R to "
                             "repeat the current achievement.");
}

void ZantoGame::speak_current_achievement() {
    const std::vector<std::string> names = unlocked_achievement_names();
    if (names.empty()) {
        screen_reader->speak("No achievements unlocked yet.");
        return;
    }
    scroll = std::min(scroll, static_cast<int64_t>(names.size()) - 1);
    screen_reader->speak(names[static_cast<size_t>(scroll)]);
}

void ZantoGame::draw_achievements() {
    canvas->background("Zanto_UI_BG_log");
    canvas->draw_header("ACHIEVEMENTS",
                        "Unlocked " + std::to_string(engine.state().achievements.size()));
    const std::vector<std::string> names = unlocked_achievement_names();
    if (names.empty())
        canvas->text("No achievements unlocked yet.", {60, 135}, canvas->font(), PALE);
    for (size_t row = 0; row < ACHIEVEMENTS_SHOWN; ++row) {
        const size_t at = static_cast<size_t>(scroll) + row;
        if (at >= names.size())
            break;
        const int y = 120 + 39 * static_cast<int>(row);
        canvas->text("\u25c6", {70, y + 5}, canvas->font(), CYAN);
        canvas->text(names[at], {105, y}, canvas->small(), PALE);
    }
    canvas->text("\u2191/\u2193 select   \u2022   R repeat   \u2022   L or Esc close", {512, 548},
                 canvas->tiny(), PALE, true);
}

} // namespace zanto
