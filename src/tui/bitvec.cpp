/*
 * Three kinds of bit set share one interface here: a 16-bit word, a 32-bit word and an allocated
 * byte array. Conversions between kinds go through copy_bytes, which reads the source's data() and
 * size(), so no kind needs to know another's layout. The two word classes wrap bit numbers round,
 * while zBitVecX refuses those beyond its size.
 */
#include "tui/bitvec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

// data() hands out the words' own bytes, least significant first.
static_assert(std::endian::native == std::endian::little);

int zBitVec::err = 0;

namespace {

// Copies the first `bytes` bytes of the source's storage, at most as many as
// it holds, so a short source cannot be read past its end.
void copy_bytes(const zBitVec& source, void* target, unsigned bytes) {
    const uint8_t* from = source.data();
    if (from == nullptr) return;
    // The shorter side decides the length: a 32-bit target asking a 16-bit source for 4 bytes gets
    // 2, and its upper bytes keep what they held.
    std::memcpy(target, from, std::min(bytes, unsigned(source.size()) / 8));
}

std::unique_ptr<uint8_t[]> allocate(unsigned bytes) {
    // The trailing () zeroes the bytes, so a new vector starts with no bit set. A failure gives
    // null and leaves its mark in err instead of throwing.
    std::unique_ptr<uint8_t[]> p(new (std::nothrow) uint8_t[bytes]());
    if (!p) zBitVec::err = zBitVec::no_memory;
    return p;
}

} // namespace

// --- zBitVec16 ---------------------------------------------------------------

zBitVec16::zBitVec16(const zBitVec& source) : word(0) {
    copy_bytes(source, &word, 2);
}

zBitVec16& zBitVec16::operator=(const zBitVec& source) {
    if (&source != this) {
        // Starting from zero clears the bits a shorter source lacks: after copying an 8-bit
        // vector, bits 8 to 15 are 0.
        uint16_t w = 0;
        copy_bytes(source, &w, 2);
        word = w;
    }
    return *this;
}

int zBitVec16::set(unsigned n) {
    // Bit 17 wraps to 17 % 16 = 1, so the call cannot fail.
    word = uint16_t(word | 1u << (n % 16));
    return 0;
}

int zBitVec16::reset(unsigned n) {
    word = uint16_t(word & ~(1u << (n % 16)));
    return 0;
}

const uint8_t* zBitVec16::data() const {
    return reinterpret_cast<const uint8_t*>(&word);
}

// --- zBitVec32 ---------------------------------------------------------------

zBitVec32::zBitVec32(const zBitVec& source) : word(0) {
    copy_bytes(source, &word, 4);
}

zBitVec32& zBitVec32::operator=(const zBitVec& source) {
    if (&source != this) {
        uint32_t w = 0;
        copy_bytes(source, &w, 4);
        word = w;
    }
    return *this;
}

int zBitVec32::set(unsigned n) {
    word |= uint32_t(1) << (n % 32);
    return 0;
}

int zBitVec32::reset(unsigned n) {
    word &= ~(uint32_t(1) << (n % 32));
    return 0;
}

const uint8_t* zBitVec32::data() const {
    return reinterpret_cast<const uint8_t*>(&word);
}

// --- zBitVecX ----------------------------------------------------------------

zBitVecX::zBitVecX(unsigned n) : bits((n | 7) + 1), storage(allocate(bits / 8)) {}

zBitVecX::zBitVecX(const zBitVecX& source) : zBitVec() {
    copy_from(source);
}

zBitVecX::zBitVecX(const zBitVec& source) {
    copy_from(source);
}

zBitVecX& zBitVecX::operator=(const zBitVecX& source) {
    // copy_from frees the old storage first, so copying a vector onto itself would lose its bits.
    if (&source != this) copy_from(source);
    return *this;
}

zBitVecX& zBitVecX::operator=(const zBitVec& source) {
    if (&source != this) copy_from(source);
    return *this;
}

void zBitVecX::copy_from(const zBitVec& source) {
    storage.reset();
    // The size is taken over even if the allocation below fails; the null storage then makes bit()
    // answer 0 and set() and reset() answer out_of_range.
    bits = unsigned(source.size());
    storage = allocate(bits / 8);
    if (storage) copy_bytes(source, storage.get(), bits / 8);
}

// A vector whose storage could not be allocated holds no bits at all.
int zBitVecX::bit(unsigned n) const {
    if (n >= bits || !storage) return 0;
    return (storage[n / 8] >> (n % 8)) & 1;
}

int zBitVecX::set(unsigned n) {
    if (n >= bits || !storage) return out_of_range;
    // Bit 10 is in byte 10 / 8 = 1 under the mask 1 << 2 = 4.
    storage[n / 8] = uint8_t(storage[n / 8] | 1u << (n % 8));
    return 0;
}

int zBitVecX::reset(unsigned n) {
    if (n >= bits || !storage) return out_of_range;
    storage[n / 8] = uint8_t(storage[n / 8] & ~(1u << (n % 8)));
    return 0;
}
