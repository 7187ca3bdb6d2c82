/*
 * Connects the game's texts to one speech output. Each constructor passes its output to adopt,
 * which uses it only if it can speak at that moment. can_speak and speak then go through output_
 * and turn any exception into false, so speech failures never stop the game.
 */
#include "speech/screen_reader.h"

#include "speech/speech_dispatcher.h"

namespace zanto {

ScreenReader::ScreenReader() {
    try {
        adopt(std::make_unique<SpeechDispatcherOutput>());
    } catch (...) {
        // No speech at all: the game is played with the recorded clips alone.
    }
}

ScreenReader::ScreenReader(std::unique_ptr<SpeechOutput> facility) {
    adopt(std::move(facility));
}

void ScreenReader::adopt(std::unique_ptr<SpeechOutput> facility) noexcept {
    try {
        context_ = std::move(facility);
        // An output that cannot speak yet stays held in context_, but output_ stays null, so this
        // bridge stays silent from then on.
        if (context_ && context_->can_speak()) {
            output_ = context_.get();
        }
    } catch (...) {
        output_ = nullptr;
        context_.reset();
    }
}

bool ScreenReader::can_speak() const {
    try {
        return output_ != nullptr && output_->can_speak();
    } catch (...) {
        return false;
    }
}

bool ScreenReader::speak(const std::string &text, bool interrupt) {
    if (output_ == nullptr) {
        return false;
    }
    try {
        return output_->speak(text, interrupt);
    } catch (...) {
        return false;
    }
}

} // namespace zanto
