// A dense report page for the rendering benchmarks: about 3,000 text records (with bold headers
// every few rows) and 300 lines, written with the snapshot writer.
#pragma once

#include <cstdint>
#include <vector>

namespace bench {

std::vector<std::uint8_t> densePage();

} // namespace bench
