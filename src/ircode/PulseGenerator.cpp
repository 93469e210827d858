#include "ircode/PulseGenerator.h"

namespace {

// Leaves the engine pointing at no format once an expansion ends, also when it
// ends by an error, so that it never holds on to a copy that is freed later.
class FormatRelease {
public:
    explicit FormatRelease(ProtocolEngine& engine) : engine_(engine) {}
    FormatRelease(const FormatRelease&) = delete;
    FormatRelease& operator=(const FormatRelease&) = delete;
    ~FormatRelease() {
        engine_.Format = nullptr;
        engine_.Policy = EnginePolicy{};
    }

private:
    ProtocolEngine& engine_;
};

} // namespace

PulseGenerator::PulseGenerator() {
    // Every frame of the format once, the repeat flags notwithstanding.
    engine_.FrameRepeat = 0;
}

bool PulseGenerator::Expand(FormatTreeCopy& tree) {
    Clear();
    if (tree.Nodes().size() < 3)
        return false;
    FormatRelease release(engine_);
    engine_.SetFormat(&tree.Tree());
    engine_.Policy.Nodes = tree.Nodes();
    engine_.Policy.FormulaDigitBase = FormulaDigitBase(tree);
    return engine_.Encode();
}

void PulseGenerator::SetParameterValues(FormatTreeCopy& tree, std::span<const std::int64_t> values) {
    ProtocolEngine engine;
    engine.Format = &tree.Tree();
    engine.SetParameterValues(values, false);
}

void PulseGenerator::Clear() {
    engine_.DurationCount = 0;
    engine_.LabelCount = 0;
}

std::span<const std::int32_t> PulseGenerator::Levels() const {
    return std::span<const std::int32_t>(engine_.Durations)
        .first(static_cast<std::size_t>(engine_.DurationCount));
}

std::span<const WaveLabel> PulseGenerator::Labels() const {
    return std::span<const WaveLabel>(engine_.Labels).first(static_cast<std::size_t>(engine_.LabelCount));
}

int PulseGenerator::FormulaDigitBase(const FormatTreeCopy& tree) {
    const FormatNode* root = tree.RootNode();
    const FormatRoot* record = root != nullptr ? root->RootRecord() : nullptr;
    return record != nullptr ? static_cast<int>(record->LeadingSymbolTimings().size()) : 0;
}
