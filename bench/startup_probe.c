/* Loaded into the game by bench/startup.py with LD_PRELOAD: when the game hands its first frame
 * to the window, the moment is written to the file named by ZANTO_STARTUP_PROBE and the process
 * ends there. The frame is still presented first, by SDL's own function. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static void first_frame_presented(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char *path = getenv("ZANTO_STARTUP_PROBE");
    FILE *out = path ? fopen(path, "w") : NULL;
    if (out) {
        fprintf(out, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
        fclose(out);
    }
    _exit(out ? 0 : 3);
}

static void *real(const char *name) {
    void *function = dlsym(RTLD_NEXT, name);
    if (!function) {
        _exit(4);
    }
    return function;
}

int SDL_UpdateWindowSurface(void *window) {
    int (*update)(void *) = real("SDL_UpdateWindowSurface");
    update(window);
    first_frame_presented();
    return 0;
}

int SDL_UpdateWindowSurfaceRects(void *window, const void *rects, int count) {
    int (*update)(void *, const void *, int) = real("SDL_UpdateWindowSurfaceRects");
    update(window, rects, count);
    first_frame_presented();
    return 0;
}

void SDL_RenderPresent(void *renderer) {
    void (*present)(void *) = real("SDL_RenderPresent");
    present(renderer);
    first_frame_presented();
}
