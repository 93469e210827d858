#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>

#include <sys/stat.h>

namespace platform {

// An open file descriptor, closed with its owner.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The file a save writes: a name in a folder the system reached, held open so
// that every later step works in that folder however long or odd its path is.
struct SaveTarget {
    FileDescriptor folder; // opened for its path only (O_PATH)
    QByteArray name;       // one name: no "/", never empty, "." or ".."
    // The plain file there now; nothing when the save creates it.
    std::optional<struct stat> existing;
};

// Where the system puts what is written through `path`, or why it would not.
struct SaveTargetSearch {
    std::optional<SaveTarget> target;
    QString error; // the system's text, or why the save refuses a file the system would open
};

// Finds the file that opening `path` for writing reaches, as the system does:
// the system resolves every folder on the way (links, "..", ".", search
// permission and length limits are its own), and links at the last name are
// followed here, a relative target from the link's folder; more links in all
// than the system follows (40, those in folders too) fail as they fail there.
// A path whose last name is empty, "." or ".." fails as the
// system fails it; so does a last name that is a folder. A last name that is
// neither a plain file nor missing (a named pipe, a device, a socket) is
// refused, though the system might open it: a save would put a plain file in
// its place.
SaveTargetSearch FindSaveTarget(const QByteArray& path);

} // namespace platform
