/*
 * Builds four header words (form, frequency word, pair count and a zero repeat count), then one
 * word per duration in units of the frequency word times 0.241246 microseconds. Each word is
 * printed as four upper-case hex digits, separated by spaces.
 */
#include "support/ProntoText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace testsupport {

std::string ProntoOf(const DurationList& learned, std::int32_t carrierHz) {
    constexpr double kUnitPerWord = 0.241246; // microseconds per step of the frequency word
    constexpr double kLargestWord = 0xFFFF;
    const bool modulated = carrierHz > 1000;
    double longest = 1;
    for (const std::int32_t d : learned)
        longest = std::max(longest, std::abs(d) / 10.0);
    // A 38000 Hz carrier gives 1e6 / 9167.35, rounded to 109 (006D); unmodulated, a longest
    // duration of 10000 microseconds needs ceil(0.63), so 1.
    const long frequency = modulated
                               ? std::lround(1e6 / (carrierHz * kUnitPerWord))
                               : std::max(1L, std::lround(std::ceil(longest / kLargestWord / kUnitPerWord)));
    const double unit = frequency * kUnitPerWord;
    std::vector<long> bursts;
    for (const std::int32_t d : learned)
        bursts.push_back(std::clamp(std::lround(std::abs(d) / 10.0 / unit), 1L, 0xFFFFL));
    if (bursts.size() % 2 != 0)
        bursts.push_back(0x100);
    std::vector<long> words{modulated ? 0x0000 : 0x0100, frequency, static_cast<long>(bursts.size() / 2), 0};
    words.insert(words.end(), bursts.begin(), bursts.end());
    std::string text;
    for (const long w : words) {
        char word[8];
        std::snprintf(word, sizeof word, "%04lX", w);
        text += text.empty() ? "" : " ";
        text += word;
    }
    return text;
}

} // namespace testsupport
