#pragma once

namespace kestrova::engine {

// std::pow(base, exponent), remembered per thread by the exact bits of both: valuations raise the
// same few rates to the same few fractions of a year at every checkpoint of every run.
double rememberedPow(double base, double exponent);

}  // namespace kestrova::engine
