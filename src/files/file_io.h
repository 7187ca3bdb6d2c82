// Reading and writing open files in whole pieces. A signal that interrupts a read or a write
// is retried, a short read or write carries on where it stopped, and a write that makes no
// progress is an error rather than an endless loop.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <sys/types.h>

namespace zanto {

// Writes bytes to an open file like write(2): the count written, or -1 with errno set. Tests
// hand in one that fails part-way, as a full disk does.
using ChunkWriter = std::function<ssize_t(int fd, const char *bytes, size_t size)>;
// write(2) itself, retried when a signal interrupts it.
ssize_t system_write(int fd, const char *bytes, size_t size);

// Writes all of bytes; false, with errno set, when the file takes no more.
bool write_all(int fd, std::string_view bytes, const ChunkWriter &write_chunk = system_write);

// read(2), retried when a signal interrupts it.
ssize_t read_some(int fd, void *into, size_t size);
// Reads exactly size bytes; false at an error or when the file ends first.
bool read_exactly(int fd, void *into, size_t size);
// Whether the file has nothing left to read.
bool at_end(int fd);

} // namespace zanto
