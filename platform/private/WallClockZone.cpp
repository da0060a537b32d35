#include "WallClockZone.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "WallClock.h"

namespace {

// A name in the directory: made, renamed onto or away, removed.
constexpr std::uint32_t NameEvents = IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ONLYDIR;
// The file: written, its links or mode changed (a rename over it drops a link), moved, removed.
constexpr std::uint32_t FileEvents = IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;

}  // namespace

std::string WallClockZone::ZoneFile()
{
    const char* tz = std::getenv("TZ");
    if (tz == nullptr)
        return "/etc/localtime";
    if (*tz == ':')
        ++tz;
    if (*tz == '\0')
        return "";
    if (*tz == '/')
        return tz;
    // A relative name lies in the zone database; a rule such as "JST-9" names no file there,
    // and its watch waits for a file that never comes.
    const char* dir = std::getenv("TZDIR");
    return std::string(dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo") + "/" + tz;
}

WallClockZone::WallClockZone(std::function<void()> changed) : changed_(std::move(changed))
{
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0)
        return;  // the clock still runs, in the zone it read first
    watch();
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { onEvents(); });
}

WallClockZone::~WallClockZone()
{
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

void WallClockZone::watch()
{
    // The old watches go (the directory's stays where it is the same, as it keeps its number);
    // the IN_IGNORED of one that went then names a watch no longer ours.
    const int oldDir = dirWatch_;
    if (fileWatch_ >= 0)
        inotify_rm_watch(fd_, fileWatch_);
    fileWatch_ = dirWatch_ = -1;
    const std::string path = ZoneFile();
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        name_ = path.substr(slash + 1);
        dirWatch_ = inotify_add_watch(fd_, slash == 0 ? "/" : path.substr(0, slash).c_str(), NameEvents);
        fileWatch_ = inotify_add_watch(fd_, path.c_str(), FileEvents);  // a missing file: -1, the name watch waits
    }
    if (oldDir >= 0 && oldDir != dirWatch_)
        inotify_rm_watch(fd_, oldDir);
}

void WallClockZone::onEvents()
{
    alignas(inotify_event) char buffer[4096];
    bool changed = false;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & IN_Q_OVERFLOW)
                changed = true;  // events were lost: look again in any case
            else if (event->wd == fileWatch_)
                changed = true;
            else if (event->wd == dirWatch_ && event->len > 0 && name_ == event->name)
                changed = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (!changed)
        return;
    watch();  // the name may lead to another file now
    ReadTimeZoneAgain();
    if (changed_)
        changed_();
}
