// Small bit sets behind one interface. The menus ask whether option n (from
// 1) may be chosen by testing bit n - 1.
#pragma once

#include <cstdint>
#include <memory>

class zBitVec {
  public:
    virtual int bit(unsigned n) const = 0;
    virtual int test(unsigned n) const = 0;
    // 0, or 20 when n is out of range.
    virtual int set(unsigned n) = 0;
    virtual int reset(unsigned n) = 0;
    virtual int size() const = 0;
    virtual ~zBitVec() = default;
    // The bit storage: bit n is bit n mod 8 of byte n / 8. Null for a vector
    // whose storage could not be allocated.
    virtual const uint8_t* data() const = 0;

    enum : int { out_of_range = 20, no_memory = 8 };
    // Set to 8 when a zBitVecX cannot get its storage; never cleared here.
    static int err;

  protected:
    constexpr zBitVec() = default;
    constexpr zBitVec(const zBitVec&) = default;
    constexpr zBitVec& operator=(const zBitVec&) = default;
};

// Bit numbers are taken modulo 16.
class zBitVec16 final : public zBitVec {
  public:
    constexpr explicit zBitVec16(unsigned bits = 0) : word(uint16_t(bits)) {}
    zBitVec16(const zBitVec16&) = default;
    zBitVec16& operator=(const zBitVec16&) = default;
    // Takes the source's first 16 bits.
    zBitVec16(const zBitVec& source);
    zBitVec16& operator=(const zBitVec& source);

    int bit(unsigned n) const override { return (word >> (n % 16)) & 1; }
    int test(unsigned n) const override { return bit(n); }
    int set(unsigned n) override;
    int reset(unsigned n) override;
    int size() const override { return 16; }
    const uint8_t* data() const override;

    uint16_t value() const { return word; }

  private:
    uint16_t word;
};

// Bit numbers are taken modulo 32.
class zBitVec32 final : public zBitVec {
  public:
    constexpr explicit zBitVec32(uint32_t bits = 0) : word(bits) {}
    zBitVec32(const zBitVec32&) = default;
    zBitVec32& operator=(const zBitVec32&) = default;
    // Clears the word, then takes up to 32 bits of the source.
    zBitVec32(const zBitVec& source);
    zBitVec32& operator=(const zBitVec& source);

    int bit(unsigned n) const override { return int((word >> (n % 32)) & 1); }
    int test(unsigned n) const override { return bit(n); }
    int set(unsigned n) override;
    int reset(unsigned n) override;
    int size() const override { return 32; }
    const uint8_t* data() const override;

    uint32_t value() const { return word; }

  private:
    uint32_t word;
};

// Whole bytes holding bit numbers 0 ... n; out-of-range bits read as 0 and
// cannot be changed.
class zBitVecX final : public zBitVec {
  public:
    explicit zBitVecX(unsigned n);
    zBitVecX(const zBitVecX& source);
    zBitVecX(const zBitVec& source);
    zBitVecX& operator=(const zBitVecX& source);
    zBitVecX& operator=(const zBitVec& source);

    int bit(unsigned n) const override;
    int test(unsigned n) const override { return bit(n); }
    int set(unsigned n) override;
    int reset(unsigned n) override;
    int size() const override { return int(bits); }
    const uint8_t* data() const override { return storage.get(); }

  private:
    void copy_from(const zBitVec& source);

    unsigned bits = 0;
    std::unique_ptr<uint8_t[]> storage;
};
