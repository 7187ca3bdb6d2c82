#include "canvas/canvas_presenter.h"

#include "canvas/canvas.h"

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

namespace zanto {
namespace {

[[noreturn]] void fail(const std::string &what) {
    throw std::runtime_error(what + ": " + SDL_GetError());
}

// Opaque 32-bit pixels: the canvas can take this format, and SDL scales it smoothly.
bool opaque_32_bit(Uint32 format) {
    return !SDL_ISPIXELFORMAT_FOURCC(format) && SDL_BYTESPERPIXEL(format) == 4 &&
           !SDL_ISPIXELFORMAT_ALPHA(format);
}

// A renderer on window that the graphics card runs, or null when there is none. A software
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
        fail("Could not draw in the window");
    }
    return renderer;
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
        fail("Could not create the window's copy of the canvas");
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

// Copies the canvas into a canvas-sized window surface of its format: a plain copy of the
// rows, which costs half of what SDL's general blit does.
void copy_unscaled(const SDL_Surface *canvas, SDL_Surface *window_surface) {
    const auto *from = static_cast<const Uint8 *>(canvas->pixels);
    auto *to = static_cast<Uint8 *>(window_surface->pixels);
    const std::size_t row_bytes = static_cast<std::size_t>(WIDTH) * canvas->format->BytesPerPixel;
    for (int row = 0; row < HEIGHT; ++row) {
        std::memcpy(to + row * window_surface->pitch, from + row * canvas->pitch, row_bytes);
    }
}

bool has_pixels(const SDL_Rect &area) {
    return area.w > 0 && area.h > 0;
}

} // namespace

WindowPresenter::WindowPresenter(SDL_Window *window)
    : window_(window), renderer_(accelerated_renderer(window)) {
    if (!renderer_) {
        const SDL_Surface *surface = SDL_GetWindowSurface(window);
        if (surface && opaque_32_bit(surface->format->format)) {
            format_ = surface->format->format;
            return;
        }
        renderer_ = software_renderer(window);
    }
    format_ = renderer_canvas_format(window);
    frame_ = create_frame(renderer_.get(), format_);
}

void WindowPresenter::present(SDL_Surface *canvas) {
    if (renderer_) {
        present_through_renderer(canvas);
    } else {
        present_through_surface(canvas);
    }
}

void WindowPresenter::present_through_renderer(const SDL_Surface *canvas) {
    int width = 0;
    int height = 0;
    SDL_Renderer *renderer = renderer_.get();
    SDL_GetRendererOutputSize(renderer, &width, &height);
    const Presentation shown = presentation_for(width, height);
    SDL_UpdateTexture(frame_.get(), nullptr, canvas->pixels, canvas->pitch);
    if (!shown.direct) {
        SDL_SetRenderDrawColor(renderer, BARS.r, BARS.g, BARS.b, BARS.a);
        SDL_RenderClear(renderer);
    }
    if (has_pixels(shown.area)) {
        SDL_RenderCopy(renderer, frame_.get(), nullptr, &shown.area);
    }
    SDL_RenderPresent(renderer);
}

void WindowPresenter::present_through_surface(SDL_Surface *canvas) {
    // Asked for every frame: after a resize or a full-screen switch SDL makes a new surface.
    // A window keeps its surface's format, so the check only guards the copies below.
    SDL_Surface *window_surface = SDL_GetWindowSurface(window_);
    if (!window_surface || window_surface->format->format != format_) {
        return;
    }
    const Presentation shown = presentation_for(window_surface->w, window_surface->h);
    if (shown.direct) {
        copy_unscaled(canvas, window_surface);
    } else {
        // The scaled image covers its own area; only the bars around it are filled.
        const auto bars = bars_around(shown.area, window_surface->w, window_surface->h);
        SDL_FillRects(window_surface, bars.data(), static_cast<int>(bars.size()),
                      SDL_MapRGB(window_surface->format, BARS.r, BARS.g, BARS.b));
        if (has_pixels(shown.area)) {
            SDL_SoftStretchLinear(canvas, nullptr, window_surface, &shown.area);
        }
    }
    SDL_UpdateWindowSurface(window_);
}

} // namespace zanto
