/*
 * Finds the record a format part plays: its own, or, through a same-as or inverse-of link, the
 * named part's record, looked up in a node list or in the format's frames.
 */
#include "image/LinkedPart.h"

namespace {

template <typename FindPart> PartContent ContentFrom(const FormatPart& part, FindPart findPart) {
    const std::optional<FormatLink> followed = FollowedLink(part.SameAsPart(), part.InverseOfPart());
    if (!followed)
        return {&part, false};
    const FormatNode* target = findPart(followed->Id);
    // An id that nothing matches gives a null record that is still marked linked.
    return {target != nullptr ? target->PartRecord() : nullptr, true};
}

} // namespace

PartContent ContentOfPart(const FormatPart& part, std::span<FormatNode* const> nodes) {
    return ContentFrom(part, [&](std::int64_t id) { return FindPartNode(id, nodes); });
}

PartContent ContentOfPart(const FormatPart& part, FormatTree& format) {
    return ContentFrom(part, [&](std::int64_t id) { return FindFormatPart(id, format); });
}
