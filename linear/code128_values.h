// Code 128's symbol values as an encoder writes them: kept within their
// area, with the weighted sum of all of them for the check character.
#pragma once

#include <cstdint>
#include <span>

namespace bcfilt {

inline constexpr uint8_t code128_check_modulus = 103;

class code128_value_writer {
  public:
    explicit code128_value_writer(std::span<uint8_t> area) : area_(area) {}

    void put(uint8_t value) {
        const uint32_t weight = count_ == 0 ? 1 : count_ % code128_check_modulus;
        sum_ = (sum_ + weight * value) % code128_check_modulus;
        if (count_ < area_.size()) area_[count_] = value;
        ++count_;
    }
    uint32_t count() const { return count_; }
    uint8_t check() const { return static_cast<uint8_t>(sum_); }

  private:
    std::span<uint8_t> area_;
    uint32_t count_ = 0; // may pass the area's size: those values are not kept
    uint32_t sum_ = 0;
};

} // namespace bcfilt
