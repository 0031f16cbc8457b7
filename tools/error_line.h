#pragma once

#include <exception>
#include <string>

namespace kestrova::tools {

// The line the driver prints on stderr for an error that ends a command: its message, and for a
// missing assumption the plan entry that would have supplied it.
std::string errorLine(const std::exception& error);

}  // namespace kestrova::tools
