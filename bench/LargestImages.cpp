#include "LargestImages.h"

#include "data/ModelLoading.h"
#include "data/ProtocolLibrary.h"
#include "image/ClassicImage.h"
#include "image/DownloadImage.h"
#include "image/ImageSizeLimit.h"
#include "image/KeyCodeData.h"
#include "support/ScopedProtocolTable.h"
#include "support/TestPaths.h"

#include <algorithm>

using testsupport::BuiltAppDir;
using testsupport::ScopedProtocolTable;

namespace {

// The size of the code set's image, built with a work object of its own as the
// program builds it; 0 when it cannot be built or does not fit.
std::size_t FittingImageSize(CodeSet& info) {
    CodeDataWork work;
    return BuildImageThatFits(info, work) ? info.ImageData.size() : 0;
}

// Every column of the page (both layers) gets a code of the format, as codes of
// the user's own database, which a remote keeps and a read brings back: the page's
// own device code in the format's first parameter that is not its widest, the
// key's column as the function in the widest (the last of equally wide ones),
// the format's values elsewhere.
void CodeEveryKey(CodeSet& info, int page, int format) {
    std::vector<FormatParam> params;
    ProtocolTable[static_cast<std::size_t>(format)].Tree->CollectParams(false, params);
    params.resize(std::min<std::size_t>(params.size(), kColumnCodeParamCount));
    std::size_t function = 0;
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].Width >= params[function].Width)
            function = i;
    const auto mask = [&](std::size_t i, std::int64_t value) {
        const int bits = std::clamp<int>(params[i].Width, 1, 32);
        return value & ((std::int64_t{1} << bits) - 1);
    };
    info.PageStatus[static_cast<std::size_t>(page)] = 1;
    std::vector<ColumnCode>& keys = info.Keys[static_cast<std::size_t>(page)];
    for (std::size_t column = 0; column < keys.size(); ++column) {
        ColumnCode& key = keys[column];
        key.FormatIndex = format;
        bool deviceSet = false;
        for (std::size_t i = 0; i < params.size(); ++i) {
            key.Params[i] = params[i].Value;
            if (i == function) {
                key.Params[i] = mask(i, static_cast<std::int64_t>(column));
            } else if (!deviceSet && params[i].Width > 0) {
                key.Params[i] = mask(i, page + 1);
                deviceSet = true;
            }
        }
        if (info.HasMac && page == 0)
            key.MacroSet = true;
    }
}

// The format for the page that gives the smallest image (`largest` false) or
// the largest that fits (true), with the other pages as they are; -1 when none fits.
int ChooseFormat(const CodeSet& info, int page, bool largest) {
    int chosen = -1;
    std::size_t chosenSize = 0;
    for (int format = 0; format < static_cast<int>(ProtocolTable.size()); ++format) {
        CodeSet trial = info;
        CodeEveryKey(trial, page, format);
        const std::size_t size = FittingImageSize(trial);
        if (size > 0 && (chosen < 0 || (largest ? size > chosenSize : size < chosenSize))) {
            chosen = format;
            chosenSize = size;
        }
    }
    return chosen;
}

// Every page coded in its smallest format first, so that the whole model fits,
// then page by page in the format that makes the image largest; empty when even
// the smallest codes do not fit.
LargestImage CodeModel(const std::vector<RemoteModel>& models, const RemoteModel& model) {
    CodeSet info;
    if (!LoadRemoteModel(info, models, model.ModelId, model.IsUsb, false))
        return {};
    for (int page = 0; page < info.PageCount; ++page)
        ResetPageKeys(info, page, true);
    for (const bool largest : {false, true}) {
        for (int page = 0; page < info.PageCount; ++page) {
            const int format = ChooseFormat(info, page, largest);
            if (format < 0 && largest)
                continue;
            CodeEveryKey(info, page, std::max(format, 0));
        }
    }
    CodeSet built = info;
    if (FittingImageSize(built) == 0)
        return {};
    return {model.Name, std::move(info), std::move(built.ImageData), ProgrammedKeyCount(built)};
}

std::vector<RemoteModel> DefaultModels() {
    return LoadModelsFromFile(BuiltAppDir() + "data/model.mod");
}

LargestImage LargestOfFamily(bool family1) {
    const ScopedProtocolTable table(DefaultProtocolLibrary());
    const std::vector<RemoteModel> models = DefaultModels();
    LargestImage largest;
    if (!table.Loaded())
        return largest;
    for (const RemoteModel& model : models) {
        // A split model's pages are merged by the program before its image is built.
        if (model.IsUsb != family1 || model.SplitCount > 0)
            continue;
        LargestImage coded = CodeModel(models, model);
        if (coded.bytes.size() > largest.bytes.size())
            largest = std::move(coded);
    }
    return largest;
}

} // namespace

LargestImage LargestFamily1Image() {
    return LargestOfFamily(true);
}

LargestImage LargestFamily0Image() {
    return LargestOfFamily(false);
}

LargestImage Family1ImageAtMemoryLimit() {
    const ScopedProtocolTable table(DefaultProtocolLibrary());
    std::vector<RemoteModel> models = DefaultModels();
    const auto macro = std::find_if(models.begin(), models.end(), [&](const RemoteModel& model) {
        CodeSet info;
        return model.IsUsb && LoadRemoteModel(info, models, model.ModelId, true, false) && info.HasMac;
    });
    if (!table.Loaded() || macro == models.end())
        return {};
    while (macro->PageNames.size() < kMaxModelPages)
        macro->PageNames.push_back("Page " + std::to_string(macro->PageNames.size() + 1));
    std::uint8_t code = 0;
    std::uint8_t number = 0;
    for (const ModelKey& key : macro->Keys) {
        code = std::max(code, key.KeyCode);
        number = std::max(number, key.KeyNumber);
    }
    while (macro->Keys.size() < kMaxModelKeys)
        macro->Keys.push_back(
            {"Key " + std::to_string(macro->Keys.size() + 1), ++code, ++number, false, kPageAssignAllPages});
    return CodeModel(models, *macro);
}

QString DefaultProtocolLibrary() {
    return BuiltAppDir() + "data/sys02.lib";
}

bool BuildImageThatFits(CodeSet& info, CodeDataWork& work) {
    const bool built = info.IsUsb ? MakeDownloadImage(info, work) == ImageResult::Built
                                  : MakeClassicImage(info).Status == ClassicImageStatus::Built;
    return built && info.ImageData.size() <= ImageSizeLimit(info);
}
