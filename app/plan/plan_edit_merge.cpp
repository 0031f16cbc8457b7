#include "app/plan/plan_edit_merge.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <utility>

#include "app/plan/plan_document_merge.h"
#include "app/plan/plan_edit_conflict.h"
#include "engine/base/json_document.h"

namespace kestrova::app {
namespace {

using engine::FinancialPlan;
using engine::Json;

// The plan's document as it reads back from its text: non-finite numbers become null and each
// number takes the kind its text shows. Bytes that are not UTF-8 become U+FFFD, since JSON text
// cannot carry them.
Json encode(const FinancialPlan& plan) {
  return engine::parseJsonDocument(plan.toJson().dump(-1, ' ', false, Json::error_handler_t::replace));
}

// What the decoder makes of `encoded`, encoded again.
Json normalised(const Json& encoded) {
  return encode(FinancialPlan::decode(encoded).plan);
}

Json documentOf(const FinancialPlan& plan) {
  return normalised(encode(plan));
}

std::string warningKey(const engine::PlanDecodeWarning& warning) {
  std::string key = warning.path;
  key += '\0';
  key += warning.message;
  return key;
}

void addWarningKeys(const Json& document, std::unordered_set<std::string>& keys) {
  for (const auto& warning : FinancialPlan::decode(document).warnings) keys.insert(warningKey(warning));
}

// One side as written and in normal form.
struct SideDocuments {
  Json encoded;
  Json document;

  explicit SideDocuments(const FinancialPlan& plan) : encoded(encode(plan)), document(normalised(encoded)) {}

  // Whether the side's own plan reads back as `merged`: then decoding `merged` would give that
  // plan's content again, with no warning the side does not have.
  bool is(const Json& merged) const {
    return samePlanDocument(merged, document) && samePlanDocument(encoded, document);
  }
};

}  // namespace

engine::FinancialPlanPtr mergePlanEdits(const engine::FinancialPlanPtr& base, const engine::FinancialPlanPtr& mine,
                                        const engine::FinancialPlanPtr& theirs) {
  const SideDocuments mineSide(*mine);
  const SideDocuments theirsSide(*theirs);
  const Json merged = mergePlanDocuments(documentOf(*base), mineSide.document, theirsSide.document);
  if (mineSide.is(merged)) return mine;
  if (theirsSide.is(merged)) return theirs;

  engine::FinancialPlanDecodeResult decoded = FinancialPlan::decode(merged);
  if (!decoded.warnings.empty()) {
    std::unordered_set<std::string> known;
    addWarningKeys(mineSide.document, known);
    addWarningKeys(theirsSide.document, known);
    for (const auto& warning : decoded.warnings) {
      if (!known.contains(warningKey(warning))) throw PlanEditConflict();
    }
  }
  if (!samePlanDocument(encode(decoded.plan), merged)) throw PlanEditConflict();
  return std::make_shared<const FinancialPlan>(std::move(decoded.plan));
}

bool samePlanContent(const FinancialPlan& a, const FinancialPlan& b) {
  return &a == &b || samePlanDocument(documentOf(a), documentOf(b));
}

}  // namespace kestrova::app
