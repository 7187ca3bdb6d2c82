// Frames made of the drawing kit: one with every kit operation a confirmation screen uses,
// and one with the shapes of the playback screen.
#include "frame_bench.h"

namespace zanto::bench {
namespace {

constexpr const char *PARAGRAPH =
    "The fog rolled in over Skelda Port while the night operator listened for the faint "
    "voices in the Aether. Somewhere past the breakwater a caller kept repeating a name that "
    "nobody on the harbour board had heard before.";

void draw_kit_frame(Canvas &canvas) {
    canvas.background("Zanto_UI_BG_red");
    canvas.draw_header("INTERCEPT TRANSMISSION", "ACT 2   \u2022   MASK 0x0000002a");
    canvas.text("ZANTO", {512, 150}, canvas.title_font(), CYAN, true);
    canvas.text("Harbour Master Quill", {512, 225}, canvas.heading(), CYAN, true);
    canvas.text("Fog signal", {512, 272}, canvas.font(), PALE, true);
    canvas.wrapped(PARAGRAPH, {100, 300, 500, 80}, canvas.small());
    canvas.draw_yes_no_menu(400, 0);
    canvas.text("Arrows / Tab select   \u2022   Enter confirm   \u2022   Y/N shortcuts", {512, 492},
                canvas.small(), PALE, true);
    canvas.text("N notes   \u2022   L achievements   \u2022   F1 help   \u2022   Esc menu",
                {512, 515}, canvas.tiny(), PALE, true);
    canvas.draw_status("Accessibility audio off");
}

// Five 2-pixel rings at their resting radii around the centre, a signal dot and the
// receiver's cross hairs.
void draw_rings_frame(Canvas &canvas) {
    canvas.background();
    for (int ring = 0; ring < 5; ++ring) {
        canvas.circle({512, 325}, 34 + 25 * ring, CYAN, 2);
    }
    canvas.disc({200, 200}, 5, CYAN);
    canvas.circle({300, 200}, 10, PALE, 2);
    canvas.line({284, 200}, {316, 200}, PALE);
    canvas.line({300, 184}, {300, 216}, PALE);
}

const bool kit_frames_registered = (register_canvas_case("KitFrame", draw_kit_frame),
                                    register_canvas_case("RingsFrame", draw_rings_frame), true);

} // namespace
} // namespace zanto::bench
