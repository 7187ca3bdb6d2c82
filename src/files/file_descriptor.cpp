#include "files/file_descriptor.h"

#include <unistd.h>
#include <utility>

namespace zanto {

FileDescriptor::FileDescriptor(FileDescriptor &&other) noexcept
    : number_(std::exchange(other.number_, -1)) {}

FileDescriptor &FileDescriptor::operator=(FileDescriptor &&other) noexcept {
    if (this != &other) {
        close();
        number_ = std::exchange(other.number_, -1);
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    close();
}

bool FileDescriptor::close() {
    if (number_ < 0)
        return true;
    // Linux releases the descriptor even when close fails, so it is never closed twice.
    return ::close(std::exchange(number_, -1)) == 0;
}

int FileDescriptor::release() {
    return std::exchange(number_, -1);
}

} // namespace zanto
