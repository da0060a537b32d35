/*
 * Serves reads from a view of memory that the caller must keep alive.
 */
#include "ByteSource.h"

namespace BitmapFile {

std::size_t MemorySource::ReadAt(std::uint64_t offset, char* to, std::size_t n)
{
    // Also keeps the subtraction below from wrapping.
    if (offset >= bytes_.size())
        return 0;
    const std::size_t count = std::min<std::size_t>(n, static_cast<std::size_t>(bytes_.size() - offset));
    std::copy_n(bytes_.data() + offset, count, to);
    return count;
}

}  // namespace BitmapFile
