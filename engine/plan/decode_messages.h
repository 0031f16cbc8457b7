/*
 * Holds the warning sentences as compile-time constants, so the code that records a warning and
 * the code that compares one can share the same text. A sentence beginning with "Used" reports a
 * substitute that was taken, and one beginning with "Ignored" reports input that was set aside.
 * The texts name no field: the field readers pass them to PlanDecodeContext::warn() together with
 * the path of the field concerned.
 */
#pragma once

#include <string_view>

// The fixed sentences of plan decode warnings. Stored plans are compared by their warnings, so
// these texts are a contract: never reword one.
namespace kestrova::engine::decodemsg {

// Being inline, these constants have a single definition across all files that include the header.
inline constexpr std::string_view recoveredPlanIdentifier = "Used the recovered plan identifier.";
inline constexpr std::string_view recoveredPlanName = "Used the recovered plan name.";
inline constexpr std::string_view recoveryDate = "Used a recovery date.";
inline constexpr std::string_view thirtyYearHorizon = "Used a thirty-year recovery horizon.";
inline constexpr std::string_view productDefaultAssumption = "Used the product-default assumption.";
inline constexpr std::string_view unsupportedAssumption = "Ignored an unsupported assumption.";
inline constexpr std::string_view invalidPlanData = "Ignored invalid plan data.";
inline constexpr std::string_view nonListValue = "Ignored a non-list value.";
// sanitizeStringList() records this once for each entry that is no string or is blank, on the path
// of the list and without an index.
inline constexpr std::string_view invalidListEntry = "Ignored an invalid list entry.";
inline constexpr std::string_view duplicateIdentifier = "Ignored a duplicate identifier.";
inline constexpr std::string_view identifierAsName = "Used the entry identifier as its name.";
// defaultFiniteNumber() records this when a present value is no finite number and 0.0 replaces it;
// an absent or null value is filled in without a warning.
inline constexpr std::string_view defaultNumericValue = "Used the default numeric value.";
// The default is monthly, as set by defaultFrequency().
inline constexpr std::string_view defaultFrequency = "Used the default frequency.";
// Shared by the type check and the range check on optional numbers, so the text alone does not
// tell which of them failed.
inline constexpr std::string_view invalidOptionalNumber = "Ignored an invalid optional number.";
// dropInvalidOptionalBool() records this after removing the key; it writes no boolean in its
// place.
inline constexpr std::string_view defaultBooleanValue = "Used the default boolean value.";
inline constexpr std::string_view invalidOptionalDate = "Ignored an invalid optional date.";
inline constexpr std::string_view invalidDateAnchor = "Ignored an invalid date anchor.";
inline constexpr std::string_view invalidOptionalString = "Ignored an invalid optional string.";
inline constexpr std::string_view invalidOptionalList = "Ignored an invalid optional list.";
// sanitizeStringList() records this when a present value is no array.
inline constexpr std::string_view emptyList = "Used an empty list.";
inline constexpr std::string_view customIncomeType = "Used the custom income type.";
inline constexpr std::string_view customExpenseType = "Used the custom expense type.";
inline constexpr std::string_view defaultExpensePolicy = "Used the default expense policy.";
inline constexpr std::string_view defaultIncomePolicy = "Used the default income policy.";
inline constexpr std::string_view unknownEarlyRetirementMode = "Ignored an unknown early retirement withdrawal mode.";
inline constexpr std::string_view invalidAccountMinimum = "Ignored an invalid account minimum.";
inline constexpr std::string_view invalidAccountMinimumCollection = "Ignored an invalid account minimum collection.";
inline constexpr std::string_view invalidWithdrawalRule = "Ignored an invalid withdrawal rule.";
inline constexpr std::string_view invalidDepositRule = "Ignored an invalid deposit rule.";
inline constexpr std::string_view invalidPolicyCollection = "Ignored an invalid policy collection.";
inline constexpr std::string_view duplicatePolicyEntry = "Ignored a duplicate policy entry.";
inline constexpr std::string_view unknownSellOrderEntry = "Ignored an unknown sell-order entry.";
inline constexpr std::string_view defaultSellOrder = "Used the default sell order.";
inline constexpr std::string_view invalidStrategy = "Ignored an invalid strategy.";
inline constexpr std::string_view unknownStrategy = "Ignored an unknown strategy.";
inline constexpr std::string_view emptyAccountList = "Used an empty account list.";
inline constexpr std::string_view invalidScheduleEntry = "Ignored an invalid schedule entry.";
inline constexpr std::string_view duplicateScheduleYear = "Ignored a duplicate schedule year.";
inline constexpr std::string_view emptySchedule = "Used an empty schedule.";
inline constexpr std::string_view invalidMilestoneData = "Ignored invalid milestone data.";
inline constexpr std::string_view invalidSocialSecurityData = "Ignored invalid Social Security data.";
inline constexpr std::string_view duplicateYear = "Ignored a duplicate year.";

}  // namespace kestrova::engine::decodemsg
