/*
 * Builds shared format fixtures with FormatBuilder: a one-frame pulse-distance format with
 * numbered 8-bit parameter fields, and a format whose field formula cannot be evaluated within 32
 * bits.
 */
#include "support/FixtureFormats.h"

#include "support/FormatBuilder.h"

#include <string>

namespace testsupport {

FormatTree PulseDistanceFormat(std::string_view pid, std::string_view leader, int params,
                               std::uint32_t carrierHz) {
    FormatBuilder builder;
    builder.Pid(pid)
        .Name("Name of " + std::string(pid))
        .Carrier(carrierHz)
        .Unit(560)
        .Symbols({"1,-1", "1,-3"})
        .LsbFirst()
        .Frame(1)
        .Period(60000)
        .Fixed(1, leader);
    // Parameter parts take ids 2 to params + 1, after leader part 1, so the stop mark takes id
    // params + 2; with params 1 the ids are 1, 2 and 3.
    for (int p = 0; p < params; ++p)
        builder.Field(static_cast<std::uint32_t>(2 + p), 8).Param();
    return builder.Fixed(static_cast<std::uint32_t>(2 + params), "560,-x").Build();
}

FormatTree FailingFormulaFormat(std::string_view pid) {
    return FormatBuilder()
        .Pid(pid)
        .Carrier(38000)
        .Unit(560)
        .Symbols({"1,-1", "1,-3"})
        .Frame(1)
        .Fixed(1, "9000,-4500")
        .Field(2, 8)
        .Formula("4294967296")
        .Build();
}

} // namespace testsupport
