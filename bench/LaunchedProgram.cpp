/*
 * Starts a program as a child process, with its standard output sent to /dev/null and its standard
 * error sent into a pipe, so a benchmark can watch it from outside. readErrors drains the
 * non-blocking read end into errors_. waitForLine scans that text line by line, and waitUntilIdle
 * keeps the pipe drained while it samples processor ticks from /proc. The destructor stops and
 * reaps the child.
 */
#include "LaunchedProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The pointers point into `texts`, so `texts` must outlive them and stay unchanged; the closing
// nullptr is the terminator that posix_spawn expects.
std::vector<char*> CStrings(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// With no '=', find gives npos and the whole entry is the name, so a bare "NAME" change still
// matches the variable NAME.
std::string VariableName(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

} // namespace

std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> entries;
    // Each entry whose name one of the changes carries is dropped; then only the changes holding
    // '=' are added, so {"A=1", "B"} replaces A and removes B.
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        if (std::none_of(changes.begin(), changes.end(), [&](const std::string& change) {
                return VariableName(change) == VariableName(text);
            }))
            entries.push_back(text);
    }
    for (const std::string& change : changes)
        if (change.find('=') != std::string::npos)
            entries.push_back(change);
    return entries;
}

LaunchedProgram::LaunchedProgram(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& environment) {
    int pipeEnds[2];
    // On failure no child starts, and pid_ and errorPipe_ stay -1, so started() is false.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The duplicated descriptor loses close-on-exec, so only the child's standard error keeps the
    // write end across the exec.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = environment;
    std::vector<char*> argPointers = CStrings(argv);
    std::vector<char*> envPointers = CStrings(envp);
    pid_t pid = -1;
    if (posix_spawnp(&pid, program.c_str(), &actions, nullptr, argPointers.data(), envPointers.data()) == 0)
        pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end is closed so that a read returns 0 once every writer in the child has
    // closed it.
    close(pipeEnds[1]);
    errorPipe_ = pipeEnds[0];
    // Non-blocking, so the read loop in readErrors ends on an empty pipe instead of waiting.
    fcntl(errorPipe_, F_SETFL, fcntl(errorPipe_, F_GETFL) | O_NONBLOCK);
}

LaunchedProgram::~LaunchedProgram() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // SIGTERM gets three seconds, checked every 5 ms, before SIGKILL; either way the child is
        // reaped.
        const auto patience = Clock::now() + std::chrono::seconds(3);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > patience) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (errorPipe_ >= 0)
        close(errorPipe_);
}

void LaunchedProgram::readErrors(std::chrono::milliseconds wait) {
    if (errorsClosed_) {
        // Sleeps anyway so that callers looping on it still pace themselves.
        std::this_thread::sleep_for(wait);
        return;
    }
    pollfd watched{errorPipe_, POLLIN, 0};
    if (poll(&watched, 1, static_cast<int>(wait.count())) <= 0)
        return;
    char buffer[4096];
    ssize_t count;
    // Reads until a read returns 0 (end of file) or fails, as it does on a drained pipe.
    while ((count = read(errorPipe_, buffer, sizeof buffer)) > 0)
        errors_.append(buffer, static_cast<std::size_t>(count));
    errorsClosed_ = count == 0; // every writer closed it
}

std::optional<std::string> LaunchedProgram::waitForLine(const std::function<bool(const std::string&)>& wanted,
                                                        std::chrono::milliseconds limit) {
    if (!started())
        return std::nullopt;
    const auto end = Clock::now() + limit;
    for (;;) {
        // Offers each complete line once, moving unread_ past its newline; a tail without a
        // newline waits for more text and is never offered after standard error closes.
        for (std::size_t newline; (newline = errors_.find('\n', unread_)) != std::string::npos;) {
            std::string line = errors_.substr(unread_, newline - unread_);
            unread_ = newline + 1;
            if (wanted(line))
                return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0 || errorsClosed_)
            return std::nullopt;
        // Waits at most 50 ms at a time so that the limit is checked again.
        readErrors(std::min(left, std::chrono::milliseconds(50)));
    }
}

std::uint64_t LaunchedProgram::processorTicks() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text;
    std::getline(stat, text);
    // The fields after the command name, which is in parentheses and may hold blanks.
    std::istringstream fields(text.substr(std::min(text.rfind(')') + 1, text.size())));
    std::string field;
    std::uint64_t user = 0, system = 0;
    // Field 3 is the first after ')'; fields 14 and 15 are user and system time in clock ticks.
    // With no ')', npos + 1 wraps to 0 and the whole line is read; an unreadable file gives 0.
    for (int n = 3; fields >> field; ++n) {
        if (n == 14)
            user = std::stoull(field);
        if (n == 15) {
            system = std::stoull(field);
            break;
        }
    }
    return user + system;
}

void LaunchedProgram::waitUntilIdle(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    std::uint64_t ticks = processorTicks();
    auto since = Clock::now();
    // Ends once `quiet` has passed since the ticks last changed, or `limit` runs out: ticks
    // changing at 100 ms with a quiet of 300 ms end it near 400 ms.
    while (Clock::now() < end && Clock::now() - since < quiet) {
        readErrors(std::chrono::milliseconds(20)); // a full pipe would stop it
        if (const std::uint64_t now = processorTicks(); now != ticks) {
            ticks = now;
            since = Clock::now();
        }
    }
}

std::uint64_t LaunchedProgram::residentBytes() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024; // "VmRSS:   12345 kB"
    return 0;
}
