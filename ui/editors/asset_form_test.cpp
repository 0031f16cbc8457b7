/*
 * Drives the form as a user would, by clicking and retyping fields found by their keys, and checks
 * the assets that reach onSave. open() must come first in a test, since the other helpers work on
 * the form it creates. Saves are collected in order in saved_, so a test can also compare two
 * saves of the same form.
 */
#include "ui/editors/asset_form.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <QAbstractButton>
#include "ui/editors/form_test_support.h"

namespace kestrova::ui {
namespace {

using engine::AssetType;
using engine::DateTime;
using testing::buttonOf;
using testing::chosen;
using testing::fieldOf;
using testing::moneyText;
using testing::retype;

// A fixed clock, so the date a new asset starts with is known.
const DateTime now = DateTime::local(2026, 5, 14, 9, 30);

class AssetFormTest : public ::testing::Test {
 protected:
  // The form is shown because isVisible() is false for children of a window that is not, which
  // would make the visibility checks meaningless. A second call would replace the form.
  AssetForm& open(std::shared_ptr<const engine::Asset> initial) {
    form_ = std::make_unique<AssetForm>(AssetForm::Input{
        .initial = std::move(initial),
        .now = now,
        .onSave = [this](std::shared_ptr<const engine::Asset> asset) { saved_.push_back(std::move(asset)); },
        .onCancel = [] {}});
    form_->show();
    return *form_;
  }
  QPushButton* save() { return buttonOf(*form_, QStringLiteral("asset-form-save")); }
  void pressSave() { QTest::mouseClick(save(), Qt::LeftButton); }
  // Clicks the switch and so flips it: a second call turns financing off again.
  void setFinanced() {
    QTest::mouseClick(form_->findChild<QCheckBox*>(QStringLiteral("asset-financed-switch")), Qt::LeftButton);
  }

  std::unique_ptr<AssetForm> form_;
  std::vector<std::shared_ptr<const engine::Asset>> saved_;
};

TEST_F(AssetFormTest, ANewAssetIsAnUnfinancedOtherAssetBoughtToday) {
  AssetForm& form = open(nullptr);
  EXPECT_EQ(chosen<AssetType>(form, "asset-type-field"), AssetType::other);
  EXPECT_EQ(form.findChild<QAbstractButton*>(QStringLiteral("asset-purchase-date"))->text(),
            QStringLiteral("2026-05-14"));
  EXPECT_EQ(fieldOf(form, "asset-appreciation-field")->placeholderText(), QStringLiteral("None"));
  // The field is not hidden itself; it follows the loan block around it.
  EXPECT_FALSE(form.findChild<QWidget*>(QStringLiteral("asset-loan-principal-field"))->isVisible());
  // An untouched new form offers nothing to save. Turning the switch on counts as a change, even
  // with all fields empty.
  EXPECT_FALSE(save()->isEnabled());
  setFinanced();
  EXPECT_TRUE(form.findChild<QWidget*>(QStringLiteral("asset-loan-principal-field"))->isVisible());
  EXPECT_EQ(fieldOf(form, "asset-appreciation-field")->placeholderText(), QStringLiteral("Default by type"));
  EXPECT_TRUE(save()->isEnabled());
}

// An appreciation the projection cannot carry is refused where it is typed, not failing the
// projection later.
TEST_F(AssetFormTest, AnAppreciationThePlanCannotHoldIsRefusedWithWhatToChange) {
  AssetForm& form = open(nullptr);
  const auto* problem = form.findChild<QLabel*>(QStringLiteral("asset-form-input-problem"));
  ASSERT_NE(problem, nullptr);
  // 500 and 1e300 lie above the upper limit, while -100 is exactly the lower limit, which is
  // itself excluded.
  for (const QString& typed : {QStringLiteral("500"), QStringLiteral("1e300"), QStringLiteral("-100")}) {
    // Names the typed text in a failure, as the checks are the same for the three.
    SCOPED_TRACE(typed.toStdString());
    retype(form, "asset-appreciation-field", typed);
    EXPECT_TRUE(problem->isVisible());
    EXPECT_EQ(problem->text(), QStringLiteral("Enter a rate above -100% and at most 100%."));
    EXPECT_FALSE(save()->isEnabled());
  }
  // A valid rate must clear the message and free the save button without reopening the form. It is
  // typed as 4 percent and saved as 0.04.
  retype(form, "asset-appreciation-field", QStringLiteral("4"));
  EXPECT_FALSE(problem->isVisible());
  EXPECT_TRUE(save()->isEnabled());
  pressSave();
  ASSERT_EQ(saved_.size(), 1u);
  EXPECT_EQ(saved_.front()->appreciationRate, 0.04);
}

// Empty fields take their fallbacks: the purchase price is the value, the balance the principal,
// the payment follows from the terms. The term takes digits only.
TEST_F(AssetFormTest, EmptyFieldsSaveTheirFallbacks) {
  AssetForm& form = open(nullptr);
  retype(form, "asset-value-field", QStringLiteral("30000"));
  setFinanced();
  retype(form, "asset-loan-principal-field", QStringLiteral("20000"));
  // The letter and the point are dropped as they are typed, leaving 60.
  retype(form, "asset-loan-term-field", QStringLiteral("6x0."));
  EXPECT_EQ(fieldOf(form, "asset-loan-term-field")->text(), QStringLiteral("60"));
  pressSave();
  ASSERT_EQ(saved_.size(), 1u);
  const engine::Asset& car = *saved_[0];
  EXPECT_EQ(car.purchasePrice, 30000.0);
  ASSERT_TRUE(car.loan.has_value());
  EXPECT_EQ(car.loan->currentBalance, 20000.0);
  EXPECT_EQ(car.loan->termMonths, 60);
  EXPECT_EQ(car.loan->monthlyPayment, std::nullopt);
  // The form passes no separate loan balance, so this one follows from the loan's current balance,
  // itself taken from the principal.
  EXPECT_EQ(car.loanBalance, 20000.0);
  EXPECT_EQ(car.appreciationRate, std::nullopt);
  // Switched off again, the loan's texts stay in the form but the asset is saved without a loan.
  setFinanced();
  // The form stays usable after a save, so the second asset comes from the same texts with just
  // the switch changed.
  pressSave();
  ASSERT_EQ(saved_.size(), 2u);
  EXPECT_FALSE(saved_[1]->loan.has_value());
}

// Cents reopen as whole dollars (250,000.75 as 250,001); an edit keeps the dates the form does
// not show, and the asset's loan balance is what "Current balance" shows and saves.
TEST_F(AssetFormTest, AnEditReopensWholeDollarsAndKeepsTheAssetsDates) {
  const DateTime start = DateTime::utc(2020, 1, 1);
  const DateTime end = DateTime::utc(2050, 1, 1);
  // The loan's balance of 120000 and the asset's 118000 differ so that the checks can tell which
  // of them the form reads.
  AssetForm& form = open(std::make_shared<const engine::Asset>(
      engine::AssetParams{.id = "home",
                          .name = "Home",
                          .assetType = AssetType::house,
                          .purchaseDate = DateTime::local(2015, 7, 1),
                          .purchasePrice = 180000,
                          .currentValue = 250000.75,
                          .appreciationRate = 0.035,
                          .loan = engine::AssetLoanTerms{.principal = 150000,
                                                         .currentBalance = 120000,
                                                         .annualInterestRate = 0.04,
                                                         .termMonths = 360,
                                                         .startDate = DateTime::local(2015, 7, 1)},
                          .loanBalance = 118000,
                          .startDate = start,
                          .endDate = end}));
  EXPECT_EQ(moneyText(form, "asset-value-field"), QStringLiteral("250001"));
  EXPECT_EQ(moneyText(form, "asset-loan-balance-field"), QStringLiteral("118000"));
  // The stored fraction 0.035 reopens as a percentage with two decimals.
  EXPECT_EQ(fieldOf(form, "asset-appreciation-field")->text(), QStringLiteral("3.50"));
  // Rounding the value on opening does not count as a change; the save button waits for an actual
  // edit, here of the name.
  EXPECT_FALSE(save()->isEnabled());
  retype(form, "asset-name-field", QStringLiteral("House"));
  pressSave();
  ASSERT_EQ(saved_.size(), 1u);
  const engine::Asset& home = *saved_[0];
  EXPECT_EQ(home.id, "home");
  // Only the name was retyped, yet the rounded value is what gets saved.
  EXPECT_EQ(home.currentValue, 250001.0);
  // Both balances now hold the amount the field showed, and the loan's earlier 120000 is gone.
  EXPECT_EQ(home.loan->currentBalance, 118000.0);
  EXPECT_EQ(home.loanBalance, 118000.0);
  // The rate has gone through text and a division by 100, so it is compared with a small
  // tolerance.
  EXPECT_DOUBLE_EQ(*home.appreciationRate, 0.035);
  EXPECT_EQ(home.startDate, std::optional(start));
  EXPECT_EQ(home.endDate, std::optional(end));
}

}  // namespace
}  // namespace kestrova::ui
