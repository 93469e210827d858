#pragma once

#include "printbridge/ReportTemplate.h"

#include <optional>
#include <string>

namespace tools {

// The template a layout source describes (README.md); nothing, with a
// message on the error stream naming the line, when the source is not readable.
std::optional<ReportTemplate> ReadTemplateSource(const std::string& path);

} // namespace tools
