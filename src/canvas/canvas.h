// The game's window and the fixed 1024 x 576 canvas every screen draws on, with the palette,
// the five fonts, the backgrounds and the drawing kit the screens share. The canvas lives in
// memory, so every frame's pixels can be read back; presenting copies it to the window as it
// is, or scaled smoothly between black bars when the window has another size.
#pragma once

#include "canvas/backgrounds.h"
#include "canvas/canvas_fonts.h"
#include "canvas/canvas_handles.h"
#include "canvas/canvas_imprints.h"
#include "canvas/canvas_presenter.h"
#include "canvas/canvas_shapes.h"
#include "canvas/frame_record.h"
#include "canvas/palette.h"
#include "canvas/text_cache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zanto {

inline constexpr int WIDTH = 1024;
inline constexpr int HEIGHT = 576;
inline constexpr const char *WINDOW_CAPTION = "ZANTO \u2014 Skelda Port";

inline constexpr std::array<const char *, 4> BACKGROUND_NAMES{
    "Zanto_UI_MainMenu_BG", "Zanto_UI_BG_blue", "Zanto_UI_BG_log", "Zanto_UI_BG_red"};
inline constexpr const char *DEFAULT_BACKGROUND = "Zanto_UI_BG_blue";

// Where the canvas lands in a window of some size.
struct Presentation {
    bool direct;   // the window is exactly canvas-sized: an unscaled copy, no bars
    SDL_Rect area; // the (possibly scaled) canvas image in window pixels; black bars elsewhere
};

// The presentation for a window of the given size in pixels: the canvas keeps its aspect,
// scaled by the smaller ratio, truncated to whole pixels and centred.
Presentation presentation_for(int window_width, int window_height);

// What a canvas is built with besides its data root.
struct CanvasSetup {
    // Where the fonts chosen are remembered between starts; empty to look them up every time.
    // The backgrounds fitted to the canvas are kept in a folder beside it.
    std::filesystem::path font_cache{};
    // Hears, once each, of background files refused; may be empty.
    std::function<void(const std::string &)> report = nullptr;
};

class Canvas {
public:
    // Opens the window and builds the canvas and the fonts, and looks at the backgrounds found
    // under root/assets/images. Needs SDL video and SDL2_ttf initialised; throws naming the
    // fault when the window cannot be opened or no font can be.
    explicit Canvas(const std::filesystem::path &root, CanvasSetup setup = {});
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    // The five fonts: menu items and prompts; subtitles and lists; key hints; the title;
    // headings. With larger small text, lists and key hints are larger.
    TTF_Font *font() const { return font_.get(); }
    TTF_Font *small() const { return large_text_ ? small_large_.get() : small_.get(); }
    TTF_Font *tiny() const { return large_text_ ? tiny_large_.get() : tiny_.get(); }
    TTF_Font *title_font() const { return title_font_.get(); }
    TTF_Font *heading() const { return heading_.get(); }
    // The captions' font, at its normal or its large size.
    TTF_Font *caption_font(bool large) const { return large ? large_caption_.get() : font(); }

    // Shows every colour from now on as the high-contrast palette has it, on plain backgrounds.
    void set_high_contrast(bool on);
    bool high_contrast() const { return high_contrast_; }
    // Draws lists and key hints larger from now on.
    void set_large_text(bool on);

    // Covers the canvas with the named background, or with DARK when it is missing or refused.
    void background(std::string_view name = DEFAULT_BACKGROUND);
    // Decodes one background that no screen has shown yet; false when none is left.
    bool load_next_background() { return backgrounds_.load_next(); }
    // Draws one line with its top-left corner at pos, or centred on pos.
    void text(std::string_view value, SDL_Point pos, TTF_Font *font, SDL_Color color = PALE,
              bool center = false);
    // Draws value word-wrapped to rect's width from rect's top; returns the y below the last line.
    int wrapped(std::string_view value, const SDL_Rect &rect, TTF_Font *font,
                SDL_Color color = PALE, int line_gap = 5);
    // Draws a screen's heading, its optional subtitle and the rule beneath them.
    void draw_header(std::string_view title, std::string_view subtitle = "");
    // Draws the YES and NO buttons with their top edge at y; confirm_index 0 selects YES.
    void draw_yes_no_menu(int y, int confirm_index);
    // Draws the one-line status panel at the bottom of the canvas; nothing for empty status.
    void draw_status(std::string_view status);

    // Outline of a circle, width pixels thick inward from radius (1-pixel rings).
    void circle(SDL_Point center, int radius, SDL_Color color, int width = 1);
    // Filled circle.
    void disc(SDL_Point center, int radius, SDL_Color color);
    // 1-pixel line, both end points included.
    void line(SDL_Point from, SDL_Point to, SDL_Color color);
    // Filled rectangle with rounded corners.
    void rounded_box(const SDL_Rect &rect, int radius, SDL_Color color);
    // Outline of a rounded rectangle, width pixels thick inside rect.
    void rounded_outline(const SDL_Rect &rect, int radius, SDL_Color color, int width = 1);

    // Shows the canvas in the window, copied or scaled as the window's size asks. Drawing
    // happens here: a frame that repeats the one before is neither drawn nor presented, and
    // only the rows where it differs are brought to the window.
    void present();
    // How the canvas reaches the window, and why, in one line for people.
    const std::string &presentation_path() const { return presenter_.description(); }
    // Switches between full screen at 1024 x 576 and a resizable 1024 x 576 window.
    void toggle_fullscreen();
    void set_fullscreen(bool on) {
        if (on != fullscreen_)
            toggle_fullscreen();
    }
    // Whether the window is full screen.
    bool fullscreen() const { return fullscreen_; }
    // The window the canvas is presented in.
    SDL_Window *screen() const { return screen_.get(); }

    // The canvas with everything drawn so far, for reading pixels (pixels written here are not
    // presented unless the frame's drawing changes there too).
    SDL_Surface *surface();
    // The colour of one canvas pixel.
    SDL_Color pixel(int x, int y);
    // The lines of text the frame being drawn shows so far, in the order they were drawn.
    std::vector<std::string> texts() const;
    // The scaled background of that name, decoded now if need be; null when its file is
    // missing or refused.
    const SDL_Surface *image(std::string_view name) { return backgrounds_.get(name); }

private:
    Canvas(const std::filesystem::path &root, Backgrounds::Report report, FontFinder &&fonts,
           FittedPictureCache backgrounds);
    // The colour shown for a colour of the palette, in the palette in use.
    SDL_Color shown(SDL_Color color) const;
    // The canvas, with pending shape drawing applied, ready for direct pixel work.
    SDL_Surface *flushed();
    // Records drawing the shape with its reference point at origin.
    void shape(const Shape &shape, SDL_Point origin, SDL_Color color);
    // Runs the frame's drawing calls that have not run yet.
    void run_pending();
    // Does what one drawing call asks.
    void paint(const DrawCall &call);
    void paint_background(std::string_view name);
    void paint_text(const TextCall &call);
    void paint_status(const StatusCall &call);
    void paint_line(const LineCall &call);
    // Draws the shape: filled from its kept pixels in an opaque colour, straight through
    // SDL2_gfx otherwise.
    void paint_shape(const ShapeCall &call);
    // Copies the line onto area of the canvas.
    void copy_line(const RenderedLine &line, const SDL_Rect &area);
    // Does what draw() does within area: copied from the imprint of the same drawing of that
    // line there when the area shows what it showed under it, drawn and imprinted otherwise.
    template <typename Draw>
    void imprinted(Print print, const RenderedLine &line, const SDL_Rect &area, Draw draw);

    WindowPtr screen_;          // the window
    WindowPresenter presenter_; // brings the canvas to the window
    SurfacePtr canvas_;         // the 1024 x 576 canvas, opaque, in the window's format
    RendererPtr painter_;       // software renderer drawing shapes on canvas_
    FontPtr font_, small_, tiny_, title_font_, heading_; // the five fonts
    FontPtr small_large_, tiny_large_;                   // lists and hints, larger
    FontPtr large_caption_;                              // captions, larger
    Backgrounds backgrounds_;                            // by name, fitted to the canvas
    TextCache texts_;                                    // lines rendered in earlier frames
    WrapCache wraps_;         // paragraphs broken into lines in earlier frames
    ShapeCache shapes_;       // shapes drawn in earlier frames
    Imprints imprints_;       // drawings of text as they came out in earlier frames
    FrameRecord record_;      // this frame's drawing calls, and the last presented frame's
    bool fullscreen_ = false; // flipped by F11
    bool high_contrast_ = false;
    bool large_text_ = false;
};

} // namespace zanto
