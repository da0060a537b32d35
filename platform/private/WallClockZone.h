// The watch on the local time zone's file: /etc/localtime (as timedatectl replaces it), or the
// file TZ names. inotify tells the event loop when the file is written, replaced or its link
// pointed elsewhere; the zone is then read again and whoever asked is told, so the clock shows
// the new zone's hour at once rather than at some later look. Nothing is looked at per tick.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <string>

class WallClockZone final : public QObject {
public:
    // Starts watching; changed runs after the zone was read again. Without inotify (or a zone
    // file) nothing is watched, and local time keeps the zone it read first.
    explicit WallClockZone(std::function<void()> changed);
    ~WallClockZone() override;
    WallClockZone(const WallClockZone&) = delete;
    WallClockZone& operator=(const WallClockZone&) = delete;

    // The file the zone is read from, as the C library finds it: "" for TZ set but empty (UTC).
    static std::string ZoneFile();

private:
    void watch();
    void onEvents();

    int fd_ = -1;
    int dirWatch_ = -1;   // the file's directory, for its name being made, replaced or removed
    int fileWatch_ = -1;  // the file itself (through the link), written or replaced
    std::string name_;    // the file's name in that directory
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> changed_;
};
