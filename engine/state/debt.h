/*
 * Declares the debt entity, its type enum with the names used in JSON, and the two structs that
 * create and change it. DebtParams carries a complete debt into the constructor, while DebtPatch
 * carries only the changes for copyWith. The kind passed to Entity by the constructor is what
 * classof later tests.
 */
#pragma once

#include <memory>

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"
#include "engine/base/json.h"
#include "engine/state/entity.h"

namespace kestrova::engine {

// The numeric values index the name table below, so a new enumerator needs its name at the same
// position there.
enum class DebtType {
  creditCard,
  studentLoan,
  mortgage,
  autoLoan,
  personalLoan,
  businessLoan,
  homeEquityLoan,
  medicalDebt,
  taxDebt,
  paydayLoan,
  other
};

// The count must match the number of enumerators. The names are what toJson writes, so renaming
// one changes how stored debts are read.
inline constexpr EnumNames<DebtType, 11> debtTypeNames{
    "DebtType",
    {"creditCard", "studentLoan", "mortgage", "autoLoan", "personalLoan", "businessLoan", "homeEquityLoan",
     "medicalDebt", "taxDebt", "paydayLoan", "other"}};

inline std::string_view jsonName(DebtType value) {
  return debtTypeNames.name(value);
}
inline std::string textForm(DebtType value) {
  return debtTypeNames.textForm(value);
}
// Debt::fromJson replaces an empty result with DebtType::other.
inline std::optional<DebtType> parseDebtType(std::string_view text) {
  return debtTypeNames.parse(text);
}

// Field order matters to callers that use designated initializers, as Debt::fromJson does.
struct DebtParams {
  std::string id;
  std::string name;
  double value = 0;
  DebtType debtType = DebtType::other;
  double originalPrincipal = 0;
  double currentBalance = 0;
  double interestRate = 0;
  bool isFixedRate = true;
  double monthlyPayment = 0;
  DateTime originationDate;
  std::optional<DateTime> expectedPayoffDate;
  double additionalFees = 0;
  EntityPtr generatedFrom;
  std::optional<double> inflationAdjustedValue;  // defaults to value
  Frequency eventFrequency = Frequency::monthly;
  std::optional<DateTime> startDate;
  std::optional<DateTime> endDate;
};

// Holds only base fields of Entity; the loan terms such as interestRate cannot be changed through
// it.
struct DebtPatch {
  std::optional<double> value;
  std::optional<double> inflationAdjustedValue;
  std::optional<Frequency> eventFrequency;
  std::optional<DateTime> startDate;
  std::optional<DateTime> endDate;
};

// A debt. Its value is the positive balance owed; net-worth sums count it negatively.
class Debt : public Entity {
 public:
  explicit Debt(DebtParams params);

  // Entity's equality and entityHash do not look at the fields from here on, so two debts that
  // differ only in interestRate compare equal.
  DebtType debtType;
  double originalPrincipal;
  double currentBalance;
  double interestRate;
  bool isFixedRate;
  double monthlyPayment;
  DateTime originationDate;
  std::optional<DateTime> expectedPayoffDate;
  double additionalFees;

  // Copies as a Debt, so code holding only an Entity keeps the loan fields.
  std::shared_ptr<Entity> clone() const override { return std::make_shared<Debt>(*this); }
  EntityMeta meta() const override;
  Debt copyWith(const DebtPatch& patch) const;

  static bool classof(const Entity& entity) { return entity.kind() == EntityKind::debt; }

  Json toJson() const;
  // A missing origination date defaults to `currentDate`.
  static Debt fromJson(const Json& json, const DateTime& currentDate);
};

}  // namespace kestrova::engine
