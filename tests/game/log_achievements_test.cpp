// The log and the achievements: opening them from the field, scrolling through their entries,
// what is spoken and read at each position, which entries are drawn, and closing them.
#include "game/story_player.h"
#include "support/state_edit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace zanto {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using testing::Picture;
using testing::StoryPlayer;

// Seven notes with texts, "echo" whose text is another note's key, "blank" with an empty text
// and "label" whose text is "blank"; twelve achievement names.
constexpr const char *LIST_STORY = R"({
  "signals": [{"path_id": 1, "user_name": "Amy", "connections": [{"name": "Jen"}]}],
  "initial_tags": {},
  "notes": {"first": "The harbour lights flicker.", "second": "A boat is late.",
            "third": "The foghorn sounds twice.", "fourth": "Someone answers from 1955.",
            "fifth": "The tower hums.", "sixth": "Tapes in the attic.",
            "seventh": "Dawn over the breakwater.",
            "echo": "ghost", "blank": "", "label": "blank"},
  "achievement_names": ["Night Shift", "On the Air", "Kid with a Tuner", "Pen Pal",
                        "Crossed Wires", "Voice from the Future", "Talking to Yourself",
                        "The Foghorn", "Across Sixty Years", "Saved the Tower",
                        "The Light Still Works", "Sixty Years"]
})";

// Note keys that have texts in LIST_STORY, in the order the log shows them.
const std::vector<std::string> SEVEN_NOTES{"first", "second", "third",  "fourth",
                                           "fifth", "sixth",  "seventh"};

// The text the tests expect on each move through an empty achievements screen.
const char *const NO_ACHIEVEMENTS = "No achievements unlocked yet.";

// A started game in the field, with the story's collections set by the test.
class ListScreens : public ::testing::Test {
protected:
    // Each test starts from a new game, in the field, where N and L open the two screens.
    void SetUp() override { play.new_game(); }

    std::vector<size_t> shown_notes() {
        // "changed" is not a note key in the story, so putting it in place of a drawn note alters
        // the picture.
        return shown(&StoryState::notes, std::string("changed"), ScreenState::notes);
    }
    std::vector<size_t> shown_achievements() {
        // -1 is drawn by its number, not a name, so it differs from every listed achievement.
        return shown(&StoryState::achievements, int64_t{-1}, ScreenState::achievements);
    }

    // Whether the screen's list area shows nothing over its background.
    bool list_area_bare(const char *background, ScreenState screen) {
        // The background alone gives the bare picture. The screen is then drawn over it on the
        // same canvas.
        game.canvas->background(background);
        const Picture bare = testing::picture(*game.canvas);
        draw(screen);
        const Picture drawn = testing::picture(*game.canvas);
        // pitch is bytes per pixel row, so row 100 starts at byte 100 × pitch. Rows 100 up to 530
        // are compared.
        const auto pitch = static_cast<size_t>(game.canvas->surface()->pitch);
        return std::equal(drawn.begin() + LIST_TOP * pitch, drawn.begin() + LIST_BOTTOM * pitch,
                          bare.begin() + LIST_TOP * pitch);
    }

    void draw(ScreenState screen) { game.screen(screen).draw(game, *game.canvas); }

    // The texts that the screen reader was given for the key.
    std::vector<std::string> read_after(SDL_Keycode key) {
        // Only texts spoken after the press are returned. The offset comes from spoken.size(), so
        // texts() must hold one entry per spoken item.
        const size_t before = play.fixture.speech().spoken.size();
        play.fixture.press(key);
        const std::vector<std::string> texts = play.fixture.speech().texts();
        return {texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end()};
    }

    StoryPlayer play{LIST_STORY};
    // Members are set up in declaration order, so play is built before this reference into it is
    // taken.
    ZantoGame &game = play.game();

private:
    // Below the header's subtitle and above the footer.
    static constexpr size_t LIST_TOP = 100;
    static constexpr size_t LIST_BOTTOM = 530;

    // The positions of the entries that the screen draws: those whose change alters it.
    template <class Entry>
    std::vector<size_t> shown(std::vector<Entry> StoryState::*list, Entry replacement,
                              ScreenState screen) {
        // The picture of the unchanged list, which each edited drawing is compared against.
        draw(screen);
        const Picture drawn = testing::picture(*game.canvas);
        std::vector<size_t> positions;
        // The edits go into a copy of the state and are applied through set_state.
        StoryState story = game.engine.state();
        std::vector<Entry> &entries = story.*list;
        for (size_t at = 0; at < entries.size(); ++at) {
            std::swap(entries[at], replacement);
            game.engine.set_state(story);
            draw(screen);
            // A position counts as shown when changing just that entry alters the picture.
            if (testing::picture(*game.canvas) != drawn)
                positions.push_back(at);
            std::swap(entries[at], replacement);
            game.engine.set_state(story);
        }
        return positions;
    }
};

// A half-open range: positions(3, 7) gives 3, 4, 5 and 6.
std::vector<size_t> positions(size_t from, size_t to) {
    std::vector<size_t> range;
    for (size_t at = from; at < to; ++at)
        range.push_back(at);
    return range;
}

// The log draws up to five notes starting at the scroll position. At scroll 3, only notes 3 to 6
// remain. Down, S and PageDown each move one note, and Up, W and PageUp each move one back. One
// Down past the last note reaches scroll 7: nothing is drawn, and the last note is spoken again. R
// there plays no clip.
TEST_F(ListScreens, TheLogWalksSevenNotesFiveAtATime) {
    edit_state(game.engine)->notes = SEVEN_NOTES;
    const struct {
        SDL_Keycode key;
        int64_t scroll;
        std::vector<std::string> clips;
        std::vector<size_t> shown;
    } steps[] = {
        {SDLK_n, 0, {"logmode"}, positions(0, 5)},
        {SDLK_DOWN, 1, {"l-second"}, positions(1, 6)},
        {SDLK_s, 2, {"l-third"}, positions(2, 7)},
        {SDLK_PAGEDOWN, 3, {"l-fourth"}, positions(3, 7)},
        {SDLK_DOWN, 4, {"l-fifth"}, positions(4, 7)},
        {SDLK_DOWN, 5, {"l-sixth"}, positions(5, 7)},
        {SDLK_DOWN, 6, {"l-seventh"}, positions(6, 7)},
        {SDLK_DOWN, 7, {"l-seventh"}, {}}, // past the last note: it is spoken again
        {SDLK_r, 7, {}, {}},
        {SDLK_UP, 6, {"l-seventh"}, positions(6, 7)},
        {SDLK_w, 5, {"l-sixth"}, positions(5, 7)},
        {SDLK_PAGEUP, 4, {"l-fifth"}, positions(4, 7)},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(::testing::Message() << SDL_GetKeyName(step.key) << " to " << step.scroll);
        // clips_after presses the key and returns the clips played for it, starting with "logmode"
        // when the log opens.
        EXPECT_EQ(play.clips_after({{step.key}}), step.clips);
        EXPECT_EQ(game.state(), ScreenState::notes);
        EXPECT_EQ(game.scroll, step.scroll);
        EXPECT_THAT(shown_notes(), ElementsAreArray(step.shown));
    }
}

// Scroll 7 with seven notes leaves the list area bare. With no notes, the "No new notes." line
// makes it differ from the bare background.
TEST_F(ListScreens, TheLogPastItsLastNoteIsBareAndWithoutNotesSaysSo) {
    edit_state(game.engine)->notes = SEVEN_NOTES;
    game.scroll = 7;
    EXPECT_TRUE(list_area_bare("Zanto_UI_BG_log", ScreenState::notes));
    edit_state(game.engine)->notes.clear();
    game.scroll = 0;
    EXPECT_FALSE(list_area_bare("Zanto_UI_BG_log", ScreenState::notes)) << "No new notes.";
}

// "ghost" has no text, so its key is drawn, and that matches "echo", whose text is "ghost".
// "blank" has an empty text, which is drawn empty rather than replaced by its key, so it differs
// from "label", whose text reads "blank".
TEST_F(ListScreens, ANoteWithoutTextShowsItsKeyAndAnEmptyTextStaysEmpty) {
    const auto drawing = [this](const char *note) {
        edit_state(game.engine)->notes = {note};
        draw(ScreenState::notes);
        return testing::picture(*game.canvas);
    };
    EXPECT_TRUE(drawing("ghost") == drawing("echo")) << "both read \"ghost\"";
    EXPECT_FALSE(drawing("blank") == drawing("label")) << "\"blank\" has an empty text";
}

// Achievements draw up to ten from the scroll position. Down stops at index 11 and reads the last
// name again. At scroll 11, only entry 11 is drawn, and after Up, entries 10 and 11.
TEST_F(ListScreens, TheAchievementsWalkTwelveTenAtATimeAndStopAtTheLast) {
    edit_state(game.engine)->achievements = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const std::vector<std::string> &names = game.data.achievement_names;
    EXPECT_THAT(read_after(SDLK_l),
                ElementsAre("Achievements. 12 unlocked. Night Shift. Use Up and Down to move "
                            "through achievements. Press R to repeat the current achievement."));
    EXPECT_THAT(shown_achievements(), ElementsAreArray(positions(0, 10)));
    for (int64_t next = 1; next <= 11; ++next) {
        // Each Down reads just the next name, and the scroll position follows.
        EXPECT_THAT(read_after(SDLK_DOWN), ElementsAre(names[static_cast<size_t>(next)]));
        EXPECT_EQ(game.scroll, next);
    }
    // A Down at the last achievement keeps scroll at 11 and reads "Sixty Years" again.
    EXPECT_THAT(read_after(SDLK_DOWN), ElementsAre("Sixty Years"));
    EXPECT_EQ(game.scroll, 11);
    EXPECT_THAT(shown_achievements(), ElementsAre(11));
    EXPECT_THAT(read_after(SDLK_r), ElementsAre("Sixty Years"));
    EXPECT_THAT(read_after(SDLK_UP), ElementsAre("The Light Still Works"));
    EXPECT_THAT(shown_achievements(), ElementsAre(10, 11));
}

// Opening the achievements must end the speech already playing and clear the pending screen-reader
// text. Only the opening announcement is read.
TEST_F(ListScreens, OpeningTheAchievementsSilencesTheVoiceAndDropsThePendingText) {
    edit_state(game.engine)->achievements = {3};
    game.access->speak({"aethermode"});
    game.pending_screen_reader_announcement = "pending";
    EXPECT_THAT(read_after(SDLK_l),
                ElementsAre("Achievements. 1 unlocked. Pen Pal. Use Up and Down to move "
                            "through achievements. Press R to repeat the current achievement."));
    EXPECT_EQ(game.state(), ScreenState::achievements);
    EXPECT_TRUE(game.access->voice_idle());
    EXPECT_EQ(game.pending_screen_reader_announcement, "");
}

// An index with no name is read as "Achievement" and its number, negatives included. The int64
// minimum is printed in full.
TEST_F(ListScreens, AnIndexOutsideTheNamesIsCalledByItsNumber) {
    const struct {
        int64_t index;
        std::string name;
    } cases[] = {
        {0, "Night Shift"},
        {11, "Sixty Years"},
        {12, "Achievement 12"},
        {-1, "Achievement -1"},
        {std::numeric_limits<int64_t>::min(), "Achievement -9223372036854775808"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        edit_state(game.engine)->achievements = {c.index};
        // Each case opens the screen, has R repeat the current entry, then closes with Escape, so
        // the next case opens afresh.
        play.fixture.press(SDLK_l);
        EXPECT_THAT(read_after(SDLK_r), ElementsAre(c.name));
        play.fixture.press(SDLK_ESCAPE);
    }
}

// With no achievements, each move key and R reads the "none" text and leaves scroll at 0.
TEST_F(ListScreens, WithoutAchievementsEveryMoveSaysThereAreNone) {
    EXPECT_THAT(read_after(SDLK_l), ElementsAre("Achievements. No achievements unlocked yet. "
                                                "Press L or Escape to close."));
    for (SDL_Keycode key :
         {SDLK_DOWN, SDLK_s, SDLK_PAGEDOWN, SDLK_UP, SDLK_w, SDLK_PAGEUP, SDLK_r}) {
        SCOPED_TRACE(SDL_GetKeyName(key));
        EXPECT_THAT(read_after(key), ElementsAre(NO_ACHIEVEMENTS));
        EXPECT_EQ(game.scroll, 0);
    }
}

// Escape, N and L each close either screen back to the field. They play no clip and add no speech.
TEST_F(ListScreens, EscapeNAndLCloseEitherScreenSilently) {
    edit_state(game.engine)->notes = SEVEN_NOTES;
    edit_state(game.engine)->achievements = {0, 1};
    for (SDL_Keycode open : {SDLK_n, SDLK_l}) {
        for (SDL_Keycode close : {SDLK_ESCAPE, SDLK_n, SDLK_l}) {
            SCOPED_TRACE(::testing::Message()
                         << SDL_GetKeyName(open) << " then " << SDL_GetKeyName(close));
            play.fixture.press(open);
            play.fixture.press(SDLK_DOWN);
            // The voice is finished first, so the spoken count is taken after Down's speech, and
            // any later speech comes from the close.
            play.fixture.finish_voice();
            const size_t read = play.fixture.speech().spoken.size();
            EXPECT_THAT(play.clips_after({{close}}), IsEmpty());
            EXPECT_EQ(play.fixture.speech().spoken.size(), read);
            EXPECT_EQ(game.state(), ScreenState::aether);
        }
    }
}

// The scroll position is expected to be 0 each time a screen is opened again, whatever it was when
// closed.
TEST_F(ListScreens, EachOpeningStartsAtTheTop) {
    edit_state(game.engine)->notes = SEVEN_NOTES;
    edit_state(game.engine)->achievements = {0, 1, 2};
    for (SDL_Keycode open : {SDLK_n, SDLK_l}) {
        play.fixture.press(open);
        play.fixture.press(SDLK_DOWN);
        play.fixture.press(SDLK_DOWN);
        play.fixture.press(SDLK_ESCAPE);
        play.fixture.press(open);
        EXPECT_EQ(game.scroll, 0) << SDL_GetKeyName(open);
        play.fixture.press(SDLK_ESCAPE);
    }
}

} // namespace
} // namespace zanto
