#pragma once

#include <set>
#include <string>

#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"

namespace kestrova::app {

using ExpandedIds = std::set<std::string>;

// The unfolded items of one plan's screen, empty at first and kept for the life of the
// process. Every operation publishes a new set.
class ExpansionSetNotifier : public reactive::Notifier<ExpandedIds> {
 public:
  ExpandedIds build(reactive::Ref& ref) override;
  void expand(const std::string& id);
  void collapse(const std::string& id);
  void toggle(const std::string& id);
};

// The unfolded "Assumptions used" panels of a plan's result views.
class AssumptionsExpansion : public ExpansionSetNotifier {
 public:
  explicit AssumptionsExpansion(const std::string&) {}
};

// The unfolded Roth conversion strategies of a plan.
class RothConversionExpansion : public ExpansionSetNotifier {
 public:
  explicit RothConversionExpansion(const std::string&) {}
  // Restores the unfolded strategies after the user reordered them.
  void replace(ExpandedIds ids) { setState(std::move(ids)); }
};

extern const reactive::Family<reactive::NotifierProvider<AssumptionsExpansion>, std::string>
    assumptionsExpansionProvider;
extern const reactive::Family<reactive::NotifierProvider<RothConversionExpansion>, std::string>
    rothConversionExpansionProvider;

}  // namespace kestrova::app
