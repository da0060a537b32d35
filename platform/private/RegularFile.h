// Reading a file that comes from outside (a picture, the settings file) so that it can neither
// hang the program nor make it read without end: only a regular file is opened, the opening
// never waits, and no more than a limit is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class RegularFile {
public:
    // Opens path for reading when it names a regular file, links followed. It looks before
    // opening, so that a device or a FIFO is never even opened, and again on the open file,
    // in case the name was replaced in between; the opening itself never blocks.
    explicit RegularFile(const char* path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // False when the name is missing, cannot be opened or is no regular file.
    bool IsOpen() const { return fd_ >= 0; }
    // The size the file had when it was opened.
    std::uint64_t Size() const { return size_; }

    struct Contents {
        std::string bytes;        // at most limit + 1: one byte more says the file is longer
        bool readFailed = false;  // a read error ended the reading; bytes hold what came before
    };
    // Reads from the start of the file, up to limit + 1 bytes. The buffer starts at the
    // size the file had and grows only with what it gives, so a file that grows while it is
    // read, or one whose size says 0 (as in /proc), is read as it is, within the limit.
    Contents Read(std::size_t limit);

    struct Part {
        std::size_t bytes = 0;  // fewer than asked only at the end of the file or on an error
        bool failed = false;    // a read error ended the reading
    };
    // Reads up to n bytes at offset into `to`, without moving on from where the file stands.
    Part ReadAt(std::uint64_t offset, char* to, std::size_t n);

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};
