/*
 * Fills one device page of a CodeSet from a factory catalogue model or a user database entry, and
 * sorts out what a text typed into a page tab names. Both setters check the index and the page
 * before any write and return false with the code set untouched. After that they write the page's
 * code text, names, source index and code number, and only then hand the keys to the library or
 * user-database loader.
 */
#include "app/mainwindow/PageCodes.h"

#include "data/ModelLoading.h"
#include "platform/TextCodec.h"

namespace app {

namespace {

constexpr std::size_t kMyDatabaseCodeCapacity = 6; // "M" and an id of up to five digits

// Pages run from 0 to kCodeSetPages - 1. The model's own page count plays no part in this check.
bool ValidPage(int page) {
    return page >= 0 && page < kCodeSetPages;
}

} // namespace

bool SetPageFromBrandCode(CodeSet& info, const CodeCatalogue& catalogue, int modelIndex, int page,
                          const KeyPictureLookup* pictures) {
    if (modelIndex < 0 || std::size_t(modelIndex) >= catalogue.Models.size() || !ValidPage(page))
        return false;
    const CatalogueModel& model = catalogue.Models[std::size_t(modelIndex)];
    // A catalogue model whose code number is not in the library is rejected here, before any field
    // of the page is written.
    const int codeIndex = IndexOfCode(model.CodeNumber);
    if (codeIndex < 0)
        return false;
    // A device type or owner outside its table gives an empty name instead of a failure, so the
    // page is still set.
    const std::string deviceType = model.DeviceType < catalogue.DeviceTypes.size()
                                       ? catalogue.DeviceTypes[model.DeviceType]
                                       : std::string();
    const std::string brand = model.Owner >= 0 && std::size_t(model.Owner) < catalogue.Brands.size()
                                  ? catalogue.Brands[std::size_t(model.Owner)].Name
                                  : std::string();
    const auto p = std::size_t(page);
    info.PageCode[p] = DisplayedCode(int(model.DeviceType), model.CodeNumber);
    info.PageDevice[p] = platform::CutCp936(deviceType, kPageShortCapacity);
    info.PageBrand[p] = platform::CutCp936(brand, kPageTextCapacity);
    info.PageModel[p] = platform::CutCp936(model.Name, kPageTextCapacity);
    info.PageSourceIndex[p] = modelIndex;
    info.PageCodeNumber[p] = static_cast<std::int16_t>(model.CodeNumber);
    // The device type's name goes to the key loader as well, which names the keys in that type's
    // layout.
    FillPageKeysFromLibrary(info, codeIndex, page, deviceType, pictures);
    return true;
}

bool SetPageFromMyDatabase(CodeSet& info, const MyDatabaseItems& items, int entryIndex, int page) {
    if (entryIndex < 0 || std::size_t(entryIndex) >= items.size() || !ValidPage(page))
        return false;
    const MyDatabaseEntry& entry = items[std::size_t(entryIndex)];
    const auto p = std::size_t(page);
    // For example, id "123" gives the code text "M123".
    info.PageCode[p] = platform::CutCp936("M" + entry.Id, kMyDatabaseCodeCapacity);
    info.PageBrand[p] = platform::CutCp936(entry.Brand, kPageTextCapacity);
    info.PageModel[p] = platform::CutCp936(entry.Model, kPageTextCapacity);
    info.PageDevice[p] = platform::CutCp936(entry.Device, kPageShortCapacity);
    info.PageSourceIndex[p] = entryIndex;
    // The id is read as a number, so "00123" gives 123; an id that is not a number gives 0, since
    // QString::toInt returns 0 on failure.
    info.PageCodeNumber[p] = static_cast<std::int16_t>(QString::fromStdString(entry.Id).toInt());
    LoadMyDatabaseEntryToPage(info, entryIndex, page, items);
    return true;
}

TypedCode LookUpTypedCode(const QString& trimmed) {
    if (trimmed.isEmpty())
        return {};
    // The order of the tests decides the result. A text starting with "M" never reaches the
    // factory lookup: "M12" with no user database entry 12 is NotFound.
    if (trimmed.compare(QStringLiteral("TEST"), Qt::CaseInsensitive) == 0)
        return {TypedCode::TestPattern, -1};
    if (trimmed.startsWith(u'M')) {
        // Only the text after the "M" is searched, converted to CP936; "M42" looks for id "42".
        const int index = FindMyDatabaseId(platform::ToCp936(trimmed.mid(1)));
        return index >= 0 ? TypedCode{TypedCode::MyDatabase, index} : TypedCode{};
    }
    const int index = FindCodeByText(trimmed);
    return index >= 0 ? TypedCode{TypedCode::Library, index} : TypedCode{};
}

} // namespace app
