/*
 * Finds SDL2_mixer at run time and fills one static table of its functions, loading it at most
 * once per process. The first caller of loading chooses how: start_loading_mixer_library asks for
 * its own thread, mixer_library for a load deferred until its result is wanted. Every later call
 * shares that same future. When no thread can be started, loading falls back to a deferred load,
 * so mixer_library still gets an answer.
 */
#include "audio/mixer_library.h"

#include "files/shared_library.h"

#include <future>
#include <mutex>
#include <system_error>

namespace zanto {
namespace {

constexpr const char *MIXER_LIBRARY_FILE = "libSDL2_mixer-2.0.so.0";

// True only when every function is found; the chain stops at the first missing name and leaves the
// later pointers null.
bool look_up_all(void *library, MixerLibrary &mix) {
    return look_up(library, "Mix_OpenAudioDevice", mix.open_audio_device) &&
           look_up(library, "Mix_AllocateChannels", mix.allocate_channels) &&
           look_up(library, "Mix_CloseAudio", mix.close_audio) &&
           look_up(library, "Mix_QuickLoad_RAW", mix.quick_load_raw) &&
           look_up(library, "Mix_FreeChunk", mix.free_chunk) &&
           look_up(library, "Mix_PlayChannelTimed", mix.play_channel_timed) &&
           look_up(library, "Mix_HaltChannel", mix.halt_channel) &&
           look_up(library, "Mix_Playing", mix.playing) &&
           look_up(library, "Mix_SetPanning", mix.set_panning) &&
           look_up(library, "Mix_LoadMUS_RW", mix.load_music_rw) &&
           look_up(library, "Mix_FreeMusic", mix.free_music) &&
           look_up(library, "Mix_PlayMusic", mix.play_music) &&
           look_up(library, "Mix_PauseMusic", mix.pause_music) &&
           look_up(library, "Mix_ResumeMusic", mix.resume_music) &&
           look_up(library, "Mix_HaltMusic", mix.halt_music) &&
           look_up(library, "Mix_PlayingMusic", mix.playing_music) &&
           look_up(library, "Mix_VolumeMusic", mix.volume_music) &&
           look_up(library, "Mix_MusicDuration", mix.music_duration) &&
           look_up(library, "Mix_GetMusicPosition", mix.music_position);
}

const MixerLibrary *load_mixer_library() {
    static MixerLibrary mix; // written once, here, before the loading is seen to be done
    void *library = open_shared_library(MIXER_LIBRARY_FILE);
    return library != nullptr && look_up_all(library, mix) ? &mix : nullptr;
}

// The one loading of the library in this process, started by whoever asks first.
std::shared_future<const MixerLibrary *> loading(std::launch how) {
    static std::mutex mutex;
    static std::shared_future<const MixerLibrary *> loaded;
    std::lock_guard lock(mutex);
    // Only the first call creates the future, so the launch policy of any later call is ignored.
    if (!loaded.valid()) {
        try {
            loaded = std::async(how, load_mixer_library).share();
        } catch (const std::system_error &) {
            // std::async throws system_error when it cannot start a thread; the deferred load then
            // runs on the first get.
            loaded = std::async(std::launch::deferred, load_mixer_library).share();
        }
    }
    return loaded;
}

} // namespace

void start_loading_mixer_library() {
    loading(std::launch::async);
}

const MixerLibrary *mixer_library() {
    // get waits for a load already running on its thread, or runs a deferred load here on this
    // thread.
    return loading(std::launch::deferred).get();
}

} // namespace zanto
