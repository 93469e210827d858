#pragma once

#include <QString>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class QLocalSocket;
class QObject;

// Hands a short text to another running program of ours: the second start of
// the program passes the file named on its command line to the first one. The
// channel is a local socket in the user's private runtime folder, so only the
// same user can reach it; the receiver also checks the peer's user id.
//
// The message is one 256-byte length-prefixed string: a length byte (at most
// 255), then the text bytes, zero-padded. The receiver answers with one byte
// once it has taken the text in, so the sender knows it arrived; it is handled
// when the receiving program gets to it.
namespace platform {

inline constexpr std::size_t kHandOverSize = 256;
inline constexpr int kHandOverTimeoutMs = 5000;

// True when the process at the other end of a connected local socket runs as
// the same user as this one.
bool PeerIsSameUser(const QLocalSocket& socket);

// The address of the receiver called `name` for the current user.
QString HandOverAddress(const QString& name);

// Sends `text` (cut to 255 bytes) to the receiver at `address` and waits until it
// has received it. False when nobody listens there or the exchange does not finish
// in time.
bool SendHandOver(const QString& address, std::string_view text, int timeoutMs = kHandOverTimeoutMs);

// How a hand-over went: nobody listened (worth trying again later), the text
// was written but not confirmed in time, or it arrived.
enum class HandOverOutcome { NotReached, Unconfirmed, Delivered };
HandOverOutcome TrySendHandOver(const QString& address, std::string_view text,
                                int timeoutMs = kHandOverTimeoutMs);

// Accepts hand-overs on a thread of its own, which answers a sender as soon as
// its text has arrived, whatever the thread that made the receiver is busy
// with (a program still loading its data). The texts go to the handler on the
// thread that made the receiver, through its event loop, in the order they
// arrived; while there is no handler they wait for one.
class HandOverReceiver {
public:
    using Handler = std::function<void(const std::string& text)>;

    explicit HandOverReceiver(Handler handler = {});
    // Stops listening; texts still waiting are dropped.
    ~HandOverReceiver();
    HandOverReceiver(const HandOverReceiver&) = delete;
    HandOverReceiver& operator=(const HandOverReceiver&) = delete;

    // Starts listening at `address`. A socket left behind by a receiver that no
    // longer runs is replaced; false when a live receiver already listens there
    // or the socket cannot be made.
    bool listen(const QString& address);

    // The texts that waited go to `handler` at once, the oldest first; later ones
    // as they arrive. Without a handler they wait again.
    void setHandler(Handler handler);

private:
    class Listener;

    // On the listening thread: keeps `text` and has it delivered.
    void keep(std::string text);
    void deliver();

    Handler handler_;
    std::mutex mutex_;
    std::deque<std::string> waiting_;     // guarded by mutex_
    std::unique_ptr<QObject> deliveries_; // on the receiver's thread: the deliveries are queued to it
    std::unique_ptr<Listener> listener_;
};

} // namespace platform
