/*
 * Builds the log screen, a list over the engine state's notes that shares the game's scroll field
 * as its position. Entering resets scroll to 0 and speaks the mode clip. Scrolling moves scroll
 * and speaks the note there as a clip named after its key. Drawing shows up to five notes starting
 * at scroll, each numbered and shown as its text from the game data, or as its bare key when the
 * data has none. describe puts the current note's place and text into one sentence.
 */
#include "game/log.h"

#include "canvas/canvas.h"
#include "game/list_screen.h"
#include "game/zanto_game.h"

#include <cstdio>

namespace zanto {
namespace {

constexpr size_t NOTES_SHOWN = 5;

// An entry's number: at least two digits, counting from 1.
std::string entry_number(int64_t position) {
    char digits[24];
    // The number shown is position plus one, padded to two digits: position 0 gives "01" and
    // position 11 gives "12". The 24-character buffer fits any long long.
    std::snprintf(digits, sizeof digits, "%02lld", static_cast<long long>(position + 1));
    return digits;
}

void speak_current_note(ZantoGame &game) {
    const std::vector<std::string> &notes = game.engine.state().notes;
    if (notes.empty())
        return;
    const size_t last = notes.size() - 1;
    // scroll can run past the end, so the index is clamped to the last note. With 3 notes and
    // scroll at 7, the clip for the third note is spoken.
    game.say({"l-" + notes[std::min(static_cast<size_t>(game.scroll), last)]});
}

class LogScreen : public ListScreen {
public:
    void enter(ZantoGame &game, Arrival) override {
        game.scroll = 0;
        game.say({"logmode"});
    }

    void draw(const ZantoGame &game, Canvas &canvas) const override {
        canvas.background("Zanto_UI_BG_log");
        canvas.draw_header("LOG", "Recovered notes from intercepted transmissions");
        const std::vector<std::string> &notes = game.engine.state().notes;
        if (notes.empty())
            canvas.text("No new notes.", {60, 135}, canvas.font(), PALE);
        int y = 120;
        const auto count = static_cast<int64_t>(notes.size());
        // The notes shown run from scroll up to, but not including, scroll plus five. With 10
        // notes and scroll 3, indices 3 to 7 are shown, numbered 04 to 08.
        const int64_t end = game.scroll + static_cast<int64_t>(NOTES_SHOWN);
        for (int64_t at = game.scroll; at < count && at < end; ++at) {
            const std::string &key = notes[static_cast<size_t>(at)];
            const std::string *text = game.data.note_text(key);
            canvas.text(entry_number(at), {55, y}, canvas.small(), CYAN);
            // wrapped returns the y below the wrapped text, so a long note pushes the next one
            // down. The 22 adds a gap between entries.
            y = canvas.wrapped(text != nullptr ? *text : key, {100, y, 840, 80}, canvas.small(),
                               PALE);
            y += 22;
        }
        const KeyBindings &keys = game.key_bindings();
        canvas.text(keys.hint({Action::move_up, Action::move_down}, "\u2191/\u2193") +
                        " scroll   \u2022   " + keys.hint({Action::log}, "N") + " or " +
                        keys.hint({Action::back}, "Esc") + " close",
                    {512, 548}, canvas.tiny(), PALE, true);
    }

    std::string describe(const ZantoGame &game) const override {
        const size_t count = game.engine.state().notes.size();
        if (count == 0)
            return "Log. No notes yet.";
        // This uses the same clamp as speak_current_note, so the sentence names the note that was
        // spoken.
        const size_t at = std::min(static_cast<size_t>(game.scroll), count - 1);
        const std::string *text = game.data.note_text(game.engine.state().notes[at]);
        return "Log, note " + std::to_string(at + 1) + " of " + std::to_string(count) + ". " +
               (text != nullptr ? *text : game.engine.state().notes[at]);
    }

protected:
    void scroll_down(ZantoGame &game) override {
        ++game.scroll;
        speak_current_note(game);
    }

    void scroll_up(ZantoGame &game) override {
        // Scrolling up stops at 0.
        game.scroll = std::max<int64_t>(0, game.scroll - 1);
        speak_current_note(game);
    }
};

} // namespace

std::unique_ptr<Screen> make_log_screen() {
    return std::make_unique<LogScreen>();
}

} // namespace zanto
