#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace filetree {

enum class EntryKind { Plain, Pipe, NullDevice };

// A file, folder, symbolic link, named pipe or device node of a fixture, by its
// path in the fixture: a folder's path ends in "/"; a link has a target, where
// kTreeRoot stands for the fixture's own folder (an absolute link); a file
// holds its own path as bytes. Missing folders on the way are made.
struct FixtureEntry {
    std::string path;
    std::string link = {};
    EntryKind kind = EntryKind::Plain;
    mode_t mode = 0; // the permissions of a file or folder, when not the usual ones
};

constexpr char kTreeRoot[] = "{root}";
// The permissions of a fixture's files.
constexpr mode_t kFileMode = 0640;

FixtureEntry Pipe(std::string path);
// A character device that works as /dev/null.
FixtureEntry NullDevice(std::string path);
FixtureEntry WithMode(std::string path, mode_t mode);

// Whether this process may make device nodes (root with CAP_MKNOD).
bool CanMakeDeviceNodes();

// Every entry of a tree by its path from the tree's folder, never followed: a
// file's mode and bytes, a folder's mode, a link's target as written (the
// tree's own path in it as kTreeRoot), a pipe's or device's mode.
using TreeSnapshot = std::map<std::string, std::string>;

std::string FileRecord(mode_t mode, std::string_view bytes);

// A fixture in a temporary folder of its own, made, read and removed through
// descriptors, so that it may lie deeper than a path can be long.
class FixtureTree {
public:
    enum class Depth { Shallow, BeyondPathMax };

    explicit FixtureTree(const std::vector<FixtureEntry>& entries, Depth depth = Depth::Shallow);
    ~FixtureTree();
    FixtureTree(const FixtureTree&) = delete;
    FixtureTree& operator=(const FixtureTree&) = delete;

    // The tree's folder, open.
    int folder() const { return folder_; }
    // Its whole path (longer than a path may be for Depth::BeyondPathMax).
    const QByteArray& path() const { return path_; }

    TreeSnapshot snapshot() const;

private:
    QTemporaryDir temporary_;
    int folder_ = -1;
    QByteArray path_;
};

} // namespace filetree
