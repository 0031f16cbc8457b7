// The Current Financials page over 50 rows (20 cash accounts and 10 each of investment accounts,
// assets and debts): building it and its first layout, offscreen.
#include <benchmark/benchmark.h>

#include <QLayout>
#include <memory>

#include "app/data/current_financial_state_service.h"
#include "app/reactive/provider_container.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/store/write_unit_test_support.h"
#include "engine/state/asset.h"
#include "engine/state/debt.h"
#include "engine/state/investment_summary_account.h"
#include "engine/state/saving_account.h"
#include "ui/pages/financials/current_financials_page.h"

namespace {

using namespace kestrova;

// The fixed current date keeps the rows independent of the day the benchmark runs. Each kind of
// row has its own id prefix, so the shared counter never gives two rows the same id.
engine::CurrentFinancialState fiftyRows() {
  engine::CurrentFinancialState state{.currentDate = engine::DateTime::utc(2026, 1, 1)};
  for (int i = 0; i < 20; ++i) {
    // Balances run from 0 for cash0 to 19,000 for cash19, so one row shows an empty account.
    state.cashAccounts.push_back(std::make_shared<const engine::SavingAccount>(
        "cash" + std::to_string(i), "Cash " + std::to_string(i), 1000.0 * i));
  }
  for (int i = 0; i < 10; ++i) {
    const std::string n = std::to_string(i);
    // The two shares add up to 1, and the balances differ by a dollar from row to row.
    state.investmentAccounts.push_back(
        std::make_shared<const engine::InvestmentSummaryAccount>(engine::InvestmentSummaryAccountParams{
            .allocation = engine::EntityAllocation({{engine::EntityType::stock, 0.6}, {engine::EntityType::bond, 0.4}}),
            .id = "inv" + n,
            .name = "Brokerage " + n,
            .totalBalance = 50000.0 + i}));
    // Each home carries a loan, so its row has both a value and a debt: 400,000 against 250,000
    // leaves 150,000. The balance is given and not worked out from the loan's terms.
    state.assets.push_back(std::make_shared<const engine::Asset>(
        engine::AssetParams{.id = "asset" + n,
                            .name = "Home " + n,
                            .assetType = engine::AssetType::house,
                            .purchaseDate = engine::DateTime::utc(2019, 1, 1),
                            .currentValue = 400000,
                            .loan = engine::AssetLoanTerms{.principal = 300000,
                                                           .currentBalance = 250000,
                                                           .annualInterestRate = 0.05,
                                                           .termMonths = 360,
                                                           .startDate = engine::DateTime::utc(2020, 1, 1)}}));
    state.debts.push_back(
        std::make_shared<const engine::Debt>(engine::DebtParams{.id = "debt" + n,
                                                                .name = "Card " + n,
                                                                .currentBalance = 1500,
                                                                .interestRate = 0.2,
                                                                .originationDate = engine::DateTime::utc(2022, 1, 1)}));
  }
  return state;
}

// The rows are saved and the provider has loaded them before the loop starts, so the timing covers
// the page and not the first read of the database.
void buildAndLayOut(benchmark::State& state) {
  auto database = std::make_shared<app::TavorinDatabase>(app::TavorinDatabase::inMemory());
  // The temporary service lives until the end of this statement, and waitForTask runs inside it,
  // so the service outlasts the save that uses it.
  app::testing::waitForTask(app::CurrentFinancialStateService(database.get()).save(fiftyRows()));
  app::reactive::ProviderContainer container({app::tavorinDatabaseProvider.overrideWithValue(database)});
  // Held until the function ends, so the provider keeps a listener between two passes, when one
  // page is gone and the next is not yet built.
  const auto keep = container.listen(app::currentFinancialStateProvider, [](auto&&, auto&&) {});
  app::testing::waitForTask(container.readFuture(app::currentFinancialStateProvider));
  for (auto _ : state) {
    // Local to the pass, so destroying the page is timed as well.
    ui::CurrentFinancialsPage page(container);
    page.resize(1280, 800);
    // The page is never shown and no events are processed here, so the layout has to be activated
    // by hand.
    page.layout()->activate();
    // Paints the page into a pixmap that is thrown away, which adds the cost of drawing to each
    // pass.
    page.grab();
    benchmark::DoNotOptimize(page.sizeHint());
  }
}
BENCHMARK(buildAndLayOut)->Unit(benchmark::kMillisecond);

}  // namespace
