/*
 * Shows and speaks the unlocked achievement names. game.scroll is both the current achievement and
 * the first row drawn. enter resets it and speaks an introduction. The scroll and repeat overrides
 * move or re-read it through speak_current_achievement. draw and describe read the same name list
 * again on each call.
 */
#include "game/achievements.h"

#include "canvas/canvas.h"
#include "game/list_screen.h"
#include "game/zanto_game.h"

namespace zanto {
namespace {

constexpr size_t ACHIEVEMENTS_SHOWN = 10;

// The list can be shorter than scroll, so scroll is clamped to the last name first. For example, a
// scroll of 7 with 5 names becomes 4. The early return ensures there is at least one name, so size
// minus one is never negative.
void speak_current_achievement(ZantoGame &game) {
    const std::vector<std::string> names = game.unlocked_achievement_names();
    if (names.empty()) {
        game.say_text("No achievements unlocked yet.");
        return;
    }
    game.scroll = std::min(game.scroll, static_cast<int64_t>(names.size()) - 1);
    game.say_text(names[static_cast<size_t>(game.scroll)]);
}

class AchievementsScreen : public ListScreen {
public:
    void enter(ZantoGame &game, Arrival) override {
        // Each visit starts at the first name and drops whatever earlier screens left to be
        // spoken.
        game.scroll = 0;
        game.access->stop_voice();
        game.pending_screen_reader_announcement.clear();
        const std::vector<std::string> names = game.unlocked_achievement_names();
        const KeyBindings &keys = game.key_bindings();
        // With no names, the hint names only the ways to close the screen; otherwise it gives the
        // count and the first name.
        if (names.empty())
            game.say_text("Achievements. No achievements unlocked yet. Press " +
                          keys.hint({Action::achievements}, "L") + " or " +
                          keys.hint({Action::back}, "Escape") + " to close.");
        else
            game.say_text("Achievements. " + std::to_string(names.size()) + " unlocked. " +
                          names.front() + ". Use " + keys.hint({Action::move_up}, "Up") + " and " +
                          keys.hint({Action::move_down}, "Down") +
                          " to move through achievements. Press " +
                          keys.hint({Action::replay}, "R") + " to repeat the current achievement.");
    }

    void draw(const ZantoGame &game, Canvas &canvas) const override {
        canvas.background("Zanto_UI_BG_log");
        canvas.draw_header("ACHIEVEMENTS",
                           "Unlocked " + std::to_string(game.engine.state().achievements.size()));
        const std::vector<std::string> names = game.unlocked_achievement_names();
        if (names.empty())
            canvas.text("No achievements unlocked yet.", {60, 135}, canvas.font(), PALE);
        // Rows start at scroll, so the current name is always drawn on top. Rows are 39 px apart
        // from y 120, so the tenth row sits at 471.
        for (size_t row = 0; row < ACHIEVEMENTS_SHOWN; ++row) {
            const size_t at = static_cast<size_t>(game.scroll) + row;
            if (at >= names.size())
                break;
            const int y = 120 + 39 * static_cast<int>(row);
            canvas.text("\u25c6", {70, y + 5}, canvas.font(), CYAN);
            canvas.text(names[at], {105, y}, canvas.small(), PALE);
        }
        const KeyBindings &keys = game.key_bindings();
        canvas.text(keys.hint({Action::move_up, Action::move_down}, "\u2191/\u2193") +
                        " select   \u2022   " + keys.hint({Action::replay}, "R") +
                        " repeat   \u2022   " + keys.hint({Action::achievements}, "L") + " or " +
                        keys.hint({Action::back}, "Esc") + " close",
                    {512, 548}, canvas.tiny(), PALE, true);
    }

    std::string describe(const ZantoGame &game) const override {
        const std::vector<std::string> names = game.unlocked_achievement_names();
        if (names.empty())
            return "Achievements. None unlocked yet.";
        // Clamped like speak_current_achievement, and shown counting from one: a scroll of 2 among
        // 5 names reads "3 of 5".
        const size_t at = std::min(static_cast<size_t>(game.scroll), names.size() - 1);
        return "Achievements, " + std::to_string(at + 1) + " of " + std::to_string(names.size()) +
               ": " + names[at] + ".";
    }

protected:
    void scroll_down(ZantoGame &game) override {
        const auto count = static_cast<int64_t>(game.unlocked_achievement_names().size());
        // With no names, scroll is left as it is.
        if (count > 0)
            game.scroll = std::min(game.scroll + 1, count - 1);
        speak_current_achievement(game);
    }

    void scroll_up(ZantoGame &game) override {
        // The explicit int64_t type makes both arguments of max the same type as scroll.
        game.scroll = std::max<int64_t>(0, game.scroll - 1);
        speak_current_achievement(game);
    }

    void repeat(ZantoGame &game) override { speak_current_achievement(game); }
};

} // namespace

std::unique_ptr<Screen> make_achievements_screen() {
    return std::make_unique<AchievementsScreen>();
}

} // namespace zanto
