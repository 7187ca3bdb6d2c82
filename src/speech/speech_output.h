// Somewhere long texts can be spoken: the user's screen reader or the system's speech.
// The screen-reader bridge talks to the platform only through this interface, so tests can
// hand it a recording fake and see every text it passes on.
#pragma once

#include <string>

namespace zanto {

class SpeechOutput {
public:
    virtual ~SpeechOutput() = default;

    // True when this output is able to speak at all.
    virtual bool can_speak() const = 0;
    // Hands a text over to be spoken, first cutting off what this output was saying when
    // interrupt is set. False when the text could not be handed over.
    virtual bool speak(const std::string &text, bool interrupt) = 0;
};

} // namespace zanto
