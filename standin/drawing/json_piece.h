// How much of a JSON file the reader (json_located.h) reads at a time.
#pragma once

#include <cstddef>

namespace standin::cli {

constexpr size_t kJsonPiece = size_t{1} << 18;  // 256 KiB

}  // namespace standin::cli
