/*
 * Defines the tax buckets and converts them to and from text, with one name table behind all the
 * conversions.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::engine {

// The tax buckets a by-tax-bucket strategy draws from, in declaration order.
enum class WithdrawalAccountBucket { cash, taxable, taxDeferred, taxFree };

// Names are tied to buckets by position alone, so a reordered or added bucket needs the same
// change here.
inline constexpr EnumNames<WithdrawalAccountBucket, 4> withdrawalAccountBucketNames{
    "WithdrawalAccountBucket", {"cash", "taxable", "taxDeferred", "taxFree"}};

inline std::string_view jsonName(WithdrawalAccountBucket value) {
  return withdrawalAccountBucketNames.name(value);
}
inline std::string textForm(WithdrawalAccountBucket value) {
  return withdrawalAccountBucketNames.textForm(value);
}
// Case matters: "taxFree" is found, "TaxFree" gives nullopt.
inline std::optional<WithdrawalAccountBucket> parseWithdrawalAccountBucket(std::string_view text) {
  return withdrawalAccountBucketNames.parse(text);
}

}  // namespace kestrova::engine
