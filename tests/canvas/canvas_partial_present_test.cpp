// A frame is drawn and presented only where it differs from the frame before: the window must
// still show exactly what presenting the whole frame would show, at every window size and
// after the window changes under it.
#include "canvas_fixture.h"

#include <vector>

namespace zanto {
namespace {

using testing::CanvasTest;

// A field-like frame: two pulsing rings, a crosshair, a footer and, sometimes, the status.
struct Scene {
    // Only these fields vary between frames; everything else draw() paints is fixed, so a step
    // that changes one field leaves the rest of the frame identical to the frame before.
    int upper_ring, lower_ring; // radii
    int cross_x;                // the crosshair's column
    const char *footer;
    bool status;
};

// Paints one whole frame in a fixed call order, opening with the background; both the partial and
// the whole present go through it, so any difference between their windows comes from presenting,
// not drawing.
void draw(Canvas &canvas, const Scene &scene) {
    canvas.background();
    canvas.draw_header("AETHER", "ACT 2");
    canvas.circle({200, 160}, scene.upper_ring, CYAN, 2);
    canvas.disc({200, 160}, 5, CYAN);
    canvas.text("Layla", {200, 207}, canvas.small(), CYAN, true);
    canvas.circle({820, 470}, scene.lower_ring, PALE, 2);
    // The crosshair is two 33-pixel lines (cross_x - 16 to cross_x + 16, and rows 284 to 316)
    // meeting at (cross_x, 300); a large cross_x pushes the level line past the canvas's right
    // edge.
    canvas.line({scene.cross_x - 16, 300}, {scene.cross_x + 16, 300}, PALE);
    canvas.line({scene.cross_x, 284}, {scene.cross_x, 316}, PALE);
    canvas.text(scene.footer, {512, 545}, canvas.tiny(), PALE, true);
    // Toggling status adds or removes a whole draw call, which a partial present must notice as
    // well as changed arguments.
    if (scene.status) {
        canvas.draw_status("Accessibility audio off");
    }
}

// What a window shows, as 0xRRGGBB values row by row.
struct Shown {
    // pixels holds width * height values, row by row, with no padding between rows.
    int width = 0, height = 0;
    std::vector<Uint32> pixels;
};

// Reads the window's own surface and converts it to RGB888 with a pitch of exactly width * 4, so
// the result does not depend on the window's pixel format or row padding.
Shown shown_in(SDL_Window *window) {
    const SDL_Surface *surface = SDL_GetWindowSurface(window);
    Shown shown{surface->w, surface->h, {}};
    shown.pixels.assign(static_cast<std::size_t>(shown.width) * shown.height, 0);
    SDL_ConvertPixels(shown.width, shown.height, surface->format->format, surface->pixels,
                      surface->pitch, SDL_PIXELFORMAT_RGB888, shown.pixels.data(), shown.width * 4);
    // The top byte of an RGB888 value is padding; clearing it lets two pictures compare equal on
    // colour alone.
    for (Uint32 &pixel : shown.pixels) {
        pixel &= 0xffffff;
    }
    return shown;
}

// The first place where two pictures differ, for the failure message; empty when equal.
std::string first_difference(const Shown &a, const Shown &b) {
    // Returning here keeps the loop below from indexing b past its end when a is the larger
    // picture.
    if (a.width != b.width || a.height != b.height) {
        return "sizes differ";
    }
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        if (a.pixels[i] != b.pixels[i]) {
            // Turns the row-major index back into a point: with width 1280, index 2565 is (5, 2).
            return "at (" + std::to_string(i % a.width) + ", " + std::to_string(i / a.width) + ")";
        }
    }
    // The tests compare against the empty string, so a failure prints the point where the pictures
    // first disagree.
    return "";
}

void resize(Canvas &canvas, int width, int height) {
    SDL_SetWindowSize(canvas.screen(), width, height);
    // Pumping lets SDL process the size change before the next present or surface read.
    SDL_PumpEvents();
}

class PartialPresent : public CanvasTest {
protected:
    // Replaces the background that the scene's background() call paints, so that a band of rows
    // presented at the wrong offset or with the wrong filtering changes pixels.
    void SetUp() override {
        // A background that changes in every row and column, so every scaled row is a blend.
        write_background("Zanto_UI_BG_blue", 320, 180, [](int x, int y) {
            // Channels wrap as Uint8: at x = 100, y = 20 red is 320 mod 256 = 64, green 100, blue
            // 205.
            return SDL_Color{Uint8(x * 3 + y), Uint8(y * 5), Uint8(255 - x / 2), 255};
        });
    }

    // What a canvas that never presented before shows for the scene at that size.
    Shown presented_whole(const Scene &scene, int width, int height) {
        // A new Canvas has no earlier frame, so what it presents is the whole-frame reference; it
        // is resized before drawing so it presents at the same window size as the long-lived
        // canvas.
        Canvas fresh(root_.path());
        resize(fresh, width, height);
        draw(fresh, scene);
        fresh.present();
        // Read while fresh still exists, before it is destroyed at the end of the scope.
        return shown_in(fresh.screen());
    }

    // Presents the scene on the long-lived canvas and reads its window.
    Shown presented(const Scene &scene) {
        // Uses the fixture's one canvas on every call, so each present is compared by the canvas
        // with the frame the previous call presented.
        draw(canvas(), scene);
        canvas().present();
        return shown_in(canvas().screen());
    }

    // Writes white over the window behind the canvas's back; any pixel a later present does not
    // rewrite stays white, which shows what was and was not presented.
    void paint_window_white() {
        SDL_Surface *surface = SDL_GetWindowSurface(canvas().screen());
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 255, 255));
    }
};

TEST_F(PartialPresent, WindowShowsWhatAWholePresentShowsFrameAfterFrame) {
    const Scene first{30, 28, 512, "N notes   \u2022   Esc menu", true};
    struct Step {
        const char *what;
        int width, height;
        Scene scene;
    };
    // Consecutive steps change little: a radius, the crosshair, the footer, the status or only the
    // window size, so each kind of change is met with an earlier frame that differs from it in
    // just that.
    const Step steps[] = {
        {"first frame, scaled", 1280, 720, first},
        {"the same again", 1280, 720, first},
        {"upper ring grows", 1280, 720, {31, 28, 512, first.footer, true}},
        {"both rings", 1280, 720, {29, 32, 512, first.footer, true}},
        {"crosshair moves, footer changes", 1280, 720, {29, 32, 530, "N notes", true}},
        {"status goes", 1280, 720, {29, 32, 530, "N notes", false}},
        {"resized, same frame", 1000, 576, {29, 32, 530, "N notes", false}},
        {"ring on a bar-framed window", 1000, 576, {30, 32, 530, "N notes", false}},
        {"canvas-sized, same frame", WIDTH, HEIGHT, {30, 32, 530, "N notes", false}},
        {"canvas-sized, rings and status", WIDTH, HEIGHT, {28, 31, 530, "N notes", true}},
        {"scaled down", 800, 600, {28, 31, 530, "N notes", true}},
        {"scaled down, crosshair at the edge", 800, 600, {28, 31, 1020, "N notes", true}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        // The long-lived canvas is resized before it presents, so a size change and a frame change
        // can arrive together.
        resize(canvas(), step.width, step.height);
        const Shown partial = presented(step.scene);
        const Shown whole = presented_whole(step.scene, step.width, step.height);
        // SCOPED_TRACE adds the step's name to any failure, and the message names the first
        // differing pixel.
        EXPECT_EQ(first_difference(partial, whole), "");
    }
}

TEST_F(PartialPresent, UnchangedFrameLeavesTheWindowUntilItIsExposed) {
    const Scene scene{30, 28, 512, "Esc menu", false};
    resize(canvas(), 1280, 720);
    presented(scene);
    paint_window_white();
    // Index 360 * 1280 + 640 is the centre pixel (640, 360) of the 1280x720 window.
    const Shown skipped = presented(scene);
    EXPECT_EQ(skipped.pixels[static_cast<std::size_t>(360) * 1280 + 640], 0xffffffu)
        << "a frame like the one before is not presented again";

    // An exposed event for this window's ID: the test expects the next present, though the frame
    // is unchanged, to bring back the whole picture over the white.
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.windowID = SDL_GetWindowID(canvas().screen());
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&exposed);
    EXPECT_EQ(first_difference(presented(scene), presented_whole(scene, 1280, 720)), "");
}

TEST_F(PartialPresent, FullScreenToggleBringsTheWholeFrameBack) {
    const Scene scene{30, 28, 512, "Esc menu", false};
    // The window is never resized here, so it stays canvas-sized and the reference is taken at
    // WIDTH x HEIGHT.
    presented(scene);
    canvas().toggle_fullscreen();
    canvas().toggle_fullscreen();
    paint_window_white(); // what a window manager may leave after the switch
    EXPECT_EQ(first_difference(presented(scene), presented_whole(scene, WIDTH, HEIGHT)), "");
}

// Records one frame's calls, finishes it, records the next and asks which canvas rows must be
// redrawn, as half-open spans from first to end sorted by row.
TEST(FrameRecord, OnlyTheRowsOfCallsThatDifferChange) {
    // A radius-30 ring at (200, 160); the expected span 128 to 193 reaches one row beyond the
    // radius-31 ring's rows 129 to 191 on each side.
    const ShapeCall ring{{ShapeKind::ring, 30, 2}, 200, 160, 0};
    const ShapeCall bigger_ring{{ShapeKind::ring, 31, 2}, 200, 160, 0};
    // Text changes rows from its rectangle: y 538 and height 16 give the span 538 to 554.
    const TextCall footer{nullptr, 0, "Esc menu", {400, 538, 200, 16}};
    // A level line at row 91 changes just the span 91 to 92.
    const LineCall rule{40, 91, 984, 91, 0};
    const BackgroundCall blue{"Zanto_UI_BG_blue"};
    using Calls = std::vector<DrawCall>;
    struct Case {
        const char *what;
        Calls before, now;
        std::vector<std::pair<int, int>> rows;
    };
    // Removed calls count like added ones, separate spans stay separate, and a changed or missing
    // background changes every row of the canvas.
    const Case cases[] = {
        {"the same frame", {blue, ring, footer}, {blue, ring, footer}, {}},
        {"a ring grows", {blue, ring, footer}, {blue, bigger_ring, footer}, {{128, 193}}},
        {"a call more", {blue, ring}, {blue, ring, footer}, {{538, 554}}},
        {"a call less and one changed",
         {blue, ring, footer, rule},
         {blue, bigger_ring, footer},
         {{91, 92}, {128, 193}}},
        {"another background", {blue, ring}, {BackgroundCall{"Zanto_UI_BG_red"}, ring}, {{0, 576}}},
        {"no background opens the frame", {blue, ring}, {ring}, {{0, 576}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new record for each case, so no case sees an earlier case's frames.
        FrameRecord record;
        for (const DrawCall &call : c.before) {
            record.add(call);
        }
        // Closes the first frame; calls added after it belong to the frame that changed_rows
        // compares with it.
        record.finish();
        for (const DrawCall &call : c.now) {
            record.add(call);
        }
        std::vector<std::pair<int, int>> rows;
        // The height bounds the spans, as in the whole-canvas cases where the span runs from 0 to
        // HEIGHT.
        for (const RowSpan &span : record.changed_rows(HEIGHT)) {
            rows.emplace_back(span.first, span.end);
        }
        EXPECT_EQ(rows, c.rows);
    }
}

// A record with no finished frame has nothing to compare with, so one span covers every row.
TEST(FrameRecord, FirstFrameChangesEveryRow) {
    FrameRecord record;
    record.add(BackgroundCall{"Zanto_UI_BG_blue"});
    const std::vector<RowSpan> rows = record.changed_rows(HEIGHT);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].first, 0);
    EXPECT_EQ(rows[0].end, HEIGHT);
}

} // namespace
} // namespace zanto
