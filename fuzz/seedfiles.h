#pragma once

// Writing a fuzz target's starting corpus: when SORLITH_WRITE_SEEDS names a
// folder, the target writes its generated seed files there.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace fuzzseeds {

inline const char* seedFolder() { return std::getenv("SORLITH_WRITE_SEEDS"); }

inline void writeSeed(const std::string& folder, const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace fuzzseeds
