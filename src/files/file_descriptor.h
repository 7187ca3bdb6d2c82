// An open file descriptor that closes itself when it goes out of scope. Everything the files
// layer opens is held in one of these, so that no early return can leak a descriptor.
#pragma once

namespace zanto {

class FileDescriptor {
public:
    FileDescriptor() = default;
    // Takes ownership of an open descriptor; a negative number holds nothing.
    explicit FileDescriptor(int number) : number_(number) {}
    FileDescriptor(FileDescriptor &&other) noexcept;
    FileDescriptor &operator=(FileDescriptor &&other) noexcept;
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    ~FileDescriptor();

    // The descriptor, or -1 when none is held.
    int get() const { return number_; }
    explicit operator bool() const { return number_ >= 0; }
    // Closes the descriptor now; false, with errno set, when closing reports a write that
    // failed (as some file systems do only then).
    bool close();
    // Hands the descriptor to the caller, who closes it from now on.
    int release();

private:
    int number_ = -1; // owned; -1 when none
};

} // namespace zanto
