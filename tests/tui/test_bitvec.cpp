/*
 * Checks bit vectors of 16 bits, 32 bits and a size chosen at run time: bit numbering, numbers
 * past the end, and copying between sizes. The fixed sizes take bit numbers modulo their width,
 * while zBitVecX answers out_of_range and leaves its storage alone. bytes_of reads the raw
 * storage, which pins the layout: bit 0 is the lowest bit of the first byte.
 */
#include "tui/bitvec.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> bytes_of(const zBitVec& v) {
    return std::vector<uint8_t>(v.data(), v.data() + v.size() / 8);
}

TEST(BitVec16, OptionBitsAndModuloNumbers) {
    // 0x2B is 0010 1011, so bits 0, 1, 3 and 5 are set. Numbers 16 and 18 wrap to bits 0 and 2.
    const zBitVec16 v(0x2B);
    const struct {
        unsigned n;
        int expected;
    } cases[] = {{0, 1}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}, {6, 0}, {15, 0}, {16, 1}, {18, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(v.test(c.n), c.expected) << "bit " << c.n;
    EXPECT_EQ(v.size(), 16);
    EXPECT_EQ(bytes_of(v), (std::vector<uint8_t>{0x2B, 0x00}));
}

TEST(BitVec16, SetAndResetWrapAroundAndNeverFail) {
    zBitVec16 v;
    // 17 modulo 16 is bit 1, and with bit 15 that gives 0x8002. Number 31 below wraps to bit 15.
    EXPECT_EQ(v.set(17), 0);
    EXPECT_EQ(v.set(15), 0);
    EXPECT_EQ(v.value(), 0x8002);
    EXPECT_EQ(v.reset(31), 0);
    EXPECT_EQ(v.value(), 0x0002);
}

TEST(BitVec32, NumbersAreTakenModulo32) {
    zBitVec32 v;
    EXPECT_EQ(v.set(33), 0);
    EXPECT_EQ(v.value(), 2u);
    EXPECT_EQ(v.set(31), 0);
    EXPECT_EQ(bytes_of(v), (std::vector<uint8_t>{0x02, 0x00, 0x00, 0x80}));
    EXPECT_EQ(v.reset(1), 0);
    EXPECT_EQ(v.test(33), 0);
}

TEST(BitVecX, SizeIsTheWholeBytesHoldingBitN) {
    // n is the highest bit needed, not a count: 105 / 8 + 1 is 14 bytes, or 112 bits.
    const struct {
        unsigned n;
        int size;
    } cases[] = {{0, 8}, {7, 8}, {8, 16}, {105, 112}};
    for (const auto& c : cases)
        EXPECT_EQ(zBitVecX(c.n).size(), c.size) << "n " << c.n;
}

TEST(BitVecX, StartsClearAndRefusesBitsOutOfRange) {
    zBitVecX v(105);
    EXPECT_EQ(bytes_of(v), std::vector<uint8_t>(14, 0));
    // Bit 111 lies beyond the 105 asked for but inside the last whole byte, so it is accepted; 112
    // is the first one refused.
    EXPECT_EQ(v.set(111), 0);
    EXPECT_EQ(v.set(0), 0);
    const std::vector<uint8_t> before = bytes_of(v);
    EXPECT_EQ(before.front(), 0x01);
    EXPECT_EQ(before.back(), 0x80);

    EXPECT_EQ(v.set(112), zBitVec::out_of_range);
    EXPECT_EQ(v.reset(112), zBitVec::out_of_range);
    EXPECT_EQ(v.set(200), zBitVec::out_of_range);
    EXPECT_EQ(bytes_of(v), before);
    EXPECT_EQ(v.test(111), 1);
    EXPECT_EQ(v.test(112), 0);
    EXPECT_EQ(v.test(200), 0);
    EXPECT_EQ(v.reset(111), 0);
    EXPECT_EQ(v.test(111), 0);
}

TEST(BitVecCopy, SixteenBitsIntoThirtyTwoLeaveTheUpperHalfClear) {
    // Starting from all ones shows that the copy clears the upper half.
    zBitVec32 v(0xFFFFFFFF);
    v = zBitVec16(0xA55A);
    EXPECT_EQ(v.value(), 0x0000A55Au);
    EXPECT_EQ(zBitVec32(zBitVec16(0x8001)).value(), 0x00008001u);
}

TEST(BitVecCopy, WiderSourcesGiveTheirFirstBits) {
    EXPECT_EQ(zBitVec16(zBitVec32(0x12345678)).value(), 0x5678);

    zBitVecX x(40);
    x.set(1);
    x.set(15);
    x.set(16);
    x.set(33);
    // Bits 1 and 15 make 0x8002; bit 16 appears only in the wider copy, and bit 33 fits in
    // neither.
    EXPECT_EQ(zBitVec16(x).value(), 0x8002);
    EXPECT_EQ(zBitVec32(x).value(), 0x00018002u);
}

TEST(BitVecCopy, AShortSourceFillsOnlyTheBytesItHas) {
    zBitVecX eight(0);
    eight.set(3);
    zBitVec16 v(0xFFFF);
    v = eight;
    EXPECT_EQ(v.value(), 0x0008);
    EXPECT_EQ(zBitVec32(eight).value(), 0x08u);
}

TEST(BitVecCopy, BitVecXTakesTheSourcesSizeAndBits) {
    zBitVecX x(105);
    x.set(100);
    x = zBitVec16(0x0104);
    EXPECT_EQ(x.size(), 16);
    EXPECT_EQ(bytes_of(x), (std::vector<uint8_t>{0x04, 0x01}));
    EXPECT_EQ(x.test(100), 0);

    zBitVecX big(105);
    big.set(104);
    zBitVecX copy(big);
    EXPECT_EQ(copy.size(), 112);
    EXPECT_EQ(copy.test(104), 1);
    copy.reset(104);
    EXPECT_EQ(big.test(104), 1); // a copy owns its own storage

    // Going through a reference makes this a self-assignment, which must keep size and bits.
    zBitVecX& same = big;
    big = same;
    EXPECT_EQ(big.size(), 112);
    EXPECT_EQ(big.test(104), 1);
}

} // namespace
