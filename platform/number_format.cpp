#include "platform/number_format.h"

namespace vellorin::platform {

namespace {

// digits grouped in threes from the right, after sign.
std::string Group(std::string_view sign, std::string_view digits, std::string_view separator) {
  std::string text(sign);
  text.reserve(sign.size() + digits.size() + (digits.size() / 3) * separator.size());
  for (std::size_t i = 0; i < digits.size(); ++i) {
    text.push_back(digits[i]);
    const std::size_t left = digits.size() - 1 - i;
    if (left > 0 && left % 3 == 0) text.append(separator);
  }
  return text;
}

constexpr const char* kUnits[] = {"КБ", "МБ", "ГБ", "ТБ", "ПБ", "ЭБ"};
constexpr int kLastUnit = 5;

// bytes (at least 1024) in kUnits[unit] or a larger unit, unit = 1024 to the
// power unit + 1.
std::string HumanSize(std::uint64_t bytes, int unit) {
  while (true) {
    const int shift = 10 * (unit + 1);
    const std::uint64_t size = std::uint64_t(1) << shift;
    const std::uint64_t whole = bytes >> shift, rest = bytes & (size - 1);
    // rest * 10 + size / 2 stays below 2^64 for every unit up to 2^60.
    const std::uint64_t tenths = whole * 10 + (rest * 10 + size / 2) / size;
    if (tenths < 100) {
      return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " " + kUnits[unit];
    }
    const std::uint64_t rounded = whole + (rest >= size - rest ? 1 : 0);
    if (rounded < 1024 || unit == kLastUnit) return std::to_string(rounded) + " " + kUnits[unit];
    ++unit;
  }
}

}  // namespace

std::string FormatHumanSize(Uint128 bytes) {
  if (bytes.high != 0) {
    // 2^64 bytes and more: whole ЭБ (2^60 bytes), the bit below them rounding.
    Uint128 exbibytes(bytes.high >> 60, (bytes.high << 4) | (bytes.low >> 60));
    exbibytes += (bytes.low >> 59) & 1;
    return Decimal(exbibytes) + " " + kUnits[kLastUnit];
  }
  if (bytes.low < 1024) return std::to_string(bytes.low) + " байт";
  int unit = 0;
  while (unit < kLastUnit && bytes.low >> (10 * (unit + 2)) != 0) ++unit;
  return HumanSize(bytes.low, unit);
}

std::string Decimal(Uint128 value) {
  // Long division by 10 on 32-bit limbs, most significant first: no 128-bit
  // type is needed, so every target builds it.
  std::uint32_t limbs[4] = {std::uint32_t(value.high >> 32), std::uint32_t(value.high),
                            std::uint32_t(value.low >> 32), std::uint32_t(value.low)};
  std::string reversed;
  bool zero = false;
  while (!zero) {
    std::uint64_t remainder = 0;
    zero = true;
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t current = (remainder << 32) | limb;
      limb = std::uint32_t(current / 10);
      remainder = current % 10;
      zero = zero && limb == 0;
    }
    reversed.push_back(char('0' + remainder));
  }
  return std::string(reversed.rbegin(), reversed.rend());
}

std::string FormatGrouped(std::int64_t value, std::string_view separator) {
  // The magnitude as unsigned, so that the most negative value has one too.
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  return Group(value < 0 ? "-" : "", Decimal(Uint128(magnitude)), separator);
}

std::string FormatGrouped(Uint128 value, std::string_view separator) {
  return Group("", Decimal(value), separator);
}

}  // namespace vellorin::platform
