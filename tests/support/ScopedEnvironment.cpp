/*
 * Saves one variable's prior value only when it was set, so an empty saved_ makes the destructor
 * unset it again.
 */
#include "support/ScopedEnvironment.h"

#include <QtGlobal>

namespace testsupport {
namespace {

void Put(const char* variable, const std::optional<QByteArray>& value) {
    if (value)
        qputenv(variable, *value);
    else
        qunsetenv(variable);
}

} // namespace

ScopedEnvironment::ScopedEnvironment(const char* variable, const std::optional<QByteArray>& value)
    : variable_(variable) {
    // Needed because qgetenv gives an empty array for unset and empty alike.
    if (qEnvironmentVariableIsSet(variable))
        saved_ = qgetenv(variable);
    Put(variable, value);
}

ScopedEnvironment::~ScopedEnvironment() {
    Put(variable_, saved_);
}

} // namespace testsupport
