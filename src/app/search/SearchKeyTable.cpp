/*
 * Lists the search keys in picture order. Entry i becomes picture key i both in LoadSearchPicture
 * and in code loading, so reordering entries moves keys and their codes together.
 */
#include "app/search/SearchKeyTable.h"

namespace app {

const std::array<SearchKeyEntry, kSearchKeyCount> SearchKeyTable = {{
    {"POWER", "电源", 0},  {"OK", "确定", 24},    {"AV", "视频", 1},    {"MUTE", "静音", 9},
    {"VOL+", "音量+", 27}, {"VOL-", "音量-", 28}, {"CH+", "频道+", 30}, {"CH-", "频道-", 29},
    {"UP", "上", 22},      {"DOWN", "下", 26},    {"LEFT", "左", 23},   {"RIGHT", "右", 25},
    {"1", "1", 6},         {"2", "2", 7},         {"3", "3", 8},        {"4", "4", 10},
    {"5", "5", 11},        {"6", "6", 12},        {"7", "7", 14},       {"8", "8", 15},
}};

} // namespace app
