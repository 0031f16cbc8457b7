#pragma once

#include <cstddef>
#include <string>

namespace kestrova::app {

// `byteCount` bytes from the secure random source, each as two lower-case hexadecimal digits.
std::string secureRandomHex(std::size_t byteCount);

}  // namespace kestrova::app
