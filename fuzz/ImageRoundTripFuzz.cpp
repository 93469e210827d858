// The whole image path as a property: a code set the input describes (either
// family, several formats on one page, shift layers, macro keys with their
// pauses) is built into an image by the family's builder, handed over as a
// remote holding it hands it over, and decoded into a fresh code set; every key
// must come back with its format and values (a macro step also with its
// pause), every other key without a code. An image the builder refuses is no
// finding. The input is laid out in ImageRoundTripInput.h; its seeds are code
// sets of a few formats each (FuzzSeeds).
#include "FuzzSupport.h"
#include "ImageRoundTripInput.h"
#include "ReadBackLayout.h"

#include "data/ProtocolLibrary.h"
#include "data/RemoteModels.h"
#include "image/ClassicImage.h"
#include "image/DownloadImage.h"
#include "image/ReadBackDecoding.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr int kMacroDelayUnitMs = 50;
constexpr int kMacroPauseUnits = 255;
constexpr int kFirstMacroKeyCode = 20, kLastMacroKeyCode = 23;

bool Built(CodeSet& info) {
    if (!info.IsUsb)
        return MakeClassicImage(info).Status == ClassicImageStatus::Built;
    static CodeDataWork work;
    return MakeDownloadImage(info, work) == ImageResult::Built;
}

// Per family, the formats of the protocol table that build alone into an image.
std::array<std::vector<bool>, 2> buildable;
// Per format, the bit width of each value.
std::vector<std::vector<int>> widths;

void FindBuildableFormats() {
    for (const bool usb : {false, true})
        for (int f = 0; f < static_cast<int>(ProtocolTable.size()); ++f) {
            CodeSet info = fuzz::ReadBackRemote(usb, false);
            info.PageStatus[0] = 1;
            info.Keys[0][0].FormatIndex = f;
            buildable[usb ? 1 : 0].push_back(Built(info));
        }
    for (const LibraryFormat& format : ProtocolTable) {
        std::vector<FormatParam> params;
        format.Tree->CollectParams(false, params);
        std::vector<int> bits;
        for (std::size_t j = 0; j < params.size() && j < kColumnCodeParamCount; ++j)
            bits.push_back(std::min(params[j].Width * format.Tree->BitsPerSymbol(), 32));
        widths.push_back(std::move(bits));
    }
}

bool IsMacroKey(const CodeSet& info, int key) {
    return info.HasMac && key < info.KeyCount &&
           info.KeyList[static_cast<std::size_t>(key)].PageAssign == kPageAssignMacro;
}

// The input's code set: pages from the user database, each key a format the
// family builds with values within their widths; a macro step goes onto both
// layers with its pause and is set up on page 0.
CodeSet Written(const fuzz::RoundTripInput& input) {
    const bool usb = (input.flags & fuzz::kRoundTripFamily1) != 0;
    const bool macros = usb && (input.flags & fuzz::kRoundTripMacros) != 0;
    CodeSet info = fuzz::ReadBackRemote(usb, (input.flags & fuzz::kRoundTripShift) != 0 || macros);
    info.PageCount = 1 + input.pages % info.PageCount;
    if (macros) {
        info.HasMac = true;
        for (ModelKeyEntry& key : info.KeyList)
            if (key.KeyCode >= kFirstMacroKeyCode && key.KeyCode <= kLastMacroKeyCode)
                key.PageAssign = kPageAssignMacro;
    }
    for (int p = 0; p < info.PageCount; ++p)
        info.PageStatus[static_cast<std::size_t>(p)] = 1;
    for (const fuzz::RoundTripKey& key : input.keys) {
        const std::size_t format = key.format % ProtocolTable.size();
        if (!buildable[usb ? 1 : 0][format])
            continue;
        std::vector<ColumnCode>& entries = info.Keys[key.page % static_cast<std::size_t>(info.PageCount)];
        const std::size_t entry = key.entry % entries.size();
        ColumnCode code = entries[entry];
        code.FormatIndex = static_cast<std::int32_t>(format);
        for (std::size_t j = 0; j < widths[format].size() && j < key.values.size(); ++j)
            code.Params[j] =
                static_cast<std::int64_t>(key.values[j] & ((std::uint64_t{1} << widths[format][j]) - 1));
        const std::size_t macroKey = entry % static_cast<std::size_t>(info.KeyCount);
        if (!IsMacroKey(info, static_cast<int>(macroKey))) {
            entries[entry] = code;
            continue;
        }
        code.Delay = static_cast<std::int16_t>((1 + key.pause % kMacroPauseUnits) * kMacroDelayUnitMs);
        // Each layer's entry keeps its own key code and number, as the macro key editor stores steps.
        for (const std::size_t layer : {std::size_t{0}, static_cast<std::size_t>(info.KeyCount)}) {
            ColumnCode& step = entries[layer + macroKey];
            const std::int32_t keyNumber = step.KeyNumber;
            const std::uint8_t keyCode = step.KeyCode;
            step = code;
            step.KeyNumber = keyNumber;
            step.KeyCode = keyCode;
        }
        info.Keys[0][macroKey].MacroSet = true;
    }
    return info;
}

bool SameKey(const ColumnCode& written, const ColumnCode& read, bool macroStep) {
    if (written.FormatIndex != read.FormatIndex)
        return false;
    if (written.FormatIndex < 0)
        return true;
    const int count = ProtocolTable[static_cast<std::size_t>(written.FormatIndex)].Tree->ParamCount();
    for (int j = 0; j < count && j < static_cast<int>(kColumnCodeParamCount); ++j)
        if (written.Params[static_cast<std::size_t>(j)] != read.Params[static_cast<std::size_t>(j)])
            return false;
    return !macroStep || written.Delay == read.Delay;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceMessages();
    fuzz::LoadDefaultProtocolTable();
    FindBuildableFormats();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CodeSet written = Written(fuzz::ReadRoundTripInput(fuzz::Input(data, size)));
    if (!Built(written))
        return 0;
    const fuzz::ReadBackData handed =
        written.IsUsb ? fuzz::UsbReadBack(written.ImageData) : fuzz::ClassicReadBack(written.ImageData);
    CodeSet read = fuzz::ReadBackRemote(written.IsUsb, written.HasShift);
    read.PageCount = written.PageCount;
    read.HasMac = written.HasMac;
    read.KeyList = written.KeyList;
    fuzz::Require(DecodeReadBack(handed.bytes, handed.secondAreaOffset, read) == ReadBackStatus::Decoded,
                  "a built image decodes");
    for (int p = 0; p < written.PageCount; ++p) {
        const auto page = static_cast<std::size_t>(p);
        for (std::size_t e = 0; e < written.Keys[page].size(); ++e) {
            const int key = static_cast<int>(e % static_cast<std::size_t>(written.KeyCount));
            fuzz::Require(e < read.Keys[page].size() &&
                              SameKey(written.Keys[page][e], read.Keys[page][e], IsMacroKey(written, key)),
                          "every key comes back with its format and values");
        }
    }
    return 0;
}
