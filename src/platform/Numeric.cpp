#include "platform/Numeric.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace platform {

double RoundHalfEven(double value) {
    if (!std::isfinite(value))
        return value;
    return std::nearbyint(value); // the default rounding mode is to nearest, ties to even
}

std::int64_t RoundHalfEvenToInt64(double value) {
    const double r = RoundHalfEven(value);
    if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18))
        return r < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(r);
}

std::optional<double> ParseDecimal(std::string_view text, bool commaIsPoint) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    std::string s(text);
    if (commaIsPoint)
        for (char& c : s)
            if (c == ',')
                c = '.';
    // After an optional sign only a digit or the decimal point may start the
    // number: from_chars would also take "inf", "nan" and a second sign.
    const std::size_t body = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    if (body == s.size() || !((s[body] >= '0' && s[body] <= '9') || s[body] == '.'))
        return std::nullopt;
    const char* first = s.data() + (s[0] == '+' ? 1 : 0);
    double value = 0;
    auto [end, ec] = std::from_chars(first, s.data() + s.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

} // namespace platform
