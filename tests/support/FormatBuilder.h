#pragma once

#include "ircode/FormatTree.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace testsupport {

// Builds a format tree in code, for short fixtures:
//
//   FormatTree nec = FormatBuilder().Carrier(38000).Unit(564).Symbols({"1,-1", "1,-3"}).LsbFirst()
//                        .Frame(1).Period(108000)
//                        .Fixed(1, "9024,-4512")
//                        .Field(2, 8).Param()
//                        .Build();
//
// Frame settings apply to the frame added last, part settings to the part added
// last. New frames and parts are unlinked (-1 links); frames send their last bit
// with the ordinary symbols unless LastBits sets the patterns. Node texts are the
// names, "F<id>" and "P<id>" when none is given.
class FormatBuilder {
public:
    FormatBuilder();
    // A copy goes on from the same frame and part of its own tree.
    FormatBuilder(const FormatBuilder& other);
    FormatBuilder& operator=(const FormatBuilder& other);

    FormatBuilder& Pid(std::string_view pid);
    FormatBuilder& Name(std::string_view name);
    FormatBuilder& Carrier(std::uint32_t hz);
    FormatBuilder& Unit(std::uint16_t microseconds);
    // Symbol lists from list 0 on.
    FormatBuilder& Symbols(std::initializer_list<std::string_view> lists);
    FormatBuilder& Symbol(int index, std::string_view list);
    FormatBuilder& LsbFirst(bool lsbFirst = true);

    FormatBuilder& Frame(std::int32_t id, std::string name = {});
    FormatBuilder& Period(std::int32_t microseconds);
    FormatBuilder& Repeat(bool isRepeat = true);
    // The last-bit patterns; the frame then uses them for its last bit.
    FormatBuilder& LastBits(std::string_view zero, std::string_view one);
    FormatBuilder& SameAsFrame(std::int32_t id);
    FormatBuilder& InverseOfFrame(std::int32_t id);

    // A fixed part with its timing list in microseconds.
    FormatBuilder& Fixed(std::uint32_t id, std::string_view timing, std::string name = {});
    // A code field of `digits` digits.
    FormatBuilder& Field(std::uint32_t id, int digits, std::string name = {});
    FormatBuilder& Value(std::int64_t value);
    FormatBuilder& Param(bool isParameter = true);
    FormatBuilder& Kind(std::uint8_t kind);
    FormatBuilder& Range(std::string_view digitRange);
    FormatBuilder& Formula(std::string_view formula);
    FormatBuilder& SameAsPart(std::int32_t id);
    FormatBuilder& InverseOfPart(std::int32_t id);

    FormatTree Build() const { return view_; }

private:
    FormatFrame& frame();
    FormatPart& part();
    FormatPart& addPart(std::uint32_t id, std::string name);

    FormatTree view_;
    FormatNode* frame_ = nullptr;
    FormatNode* part_ = nullptr;
};

} // namespace testsupport
