#pragma once

#include <string>
#include <string_view>

// Base64 of RFC 4648 in both of its alphabets. Bytes travel as std::string.
namespace kestrova::app::base64 {

// The standard alphabet with "=" padding.
std::string encode(std::string_view bytes);
// Strict: only the standard alphabet, length a multiple of four, padding only at the end and
// zero bits under it; FormatError "Invalid base64 text." otherwise.
std::string decode(std::string_view text);

// The URL-safe alphabet ("-" and "_") without padding.
std::string encodeUrl(std::string_view bytes);

}  // namespace kestrova::app::base64
