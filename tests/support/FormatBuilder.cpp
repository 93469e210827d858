/*
 * Implements FormatBuilder on a FormatTree. The root node carries the format's record, frames are
 * added as children of the root, and parts are added as children of the current frame. frame_ and
 * part_ point to the nodes added last; each setting writes to their records through frame() and
 * part(), which throw std::logic_error when no such node exists yet. Adding a frame clears part_,
 * so a part setting cannot reach a part of an earlier frame.
 */
#include "support/FormatBuilder.h"

#include "support/NumberedName.h"

#include <stdexcept>

namespace testsupport {

// The root record starts with protocol id PID0001, so a format built without a call to Pid still
// has an id.
FormatBuilder::FormatBuilder() {
    FormatRoot root;
    root.SetProtocolId("PID0001");
    view_.Root().SetData(root);
}

FormatBuilder::FormatBuilder(const FormatBuilder& other) {
    *this = other;
}

// The pointers cannot be copied, because they point into the other builder's tree. They are found
// again in the copied tree as its last frame and that frame's last part, which is where settings
// always go, and they stay null wherever the other builder's pointers were null.
FormatBuilder& FormatBuilder::operator=(const FormatBuilder& other) {
    if (this == &other)
        return *this;
    // Settings always go to the last frame and its last part.
    view_ = other.view_;
    const FormatNode& root = view_.Root();
    frame_ = other.frame_ != nullptr ? root.Nodes(root.Count() - 1) : nullptr;
    part_ = other.part_ != nullptr ? frame_->Nodes(frame_->Count() - 1) : nullptr;
    return *this;
}

FormatBuilder& FormatBuilder::Pid(std::string_view pid) {
    view_.RootRecord()->SetProtocolId(pid);
    return *this;
}

FormatBuilder& FormatBuilder::Name(std::string_view name) {
    view_.RootRecord()->SetName(name);
    view_.Root().Text = std::string(name);
    return *this;
}

FormatBuilder& FormatBuilder::Carrier(std::uint32_t hz) {
    view_.RootRecord()->SetCarrierHz(hz);
    return *this;
}

FormatBuilder& FormatBuilder::Unit(std::uint16_t microseconds) {
    view_.RootRecord()->SetTimeUnit(microseconds);
    return *this;
}

FormatBuilder& FormatBuilder::Symbols(std::initializer_list<std::string_view> lists) {
    int index = 0;
    // Each list takes the index of its place, so Symbols({"1,-1", "1,-3"}) sets symbols 0 and 1.
    for (std::string_view list : lists)
        Symbol(index++, list);
    return *this;
}

FormatBuilder& FormatBuilder::Symbol(int index, std::string_view list) {
    view_.RootRecord()->SetSymbolTiming(index, list);
    return *this;
}

FormatBuilder& FormatBuilder::LsbFirst(bool lsbFirst) {
    view_.RootRecord()->SetLsbFirst(lsbFirst ? 1 : 0);
    return *this;
}

FormatBuilder& FormatBuilder::Frame(std::int32_t id, std::string name) {
    if (name.empty())
        name = NumberedName('F', id);
    FormatFrame record;
    record.SetId(id);
    record.SetName(name);
    record.SetSameAsFrame(-1);
    record.SetInverseOfFrame(-1);
    record.SetPlainLastBit(1);
    // The frame node is added under the root, and its text is the same name that is stored in its
    // record.
    frame_ = &view_.AddNode(view_.Root(), name);
    frame_->SetData(record);
    part_ = nullptr;
    return *this;
}

FormatBuilder& FormatBuilder::Period(std::int32_t microseconds) {
    frame().SetPeriod(microseconds);
    return *this;
}

FormatBuilder& FormatBuilder::Repeat(bool isRepeat) {
    frame().SetIsRepeat(isRepeat ? 1 : 0);
    return *this;
}

FormatBuilder& FormatBuilder::LastBits(std::string_view zero, std::string_view one) {
    frame().SetLastZeroTiming(zero);
    frame().SetLastOneTiming(one);
    frame().SetPlainLastBit(0);
    return *this;
}

FormatBuilder& FormatBuilder::SameAsFrame(std::int32_t id) {
    frame().SetSameAsFrame(id);
    return *this;
}

FormatBuilder& FormatBuilder::InverseOfFrame(std::int32_t id) {
    frame().SetInverseOfFrame(id);
    return *this;
}

FormatBuilder& FormatBuilder::Fixed(std::uint32_t id, std::string_view timing, std::string name) {
    addPart(id, std::move(name)).SetTimingOrDigits(timing);
    return *this;
}

FormatBuilder& FormatBuilder::Field(std::uint32_t id, int digits, std::string name) {
    FormatPart& record = addPart(id, std::move(name));
    record.SetIsData(1);
    // The digit count is stored as decimal text in the same field that a fixed part uses for its
    // timing list; only the data flag marks the part as a code field.
    record.SetTimingOrDigits(std::to_string(digits));
    return *this;
}

FormatBuilder& FormatBuilder::Value(std::int64_t value) {
    part().SetValue(value);
    return *this;
}

FormatBuilder& FormatBuilder::Param(bool isParameter) {
    part().SetIsParameter(isParameter ? 1 : 0);
    return *this;
}

FormatBuilder& FormatBuilder::Kind(std::uint8_t kind) {
    part().SetKind(kind);
    return *this;
}

FormatBuilder& FormatBuilder::Range(std::string_view digitRange) {
    part().SetDigitRange(digitRange);
    return *this;
}

FormatBuilder& FormatBuilder::Formula(std::string_view formula) {
    part().SetFormula(formula);
    return *this;
}

FormatBuilder& FormatBuilder::SameAsPart(std::int32_t id) {
    part().SetSameAsPart(id);
    return *this;
}

FormatBuilder& FormatBuilder::InverseOfPart(std::int32_t id) {
    part().SetInverseOfPart(id);
    return *this;
}

// Throws instead of returning a dangling reference when no frame has been added yet.
FormatFrame& FormatBuilder::frame() {
    if (frame_ == nullptr)
        throw std::logic_error("FormatBuilder: a frame setting before any frame");
    return *frame_->FrameRecord();
}

FormatPart& FormatBuilder::part() {
    if (part_ == nullptr)
        throw std::logic_error("FormatBuilder: a part setting before any part of the frame");
    return *part_->PartRecord();
}

// Every part goes under the frame added last, so a part can never be added before a frame exists.
FormatPart& FormatBuilder::addPart(std::uint32_t id, std::string name) {
    if (frame_ == nullptr)
        throw std::logic_error("FormatBuilder: a part before any frame");
    if (name.empty())
        name = NumberedName('P', id);
    FormatPart record;
    record.SetId(id);
    record.SetName(name);
    record.SetSameAsPart(-1);
    record.SetInverseOfPart(-1);
    // The new node becomes part_, so the part settings that follow apply to it until the next part
    // or frame is added.
    part_ = &view_.AddNode(*frame_, name);
    part_->SetData(record);
    return *part_->PartRecord();
}

} // namespace testsupport
