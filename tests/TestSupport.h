// Helpers for tests: each sets one piece of global state (the clock, an environment variable,
// the format settings, the current directory) for as long as it lives and puts the old state
// back when it goes, and a temporary directory that writes files byte by byte.
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "SysUtils.h"
#include "TDateTime.h"
#include "TFormatSettings.h"

// Now() returns a clock that stands still at a given moment until the test moves it with Set.
class ScopedNow {
public:
    explicit ScopedNow(TDateTime at) : now_(std::make_shared<TDateTime>(at)) {
        previous_ = SetNowSource([now = now_] { return *now; });
    }
    ScopedNow(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, int second = 0,
              int millisecond = 0)
        : ScopedNow(TDateTime::FromParts(year, month, day, hour, minute, second, millisecond)) {}
    ~ScopedNow() { SetNowSource(std::move(previous_)); }
    ScopedNow(const ScopedNow&) = delete;
    ScopedNow& operator=(const ScopedNow&) = delete;

    void Set(TDateTime at) { *now_ = at; }
    TDateTime Get() const { return *now_; }

private:
    std::shared_ptr<TDateTime> now_;
    std::function<TDateTime()> previous_;
};

// Sets (or, given nullptr, unsets) one environment variable; restores or unsets it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = std::string(old);
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ScopedEnv(const char* name, const QString& value) : ScopedEnv(name, value.toLocal8Bit().constData()) {}
    ~ScopedEnv() {
        if (previous_)
            setenv(name_.c_str(), previous_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// Replaces the program's global FormatSettings; the old ones come back afterwards.
class ScopedFormatSettings {
public:
    explicit ScopedFormatSettings(TFormatSettings settings) : previous_(std::exchange(FormatSettings, std::move(settings))) {}
    ~ScopedFormatSettings() { FormatSettings = std::move(previous_); }
    ScopedFormatSettings(const ScopedFormatSettings&) = delete;
    ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

private:
    TFormatSettings previous_;
};

// A temporary directory, removed with everything in it afterwards, that writes exact bytes.
class TempDir {
public:
    bool IsValid() const { return dir_.isValid(); }
    QString Path() const { return dir_.path(); }
    QString FilePath(const QString& name) const { return dir_.filePath(name); }
    std::string NativePath(const QString& name = {}) const {
        return QFile::encodeName(name.isEmpty() ? dir_.path() : dir_.filePath(name)).toStdString();
    }

    // Writes bytes to the file name (creating the directories before it); true when all went.
    bool Write(const QString& name, std::string_view bytes) const {
        const QString path = dir_.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        return file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
    }
    bool Write(const QString& name, const QByteArray& bytes) const {
        return Write(name, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    bool Write(const QString& name, const char* bytes) const { return Write(name, std::string_view(bytes)); }

    // Makes a directory (and the ones before it); true when it exists afterwards.
    bool MakeDir(const QString& name) const { return QDir().mkpath(dir_.filePath(name)); }

private:
    QTemporaryDir dir_;
};

// What may happen to a file while the program runs, as the rows of a table whose column
// "change" holds the file's new bytes, or RemovedFile: rewritten, emptied, removed.
inline const QByteArray RemovedFile = "<removed>";
inline void AddFileChangeRows(const QByteArray& rewritten)
{
    QTest::addColumn<QByteArray>("change");
    QTest::newRow("file rewritten") << rewritten;
    QTest::newRow("file emptied") << QByteArray();
    QTest::newRow("file removed") << RemovedFile;
}

// Makes a row's change to the file name in dir; true when it went.
[[nodiscard]] inline bool ChangeFile(const TempDir& dir, const QString& name, const QByteArray& change)
{
    return change == RemovedFile ? QFile::remove(dir.FilePath(name)) : dir.Write(name, change);
}

// Makes a directory the current one, so that relative names (as the program passes them) are
// read from it; the old current directory comes back afterwards.
class ScopedCurrentDir {
public:
    explicit ScopedCurrentDir(const QString& path) : previous_(QDir::currentPath()), entered_(QDir::setCurrent(path)) {}
    ~ScopedCurrentDir() { QDir::setCurrent(previous_); }
    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

    // Whether the directory could be made the current one.
    bool Entered() const { return entered_; }

private:
    QString previous_;
    bool entered_;
};

// Keeps a test's input as a seed for a fuzz target, so that the fuzzers start from every case
// the tests know: when PORUKARI_FUZZ_SEEDS names a directory, the bytes go to
// <that directory>/<target>/<their hash>.
inline void KeepFuzzSeed(const char* target, const QByteArray& bytes)
{
    const char* dir = std::getenv("PORUKARI_FUZZ_SEEDS");
    if (dir == nullptr || *dir == '\0')
        return;
    const QDir seeds(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(target));
    seeds.mkpath(QStringLiteral("."));
    QFile file(seeds.filePath(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex())));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}
