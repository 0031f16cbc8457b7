#pragma once

#include <optional>
#include <string>
#include <utility>

#include "engine/base/errors.h"

namespace kestrova::app {

// An external change whose base revision is not the plan's stored one.
class ExternalPlanConflict : public engine::KestrovaError {
 public:
  explicit ExternalPlanConflict(std::string planId)
      : engine::KestrovaError("Plan " + planId + " changed since its revision was read"), planId_(std::move(planId)) {}
  const char* typeName() const noexcept override { return "ExternalPlanConflict"; }
  const std::string& planId() const noexcept { return planId_; }

 private:
  std::string planId_;
};

// An external change whose document does not read as the plan it names, or passes a bound of
// the document limits; `reason` then says which.
class InvalidExternalPlan : public engine::KestrovaError {
 public:
  explicit InvalidExternalPlan(std::string planId, std::optional<std::string> reason = std::nullopt)
      : engine::KestrovaError("Plan " + planId + " could not be read" + (reason ? ": " + *reason : "")),
        planId_(std::move(planId)),
        reason_(std::move(reason)) {}
  const char* typeName() const noexcept override { return "InvalidExternalPlan"; }
  const std::string& planId() const noexcept { return planId_; }
  const std::optional<std::string>& reason() const noexcept { return reason_; }

 private:
  std::string planId_;
  std::optional<std::string> reason_;
};

}  // namespace kestrova::app
