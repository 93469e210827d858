/*
 * Tests the checksum routines of three fixed-length record kinds, each with a check routine and a
 * setter that take fixed-extent spans. `Kind` wraps each pair into a `RecordKind` over a plain
 * byte vector, so both tests loop over one list. Together the tests show that the check byte holds
 * a seeded byte sum of the bytes before it, wrapping modulo 256. They also show that the setter
 * writes only that byte.
 */
#include "data/DeviceChecksums.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// One guarded record: its length, where its check byte lies and its two routines.
struct RecordKind {
    std::string name;
    std::size_t length;
    std::size_t checkAt;
    std::function<bool(const Bytes&)> check;
    std::function<void(Bytes&)> set;
};

template <std::size_t N>
RecordKind Kind(std::string name, std::size_t checkAt, bool (*check)(std::span<const std::uint8_t, N>),
                void (*set)(std::span<std::uint8_t, N>)) {
    // The lambdas read N bytes from the vector; every record built here is `kind.length`, which
    // equals N.
    return {std::move(name), N, checkAt,
            [check](const Bytes& r) { return check(std::span<const std::uint8_t, N>(r.data(), N)); },
            [set](Bytes& r) { set(std::span<std::uint8_t, N>(r.data(), N)); }};
}

std::vector<RecordKind> Kinds() {
    return {Kind<32>("family-0 head", 28, Check32, SetCheck32),
            Kind<47>("family-1 slot block", 45, Check47, SetCheck47),
            Kind<16>("family-1 head", 15, Check16, SetCheck16)};
}

Bytes Patterned(std::size_t length) {
    Bytes r(length);
    for (std::size_t i = 0; i < length; ++i)
        r[i] = static_cast<std::uint8_t>(0x5B + 37 * i);
    return r;
}

TEST(DeviceChecksumsTest, ZeroRecordCarriesTheSeedAndSumsWrap) {
    for (const RecordKind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        Bytes r(kind.length, 0);
        // An all-zero record fails the check, but passes once the check byte holds 0xCC; so 0xCC
        // is the seed of the sum.
        EXPECT_FALSE(kind.check(r));
        r[kind.checkAt] = 0xCC;
        EXPECT_TRUE(kind.check(r));

        // 0xCC + 0x34 wraps to 0; the last covered byte counts as much as the first.
        for (std::size_t at : {std::size_t{0}, kind.checkAt - 1}) {
            Bytes w(kind.length, 0);
            w[at] = 0x34;
            kind.set(w);
            EXPECT_EQ(w[kind.checkAt], 0x00) << "byte " << at;
        }
    }
}

TEST(DeviceChecksumsTest, SetterWritesOnlyTheCheckByteAndTheTestAgrees) {
    for (const RecordKind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        Bytes r = Patterned(kind.length);
        const Bytes before = r;
        kind.set(r);
        EXPECT_TRUE(kind.check(r));
        for (std::size_t i = 0; i < kind.length; ++i) {
            if (i != kind.checkAt) {
                EXPECT_EQ(r[i], before[i]) << "byte " << i;
            }
        }
        // The check byte must equal `SeededByteSum` over exactly the bytes before it.
        EXPECT_EQ(r[kind.checkAt], SeededByteSum(std::span(before).first(kind.checkAt)));

        // Any covered byte changed breaks the check; a byte behind the check byte does not.
        for (std::size_t i = 0; i < kind.length; ++i) {
            Bytes changed = r;
            changed[i] ^= 0x40;
            // Flipping bit 0x40 breaks the check for any index up to and including `checkAt`, and
            // leaves it passing for any index after it.
            EXPECT_EQ(kind.check(changed), i > kind.checkAt) << "byte " << i;
        }
    }
}

} // namespace
