// Number texts of the template parameters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vellorin::platform {

// The user's locale group separator in the system encoding; "," where the
// locale defines none (C, POSIX, C.UTF-8).
std::string LocaleGroupSeparator();

// An unsigned 128-bit count (of bytes), exact for any sum of file lengths a
// file system can hold; adding never wraps below 2^128.
struct Uint128 {
  std::uint64_t high = 0;
  std::uint64_t low = 0;

  Uint128() = default;
  Uint128(std::uint64_t value) : low(value) {}  // NOLINT: a count converts freely
  Uint128(std::uint64_t high_part, std::uint64_t low_part) : high(high_part), low(low_part) {}

  Uint128& operator+=(const Uint128& other) {
    low += other.low;
    high += other.high + (low < other.low ? 1 : 0);
    return *this;
  }
  bool operator==(const Uint128&) const = default;
};

// The decimal digits of value.
std::string Decimal(Uint128 value);

// value with its digits grouped in threes by separator, at least one digit,
// a leading "-" when negative: 1234567 -> "1,234,567".
std::string FormatGrouped(std::int64_t value, std::string_view separator);
std::string FormatGrouped(Uint128 value, std::string_view separator);

// A size as a person reads it, UTF-8: under 1024 bytes the count and "байт"
// ("512 байт"); else in the largest of КБ, МБ, ГБ, ТБ, ПБ, ЭБ (1024 each
// times the one before) that it reaches, rounded to the nearest, halves up:
// below 10 with one decimal after a comma ("1,5 МБ"), from 10 on whole
// ("146 МБ"). A value that rounds to 1024 of a unit is 1,0 of the next
// ("1,0 МБ" for 1 048 575 bytes); past 1023 ЭБ it stays in ЭБ.
std::string FormatHumanSize(Uint128 bytes);

}  // namespace vellorin::platform
