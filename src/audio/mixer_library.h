// SDL2_mixer, opened while the game runs instead of linked to it. The library brings a dozen
// decoders with it (tracker modules, MIDI synthesis, Ogg, Opus) whose loading and start-up the
// game has no use for, since it decodes every sound itself: they are loaded on a thread of
// their own while the window and the story are being made, off the way to the first frame.
#pragma once

#include <SDL_mixer.h>

namespace zanto {

// The functions of SDL2_mixer that the game calls.
struct MixerLibrary {
    decltype(&Mix_OpenAudioDevice) open_audio_device = nullptr;
    decltype(&Mix_AllocateChannels) allocate_channels = nullptr;
    decltype(&Mix_CloseAudio) close_audio = nullptr;
    decltype(&Mix_QuickLoad_RAW) quick_load_raw = nullptr;
    decltype(&Mix_FreeChunk) free_chunk = nullptr;
    decltype(&Mix_PlayChannelTimed) play_channel_timed = nullptr;
    decltype(&Mix_HaltChannel) halt_channel = nullptr;
    decltype(&Mix_Playing) playing = nullptr;
    decltype(&Mix_SetPanning) set_panning = nullptr;
    decltype(&Mix_LoadMUS_RW) load_music_rw = nullptr;
    decltype(&Mix_FreeMusic) free_music = nullptr;
    decltype(&Mix_PlayMusic) play_music = nullptr;
    decltype(&Mix_PauseMusic) pause_music = nullptr;
    decltype(&Mix_ResumeMusic) resume_music = nullptr;
    decltype(&Mix_HaltMusic) halt_music = nullptr;
    decltype(&Mix_PlayingMusic) playing_music = nullptr;
    decltype(&Mix_VolumeMusic) volume_music = nullptr;
    decltype(&Mix_MusicDuration) music_duration = nullptr;
    decltype(&Mix_GetMusicPosition) music_position = nullptr;
};

// Starts loading SDL2_mixer on a thread of its own; once per process, later calls do nothing.
void start_loading_mixer_library();

// SDL2_mixer's functions: waits for the loading started above, or loads the library now when
// none was started. Null when the library or one of its functions cannot be found.
const MixerLibrary *mixer_library();

} // namespace zanto
