#include "canvas/presentation_path.h"

#include <SDL2/SDL_syswm.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace zanto {
namespace {

// GL_RENDERER, from the OpenGL headers.
constexpr unsigned int GL_RENDERER_NAME = 0x1F01;

std::string lower_case(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

} // namespace

std::optional<PresentationPath> requested_path(const char *value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    const std::string asked = lower_case(value);
    if (asked == "gpu") {
        return PresentationPath::gpu;
    }
    if (asked == "surface") {
        return PresentationPath::surface;
    }
    return std::nullopt;
}

bool software_rasteriser(std::string_view gl_renderer) {
    // Mesa's llvmpipe, softpipe and swrast, the older "Software Rasterizer", and Windows'
    // "GDI Generic". "LLVM" alone is no sign: real Radeon drivers name their compiler too.
    constexpr std::array<std::string_view, 5> software{"llvmpipe", "softpipe", "swrast",
                                                       "software rasterizer", "gdi generic"};
    const std::string name = lower_case(gl_renderer);
    return std::any_of(software.begin(), software.end(),
                       [&](std::string_view part) { return name.find(part) != std::string::npos; });
}

std::string gl_renderer_name(SDL_Renderer *renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
        return "";
    }
    // SDL's OpenGL renderers leave their context current once made; glGetString reads it.
    using GetString = const unsigned char *(*)(unsigned int);
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get_string == nullptr || SDL_GL_GetCurrentContext() == nullptr) {
        return "";
    }
    const unsigned char *name = get_string(GL_RENDERER_NAME);
    return name == nullptr ? "" : reinterpret_cast<const char *>(name);
}

bool x11_without_direct_rendering(SDL_Window *window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    // SDL itself opens libX11 at run time; the game asks it the same way, linking nothing more.
    void *xlib = SDL_LoadObject("libX11.so.6");
    if (xlib == nullptr) {
        return false;
    }
    using QueryExtension = int (*)(Display *, const char *, int *, int *, int *);
    const auto query = reinterpret_cast<QueryExtension>(SDL_LoadFunction(xlib, "XQueryExtension"));
    bool without = false;
    if (query != nullptr) {
        int opcode = 0, event = 0, error = 0;
        without = !query(info.info.x11.display, "DRI3", &opcode, &event, &error) &&
                  !query(info.info.x11.display, "DRI2", &opcode, &event, &error);
    }
    SDL_UnloadObject(xlib);
    return without;
#else
    (void)window;
    return false;
#endif
}

} // namespace zanto
