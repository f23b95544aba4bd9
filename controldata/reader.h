#pragma once
// Reads a settings block. Every length is checked against what is left; a block must hold
// exactly 19 values of the types the settings expect and end right after the last one.

#include "base/result.h"
#include "controldata/control_data.h"

#include <cstddef>
#include <cstdint>

namespace controldata {

[[nodiscard]] engine::Result<ControlData> readBlock(const std::uint8_t* data, std::size_t size);

} // namespace controldata
