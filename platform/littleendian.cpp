/*
 * Raises the general failure for a read past the end of data, naming the bytes needed, the offset
 * and the data size.
 */
#include "platform/littleendian.h"

namespace platform {

void raiseEndOfData(std::uint64_t offset, std::uint64_t size, std::uint64_t dataSize, SourcePlace where) {
    raise("Unexpected end of data: " + std::to_string(size) + " bytes needed at offset " + std::to_string(offset) +
              " of " + std::to_string(dataSize),
          where);
}

} // namespace platform
