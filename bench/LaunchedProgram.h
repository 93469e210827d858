#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A program started as a process of its own, for benchmarks that time what a
// user waits for from outside: its standard error is read line by line, its
// processor time and resident memory come from /proc. The process is stopped
// (SIGTERM, then SIGKILL) and reaped when the object goes.
class LaunchedProgram {
public:
    // Starts `program` (looked up in PATH when it holds no '/') with `arguments`
    // and the environment `environment` ("NAME=value" entries); standard output
    // goes to /dev/null.
    LaunchedProgram(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment);
    ~LaunchedProgram();
    LaunchedProgram(const LaunchedProgram&) = delete;
    LaunchedProgram& operator=(const LaunchedProgram&) = delete;

    bool started() const { return pid_ > 0; }

    // Waits for a line of standard error that `wanted` accepts and returns it;
    // nothing when the program closed standard error (or ended) or `limit` ran
    // out first.
    std::optional<std::string> waitForLine(const std::function<bool(const std::string&)>& wanted,
                                           std::chrono::milliseconds limit);
    // Waits until the program used no processor time for `quiet`, at most `limit`.
    void waitUntilIdle(std::chrono::milliseconds quiet, std::chrono::milliseconds limit);
    // Its resident memory (VmRSS) in bytes; 0 when it cannot be read.
    std::uint64_t residentBytes() const;
    // What it wrote to standard error so far, for an error message.
    const std::string& errors() const { return errors_; }

private:
    // Reads what standard error holds now, waiting at most `wait` for it.
    void readErrors(std::chrono::milliseconds wait);
    std::uint64_t processorTicks() const;

    pid_t pid_ = -1;
    int errorPipe_ = -1;
    std::string errors_;
    bool errorsClosed_ = false; // the program closed its standard error (or ended)
    std::size_t unread_ = 0;    // start of the first line not yet offered to waitForLine
};

// The environment of this process as "NAME=value" entries, with `changes` put in
// place of entries of the same name (an entry "NAME=" clears nothing: it sets an
// empty value; an entry "NAME" without '=' removes the variable).
std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes);
