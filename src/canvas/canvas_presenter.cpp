#include "canvas/canvas_presenter.h"

#include "canvas/canvas.h"

#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zanto {
namespace {

// Every row of the canvas, for a window that needs all of it.
constexpr std::array<RowSpan, 1> ALL_ROWS{{{0, HEIGHT}}};

// Opaque 32-bit pixels that the game can scale: the canvas can take this format.
bool opaque_32_bit(Uint32 format) {
    return !SDL_ISPIXELFORMAT_FOURCC(format) && SDL_BYTESPERPIXEL(format) == 4 &&
           !SDL_ISPIXELFORMAT_ALPHA(format) && scalable_format(format);
}

// A renderer on window that SDL calls accelerated, or null when there is none. A software
// one, which SDL may hand out when asked by name, counts as none.
RendererPtr accelerated_renderer(SDL_Window *window) {
    RendererPtr renderer{SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED)};
    SDL_RendererInfo info{};
    if (renderer && (SDL_GetRendererInfo(renderer.get(), &info) != 0 ||
                     (info.flags & SDL_RENDERER_SOFTWARE) != 0)) {
        renderer.reset();
    }
    return renderer;
}

RendererPtr software_renderer(SDL_Window *window) {
    RendererPtr renderer{SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE)};
    if (!renderer) {
        fail_with_sdl_error("Could not draw in the window");
    }
    return renderer;
}

std::string renderer_name(SDL_Renderer *renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "unknown";
}

// The window's own format when the canvas can take it, so uploading is a plain copy;
// otherwise the common opaque 32-bit format, which every renderer converts from.
Uint32 renderer_canvas_format(SDL_Window *window) {
    const Uint32 format = SDL_GetWindowPixelFormat(window);
    return opaque_32_bit(format) ? format : Uint32{SDL_PIXELFORMAT_RGB888};
}

TexturePtr create_frame(SDL_Renderer *renderer, Uint32 format) {
    TexturePtr frame{
        SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, WIDTH, HEIGHT)};
    if (!frame) {
        fail_with_sdl_error("Could not create the window's copy of the canvas");
    }
    SDL_SetTextureBlendMode(frame.get(), SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(frame.get(), SDL_ScaleModeLinear);
    return frame;
}

// The parts of a width x height window that lie around area: above, below, left and right.
std::array<SDL_Rect, 4> bars_around(const SDL_Rect &area, int width, int height) {
    const int below = area.y + area.h;
    const int right = area.x + area.w;
    return {{{0, 0, width, area.y},
             {0, below, width, height - below},
             {0, area.y, area.x, area.h},
             {right, area.y, width - right, area.h}}};
}

// Copies canvas rows into a canvas-sized window surface of its format: a plain copy of the
// rows, which costs half of what SDL's general blit does.
void copy_rows(const SDL_Surface *canvas, SDL_Surface *window_surface, RowSpan rows) {
    const auto *from = static_cast<const Uint8 *>(canvas->pixels);
    auto *to = static_cast<Uint8 *>(window_surface->pixels);
    const std::size_t row_bytes = static_cast<std::size_t>(WIDTH) * canvas->format->BytesPerPixel;
    for (int row = rows.first; row < rows.end; ++row) {
        std::memcpy(to + row * window_surface->pitch, from + row * canvas->pitch, row_bytes);
    }
}

bool has_pixels(const SDL_Rect &area) {
    return area.w > 0 && area.h > 0;
}

bool shown_again(Uint8 window_event) {
    switch (window_event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        return true;
    default:
        return false;
    }
}

} // namespace

WindowPresenter::WindowPresenter(SDL_Window *window) : window_(window) {
    const char *asked_for = SDL_getenv(RENDERER_VARIABLE);
    const std::optional<PresentationPath> asked = requested_path(asked_for);
    const std::string forced =
        asked ? std::string{" ("} + RENDERER_VARIABLE + "=" + asked_for + ")" : "";
    description_ = "the window surface" +
                   (asked == PresentationPath::surface ? forced : " (no accelerated renderer)");
    if (!asked && x11_without_direct_rendering(window)) {
        description_ = "the window surface (the X display offers no direct rendering)";
    } else if (asked != PresentationPath::surface) {
        renderer_ = accelerated_renderer(window);
    }
    if (renderer_) {
        const std::string gl_name = gl_renderer_name(renderer_.get());
        if (!asked && software_rasteriser(gl_name)) {
            renderer_.reset();
            description_ =
                "the window surface (the OpenGL renderer " + gl_name + " draws on the processor)";
        } else {
            description_ = "the " + renderer_name(renderer_.get()) + " renderer" +
                           (gl_name.empty() ? "" : " on " + gl_name) + forced;
        }
    }
    if (!renderer_) {
        // Left alone, SDL would back the surface with an OpenGL texture, the very cost avoided.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        const SDL_Surface *surface = SDL_GetWindowSurface(window);
        if (surface && opaque_32_bit(surface->format->format)) {
            format_ = surface->format->format;
            SDL_AddEventWatch(&WindowPresenter::watch_window, this);
            return;
        }
        renderer_ = software_renderer(window);
        description_ = "SDL's software renderer (the window surface is not opaque 32-bit)";
    }
    format_ = renderer_canvas_format(window);
    frame_ = create_frame(renderer_.get(), format_);
    SDL_AddEventWatch(&WindowPresenter::watch_window, this);
}

WindowPresenter::~WindowPresenter() {
    SDL_DelEventWatch(&WindowPresenter::watch_window, this);
}

int WindowPresenter::watch_window(void *presenter, SDL_Event *event) {
    auto *self = static_cast<WindowPresenter *>(presenter);
    if (event->type == SDL_WINDOWEVENT &&
        event->window.windowID == SDL_GetWindowID(self->window_) &&
        shown_again(event->window.event)) {
        self->stale_ = true;
    }
    return 0;
}

bool WindowPresenter::needs_everything(SDL_Point size, const SDL_Surface *surface) {
    const bool everything = stale_.exchange(false) || size.x != shown_size_.x ||
                            size.y != shown_size_.y || surface != shown_surface_;
    shown_size_ = size;
    shown_surface_ = surface;
    return everything;
}

void WindowPresenter::present(const SDL_Surface *canvas, std::span<const RowSpan> changed) {
    if (renderer_) {
        present_through_renderer(canvas, changed);
    } else {
        present_through_surface(canvas, changed);
    }
}

void WindowPresenter::present_through_renderer(const SDL_Surface *canvas,
                                               std::span<const RowSpan> changed) {
    SDL_Point size{0, 0};
    SDL_Renderer *renderer = renderer_.get();
    SDL_GetRendererOutputSize(renderer, &size.x, &size.y);
    const bool everything = needs_everything(size);
    if (!everything && changed.empty()) {
        return;
    }
    const auto *pixels = static_cast<const Uint8 *>(canvas->pixels);
    for (RowSpan rows : everything ? std::span<const RowSpan>{ALL_ROWS} : changed) {
        const SDL_Rect band{0, rows.first, WIDTH, rows.end - rows.first};
        SDL_UpdateTexture(frame_.get(), &band, pixels + rows.first * canvas->pitch, canvas->pitch);
    }
    const Presentation shown = presentation_for(size.x, size.y);
    if (!shown.direct) {
        SDL_SetRenderDrawColor(renderer, BARS.r, BARS.g, BARS.b, BARS.a);
        SDL_RenderClear(renderer);
    }
    if (has_pixels(shown.area)) {
        SDL_RenderCopy(renderer, frame_.get(), nullptr, &shown.area);
    }
    SDL_RenderPresent(renderer);
}

void WindowPresenter::present_through_surface(const SDL_Surface *canvas,
                                              std::span<const RowSpan> changed) {
    // Asked for every frame: after a resize or a full-screen switch SDL makes a new surface.
    // A window keeps its surface's format, so the check only guards the copies below.
    SDL_Surface *window_surface = SDL_GetWindowSurface(window_);
    if (!window_surface || window_surface->format->format != format_) {
        stale_ = true;
        return;
    }
    const SDL_Point size{window_surface->w, window_surface->h};
    const bool everything = needs_everything(size, window_surface);
    const Presentation shown = presentation_for(size.x, size.y);
    std::vector<SDL_Rect> updated;
    if (everything) {
        updated.push_back({0, 0, size.x, size.y});
        if (!shown.direct) {
            // The scaled image covers its own area; only the bars around it are filled.
            const auto bars = bars_around(shown.area, size.x, size.y);
            SDL_FillRects(window_surface, bars.data(), static_cast<int>(bars.size()),
                          SDL_MapRGB(window_surface->format, BARS.r, BARS.g, BARS.b));
        }
    }
    for (RowSpan rows : everything ? std::span<const RowSpan>{ALL_ROWS} : changed) {
        if (shown.direct) {
            copy_rows(canvas, window_surface, rows);
            updated.push_back({0, rows.first, WIDTH, rows.end - rows.first});
        } else if (has_pixels(shown.area)) {
            const RowSpan reached = rows_reading(rows, HEIGHT, shown.area.h);
            scale_rows(canvas, window_surface, shown.area, reached);
            updated.push_back({shown.area.x, shown.area.y + reached.first, shown.area.w,
                               reached.end - reached.first});
        }
    }
    if (everything) {
        updated.resize(1);
    }
    if (!updated.empty()) {
        SDL_UpdateWindowSurfaceRects(window_, updated.data(), static_cast<int>(updated.size()));
    }
}

} // namespace zanto
