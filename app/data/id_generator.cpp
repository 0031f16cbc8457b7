#include "app/data/id_generator.h"

#include "app/store/secure_random_hex.h"

namespace kestrova::app {

std::string IdGenerator::generate() {
  return secureRandomHex(8);
}

}  // namespace kestrova::app
