#pragma once

#include <QByteArray>

#include <optional>

namespace testsupport {

// An environment variable set to a value, or unset, for the object's lifetime;
// then it is as it was before, unset again when it was unset.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* variable, const std::optional<QByteArray>& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* variable_;
    std::optional<QByteArray> saved_;
};

} // namespace testsupport
