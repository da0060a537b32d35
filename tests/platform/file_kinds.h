// Names of the kinds that a reader of files from outside must tell from a regular file, made
// in a test's own directory: a directory, FIFOs (one with bytes waiting in it), links to them
// and to nothing, and devices.
#pragma once

#include <QString>

#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"

// A name of one kind, and what has to stay open while it is read.
struct NameOfKind {
    std::string path;   // the name to read
    int heldOpen = -1;  // the read end of a FIFO, held so that bytes written to it wait there

    NameOfKind() = default;
    NameOfKind(const NameOfKind&) = delete;
    NameOfKind& operator=(const NameOfKind&) = delete;
    ~NameOfKind()
    {
        if (heldOpen >= 0)
            ::close(heldOpen);
    }
};

// Makes the entry `name` of dir a name of the kind given: "file" or "link to file" (holding
// bytes), "missing", "directory", "fifo", "fifo with data" (bytes waiting, the writer gone),
// "link to fifo", "dangling link"; a kind starting with '/' is that path itself ("/dev/zero").
// False when the kind could not be made.
[[nodiscard]] inline bool MakeNameOfKind(const TempDir& dir, const QString& name, const QString& kind,
                                         std::string_view bytes, NameOfKind& made)
{
    made.path = dir.NativePath(name);
    const std::string target = dir.NativePath(name + ".target");
    if (kind == "file")
        return dir.Write(name, bytes);
    if (kind == "link to file")
        return dir.Write(name + ".target", bytes) && ::symlink(target.c_str(), made.path.c_str()) == 0;
    if (kind == "missing")
        return true;
    if (kind == "directory")
        return dir.MakeDir(name);
    if (kind == "fifo")
        return ::mkfifo(made.path.c_str(), 0600) == 0;
    if (kind == "fifo with data") {
        // A reader that took the FIFO for a file would find the bytes.
        if (::mkfifo(made.path.c_str(), 0600) != 0)
            return false;
        made.heldOpen = ::open(made.path.c_str(), O_RDONLY | O_NONBLOCK);
        const int writer = ::open(made.path.c_str(), O_WRONLY | O_NONBLOCK);
        if (made.heldOpen < 0 || writer < 0)
            return false;
        const bool written = ::write(writer, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::close(writer);
        return written;
    }
    if (kind == "link to fifo")
        return ::mkfifo(target.c_str(), 0600) == 0 && ::symlink(target.c_str(), made.path.c_str()) == 0;
    if (kind == "dangling link")
        return ::symlink(target.c_str(), made.path.c_str()) == 0;
    if (kind.startsWith('/')) {
        made.path = kind.toStdString();
        return true;
    }
    return false;
}
