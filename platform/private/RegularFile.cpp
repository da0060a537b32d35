/*
 * Opens a regular file once and reads it by offset, reporting read errors as flags. The
 * constructor stores the descriptor only after both checks pass, so a negative one stands for
 * every failed opening, and both reads test it first. Read fills a growing buffer through ReadAt,
 * which joins short reads into one part.
 */
#include "RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RegularFile::RegularFile(const char* path)
{
    struct stat info {};
    if (::stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return;
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(info.st_size);
}

RegularFile::~RegularFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

RegularFile::Contents RegularFile::Read(std::size_t limit)
{
    Contents contents;
    if (fd_ < 0) {
        contents.readFailed = true;
        return contents;
    }
    std::string& bytes = contents.bytes;
    const std::size_t most = limit + 1;
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size_, limit)) + 1);  // one more notices growth
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (bytes.size() >= most)
                break;
            // With limit 10 and a size of 0, the buffer grows 1, 2, 4, 8, 11.
            bytes.resize(std::min(bytes.size() * 2, most));
        }
        const Part part = ReadAt(got, bytes.data() + got, bytes.size() - got);
        got += part.bytes;
        contents.readFailed = part.failed;
        if (part.failed || got < bytes.size())
            break;  // an error, or the end of the file
    }
    // Drops the zero bytes that resize put beyond what was read.
    bytes.resize(got);
    return contents;
}

RegularFile::Part RegularFile::ReadAt(std::uint64_t offset, char* to, std::size_t n)
{
    Part part;
    part.failed = fd_ < 0;
    while (!part.failed && part.bytes < n) {
        const ssize_t got = ::pread(fd_, to + part.bytes, n - part.bytes, static_cast<off_t>(offset + part.bytes));
        // A signal came before any byte was read: ask again for the same range.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            part.failed = true;
        // 0 is the end of the file, which leaves failed unset.
        if (got <= 0)
            break;
        part.bytes += static_cast<std::size_t>(got);
    }
    return part;
}
