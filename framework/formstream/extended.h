#pragma once
// The 80-bit extended floating-point format of the form stream, to and from double.

#include <array>
#include <cstdint>

namespace framework::formstream {

std::array<std::uint8_t, 10> extendedFromDouble(double value);
// Values beyond the range of double become infinities; tiny ones become zero.
double doubleFromExtended(const std::array<std::uint8_t, 10>& bytes);

} // namespace framework::formstream
