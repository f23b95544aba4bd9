#pragma once
// Writes a settings block byte for byte as the reader expects it.

#include "controldata/control_data.h"

#include <cstdint>
#include <vector>

namespace controldata {

std::vector<std::uint8_t> writeBlock(const ControlData& block);

} // namespace controldata
