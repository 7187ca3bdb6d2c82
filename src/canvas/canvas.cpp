/*
 * Canvas records each draw request (background, text, status panel, shape, line) in record_ with
 * its colour already passed through shown(), and paints nothing yet. present() asks the record
 * which row bands differ from the frame before, runs the unrun calls onto the software canvas when
 * any band changed or a frame was partly run already, and hands the canvas and those bands to
 * presenter_. Painting leans on bounded caches: rendered lines, wrapped paragraphs, shape pixel
 * runs, imprints of drawn areas and the fitted backgrounds. Any direct pixel access goes through
 * flushed(), so the renderer's queued drawing reaches the canvas first.
 */
#include "canvas/canvas.h"

#include <SDL2/SDL2_gfxPrimitives.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <variant>
#include <vector>

namespace zanto {
namespace {

// A busy screen renders about 0.5 MiB of lines, so this keeps the texts of the screens a
// player moves between, while staying bounded whatever the texts.
constexpr std::size_t TEXT_CACHE_BYTES = 4 * 1024 * 1024;
// Far more paragraphs than any screen wraps (the help and log screens wrap a handful).
constexpr std::size_t WRAP_CACHE_PARAGRAPHS = 64;
// Every shape the screens draw fits several times over: playback's five rings swing over 75
// rings made of 80 one-pixel circles, well under 1 MiB of runs together.
constexpr std::size_t SHAPE_BYTES = 4 * 1024 * 1024;
// The text of several screens: the busiest, help, keeps about 0.8 MiB of imprints.
constexpr std::size_t IMPRINT_BYTES = 4 * 1024 * 1024;

// A font as FontFinder::open takes it: family name, pixel size and whether bold.
struct FontSpec {
    std::string_view family;
    int size;
    bool bold;
};
constexpr FontSpec FONT{"segoeui", 24, false};
constexpr FontSpec SMALL{"segoeui", 18, false};
constexpr FontSpec TINY{"consolas", 14, false};
constexpr FontSpec TITLE_FONT{"segoeui", 64, true};
constexpr FontSpec HEADING{"segoeui", 34, true};
// Larger small text: no hint or list row below 18 px.
constexpr FontSpec SMALL_LARGE{"segoeui", 20, false};
constexpr FontSpec TINY_LARGE{"consolas", 18, false};
constexpr FontSpec LARGE_CAPTION{"segoeui", 32, false};

// Layout of the kit, in canvas pixels.
constexpr SDL_Point TITLE_POS{40, 24};
constexpr SDL_Point SUBTITLE_POS{42, 67};
constexpr int RULE_Y = 91, RULE_LEFT = 40, RULE_RIGHT = 984;
constexpr int BUTTON_LEFT = 330, BUTTON_SPACING = 200, BUTTON_WIDTH = 165, BUTTON_HEIGHT = 54;
constexpr int BUTTON_RADIUS = 7, SELECTED_OUTLINE = 3;
constexpr SDL_Point STATUS_CENTER{512, 548};
constexpr int STATUS_PAD_X = 14, STATUS_PAD_Y = 8, STATUS_RADIUS = 5;
// The widest status text: the panel keeps this margin from both edges of the canvas.
constexpr int STATUS_MARGIN = 12;
// Worked out: 2 x 512 - 2 x (14 + 12) = 972 px of text, so the widest panel is 972 + 28 = 1000 px
// wide, centred on x 512, running from x 12 to x 1012.
constexpr int STATUS_TEXT_WIDTH = 2 * STATUS_CENTER.x - 2 * (STATUS_PAD_X + STATUS_MARGIN);

// A failed measurement counts as width 0, so fit_width treats text it cannot measure as fitting.
int text_width(TTF_Font *font, const std::string &text) {
    int width = 0;
    return TTF_SizeUTF8(font, text.c_str(), &width, nullptr) == 0 ? width : 0;
}

// The text as it fits in a width: whole when it does, else cut at a character boundary and
// ended with an ellipsis.
std::string fit_width(TTF_Font *font, std::string_view text, int width) {
    // With no font nothing can be measured, so the text is kept whole.
    std::string whole(text);
    if (font == nullptr || text_width(font, whole) <= width)
        return whole;
    // Bytes of the form 10xxxxxx continue a UTF-8 character; every other byte starts one, so a cut
    // at these offsets never splits a character.
    std::vector<size_t> boundaries; // byte offsets where a character starts
    for (size_t at = 0; at < text.size(); ++at)
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
            boundaries.push_back(at);
    // The first characters characters of the text plus an ellipsis; a count past the last boundary
    // keeps the whole text.
    const auto shortened = [&](size_t characters) {
        const size_t end = characters < boundaries.size() ? boundaries[characters] : text.size();
        return std::string(text.substr(0, end)) + "\u2026";
    };
    // Binary search over character counts: low is never tested, and when even one character plus
    // the ellipsis is too wide the bare ellipsis is returned. Example with 10 characters where 6
    // fit: middles 5 (fits), 7 (too wide), 6 (fits) leave low 6.
    size_t low = 0, high = boundaries.size(); // the longest cut that fits lies in [low, high)
    while (high - low > 1) {
        const size_t middle = (low + high) / 2;
        (text_width(font, shortened(middle)) <= width ? low : high) = middle;
    }
    return shortened(low);
}

FontPtr open_font(FontFinder &fonts, const FontSpec &spec) {
    return fonts.open(spec.family, spec.size, spec.bold);
}

Box box_of(const SDL_Rect &rect) {
    return {rect.x, rect.y, rect.w, rect.h};
}

SDL_Rect rect_of(const Box &box) {
    return {box.x, box.y, box.w, box.h};
}

// Reads red from the top byte, then green and blue, with alpha in the lowest byte.
SDL_Color unpack_color(Uint32 packed) {
    return {static_cast<Uint8>(packed >> 24), static_cast<Uint8>(packed >> 16),
            static_cast<Uint8>(packed >> 8), static_cast<Uint8>(packed)};
}

// Merges the lambdas into one overload set so std::visit in paint() picks the painter by call
// type; the deduction guide lets the lambda types be deduced.
template <typename... Paint> struct Painters : Paint... { using Paint::operator()...; };
template <typename... Paint> Painters(Paint...) -> Painters<Paint...>;

// Used while the window, canvas and painter are made, so Canvas construction throws with SDL's
// reason instead of leaving a half-made canvas.
[[noreturn]] void fail(const std::string &what) {
    throw std::runtime_error(what + ": " + SDL_GetError());
}

WindowPtr open_window() {
    WindowPtr window{SDL_CreateWindow(WINDOW_CAPTION, SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, WIDTH, HEIGHT, SDL_WINDOW_RESIZABLE)};
    if (!window) {
        fail("Could not open the window");
    }
    return window;
}

// Blending is off so that, whenever the canvas is the source of a blit, its pixels are copied as
// they are instead of being mixed by alpha.
SurfacePtr create_surface(Uint32 format) {
    SurfacePtr surface{SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, format)};
    if (!surface) {
        fail("Could not create the canvas");
    }
    SDL_SetSurfaceBlendMode(surface.get(), SDL_BLENDMODE_NONE);
    return surface;
}

// The renderer draws straight into canvas; what it has queued reaches the pixels only after
// SDL_RenderFlush, which flushed() calls.
RendererPtr create_painter(SDL_Surface *canvas) {
    RendererPtr painter{SDL_CreateSoftwareRenderer(canvas)};
    if (!painter) {
        fail("Could not draw on the canvas");
    }
    return painter;
}

// The fitted backgrounds are kept in the game's cache folder, beside the fonts' file.
std::filesystem::path fitted_backgrounds_folder(const std::filesystem::path &font_cache) {
    // No font cache folder means no folder for fitted backgrounds either.
    return font_cache.empty() ? std::filesystem::path{} : font_cache.parent_path() / "backgrounds";
}

} // namespace

// A window of exactly the canvas size gets a one-to-one copy; any other size gets the largest area
// keeping the canvas's shape, centred. Example: a window 2 x WIDTH wide and HEIGHT tall gives
// scale min(2, 1) = 1, an area of WIDTH x HEIGHT at x WIDTH / 2, y 0.
Presentation presentation_for(int window_width, int window_height) {
    if (window_width == WIDTH && window_height == HEIGHT) {
        return {true, {0, 0, WIDTH, HEIGHT}};
    }
    const double scale = std::min(static_cast<double>(window_width) / WIDTH,
                                  static_cast<double>(window_height) / HEIGHT);
    const int width = static_cast<int>(WIDTH * scale);
    const int height = static_cast<int>(HEIGHT * scale);
    return {false, {(window_width - width) / 2, (window_height - height) / 2, width, height}};
}

Canvas::Canvas(const std::filesystem::path &root, CanvasSetup setup)
    : Canvas(root, setup.report, FontFinder(setup.font_cache),
             FittedPictureCache(fitted_backgrounds_folder(setup.font_cache))) {}

// Each initializer reads one made before it: the presenter needs the window, the canvas takes the
// presenter's format, the painter draws into the canvas and the backgrounds take the canvas's
// format, so these members must keep this declaration order.
Canvas::Canvas(const std::filesystem::path &root, Backgrounds::Report report, FontFinder &&fonts,
               FittedPictureCache backgrounds)
    : screen_(open_window()), presenter_(screen_.get()),
      canvas_(create_surface(presenter_.canvas_format())), painter_(create_painter(canvas_.get())),
      font_(open_font(fonts, FONT)), small_(open_font(fonts, SMALL)), tiny_(open_font(fonts, TINY)),
      title_font_(open_font(fonts, TITLE_FONT)), heading_(open_font(fonts, HEADING)),
      small_large_(open_font(fonts, SMALL_LARGE)), tiny_large_(open_font(fonts, TINY_LARGE)),
      large_caption_(open_font(fonts, LARGE_CAPTION)),
      backgrounds_(root / "assets" / "images", BACKGROUND_NAMES, canvas_->format->format,
                   {WIDTH, HEIGHT}, std::move(backgrounds), std::move(report)),
      texts_(TEXT_CACHE_BYTES), wraps_(WRAP_CACHE_PARAGRAPHS), shapes_(SHAPE_BYTES),
      imprints_(IMPRINT_BYTES) {
    // Called only once all eight fonts are open.
    fonts.remember();
}

// Colours are fixed when a call is recorded, so a change drops what the record holds as presented;
// setting the same value does nothing.
void Canvas::set_high_contrast(bool on) {
    if (on == high_contrast_)
        return;
    high_contrast_ = on;
    record_.forget_presented();
}

void Canvas::set_large_text(bool on) {
    if (on == large_text_)
        return;
    large_text_ = on;
    record_.forget_presented();
}

SDL_Color Canvas::shown(SDL_Color color) const {
    return shown_color(color, high_contrast_);
}

void Canvas::background(std::string_view name) {
    // In high contrast no picture lies behind the texts: the plain dark fill does.
    record_.add(BackgroundCall{high_contrast_ ? std::string{} : std::string{name}});
}

// The image is taken only after flushing, so drawing queued before the background cannot land on
// top of it later.
void Canvas::paint_background(std::string_view name) {
    SDL_Surface *canvas = flushed();
    if (const SDL_Surface *image = backgrounds_.get(name)) {
        // Same size, format and pitch as the canvas: one plain copy of the pixel block.
        std::memcpy(canvas->pixels, image->pixels,
                    static_cast<std::size_t>(canvas->pitch) * HEIGHT);
        return;
    }
    // An absent, refused or unnamed picture leaves the canvas filled with the dark colour as shown
    // in the current contrast.
    const SDL_Color fill = shown(DARK);
    SDL_FillRect(canvas, nullptr, SDL_MapRGB(canvas->format, fill.r, fill.g, fill.b));
}

// Draws a line or panel once per key of print kind, line serial and position; a later identical
// request stamps the kept pixels instead of drawing. The pixels under the visible part are read
// before drawing so imprints_ holds both before and after; an area wholly off the canvas is
// skipped.
template <typename Draw>
void Canvas::imprinted(Print print, const RenderedLine &line, const SDL_Rect &area, Draw draw) {
    SDL_Surface *canvas = flushed();
    SDL_Rect shown{};
    if (!SDL_IntersectRect(&area, &canvas->clip_rect, &shown)) {
        return;
    }
    const ImprintKey key{print, line.serial, {area.x, area.y}};
    if (imprints_.stamp(key, canvas)) {
        return;
    }
    AreaPixels before = Imprints::read(canvas, shown);
    draw();
    imprints_.keep(key, std::move(before), flushed(), shown);
}

// The line is rendered here only for its size; paint_text renders it again from texts_ with the
// same font, colour and text. A centred text puts pos at the middle of the rendered line.
void Canvas::text(std::string_view value, SDL_Point pos, TTF_Font *font, SDL_Color color,
                  bool center) {
    color = shown(color);
    const RenderedLine *line = texts_.render(font, color, value);
    if (!line) {
        return;
    }
    const SDL_Surface *rendered = line->surface.get();
    SDL_Rect area{pos.x, pos.y, rendered->w, rendered->h};
    if (center) {
        area.x -= rendered->w / 2;
        area.y -= rendered->h / 2;
    }
    record_.add(TextCall{font, pack_color(color), std::string{value}, box_of(area)});
}

void Canvas::paint_text(const TextCall &call) {
    if (const RenderedLine *line = texts_.render(call.font, unpack_color(call.color), call.text)) {
        copy_line(*line, rect_of(call.area));
    }
}

void Canvas::copy_line(const RenderedLine &line, const SDL_Rect &area) {
    imprinted(Print::line, line, area, [&] {
        // SDL_BlitSurface clips and rewrites its target rectangle, so a copy is passed and area
        // stays untouched.
        SDL_Rect to = area; // the blit writes back the part it drew
        SDL_BlitSurface(line.surface.get(), nullptr, flushed(), &to);
    });
}

// Returns the y just below the last line. Example: rect.y 100, line skip 30, gap 4 and three lines
// give 100 + 3 x 34 = 202.
int Canvas::wrapped(std::string_view value, const SDL_Rect &rect, TTF_Font *font, SDL_Color color,
                    int line_gap) {
    const int line_step = TTF_FontLineSkip(font) + line_gap;
    int y = rect.y;
    for (const std::string &line : wraps_.lines(font, rect.w, value)) {
        text(line, {rect.x, y}, font, color);
        y += line_step;
    }
    return y;
}

void Canvas::draw_header(std::string_view title, std::string_view subtitle) {
    text(title, TITLE_POS, heading(), CYAN);
    text(subtitle, SUBTITLE_POS, small(), PALE);
    line({RULE_LEFT, RULE_Y}, {RULE_RIGHT, RULE_Y}, CYAN);
}

// Buttons sit at x 330 and 530; the selected one is drawn in cyan with a 3 px outline and a "> "
// prefix, the other with a 1 px outline.
void Canvas::draw_yes_no_menu(int y, int confirm_index) {
    constexpr std::array<const char *, 2> labels{"YES", "NO"};
    for (int index = 0; index < 2; ++index) {
        const bool selected = index == confirm_index;
        const SDL_Color color = selected ? CYAN : BUTTON_IDLE;
        const SDL_Rect button{BUTTON_LEFT + index * BUTTON_SPACING, y, BUTTON_WIDTH, BUTTON_HEIGHT};
        rounded_box(button, BUTTON_RADIUS, BUTTON_FILL);
        rounded_outline(button, BUTTON_RADIUS, color, selected ? SELECTED_OUTLINE : 1);
        const std::string label = selected ? std::string{"> "} + labels[index] : labels[index];
        text(label, {button.x + BUTTON_WIDTH / 2, y + BUTTON_HEIGHT / 2}, font(), color, true);
    }
}

// The text is cut to fit before measuring, so the panel, 14 px wider and 8 px taller on each side,
// never exceeds the widest status width.
void Canvas::draw_status(std::string_view whole_status) {
    const std::string status = fit_width(small(), whole_status, STATUS_TEXT_WIDTH);
    const RenderedLine *line = texts_.render(small(), shown(PALE), status);
    if (!line) {
        return;
    }
    const SDL_Surface *rendered = line->surface.get();
    const SDL_Rect area{STATUS_CENTER.x - rendered->w / 2, STATUS_CENTER.y - rendered->h / 2,
                        rendered->w, rendered->h};
    const SDL_Rect panel{area.x - STATUS_PAD_X, area.y - STATUS_PAD_Y, area.w + 2 * STATUS_PAD_X,
                         area.h + 2 * STATUS_PAD_Y};
    record_.add(StatusCall{std::string{status}, box_of(panel), box_of(area)});
}

// The panel, its outline and its text are imprinted together under the panel's area, so an
// unchanged status is one stamp.
void Canvas::paint_status(const StatusCall &call) {
    const RenderedLine *line = texts_.render(small(), shown(PALE), call.text);
    if (!line) {
        return;
    }
    const SDL_Rect panel = rect_of(call.panel);
    imprinted(Print::status_panel, *line, panel, [&] {
        const Shape box{ShapeKind::rounded_box, STATUS_RADIUS, panel.w, panel.h};
        const Shape outline{ShapeKind::rounded_outline, STATUS_RADIUS, panel.w, panel.h};
        paint_shape({box, panel.x, panel.y, pack_color(shown(STATUS_FILL))});
        paint_shape({outline, panel.x, panel.y, pack_color(shown(CYAN))});
        copy_line(*line, rect_of(call.area));
    });
}

void Canvas::circle(SDL_Point center, int radius, SDL_Color color, int width) {
    shape({ShapeKind::ring, radius, width}, center, color);
}

void Canvas::disc(SDL_Point center, int radius, SDL_Color color) {
    shape({ShapeKind::disc, radius}, center, color);
}

void Canvas::line(SDL_Point from, SDL_Point to, SDL_Color color) {
    record_.add(LineCall{from.x, from.y, to.x, to.y, pack_color(shown(color))});
}

void Canvas::paint_line(const LineCall &call) {
    const SDL_Color color = unpack_color(call.color);
    const Sint16 x1 = gfx_coordinate(call.x1), y1 = gfx_coordinate(call.y1);
    const Sint16 x2 = gfx_coordinate(call.x2), y2 = gfx_coordinate(call.y2);
    // Lines that are translucent or slanted go to SDL2_gfx; level or upright opaque ones become a
    // filled rectangle. Example: (40, 91) to (984, 91) fills x 40, y 91, 945 x 1.
    if (color.a != SDL_ALPHA_OPAQUE || (x1 != x2 && y1 != y2)) {
        lineRGBA(painter_.get(), x1, y1, x2, y2, color.r, color.g, color.b, color.a);
        return;
    }
    // Level or upright, SDL2_gfx sets every pixel from one end point to the other: a rectangle.
    const SDL_Rect span{std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1,
                        std::abs(y2 - y1) + 1};
    SDL_Surface *canvas = flushed();
    SDL_FillRect(canvas, &span, SDL_MapRGBA(canvas->format, color.r, color.g, color.b, color.a));
}

void Canvas::rounded_box(const SDL_Rect &rect, int radius, SDL_Color color) {
    shape({ShapeKind::rounded_box, radius, rect.w, rect.h}, {rect.x, rect.y}, color);
}

// A thick outline is drawn as nested one-pixel outlines, each inset one pixel with its radius one
// smaller, stopping at half the smaller side. Example: width 3 on 165 x 54 with radius 7 gives 165
// x 54 r7, 163 x 52 r6, 161 x 50 r5.
void Canvas::rounded_outline(const SDL_Rect &rect, int radius, SDL_Color color, int width) {
    for (int inset = 0; inset < width && 2 * inset < std::min(rect.w, rect.h); ++inset) {
        const Shape outline{ShapeKind::rounded_outline, std::max(radius - inset, 0),
                            rect.w - 2 * inset, rect.h - 2 * inset};
        shape(outline, {rect.x + inset, rect.y + inset}, color);
    }
}

// The changed bands are taken before finish(), which closes the frame in the record.
void Canvas::present() {
    const std::vector<RowSpan> changed = record_.changed_rows(HEIGHT);
    // A frame the same as the one before leaves the canvas as it is; one partly drawn already
    // (its pixels were read) is drawn to its end.
    if (!changed.empty() || record_.some_run()) {
        run_pending();
    }
    record_.finish();
    presenter_.present(flushed(), changed);
}

void Canvas::toggle_fullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_Window *window = screen_.get();
    if (fullscreen_) {
        // The display switches to its mode closest to the canvas size.
        const SDL_DisplayMode mode{SDL_PIXELFORMAT_UNKNOWN, WIDTH, HEIGHT, 0, nullptr};
        SDL_SetWindowDisplayMode(window, &mode);
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
        return;
    }
    // Leaving fullscreen restores the canvas-sized, resizable window, and the presenter is told to
    // redraw everything on the next present.
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowSize(window, WIDTH, HEIGHT);
    SDL_SetWindowResizable(window, SDL_TRUE);
    presenter_.redraw_all();
}

// Runs every recorded call first, so the pixels returned match all that was asked for so far.
SDL_Surface *Canvas::surface() {
    run_pending();
    return flushed();
}

// Only plain text calls are listed; status panel texts are not.
std::vector<std::string> Canvas::texts() const {
    std::vector<std::string> texts;
    for (const DrawCall &call : record_.calls()) {
        if (const auto *text = std::get_if<TextCall>(&call)) {
            texts.push_back(text->text);
        }
    }
    return texts;
}

// Coordinates outside the canvas throw instead of reading memory; the colour's alpha is always
// 255.
SDL_Color Canvas::pixel(int x, int y) {
    if (x < 0 || y < 0 || x >= WIDTH || y >= HEIGHT) {
        throw std::out_of_range("pixel outside the canvas");
    }
    const SDL_Surface *canvas = surface();
    const auto *row = static_cast<const Uint8 *>(canvas->pixels) + y * canvas->pitch;
    const Uint32 value = reinterpret_cast<const Uint32 *>(row)[x];
    SDL_Color color{0, 0, 0, 255};
    SDL_GetRGB(value, canvas->format, &color.r, &color.g, &color.b);
    return color;
}

SDL_Surface *Canvas::flushed() {
    SDL_RenderFlush(painter_.get());
    return canvas_.get();
}

void Canvas::run_pending() {
    for (const DrawCall &call : record_.take_unrun()) {
        paint(call);
    }
}

void Canvas::paint(const DrawCall &call) {
    std::visit(Painters{[this](const BackgroundCall &c) { paint_background(c.name); },
                        [this](const TextCall &c) { paint_text(c); },
                        [this](const StatusCall &c) { paint_status(c); },
                        [this](const ShapeCall &c) { paint_shape(c); },
                        [this](const LineCall &c) { paint_line(c); }},
               call);
}

void Canvas::shape(const Shape &shape, SDL_Point origin, SDL_Color color) {
    record_.add(ShapeCall{shape, origin.x, origin.y, pack_color(shown(color))});
}

// Opaque shapes use the pixel runs shapes_ can give; translucent ones, and any it cannot give, are
// drawn through SDL2_gfx.
void Canvas::paint_shape(const ShapeCall &call) {
    const Shape &shape = call.shape;
    const SDL_Point origin{call.x, call.y};
    const SDL_Color color = unpack_color(call.color);
    const ShapePixels *pixels =
        color.a == SDL_ALPHA_OPAQUE ? shapes_.pixels(shape, origin) : nullptr;
    if (!pixels) {
        draw_with_gfx(painter_.get(), shape, origin, color);
        return;
    }
    // Flushed before filling, so drawing queued through the renderer stays beneath this shape.
    SDL_Surface *canvas = flushed();
    const Uint32 pixel = SDL_MapRGBA(canvas->format, color.r, color.g, color.b, color.a);
    fill_shape(canvas, *pixels, origin, pixel);
}

} // namespace zanto
