// A file's bytes wherever they lie, read in parts: a file read through the system, or bytes in
// memory, and a reader that takes them in order a buffer at a time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace BitmapFile {

// Where a file's bytes lie.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The file's size in bytes.
    virtual std::uint64_t Size() const = 0;
    // Copies up to n bytes from offset into `to` and says how many: fewer only at the end of
    // the file, or where reading failed.
    virtual std::size_t ReadAt(std::uint64_t offset, char* to, std::size_t n) = 0;
};

// The same for bytes in memory.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    std::size_t ReadAt(std::uint64_t offset, char* to, std::size_t n) override;

private:
    std::string_view bytes_;
};

// A file's bytes read in order (a run-length stream), a buffer at a time, up to its end.
class StreamReader {
public:
    StreamReader(ByteSource& source, std::uint64_t from) : source_(source), pos_(from), end_(source.Size()) {}

    // The next two bytes, or false when the file ends before them.
    bool Pair(unsigned& first, unsigned& second)
    {
        unsigned char b[2];
        for (unsigned char& c : b) {
            if (pos_ >= end_)
                return false;
            if (pos_ - start_ >= filled_) {
                start_ = pos_;
                filled_ = source_.ReadAt(pos_, buffer_, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer_, end_ - pos_)));
                if (filled_ == 0)
                    return false;
            }
            c = static_cast<unsigned char>(buffer_[pos_++ - start_]);
        }
        first = b[0];
        second = b[1];
        return true;
    }
    // Passes over n bytes; false when the file ends before them.
    bool Skip(std::uint64_t n)
    {
        if (end_ - pos_ < n)
            return false;
        pos_ += n;
        return true;
    }

private:
    ByteSource& source_;
    std::uint64_t pos_;
    std::uint64_t end_;
    std::uint64_t start_ = 0;  // where the buffer's bytes lie in the file
    std::size_t filled_ = 0;
    char buffer_[4096];
};

}  // namespace BitmapFile
