/*
 * Runs the document merge and the document comparison over tables of short JSON texts, so that
 * each rule shows as one small row. The merge table parses base, mine and theirs, and either
 * compares the merged text or expects a conflict. The comparison table is checked in both
 * directions, since equality must not depend on which document comes first.
 */
#include "app/plan/plan_document_merge.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/plan/plan_edit_conflict.h"

namespace kestrova::app {
namespace {

using engine::Json;

// One row of the table: three JSON texts and the text they must merge to. The name shows in the
// failure message.
struct MergeCase {
  std::string name;
  std::string base;
  std::string mine;
  std::string theirs;
  std::optional<std::string> merged;  // none for a conflict
};

// Results are compared as text, so key order and number kinds count.
TEST(PlanDocumentMergeTest, MergesKeyByKeyAndItemByItem) {
  // KeysInTheirsOrderThenMineNew: theirs lists b, t, a, c and mine adds m, so the result reads b,
  // t, a, c, m, with a at mine's 2. PredecessorDeletedByTheirs: a goes because mine left it as it
  // was, so n has no placed item before it and leads the list. ReorderAgainstUnchangedList passes
  // because theirs left the list alone, so mine's whole list is taken before any item is looked
  // at. NumericIdsAreNoIds conflicts although the two edits touch different items, since ids must
  // be text for lists to merge by item.
  const MergeCase cases[] = {
      {"DifferentKeysBothKept", R"({"a":1,"b":2})", R"({"a":5,"b":2})", R"({"a":1,"b":7})", R"({"a":5,"b":7})"},
      {"SameChangeOnBothSides", R"({"a":1})", R"({"a":2})", R"({"a":2})", R"({"a":2})"},
      {"DifferentChangesConflict", R"({"a":1})", R"({"a":2})", R"({"a":3})", std::nullopt},
      {"NumbersCompareByValue", R"({"a":5,"b":1})", R"({"a":5.0,"b":1})", R"({"a":5,"b":2})", R"({"a":5,"b":2})"},
      {"DeletionOfUnchangedKey", R"({"a":1,"b":2})", R"({"b":2})", R"({"a":1,"b":3})", R"({"b":3})"},
      {"DeletionAgainstChangeConflicts", R"({"a":1,"b":2})", R"({"b":2})", R"({"a":4,"b":2})", std::nullopt},
      {"NullIsAValueNotAbsence", R"({"a":1,"b":1})", R"({"a":null,"b":1})", R"({"a":1,"b":2})", R"({"a":null,"b":2})"},
      {"DeletionOfNullConflictsWithChange", R"({"a":null})", R"({})", R"({"a":0})", std::nullopt},
      {"KeyAddedOnBothSidesDifferently", R"({})", R"({"a":1})", R"({"a":2})", std::nullopt},
      {"TypeChangeAgainstInnerChange", R"({"a":{"x":1}})", R"({"a":[1]})", R"({"a":{"x":2}})", std::nullopt},
      {"NestedMapsMergeKeyByKey", R"({"p":{"x":1,"y":1}})", R"({"p":{"x":2,"y":1}})", R"({"p":{"x":1,"y":3}})",
       R"({"p":{"x":2,"y":3}})"},
      {"KeysInTheirsOrderThenMineNew", R"({"a":1,"b":1,"c":1})", R"({"c":1,"m":1,"a":2,"b":1})",
       R"({"b":1,"t":1,"a":1,"c":1})", R"({"b":1,"t":1,"a":2,"c":1,"m":1})"},
      {"ItemsEditedOnBothSides", R"({"l":[{"id":"a","v":1},{"id":"b","v":1}]})",
       R"({"l":[{"id":"a","v":2},{"id":"b","v":1}]})", R"({"l":[{"id":"a","v":1},{"id":"b","v":3}]})",
       R"({"l":[{"id":"a","v":2},{"id":"b","v":3}]})"},
      {"OneItemMergesFieldByField", R"({"l":[{"id":"a","v":1,"w":1}]})", R"({"l":[{"id":"a","v":2,"w":1}]})",
       R"({"l":[{"id":"a","v":1,"w":3}]})", R"({"l":[{"id":"a","v":2,"w":3}]})"},
      {"OneItemFieldChangedDifferently", R"({"l":[{"id":"a","v":1}]})", R"({"l":[{"id":"a","v":2}]})",
       R"({"l":[{"id":"a","v":3}]})", std::nullopt},
      {"InsertAfterItsPredecessorInMine", R"({"l":[{"id":"a"},{"id":"b"}]})",
       R"({"l":[{"id":"a"},{"id":"n"},{"id":"b"}]})", R"({"l":[{"id":"a"},{"id":"b"},{"id":"t"}]})",
       R"({"l":[{"id":"a"},{"id":"n"},{"id":"b"},{"id":"t"}]})"},
      {"InsertWithoutPredecessorGoesFirst", R"({"l":[]})", R"({"l":[{"id":"n"}]})", R"({"l":[{"id":"t"}]})",
       R"({"l":[{"id":"n"},{"id":"t"}]})"},
      {"PredecessorDeletedByTheirs", R"({"l":[{"id":"a"},{"id":"b"}]})", R"({"l":[{"id":"a"},{"id":"n"},{"id":"b"}]})",
       R"({"l":[{"id":"b"},{"id":"t"}]})", R"({"l":[{"id":"n"},{"id":"b"},{"id":"t"}]})"},
      {"SameItemAddedOnBothSides", R"({"l":[{"id":"a"}]})", R"({"l":[{"id":"a"},{"id":"n"},{"id":"m"}]})",
       R"({"l":[{"id":"a"},{"id":"n"}]})", R"({"l":[{"id":"a"},{"id":"n"},{"id":"m"}]})"},
      {"SameIdAddedDifferently", R"({"l":[]})", R"({"l":[{"id":"n","v":1}]})", R"({"l":[{"id":"n","v":2}]})",
       std::nullopt},
      {"TheirsDeletesUnchangedItem", R"({"l":[{"id":"a","v":1},{"id":"b","v":1}]})",
       R"({"l":[{"id":"a","v":2},{"id":"b","v":1}]})", R"({"l":[{"id":"a","v":1}]})", R"({"l":[{"id":"a","v":2}]})"},
      {"MineDeletesUnchangedItem", R"({"l":[{"id":"a","v":1},{"id":"b","v":1}]})", R"({"l":[{"id":"b","v":1}]})",
       R"({"l":[{"id":"a","v":1},{"id":"b","v":3}]})", R"({"l":[{"id":"b","v":3}]})"},
      {"MineDeletesChangedItem", R"({"l":[{"id":"a","v":1},{"id":"b","v":1}]})", R"({"l":[{"id":"b","v":1}]})",
       R"({"l":[{"id":"a","v":2},{"id":"b","v":1}]})", std::nullopt},
      {"MineChangesDeletedItem", R"({"l":[{"id":"a","v":1},{"id":"b","v":1}]})",
       R"({"l":[{"id":"a","v":2},{"id":"b","v":1}]})", R"({"l":[{"id":"b","v":1}]})", std::nullopt},
      {"ReorderAgainstChangedList", R"({"l":[{"id":"a"},{"id":"b"}]})", R"({"l":[{"id":"b"},{"id":"a"}]})",
       R"({"l":[{"id":"a"},{"id":"b"},{"id":"t"}]})", std::nullopt},
      {"ReorderAgainstUnchangedList", R"({"l":[{"id":"a"},{"id":"b"}],"x":1})",
       R"({"l":[{"id":"b"},{"id":"a"}],"x":1})", R"({"l":[{"id":"a"},{"id":"b"}],"x":2})",
       R"({"l":[{"id":"b"},{"id":"a"}],"x":2})"},
      {"TheirsMayReorder", R"({"l":[{"id":"a","v":1},{"id":"b"}]})", R"({"l":[{"id":"a","v":2},{"id":"b"}]})",
       R"({"l":[{"id":"b"},{"id":"a","v":1}]})", R"({"l":[{"id":"b"},{"id":"a","v":2}]})"},
      {"ItemsWithoutIdsAreOneValue", R"({"l":[{"v":1},{"v":2}]})", R"({"l":[{"v":5},{"v":2}]})",
       R"({"l":[{"v":1},{"v":6}]})", std::nullopt},
      {"ItemsWithoutIdsChangedOnOneSide", R"({"l":[{"v":1}],"x":1})", R"({"l":[{"v":5}],"x":1})",
       R"({"l":[{"v":1}],"x":2})", R"({"l":[{"v":5}],"x":2})"},
      {"NumericIdsAreNoIds", R"({"l":[{"id":1,"v":1},{"id":2,"v":1}]})", R"({"l":[{"id":1,"v":2},{"id":2,"v":1}]})",
       R"({"l":[{"id":1,"v":1},{"id":2,"v":3}]})", std::nullopt},
      {"RepeatedIdsAreNoIds", R"({"l":[{"id":"a","v":1},{"id":"a","v":1}]})",
       R"({"l":[{"id":"a","v":2},{"id":"a","v":1}]})", R"({"l":[{"id":"a","v":1},{"id":"a","v":3}]})", std::nullopt},
      {"ScalarListsAreOneValue", R"({"l":[1,2]})", R"({"l":[1,2,3]})", R"({"l":[0,1,2]})", std::nullopt},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Json base = Json::parse(c.base);
    const Json mine = Json::parse(c.mine);
    const Json theirs = Json::parse(c.theirs);
    if (c.merged) {
      // The expected text is parsed and written again so that both texts have the same spacing,
      // while key order and number kinds are kept.
      EXPECT_EQ(mergePlanDocuments(base, mine, theirs).dump(), Json::parse(*c.merged).dump());
    } else {
      EXPECT_THROW(mergePlanDocuments(base, mine, theirs), PlanEditConflict);
    }
  }
}

TEST(PlanDocumentMergeTest, ConflictCarriesItsName) {
  try {
    // The value is 1 in base, 2 in mine and 3 in theirs, so no two sides agree and scalars cannot
    // be merged further.
    mergePlanDocuments(Json{{"a", 1}}, Json{{"a", 2}}, Json{{"a", 3}});
    // Reached only when the merge returns; without it the test would pass though no exception was
    // checked.
    FAIL() << "no conflict";
  } catch (const PlanEditConflict& conflict) {
    // The message given to the base class and the overridden type name are separate strings, so
    // both are checked.
    EXPECT_STREQ(conflict.what(), "PlanEditConflict");
    EXPECT_STREQ(conflict.typeName(), "PlanEditConflict");
  }
}

TEST(PlanDocumentMergeTest, SameDocumentIgnoresKeyOrderButNotListOrderOrKinds) {
  struct Pair {
    std::string a;
    std::string b;
    bool same;
  };
  // The pairs keep apart what a loose comparison might mix up: null and a missing key, true and 1,
  // text and number, an empty object and an empty list. The row with the extra key b fails on size
  // alone, before any value is compared.
  const Pair pairs[] = {
      {R"({"a":1,"b":[1,2]})", R"({"b":[1,2],"a":1})", true},
      {R"({"a":5})", R"({"a":5.0})", true},
      {R"({"a":[1,2]})", R"({"a":[2,1]})", false},
      {R"({"a":null})", R"({})", false},
      {R"({"a":1})", R"({"a":1,"b":1})", false},
      {R"({"a":true})", R"({"a":1})", false},
      {R"({"a":"1"})", R"({"a":1})", false},
      {R"({"a":{}})", R"({"a":[]})", false},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.a + " vs " + p.b);
    EXPECT_EQ(samePlanDocument(Json::parse(p.a), Json::parse(p.b)), p.same);
    // The swap also puts the document with the extra key first in the row that has it second.
    EXPECT_EQ(samePlanDocument(Json::parse(p.b), Json::parse(p.a)), p.same);
  }
}

}  // namespace
}  // namespace kestrova::app
