/*
 * Checks the canvas's drawing kit pixel by pixel on a canvas cleared to DARK: yes/no buttons, the
 * header, wrapped text, the status panel, plain text, circles, discs and lines. CanvasKit adds
 * helpers on top of the fixture's at(). count and count_not tally the pixels of a colour in a
 * region, and drawn_bounds finds the box around everything that differs from a blank colour. Each
 * helper walks pixels through for_each_pixel, which clips the region to the canvas, so a region
 * may reach past an edge.
 */
#include "canvas_fixture.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace zanto {
namespace {

using testing::CanvasTest;
using testing::Rgb;
using testing::rgb;

class CanvasKit : public CanvasTest {
protected:
    // A canvas cleared to DARK (no background files exist in the scratch root).
    Canvas &cleared() {
        // With no background files in the scratch root, the nameless background call fills the
        // canvas with DARK.
        canvas().background();
        return canvas();
    }

    int count(Rgb color, SDL_Rect region) {
        int found = 0;
        for_each_pixel(region, [&](int x, int y) { found += at(x, y) == color; });
        return found;
    }
    // Takes w * h as the total, so every region passed here lies wholly inside the canvas.
    int count_not(Rgb color, SDL_Rect region) { return region.w * region.h - count(color, region); }

    // The smallest rectangle around every pixel in region that is not of the given colour.
    std::optional<SDL_Rect> drawn_bounds(SDL_Rect region, Rgb blank = rgb(DARK)) {
        // Starts at extremes no pixel can have, so the first non-blank pixel sets all four; right
        // stays -1 only when none is found. Pixels at (5, 7) and (9, 8) give {5, 7, 5, 2}.
        int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
        for_each_pixel(region, [&](int x, int y) {
            if (at(x, y) != blank) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        });
        if (right < 0) {
            return std::nullopt;
        }
        return SDL_Rect{left, top, right - left + 1, bottom - top + 1};
    }

    // Only the laid-out width is needed, so the height pointer is null.
    int width_of(const char *text, TTF_Font *font) {
        int width = 0;
        TTF_SizeUTF8(font, text, &width, nullptr);
        return width;
    }

    static constexpr SDL_Rect WHOLE{0, 0, WIDTH, HEIGHT};

private:
    template <typename Visit> static void for_each_pixel(SDL_Rect region, Visit visit) {
        // Clamps the region to rows 0 to HEIGHT - 1 and columns 0 to WIDTH - 1.
        for (int y = std::max(region.y, 0); y < std::min(region.y + region.h, HEIGHT); ++y) {
            for (int x = std::max(region.x, 0); x < std::min(region.x + region.w, WIDTH); ++x) {
                visit(x, y);
            }
        }
    }
};

TEST_F(CanvasKit, YesNoButtonsShowWhichIsSelected) {
    struct Case {
        // 0 selects the left button, YES, and 1 selects the right one, NO.
        int confirm_index;
        int selected_left; // left edge of the selected button
        int idle_left;
        const char *selected_label;
    };
    // Buttons span rows 400 to 453 inclusive and columns left to left + 164, so mid is row 427.
    const int top = 400, bottom = top + 53;
    for (const Case &c : {Case{0, 330, 530, "> YES"}, Case{1, 530, 330, "> NO"}}) {
        SCOPED_TRACE(c.selected_label);
        Canvas &canvas = cleared();
        canvas.draw_yes_no_menu(top, c.confirm_index);
        const Rgb cyan = rgb(CYAN), idle = rgb(BUTTON_IDLE), fill = rgb(BUTTON_FILL);
        const Rgb dark = rgb(DARK);

        // Selected: a 3-pixel outline inside the rectangle, on all four sides.
        const int sel = c.selected_left, mid = top + 27;
        // The top and bottom edges are sampled at x + 20, away from the rounded corners.
        for (int inset = 0; inset < 3; ++inset) {
            EXPECT_EQ(at(sel + 20, top + inset), cyan);
            EXPECT_EQ(at(sel + 20, bottom - inset), cyan);
            EXPECT_EQ(at(sel + inset, mid), cyan);
            EXPECT_EQ(at(sel + 164 - inset, mid), cyan);
        }
        // The fill begins just inside the 3-pixel outline.
        EXPECT_EQ(at(sel + 20, top + 3), fill);
        EXPECT_EQ(at(sel + 3, mid), fill);
        EXPECT_EQ(at(sel + 161, mid), fill);
        EXPECT_EQ(at(sel + 20, bottom - 3), fill);

        // Idle: a 1-pixel outline.
        const int idl = c.idle_left;
        EXPECT_EQ(at(idl + 20, top), idle);
        EXPECT_EQ(at(idl + 20, top + 1), fill);
        EXPECT_EQ(at(idl, mid), idle);
        EXPECT_EQ(at(idl + 1, mid), fill);
        EXPECT_EQ(at(idl + 164, mid), idle);
        EXPECT_EQ(at(idl + 163, mid), fill);
        EXPECT_EQ(at(idl + 20, bottom), idle);
        EXPECT_EQ(at(idl + 20, bottom - 1), fill);

        // Nothing outside the rectangles; the corners are rounded off.
        for (int left : {sel, idl}) {
            // One pixel past each side is dark, and so are the exact corner pixels, because the
            // corners are rounded.
            EXPECT_EQ(at(left - 1, mid), dark);
            EXPECT_EQ(at(left + 165, mid), dark);
            EXPECT_EQ(at(left + 20, top - 1), dark);
            EXPECT_EQ(at(left + 20, bottom + 1), dark);
            EXPECT_EQ(at(left, top), dark);
            EXPECT_EQ(at(left + 164, bottom), dark);
        }

        // Labels in their button's colour, the selected one with its marker, centred.
        const SDL_Rect sel_inside{sel + 3, top + 3, 159, 48},
            idle_inside{idl + 1, top + 1, 163, 52};
        // sel_inside excludes the 3-pixel outline and idle_inside the 1-pixel one, so only label
        // pixels are counted; each label uses only its own button's colour.
        EXPECT_GT(count(cyan, sel_inside), 20);
        EXPECT_EQ(count(idle, sel_inside), 0);
        EXPECT_GT(count(idle, idle_inside), 20);
        EXPECT_EQ(count(cyan, idle_inside), 0);
        const int label_width = width_of(c.selected_label, canvas.font());
        // Label pixels are whatever is not FILL one pixel further in; the label's centre should be
        // at left + 82 across and mid down, within 3 pixels.
        const auto label = drawn_bounds(SDL_Rect{sel + 4, top + 4, 157, 46}, fill);
        ASSERT_TRUE(label);
        EXPECT_NEAR(label->x, sel + 82 - label_width / 2, 3);
        EXPECT_NEAR(label->x + label->w, sel + 82 + label_width / 2, 3);
        EXPECT_NEAR(label->y + label->h / 2, mid, 3);
    }
}

TEST_F(CanvasKit, HeaderDrawsTitleSubtitleAndRule) {
    Canvas &canvas = cleared();
    canvas.draw_header("AETHER", "ACT 1   \u2022   MASK 0x00000000");
    const Rgb cyan = rgb(CYAN), dark = rgb(DARK);
    // The rule is a single CYAN row at y 91, 945 pixels long from x 40 to 984, with dark at both
    // ends.
    EXPECT_EQ(count(cyan, SDL_Rect{40, 91, 945, 1}), 945) << "rule from x 40 to 984";
    EXPECT_EQ(at(39, 91), dark);
    EXPECT_EQ(at(985, 91), dark);
    // Nothing is drawn below the rule, above y 24 or left of x 40.
    EXPECT_EQ(count_not(dark, SDL_Rect{0, 92, WIDTH, HEIGHT - 92}), 0) << "nothing below it";
    EXPECT_EQ(count_not(dark, SDL_Rect{0, 0, WIDTH, 24}), 0) << "title starts at y 24";
    EXPECT_EQ(count_not(dark, SDL_Rect{0, 0, 40, HEIGHT}), 0) << "and at x 40";

    EXPECT_GT(count(cyan, SDL_Rect{40, 24, 300, 43}), 50) << "title in CYAN";
    // No PALE above y 67 and some just below it, so the subtitle starts there, under the title.
    EXPECT_EQ(count(rgb(PALE), SDL_Rect{0, 0, WIDTH, 67}), 0) << "subtitle starts at y 67";
    EXPECT_GT(count(rgb(PALE), SDL_Rect{42, 67, 400, 24}), 20) << "subtitle in PALE";

    // Without a subtitle, no PALE pixel appears anywhere.
    cleared().draw_header("SWITCHBOARD");
    EXPECT_EQ(count(rgb(PALE), WHOLE), 0) << "no subtitle";
}

TEST_F(CanvasKit, WrappedBreaksGreedilyAtTheWidth) {
    Canvas &canvas = cleared();
    TTF_Font *font = canvas.font();
    // The exact width of both words on one line is the breaking point.
    const int fits = width_of("alpha beta", font);
    struct Case {
        const char *value;
        int width;
        int line_gap;
        int lines;
    };
    const Case cases[] = {
        {"alpha beta", fits, 5, 1},           // exactly as wide as the rect: fits
        {"alpha beta", fits - 1, 5, 2},       // one pixel short: breaks
        {"  alpha \t\n  beta  ", fits, 5, 1}, // runs of white space are one space
        {"alpha beta", fits - 1, 0, 2},       // the gap is added after each line
        {"alpha beta", fits - 1, 11, 2},
        {"alpha beta alpha beta", fits, 5, 2},
        {"", fits, 5, 0}, // no words: nothing, y stays at the top
        {" \t\n ", fits, 5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string{"'"} + c.value + "' in " + std::to_string(c.width));
        const int y =
            cleared().wrapped(c.value, SDL_Rect{100, 200, c.width, 10}, font, PALE, c.line_gap);
        // wrapped returns the y below its last line: two lines with gap 5 give 200 + 2 * (line
        // skip + 5), and no words give 200.
        EXPECT_EQ(y, 200 + c.lines * (TTF_FontLineSkip(font) + c.line_gap));
        if (c.lines == 0) {
            EXPECT_EQ(count_not(rgb(DARK), WHOLE), 0);
        }
    }
}

TEST_F(CanvasKit, WrappedPutsAnOverWideWordAloneRunningPastTheEdge) {
    Canvas &canvas = cleared();
    TTF_Font *font = canvas.font();
    // The rect fits "go on" exactly, so "go extraordinarily" cannot share a line and
    // "extraordinarily" alone is wider than the rect.
    const SDL_Rect rect{100, 200, width_of("go on", font), 10};
    const int step = TTF_FontLineSkip(font) + 5;
    // Three lines: "go", "extraordinarily" and "on".
    EXPECT_EQ(canvas.wrapped("go extraordinarily on", rect, font), 200 + 3 * step);

    const int right = rect.x + rect.w;
    // Anything drawn right of the rect within one line's band, step pixels tall.
    const auto line_past_edge = [&](int line) {
        return drawn_bounds(SDL_Rect{right, rect.y + line * step, WIDTH - right, step});
    };
    EXPECT_FALSE(line_past_edge(0)) << "'go' alone: 'go extraordinarily' is too wide";
    EXPECT_TRUE(line_past_edge(1)) << "the long word runs past the right edge";
    EXPECT_FALSE(line_past_edge(2)) << "'on' starts a new line";
    // All drawing starts at or after the rect's left and top and ends above a fourth line.
    const auto all = drawn_bounds(WHOLE);
    ASSERT_TRUE(all);
    EXPECT_GE(all->x, rect.x);
    EXPECT_GE(all->y, rect.y);
    EXPECT_LT(all->y + all->h, rect.y + 3 * step);
}

TEST_F(CanvasKit, StatusPanelSurroundsTheCentredLine) {
    Canvas &canvas = cleared();
    canvas.draw_status("Accessibility audio off");
    int w = 0, h = 0;
    TTF_SizeUTF8(canvas.small(), "Accessibility audio off", &w, &h);
    // The panel is the text size plus 14 on each side and 8 above and below, centred on (512,
    // 548): for w 200 and h 20, left 398, top 530, right 625, bottom 545.
    const int left = 512 - w / 2 - 14, top = 548 - h / 2 - 8;
    const int right = left + w + 28 - 1, bottom = top + h + 16 - 1;
    // Edge samples at x = left + 10 stay clear of the corners.
    const int mid = (top + bottom) / 2, x = left + 10;
    const Rgb cyan = rgb(CYAN), fill = rgb(STATUS_FILL);

    // A one-pixel CYAN border, with STATUS_FILL directly inside it on every side.
    EXPECT_EQ(at(x, top), cyan);
    EXPECT_EQ(at(x, top + 1), fill);
    EXPECT_EQ(at(x, bottom), cyan);
    EXPECT_EQ(at(x, bottom - 1), fill);
    EXPECT_EQ(at(left, mid), cyan);
    EXPECT_EQ(at(left + 1, mid), fill);
    EXPECT_EQ(at(right, mid), cyan);
    EXPECT_EQ(at(right - 1, mid), fill);
    // Nothing is drawn outside the panel, so the bounds of everything drawn are exactly the panel.
    const auto panel = drawn_bounds(WHOLE);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->x, left);
    EXPECT_EQ(panel->y, top);
    EXPECT_EQ(panel->w, w + 28);
    EXPECT_EQ(panel->h, h + 16);
    EXPECT_GT(count(rgb(PALE), SDL_Rect{left, top, w + 28, h + 16}), 50) << "the text";
}

TEST_F(CanvasKit, AStatusTooLongForTheCanvasIsShortenedToOneLineInsideIt) {
    // Far wider than the canvas in the small font.
    const std::string message = "Could not save: " + std::string(300, 'x');
    Canvas &canvas = cleared();
    canvas.draw_status(message);
    const auto panel = drawn_bounds(WHOLE);
    ASSERT_TRUE(panel);
    // At least 12 pixels from each side, with dark at both ends of its top row.
    EXPECT_GE(panel->x, 12) << "the panel keeps clear of the left edge";
    EXPECT_LE(panel->x + panel->w, WIDTH - 12) << "and of the right edge";
    EXPECT_EQ(at(0, panel->y), rgb(DARK));
    EXPECT_EQ(at(WIDTH - 1, panel->y), rgb(DARK));
    // Less than two line skips tall: shortened to one line, not wrapped.
    EXPECT_LT(panel->h, 2 * TTF_FontLineSkip(canvas.small()));
    EXPECT_GT(panel->w, WIDTH / 2) << "shortened only as far as it must be";

    // An empty status draws nothing at all.
    cleared().draw_status("");
    EXPECT_EQ(count_not(rgb(DARK), WHOLE), 0) << "no status, no panel";
}

TEST_F(CanvasKit, TextsKeepTheirOwnFontAndColour) {
    Canvas &canvas = cleared();
    // Three lines left-aligned at x 100 and one centred on (600, 450).
    canvas.text("Signal", {100, 100}, canvas.font(), CYAN);
    canvas.text("Signal", {100, 200}, canvas.font(), RED);
    canvas.text("Signal", {100, 300}, canvas.small(), CYAN);
    canvas.text("Signal", {600, 450}, canvas.font(), CYAN, true);
    const SDL_Rect first{0, 100, WIDTH, 100}, second{0, 200, WIDTH, 100}, third{0, 300, WIDTH, 100};
    // Each line's colour appears only in its own band.
    EXPECT_GT(count(rgb(CYAN), first), 50);
    EXPECT_EQ(count(rgb(RED), first), 0);
    EXPECT_GT(count(rgb(RED), second), 50);
    EXPECT_EQ(count(rgb(CYAN), second), 0);

    const auto big = drawn_bounds(first), little = drawn_bounds(third);
    ASSERT_TRUE(big && little);
    // Same left edge, and the small font is narrower.
    EXPECT_EQ(big->x, little->x);
    EXPECT_LT(little->w, big->w) << "the small font draws smaller";

    int w = 0, h = 0;
    TTF_SizeUTF8(canvas.font(), "Signal", &w, &h);
    const auto centred = drawn_bounds(SDL_Rect{0, 400, WIDTH, 100});
    ASSERT_TRUE(centred);
    // The centred text stays inside the w x h box centred on its point.
    EXPECT_GE(centred->x, 600 - w / 2);
    EXPECT_LE(centred->x + centred->w, 600 - w / 2 + w);
    EXPECT_GE(centred->y, 450 - h / 2);
    EXPECT_LE(centred->y + centred->h, 450 - h / 2 + h);
    // Measured from each line's origin, the right ends match: the centred line is placed with its
    // left at 600 - w / 2.
    EXPECT_EQ(big->x + big->w - 100, centred->x + centred->w - (600 - w / 2))
        << "same line, shifted by half its size";
}

TEST_F(CanvasKit, RingsAreOnePixelCirclesInsideEachOther) {
    Canvas &canvas = cleared();
    // Radius 30 and thickness 2 give rings at radii 30 and 29, each one pixel wide.
    canvas.circle({300, 300}, 30, CYAN, 2);
    canvas.disc({600, 300}, 5, PALE);
    canvas.line({700, 100}, {732, 100}, PALE);
    const Rgb cyan = rgb(CYAN), dark = rgb(DARK);
    for (int sign : {-1, 1}) {
        EXPECT_EQ(at(300 + sign * 30, 300), cyan);
        EXPECT_EQ(at(300 + sign * 29, 300), cyan);
        EXPECT_EQ(at(300 + sign * 28, 300), dark);
        EXPECT_EQ(at(300 + sign * 31, 300), dark);
        EXPECT_EQ(at(300, 300 + sign * 29), cyan);
    }
    // Every non-dark pixel in the disc's 11 x 11 box is PALE.
    EXPECT_EQ(count(rgb(PALE), SDL_Rect{595, 295, 11, 11}), count_not(dark, {595, 295, 11, 11}));
    // (600, 305) is on the radius-5 edge; (600, 306) lies beyond it.
    EXPECT_EQ(at(600, 305), rgb(PALE));
    EXPECT_EQ(at(600, 306), dark);
    // x 700 to 732 inclusive is 33 pixels; the box takes in a row above and below to catch any
    // stray pixel.
    EXPECT_EQ(count(rgb(PALE), SDL_Rect{690, 99, 60, 3}), 33) << "both end points";
}

} // namespace
} // namespace zanto
