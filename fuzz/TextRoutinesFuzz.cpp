// The text routines that take outside text: code page 936 conversion and cuts,
// field splitting, protocol ids, numbers, ranges and duration lists.
#include "FuzzSupport.h"

#include "ircode/Digits.h"
#include "ircode/Durations.h"
#include "ircode/TextFields.h"
#include "platform/TextCodec.h"

#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FieldReader fields(fuzz::Input(data, size));
    // The first byte is the capacity for the cuts, 0 to 255; every later byte is the text.
    const std::size_t capacity = fields.u8();
    const auto rest = fields.rest();
    const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());

    const QString decoded = platform::FromCp936(text);
    const std::string encoded = platform::ToCp936(decoded);
    // The first conversion may lose characters, so stability is required only from the second
    // round trip on.
    fuzz::Require(platform::ToCp936(platform::FromCp936(encoded)) == encoded, "conversion is stable");
    // Each cut, prefix or fixed text must fit in the capacity, including a capacity of 0.
    fuzz::Require(platform::CutCp936(text, capacity).size() <= capacity, "a cut fits");
    fuzz::Require(platform::Cp936PrefixLength(text, capacity) <= capacity, "a prefix fits");
    fuzz::Require(platform::ToCp936Fixed(decoded, capacity).size() <= capacity, "a fixed text fits");

    // The calls from here on carry no checks; they run only to exercise their handling of
    // arbitrary text.
    std::vector<std::string> parts;
    SplitStr(text, ',', parts);
    SplitStrUntrimmed(text, ';', parts);
    StripParens(text);
    ParsePid(text);
    ParseInt32(text);
    std::int32_t lo = 0, hi = 0;
    ParseRange(text, lo, hi);
    for (const int base : {2, 4, 10, 16})
        if (IsValidInBase(text, base) && text.size() <= 15)
            BaseToInt(text, base);
    bool ok = false;
    DurationList list;
    // ok is never read afterwards, and the same list is reused by the count parse.
    ParseIntList(text, ',', ok, list);
    ParseIntListCount(text, list);
    return 0;
}
