// A speech output for tests that remembers every text it is handed, with its interrupt flag.
// It can be made unable to speak, made to refuse texts, or made to fail while speaking, so
// tests can check that the game goes on in silence.
#pragma once

#include "speech/speech_output.h"

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zanto {

class RecordingSpeech : public SpeechOutput {
public:
    // One text handed to the output, as it was handed.
    struct Utterance {
        std::string text;
        bool interrupt = true;

        bool operator==(const Utterance &) const = default;
        friend std::ostream &operator<<(std::ostream &out, const Utterance &utterance) {
            return out << '"' << utterance.text << '"'
                       << (utterance.interrupt ? " (interrupting)" : " (queued)");
        }
    };

    enum class Answer { accepts, refuses, throws };

    bool can_speak() const override { return able_to_speak; }

    bool speak(const std::string &text, bool interrupt) override {
        attempts.push_back({text, interrupt});
        if (answer == Answer::throws) {
            throw std::runtime_error("speech facility failed");
        }
        if (answer == Answer::refuses) {
            return false;
        }
        spoken.push_back({text, interrupt});
        return true;
    }

    // The texts accepted so far, oldest first, without their flags.
    std::vector<std::string> texts() const {
        std::vector<std::string> texts;
        for (const Utterance &utterance : spoken) {
            texts.push_back(utterance.text);
        }
        return texts;
    }

    bool able_to_speak = true;       // what can_speak answers
    Answer answer = Answer::accepts; // what speak does with a text
    std::vector<Utterance> spoken;   // every text accepted, oldest first
    std::vector<Utterance> attempts; // every text handed over, accepted or not
};

} // namespace zanto
