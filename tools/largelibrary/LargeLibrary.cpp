/*
 * Builds a code library from one seed and turns it into file images. A single SeededRandom is
 * passed through GenerateCodeList, GenerateKeyDatabase and GenerateMyDatabase in that fixed order,
 * and every draw advances the same stream, so changing the order or the number of draws in any
 * step changes every later byte. The code list models point at key blocks through their code
 * numbers, and the user database takes brand names from the finished code list. EncodeLargeLibrary
 * deflates the two library images and saves the user database at a fixed day count, and
 * WriteLargeLibrary stores the three images in one folder.
 */
#include "LargeLibrary.h"

#include "SeededRandom.h"
#include "platform/FileBytes.h"
#include "platform/TextCodec.h"
#include "platform/Zlib.h"

#include <QDir>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

namespace {

// GenerateCodeList cycles through these with a modulo, so with more than ten device types the
// names repeat.
constexpr std::array<std::string_view, 10> kDeviceTypes = {"TV", "VCR", "DVD",    "SAT",   "AUDIO",
                                                           "CD", "AUX", "TV/DVD", "CABLE", "PROJECTR"};

// A brand name joins one to three of these, drawn independently.
constexpr std::array<std::string_view, 40> kSyllables = {
    "SO", "NY",  "PANA", "SON", "IC",   "PHI", "LIPS", "SHA", "RP",  "KEN", "WOOD", "TO",  "SHI", "BA",
    "HI", "TA",  "CHI",  "SAM", "SUNG", "GRU", "NDIG", "MAX", "TEC", "VOX", "ELE",  "TRO", "STA", "ORI",
    "ON", "ZEN", "ITH",  "KON", "KA",   "AI",  "ME",   "DI",  "ON",  "AX",  "LO",   "EWE"};

// Chinese syllables of brand and model names, as UTF-8; written in code page 936.
constexpr std::array<const char*, 10> kChineseSyllables = {"长虹", "康佳", "创维", "海信", "海尔",
                                                           "厦华", "熊猫", "金星", "牡丹", "遥控"};

// These separators go between the letter, number and suffix parts of a model name.
constexpr std::array<char, 4> kSeparators = {'-', ' ', '.', '/'};

using ProtocolShape = LargeLibraryProtocol;
// A user database key's FormatIndex is its protocol's position in this table, so reordering the
// table changes those indices.
constexpr std::array<ProtocolShape, 6> kProtocols = {{{"PID0295", "NEC", 4},
                                                      {"PID0060", "JVC", 2},
                                                      {"PID0070", "Sony 12", 2},
                                                      {"PID0045", "RC5 38kHz", 3},
                                                      {"PID0061", "Panasonic (Kaseikyo)", 3},
                                                      {"PID0062", "Sharp", 2}}};

// The user database is saved at this day count, so its bytes depend on the seed only.
constexpr double kSavedAt = 45000.5;

// Makes names as CP936 bytes. It holds a reference to the generator, so it must not outlive it,
// and every name it makes draws from that shared stream.
class NameMaker {
public:
    // The Chinese syllables are converted to CP936 once here, not on every draw.
    explicit NameMaker(SeededRandom& random) : random_(random) {
        for (const char* syllable : kChineseSyllables)
            chinese_.push_back(platform::ToCp936(QString::fromUtf8(syllable)));
    }

    std::string brand() {
        std::string name;
        // About 2% of brands take a Chinese name; the rest are syllables, of which about 5% are
        // turned to "Xxx" case.
        if (random_.percent(2)) {
            name = chinese_[random_.below(static_cast<std::uint32_t>(chinese_.size()))];
        } else {
            const std::uint32_t syllables = 1 + random_.below(3);
            for (std::uint32_t s = 0; s < syllables; ++s)
                name += kSyllables[random_.below(kSyllables.size())];
            if (random_.percent(5))
                name = Capitalised(name);
        }
        return platform::CutCp936(name, kBrandNameCapacity);
    }

    // A model name of letters, digits and separators, now and then in lower
    // case or with Chinese characters.
    std::string model(std::size_t capacity) {
        // Example: letters "QX", separator "-", number "4711", suffix "-B7" give "QX-4711-B7"; the
        // 25% lower-case step would make it "qx-4711-b7".
        std::string name;
        if (random_.percent(1))
            name = chinese_[random_.below(static_cast<std::uint32_t>(chinese_.size()))];
        const std::uint32_t letters = 1 + random_.below(3);
        for (std::uint32_t l = 0; l < letters; ++l)
            name += static_cast<char>('A' + random_.below(26));
        if (random_.percent(60))
            name += kSeparators[random_.below(kSeparators.size())];
        name += std::to_string(random_.below(10000));
        if (random_.percent(40)) {
            name += kSeparators[random_.below(kSeparators.size())];
            name += static_cast<char>('A' + random_.below(26));
            if (random_.percent(50))
                name += static_cast<char>('0' + random_.below(10));
        }
        if (random_.percent(25))
            name = Lower(name);
        return platform::CutCp936(name, capacity);
    }

    // The same letters in another case.
    static std::string OtherCase(const std::string& name) {
        // "TV" gives "tv", while "tv" gives "Tv". A name without ASCII letters comes back
        // unchanged, since both Lower and Capitalised leave it as it is.
        const std::string lower = Lower(name);
        return lower != name ? lower : Capitalised(name);
    }

private:
    static std::string Lower(std::string name) {
        // Steps by whole CP936 characters, so the trail byte of a double-byte character, which can
        // fall in the A–Z range, is never changed.
        for (std::size_t at = 0; at < name.size(); at += platform::Cp936CharWidth(name, at))
            if (name[at] >= 'A' && name[at] <= 'Z')
                name[at] = static_cast<char>(name[at] - 'A' + 'a');
        return name;
    }
    static std::string Capitalised(const std::string& name) {
        std::string result = Lower(name);
        if (!result.empty() && result[0] >= 'a' && result[0] <= 'z')
            result[0] = static_cast<char>(result[0] - 'a' + 'A');
        return result;
    }

    SeededRandom& random_;
    std::vector<std::string> chinese_;
};

// Run lengths of at least 1 that add up to total, about total / runs each.
std::vector<int> RunLengths(SeededRandom& random, int runs, int total) {
    // With zero runs the empty vector is returned before the division by runs.
    std::vector<int> lengths(static_cast<std::size_t>(runs), 1);
    if (runs == 0)
        return lengths;
    const int average = std::max(1, total / runs);
    long sum = 0;
    for (int& length : lengths) {
        // Each length is 1 .. 2 * average - 1, which averages to average; for example, a total of
        // 10 over 3 runs gives average 3 and first lengths in 1..5.
        length = 1 + static_cast<int>(random.below(static_cast<std::uint32_t>(2 * average - 1)));
        sum += length;
    }
    // Random single steps bring the sum to exactly total; shrinking never takes a run below 1.
    while (sum < total) {
        ++lengths[random.below(static_cast<std::uint32_t>(runs))];
        ++sum;
    }
    while (sum > total) {
        int& length = lengths[random.below(static_cast<std::uint32_t>(runs))];
        if (length > 1) {
            --length;
            --sum;
        }
    }
    return lengths;
}

// The brands: most own a run of models, some are aliases of an earlier brand
// (they name its first model), a few name a first model past the end, and
// some take an earlier brand's name in another case.
struct BrandPlan {
    // Only these brands get a run of models, in the order the runs are laid out.
    std::vector<int> owners;  // the brands that own a run, in brand order
    std::vector<int> aliasOf; // per brand: the brand it is an alias of, or -1
};

// Brand 0 always becomes an owner, because there is no owner to alias yet and the past-the-end
// case needs b > 0. Alias brands get their FirstModel later, in GenerateCodeList.
BrandPlan PlanBrands(SeededRandom& random, NameMaker& names, const LargeLibrarySize& size,
                     CodeCatalogue& db) {
    BrandPlan plan;
    db.Brands.resize(static_cast<std::size_t>(size.brands));
    plan.aliasOf.assign(db.Brands.size(), -1);
    for (int b = 0; b < size.brands; ++b) {
        CatalogueBrand& brand = db.Brands[static_cast<std::size_t>(b)];
        // About 1% of later brands copy an earlier brand's name in another case, giving names that
        // differ only by letter case.
        brand.Name = b > 0 && random.percent(1)
                         ? NameMaker::OtherCase(db.Brands[random.below(static_cast<std::uint32_t>(b))].Name)
                         : names.brand();
        if (!plan.owners.empty() && random.percent(10))
            plan.aliasOf[static_cast<std::size_t>(b)] =
                plan.owners[random.below(static_cast<std::uint32_t>(plan.owners.size()))];
        else if (b > 0 && random.below(1000) == 0)
            brand.FirstModel = size.models + static_cast<int>(random.below(10)); // no models
        else
            plan.owners.push_back(b);
    }
    return plan;
}

// Lays the owners' runs end to end in owner order, then the orphan models, so each brand's models
// are contiguous.
void GenerateCodeList(SeededRandom& random, const LargeLibrarySize& size, CodeCatalogue& db) {
    NameMaker names(random);
    for (int t = 0; t < size.deviceTypes; ++t)
        db.DeviceTypes.emplace_back(kDeviceTypes[static_cast<std::size_t>(t) % kDeviceTypes.size()]);
    const BrandPlan plan = PlanBrands(random, names, size, db);

    // A few models at the end belong to no brand.
    const int orphans = std::min(size.models, 5);
    const std::vector<int> lengths =
        RunLengths(random, static_cast<int>(plan.owners.size()), size.models - orphans);
    // This stays -1 for aliases and past-the-end brands until the loop below resolves them.
    std::vector<std::int32_t> firstModelOf(db.Brands.size(), -1);
    db.Models.reserve(static_cast<std::size_t>(size.models));
    for (std::size_t o = 0; o < plan.owners.size(); ++o) {
        const int owner = plan.owners[o];
        firstModelOf[static_cast<std::size_t>(owner)] = static_cast<std::int32_t>(db.Models.size());
        // About 70% of a brand's models share its favourite device type.
        const auto favourite =
            static_cast<std::uint16_t>(random.below(static_cast<std::uint32_t>(size.deviceTypes)));
        for (int m = 0; m < lengths[o]; ++m) {
            CatalogueModel model;
            model.Owner = owner;
            model.Name = names.model(kCodeListModelNameCapacity);
            model.DeviceType =
                random.percent(70)
                    ? favourite
                    : static_cast<std::uint16_t>(random.below(static_cast<std::uint32_t>(size.deviceTypes)));
            // The code number selects the key block whose CodeText is the same number.
            model.CodeNumber =
                static_cast<std::uint16_t>(random.below(static_cast<std::uint32_t>(size.keyBlocks)));
            db.Models.push_back(std::move(model));
        }
    }
    for (int m = 0; m < orphans; ++m)
        db.Models.push_back(
            {-1, names.model(kCodeListModelNameCapacity), 0,
             static_cast<std::uint16_t>(random.below(static_cast<std::uint32_t>(size.keyBlocks)))});
    // Owners get the start of their own run, and aliases get their target's start. Past-the-end
    // brands keep the value set in PlanBrands.
    for (std::size_t b = 0; b < db.Brands.size(); ++b) {
        if (firstModelOf[b] >= 0)
            db.Brands[b].FirstModel = firstModelOf[b];
        else if (plan.aliasOf[b] >= 0)
            db.Brands[b].FirstModel = firstModelOf[static_cast<std::size_t>(plan.aliasOf[b])];
    }
}

// A protocol of the table and byte values for its parameters.
const ProtocolShape& RandomCode(SeededRandom& random, std::array<std::int32_t, kKeyParamCount>& params) {
    // All parameters are zeroed first, so only the protocol's leading params entries carry byte
    // values 0..255.
    const ProtocolShape& protocol = kProtocols[random.below(kProtocols.size())];
    params.fill(0);
    for (int p = 0; p < protocol.params; ++p)
        params[static_cast<std::size_t>(p)] = static_cast<std::int32_t>(random.below(256));
    return protocol;
}

// One key block per code number, spread over ten groups.
void GenerateKeyDatabase(SeededRandom& random, const LargeLibrarySize& size, KeyDatabaseContent& content) {
    // Block code goes to group code % 10; for example, code 23 lands in group 3, behind the blocks
    // for 3 and 13.
    constexpr int kGroups = 10;
    content.Groups.resize(kGroups);
    for (int code = 0; code < size.keyBlocks; ++code) {
        StoredKeyBlock block;
        block.CodeText = std::to_string(code);
        // With keysPerBlock 40, a block has 38..42 keys. The key numbers are consecutive from a
        // start of 0..3.
        const int keys = std::max(1, size.keysPerBlock - 2 + static_cast<int>(random.below(5)));
        const int first = static_cast<int>(random.below(4));
        block.Items.resize(static_cast<std::size_t>(keys));
        for (int k = 0; k < keys; ++k) {
            LibraryKey& key = block.Items[static_cast<std::size_t>(k)];
            key.Pid = RandomCode(random, key.Params).pid;
            key.KeyNumber = static_cast<std::uint8_t>(first + k);
        }
        content.Groups[static_cast<std::size_t>(code % kGroups)].Slots.emplace_back(std::move(block));
    }
}

// Draws device types from the whole name table regardless of size.deviceTypes. It falls back to a
// fresh brand name only when the code list has no brands.
void GenerateMyDatabase(SeededRandom& random, const LargeLibrarySize& size, const CodeCatalogue& db,
                        MyDatabaseItems& items) {
    NameMaker names(random);
    items.resize(static_cast<std::size_t>(size.userEntries));
    for (int e = 0; e < size.userEntries; ++e) {
        MyDatabaseEntry& entry = items[static_cast<std::size_t>(e)];
        entry.Id = std::to_string(e + 1);
        entry.Device = std::string(kDeviceTypes[random.below(kDeviceTypes.size())]);
        if (random.percent(10))
            entry.Device = NameMaker::OtherCase(entry.Device);
        entry.Brand = db.Brands.empty()
                          ? names.brand()
                          : db.Brands[random.below(static_cast<std::uint32_t>(db.Brands.size()))].Name;
        if (random.percent(5))
            entry.Brand = NameMaker::OtherCase(entry.Brand);
        entry.Model = names.model(kMyDbNameCapacity);
        entry.Origin = random.percent(50) ? kMyDbFromLibrary : kMyDbMadeByUser;
        entry.StoredAt = 41000.0 + e;
        entry.Keys.resize(static_cast<std::size_t>(size.userKeys));
        for (int k = 0; k < size.userKeys; ++k) {
            std::array<std::int32_t, kKeyParamCount> params{};
            const ProtocolShape& protocol = RandomCode(random, params);
            MyDatabaseKey& key = entry.Keys[static_cast<std::size_t>(k)];
            key.KeyNumber = k;
            key.KeyCode = static_cast<std::uint8_t>(k);
            key.Name = "KEY" + std::to_string(k);
            // The pointer difference is the protocol's index in kProtocols, the same order
            // LargeLibraryProtocols exposes.
            key.FormatIndex = static_cast<std::int32_t>(&protocol - kProtocols.data());
            key.Pid = protocol.pid;
            key.ProtocolName = protocol.name;
            std::copy(params.begin(), params.end(), key.Params.begin());
        }
    }
}

} // namespace

// Views the static table, so the span stays valid for the program's whole run.
std::span<const LargeLibraryProtocol> LargeLibraryProtocols() {
    return kProtocols;
}

// Must be called in this order on one generator: the user database reads codeList brand names, and
// every step shifts the random stream for the next.
LargeLibrary GenerateLargeLibrary(std::uint64_t seed, const LargeLibrarySize& size) {
    LargeLibrary library;
    SeededRandom random(seed);
    GenerateCodeList(random, size, library.codeList);
    GenerateKeyDatabase(random, size, library.keyDatabase);
    GenerateMyDatabase(random, size, library.codeList, library.myDatabase);
    return library;
}

LargeLibraryFiles EncodeLargeLibrary(const LargeLibrary& library) {
    // The fastest compression: the files are made for every test run.
    constexpr int kLevel = 1;
    LargeLibraryFiles files;
    files.remoteDb = platform::DeflateZlib(BuildRemoteDbImage(library.codeList), kLevel);
    files.keysData = platform::DeflateZlib(BuildKeysDbImage(library.keyDatabase), kLevel);
    // A fixed save time keeps MyDatabase.dat identical for the same seed and size.
    files.myDatabase = BuildMyDatabaseImage(library.myDatabase, kSavedAt);
    return files;
}

// Stops at the first write that fails; files already written stay in the folder.
bool WriteLargeLibrary(const LargeLibraryFiles& files, const QString& folder) {
    const QDir dir(folder);
    return platform::WriteFileBytes(dir.filePath(QStringLiteral("remote.db")), files.remoteDb) &&
           platform::WriteFileBytes(dir.filePath(QStringLiteral("keysData.rif")), files.keysData) &&
           platform::WriteFileBytes(dir.filePath(QStringLiteral("MyDatabase.dat")), files.myDatabase);
}

} // namespace tools
