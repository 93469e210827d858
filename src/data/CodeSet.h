#pragma once

#include "ircode/Durations.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The current code set: the remote model being edited, its keys, the codes of
// every key of every device page, raw learned waves and the download image
// built last. It is a plain value, so a worker can take a copy of the whole set.

inline constexpr int kCodeSetPages = 10;
inline constexpr int kColumnCodeParamCount = 8;

// Text capacities in bytes (code page 936).
inline constexpr std::size_t kPageTextCapacity = 16; // brand, model, page names
inline constexpr std::size_t kPageShortCapacity = 8; // device type, code text
inline constexpr std::size_t kKeyListNameCapacity = 18;
inline constexpr std::size_t kKeyTextCapacity = 32; // caption, protocol name, extra label
inline constexpr std::size_t kPidCapacity = 8;
inline constexpr std::size_t kDecodedLabelCapacity = 64;

// A key of the model, in model order; entry c is key-table column c.
struct ModelKeyEntry {
    std::uint8_t KeyCode = 0;
    std::uint8_t KeyNumber = 0; // 1-based
    std::string Name;
    bool Visible = false;
    std::uint8_t PageAssign = 0; // $FF every page, $FE macro key, else the model's own
};

// The code of one key-table column of one page.
struct ColumnCode {
    std::int32_t KeyNumber = 0;
    std::uint8_t KeyCode = 0;
    std::string Caption;
    std::int32_t FormatIndex = -1; // protocol table index; -1 = no code
    std::string Pid;
    std::string ProtocolName;
    std::array<std::int64_t, kColumnCodeParamCount> Params{};
    std::int16_t Delay = 0; // milliseconds, step delay of a macro key
    bool MacroSet = false;
    std::string ExtraLabel;
};

// A raw learned wave: carrier and durations in microseconds.
struct RawWave {
    std::uint32_t CarrierHz = 0;
    DurationList Durations;
};

// A decoded key handed over by the key-map and code file readers.
struct DecodedKey {
    std::string Label; // a name, or name "|" extra label
    std::int32_t FormatIndex = -1;
    std::int32_t KeyNumber = 0; // a key number or a key-table column, as the routine expects
    std::array<std::int64_t, kColumnCodeParamCount> Params{};
};

template <typename T> constexpr std::array<T, kCodeSetPages> FilledPages(T value) {
    std::array<T, kCodeSetPages> pages{};
    pages.fill(value);
    return pages;
}

struct CodeSet {
    std::int32_t ModelId = 0;
    std::uint8_t KeyCount = 0;
    std::uint8_t VisibleKeyCount = 0;
    std::array<std::int32_t, kCodeSetPages> PageSourceIndex = FilledPages<std::int32_t>(-1);
    std::array<std::int16_t, kCodeSetPages> PageCodeNumber = FilledPages<std::int16_t>(-1);
    std::array<std::string, kCodeSetPages> PageBrand;
    std::array<std::string, kCodeSetPages> PageModel;
    std::array<std::string, kCodeSetPages> PageDevice;
    std::array<std::string, kCodeSetPages> PageCode;
    std::array<std::uint8_t, kCodeSetPages> PageStatus{}; // 0 library/none, 1 user database, 3 imported
    std::int32_t ImageLength = 0;
    std::uint8_t PageCount = 0;
    std::array<std::string, kCodeSetPages> PageNames;
    std::uint8_t SplitCount = 0;
    std::vector<ModelKeyEntry> KeyList;
    std::array<std::vector<ColumnCode>, kCodeSetPages> Keys;
    std::array<std::vector<RawWave>, kCodeSetPages> RawWaves;
    std::vector<std::uint8_t> ImageData;
    bool IsUsb = false;
    bool HasShift = false;
    std::int32_t HistoryIndex = -1;
    bool HasMac = false;
};

// The code set of the running program (main thread only).
extern CodeSet CurrentCodeSet;

// Page routines. A page outside 0..9 is ignored.

// Every key of the page to no code (macro keys only with IncludeMacros); the
// page's key array gets one entry per key-table column; raw waves are emptied.
void ResetPageKeys(CodeSet& info, int Page, bool IncludeMacros);
// Empties brand, model and code text, source and code number, status, then ResetPageKeys.
void ClearPage(CodeSet& info, int Page, bool IncludeMacros);
// The test pattern: every column gets the test protocol with (page, 255, column).
void InitPage(CodeSet& info, int Page, std::string_view CodeText);
// Puts decoded keys on a page, their number field read as a key number / as a column.
void ApplyDecodedKeysByNumber(CodeSet& info, const std::vector<DecodedKey>& Keys, int Page);
void ApplyDecodedKeysByColumn(CodeSet& info, const std::vector<DecodedKey>& Keys, int Page);

// Brand and model of all pages as one text: brand CR model CR, page by page.
void SetBrandModelText(CodeSet& info, std::string_view Text);
std::string BrandModelText(const CodeSet& info);

// Keys with a format on all pages below PageCount.
int ProgrammedKeyCount(const CodeSet& info);
int PageProgrammedKeyCount(const CodeSet& info, int Page);
// Keys with a format plus raw waves with durations, on one page.
int PageUsedKeyCount(const CodeSet& info, int Page);
// Some page below PageCount has a raw wave with durations.
bool HasRawWaves(const CodeSet& info);
