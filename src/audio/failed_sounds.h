// The sound files that would not decode, each with the stamp it had then and the reason. A file
// is decoded again only once it has changed, so a damaged sound asked for every frame costs the
// game one look at the disk, and a decoder that leaks on failure is not fed the file again.
#pragma once

#include "audio/sound_file.h"

#include <map>
#include <string>

namespace zanto {

class FailedSounds {
public:
    // Why this file failed when it last had the stamp it has now; null when it did not.
    const std::string *reason(const SoundFile &file) const {
        const auto found = failures_.find(file.path());
        const bool unchanged = found != failures_.end() && file.stamp() == found->second.stamp;
        return unchanged ? &found->second.reason : nullptr;
    }
    // Notes that the file failed for this reason. A file that could not even be opened has no
    // stamp to compare and is left to be opened again.
    void remember(const SoundFile &file, const std::string &reason) {
        if (file.stamp()) {
            failures_[file.path()] = {*file.stamp(), reason};
        }
    }

private:
    struct Failure {
        FileStamp stamp;    // the file as it was when it failed
        std::string reason; // what decoding it said
    };

    std::map<std::string, Failure> failures_; // by path
};

} // namespace zanto
