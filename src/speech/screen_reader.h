// The game's bridge to the user's screen reader or the system's speech, for texts too long or
// too variable for recorded clips: help, credits and achievements. It never fails loudly:
// when speech cannot be had it stays silent and the game goes on.
#pragma once

#include "speech/speech_output.h"

#include <memory>
#include <string>

namespace zanto {

class ScreenReader {
public:
    // Opens speech-dispatcher once, for the whole game; silent when it cannot be reached.
    ScreenReader();
    // Speaks through the given output instead; silent when it is absent or cannot speak.
    explicit ScreenReader(std::unique_ptr<SpeechOutput> facility);

    // True while the output found at start-up can take texts: it may still be connecting.
    bool can_speak() const;
    // Hands a text to the output, cutting off what it was saying when interrupt is set. True
    // when the text was handed over; false when the bridge is silent or the output refused.
    bool speak(const std::string &text, bool interrupt = true);

private:
    void adopt(std::unique_ptr<SpeechOutput> facility) noexcept;

    std::unique_ptr<SpeechOutput> context_; // the speech facility, kept open until the game ends
    SpeechOutput *output_ = nullptr;        // that facility when it can speak; null when silent
};

} // namespace zanto
