/*
 * Builds the help questions and answers as constant data and hands out one shared copy. A function
 * per category returns its entries, buildCatalog joins these parts into one vector, and faqCatalog
 * keeps that vector in a static, so the first call builds it and later calls return the same one.
 * faqCategoryLabel is apart from this path and gives a category its English label. Entries hold
 * wording and name a place by its FaqTarget; nothing here opens that place, and nothing checks
 * that the wording still fits what the app does.
 */
#include "ui/text/faq_catalog.h"

namespace kestrova::ui {

using app::FaqCategory;

namespace {

// Short names for the tables below. Numbered is used where the items are steps to take in turn, as
// in income-expenses: choose the tab, add the amounts, save. Bulleted is used where items stand
// side by side, as with the four kinds of balance in current-financials. When an edit turns
// alternatives into steps, the style has to change with it.
constexpr auto bulleted = FaqAnswerListStyle::bulleted;
constexpr auto numbered = FaqAnswerListStyle::numbered;

// Five entries, with setup-first at the head of the whole catalog because this part is joined
// first. That entry is built unlike the others: its content is in two paths instead of items, each
// with its own id, target and action label, and it alone sets searchOnly. Only its scratch path
// has steps, so only that path names a list style. The path id find-answers is also the id of an
// entry in answersSimulationsEntries, so a lookup by id has to keep paths and entries apart.
std::vector<FaqEntry> gettingStartedEntries() {
  // Designated initialisers have to follow the order in which FaqEntry declares its members, so a
  // field added to an entry goes in its declared place, not at the end. A field left out takes its
  // default, as items and followUp do in setup-first. Commas between strings matter: neighbouring
  // literals without one are joined, which is how long sentences are wrapped here. A comma lost
  // from a list therefore merges two items without an error, and a wrapped sentence needs its
  // space written at the break.
  return {
      {.id = "setup-first",
       .category = FaqCategory::gettingStarted,
       .question = "What should I set up first?",
       .summary = "Start with a Find Answers question, or set up Settings > Household and Current Financials and build "
                  "a plan from scratch.",
       .answer = "You can get started in Kestrova in either of these ways.",
       .paths = {{.id = "find-answers",
                  .title = "Quick start with Find Answers",
                  .description = "Open Find Answers in the sidebar, pick a question, enter a few numbers, and turn the "
                                 "answer into a plan.",
                  .target = FaqTarget::findAnswers,
                  .actionLabel = "Open Find Answers"},
                 {.id = "scratch",
                  .title = "Create a plan from scratch",
                  .description = "Set up your household and today's balances before you create the plan:",
                  .steps = {"Open Settings > Household and add each person's birth details and tax state.",
                            "Open Current Financials and enter today's accounts, assets, and debts.",
                            "Use the add button beside Plans in the sidebar, then add the plan's income and expenses."},
                  .listStyle = numbered,
                  .target = FaqTarget::settingsUsers,
                  .actionLabel = "Open Household settings"}},
       .searchOnly = true,
       .aliases = {"onboarding", "start", "first steps", "tax profile", "state", "sidebar", "from scratch"},
       .target = FaqTarget::findAnswers,
       .actionLabel = "Open Find Answers"},
      {.id = "current-financials",
       .category = FaqCategory::gettingStarted,
       .question = "Where do I enter accounts, assets, and debts?",
       .summary = "Enter them once in Current Financials, which every plan shares.",
       .answer = "Use Current Financials for the balances you own today:",
       .items = {"Cash Accounts", "Investment Accounts", "Real Assets", "Debts"},
       .listStyle = bulleted,
       .followUp = "This snapshot is shared by every plan, so enter each account once.",
       .aliases = {"accounts", "balances", "net worth", "cash", "investments", "assets", "debts"},
       .target = FaqTarget::currentFinancials,
       .actionLabel = "Open Current Financials"},
      {.id = "create-compare-plans",
       .category = FaqCategory::gettingStarted,
       .question = "How do I create and compare financial scenarios?",
       .summary = "Each plan is a scenario: create one with the add button beside Plans, then compare outcomes on the "
                  "Dashboard.",
       .answer = "To create and compare scenarios:",
       .items = {"On an empty Dashboard, start with a Find Answers question or choose Create a plan from scratch. You "
                 "can also use the add button beside Plans in the sidebar.",
                 "Change the plan's Income & Expenses, Plan Settings, and strategies.",
                 "Return to Dashboard to compare projected outcomes."},
       .listStyle = numbered,
       .followUp = "Each plan is an alternative scenario that starts from the same Current Financials.",
       .aliases = {"new plan", "scenario", "compare plans", "duplicate plan", "dashboard"},
       .target = FaqTarget::dashboard,
       .actionLabel = "Open Dashboard"},
      // The data's key lives in the system keyring, and the keyring's plain-text fallback is
      // never used: that is what keeps copied data files unreadable.
      {.id = "data-privacy",
       .category = FaqCategory::gettingStarted,
       .question = "Where is my private financial data saved?",
       .summary = "On this computer only: financial data is never uploaded, and saved data is encrypted.",
       .answer = "Your financial data stays on this computer. Here is what that means:",
       .items =
           {"Accounts, balances, income, expenses, and results are never uploaded to our servers or synced to the "
            "cloud.",
            "The online account is used only to sign in; your financial data is never sent with it.",
            "The app reports anonymous usage events, such as app launches and which screen is open, and nothing "
            "about your finances.",
            "Data saved on this computer is encrypted. Its key is kept in your system keyring and never stored in "
            "clear, so a copy of the data files alone can't be read.",
            "Export data in Settings > Backup & Restore writes a backup file wherever you choose, so a copy leaves "
            "this computer only when you move it."},
       .listStyle = bulleted,
       .followUp = "Keep a recent export somewhere safe, so that you can restore your data if this computer is lost or "
                   "fails.",
       .aliases = {"privacy", "cloud", "local storage", "where is my data", "security", "server", "upload", "offline",
                   "confidential", "encryption", "encrypted", "keychain", "keyring", "linux"},
       .target = FaqTarget::settingsDataStore,
       .actionLabel = "Open Backup & Restore settings"},
      {.id = "model-scope",
       .category = FaqCategory::gettingStarted,
       .question = "What does the app model, and what are its limits?",
       .summary = "US household finances year by year, including income taxes, as an exploration rather than a "
                  "guarantee or advice.",
       .answer = "The app is planning software for US households. Its finance engine models:",
       .items = {"Income, expenses, investments, and withdrawals as events on your plan's timeline",
                 "US income taxes for each projected year, calculated from that year's financial activity",
                 "Quarterly investment income and dividends that change the balances compounding over time"},
       .listStyle = bulleted,
       .followUp = "Results depend on your inputs and on what the engine models. Use them to explore decisions, not as "
                   "a guarantee or personal financial advice.",
       .aliases = {"limits", "scope", "guarantee", "advice", "financial advice", "accuracy", "model", "engine", "US",
                   "taxes", "what can it do"},
       .target = FaqTarget::planProjection,
       .actionLabel = "Open Projection"},
  };
}

// Six entries, going from the household and shared balances through cash flows and assumptions to
// comparing a draft and following the history. shared-current-financials is not a repeat of
// current-financials in the first part: that one says where balances are entered, this one how
// they affect plans. No two entries in the catalog share an id; if two did, a search by id from
// the front would find only the earlier one.
std::vector<FaqEntry> buildingPlanEntries() {
  // Each entry names its category although the function already groups it, because buildCatalog
  // joins everything into one flat vector and the category is then the only record of the group.
  // An entry moved to another function needs its category changed too, or it will stand among one
  // group while belonging to another. Target and action label are likewise a pair matched by hand:
  // planIncomeExpenses goes with "Open Income & Expenses", and changing one without the other
  // sends readers somewhere the label does not name.
  return {
      {.id = "users-tax",
       .category = FaqCategory::buildingPlan,
       .question = "Where do I enter users and tax information?",
       .summary = "Settings > Household holds each person's birth details and the household's tax state.",
       .answer = "Settings > Household contains:",
       .items = {"The people in the plan and their birth details",
                 "Tax filing context, state, and local (city or county) income tax"},
       .listStyle = bulleted,
       .followUp = "Changes there can affect every plan. Local income tax is offered only for supported localities in "
                   "the chosen state, such as New York City, and covers where you live, not where you work.",
       .aliases = {"people", "birth year", "filing status", "state taxes", "tax profile", "local tax", "city tax",
                   "county tax", "NYC", "Yonkers"},
       .target = FaqTarget::settingsUsers,
       .actionLabel = "Open Household settings"},
      {.id = "shared-current-financials",
       .category = FaqCategory::buildingPlan,
       .question = "How do Current Financials affect my plans?",
       .summary = "Every plan starts from the same Current Financials snapshot of today's balances.",
       .answer = "Current Financials supplies the starting snapshot for every plan. Update it when today's balances "
                 "change; use the plan tabs for assumptions that should differ between scenarios.",
       .listStyle = bulleted,
       .aliases = {"shared snapshot", "starting balance", "all plans", "today"},
       .target = FaqTarget::currentFinancials,
       .actionLabel = "Open Current Financials"},
      // The Projection and Simulation tabs run the draft, saved or not.
      {.id = "income-expenses",
       .category = FaqCategory::buildingPlan,
       .question = "Where do I add income and expenses?",
       .summary = "In each plan's Income & Expenses tab.",
       .answer = "Open a saved plan, then:",
       .items = {"Choose Income & Expenses.", "Add recurring or one-time income and expenses for that scenario.",
                 "Save the plan."},
       .listStyle = numbered,
       .followUp = "Projection and Simulation use the draft's cash flows, including changes not saved yet.",
       .aliases = {"salary", "spending", "cash flow", "living expenses", "income sources"},
       .target = FaqTarget::planIncomeExpenses,
       .actionLabel = "Open Income & Expenses"},
      // The Plan Settings tab has no timeline dates to change, so they are not listed.
      {.id = "plan-settings",
       .category = FaqCategory::buildingPlan,
       .question = "Where do I change dates and projection assumptions?",
       .summary = "In each plan's Plan Settings tab, including Projection Assumptions.",
       .answer = "Use Plan Settings to change:",
       .items = {"Plan name and milestones",
                 "Projection Assumptions, including inflation, cash interest, stock growth and dividends, and bond "
                 "yield"},
       .listStyle = bulleted,
       .followUp = "These choices apply only to the plan you are editing.",
       .aliases = {"assumptions", "timeline", "milestones", "inflation", "cash interest", "stock growth", "dividends",
                   "bond yield"},
       .target = FaqTarget::planSettings,
       .actionLabel = "Open Plan Settings"},
      {.id = "draft-impact",
       .category = FaqCategory::buildingPlan,
       .question = "Can I see what a change does before I save it?",
       .summary = "Yes: Draft change impact compares your unsaved changes with the saved plan.",
       .answer = "Yes. While you edit a plan, Draft change impact recalculates and compares your draft with the saved "
                 "plan:",
       .items = {"Projected ending net worth, total taxes, and legacy value",
                 "Whether the projection lasts the whole plan", "Simulation success rate and median ending net worth"},
       .listStyle = bulleted,
       .followUp = "Save keeps the change, Discard returns to the saved plan, and Save as new plan keeps both as "
                   "separate scenarios.",
       .aliases = {"preview", "draft", "what if", "compare changes", "impact", "unsaved", "before saving", "discard",
                   "save as new plan"},
       .target = FaqTarget::planSettings,
       .actionLabel = "Open Plan Settings"},
      {.id = "history",
       .category = FaqCategory::buildingPlan,
       .question = "How do I track changes in net worth over time?",
       .summary = "Save Current Financials over time, then review the trend in History.",
       .answer = "To track changes in net worth:",
       .items = {"Save Current Financials to update the snapshot for that day.",
                 "Use Save snapshot when you need to record another day.",
                 "Open History to review actual balance changes and compare them with the default plan."},
       .listStyle = numbered,
       .aliases = {"snapshot", "actual balances", "net worth trend", "record history", "default plan"},
       .target = FaqTarget::history,
       .actionLabel = "Open History"},
  };
}

// Three entries, all leading to Plan Settings. The rule told in roth-strategies is that a year
// uses the first enabled strategy, in the plan's order, whose range includes it. Say the first
// covers years 1 to 5 and the second years 4 to 8: year 4 uses the first, year 6 the second, and
// with the first switched off year 4 uses the second. The order of strategies is thus part of the
// meaning, and the wording has to keep saying so.
std::vector<FaqEntry> strategiesEntries() {
  // Some texts hold characters outside ASCII, such as the middle dot and the long dashes in these
  // items. The source therefore has to be saved and compiled as UTF-8, and turning the text into a
  // QString needs a UTF-8 conversion; read as Latin-1, each of these characters would show as two
  // or three wrong ones.
  return {
      {.id = "plan-strategies",
       .category = FaqCategory::strategies,
       .question = "Where do I configure plan strategies?",
       .summary = "In each plan's Plan Settings, from cash management to Roth conversions.",
       .answer = "Use Plan Settings to configure the following strategies:",
       .items = {"Cash management · Cash range", "Auto-Investments", "Withdrawal Policy", "Social Security",
                 "Roth Conversion Strategies", "IRMAA MAGI History"},
       .listStyle = bulleted,
       .followUp = "Expand each section to review or change that strategy for the plan you are editing.",
       .aliases = {"strategies", "cash range", "cash management", "auto investments", "withdrawal policy",
                   "social security", "claiming age", "roth conversion", "irmaa"},
       .target = FaqTarget::planSettings,
       .actionLabel = "Open Plan Settings"},
      {.id = "roth-strategies",
       .category = FaqCategory::strategies,
       .question = "Which Roth conversion strategies can I explore?",
       .summary = "Scheduled amounts, filling a federal tax bracket, or targeting an effective tax rate.",
       .answer = "Roth Conversion Strategies in Plan Settings offers three kinds of strategy:",
       .items = {"Scheduled amounts — convert a set annual amount in the years you choose",
                 "Fill a federal bracket — convert up to a chosen top federal income-tax rate, with an optional annual "
                 "cap",
                 "Target an effective rate — convert while the household's effective tax rate stays within a target, "
                 "with an optional annual cap"},
       .listStyle = bulleted,
       .followUp = "Each strategy has source and destination accounts and active years. A plan can keep several: for "
                   "each year, the first enabled strategy in their order whose year range matches is used.",
       .aliases = {"roth", "conversion", "convert", "bracket", "fill bracket", "effective rate", "tax rate",
                   "traditional ira", "401k", "ira"},
       .target = FaqTarget::planSettings,
       .actionLabel = "Open Plan Settings"},
      {.id = "roth-optimal",
       .category = FaqCategory::strategies,
       .question = "Does the app choose the best Roth strategy for me?",
       .summary = "No: you compare strategies, and the app doesn't promise an optimal one.",
       .answer =
           "No. Kestrova doesn't pick or promise an optimal Roth conversion strategy. You configure strategies in "
           "Plan Settings and compare their projected effects on taxes, withdrawals, and balances. Use Draft "
           "change impact to see what a change does before you save it, check the Simulation success rate as "
           "well as the projected net worth, and review the tax assumptions and the model's limits before you "
           "act.",
       .listStyle = bulleted,
       .aliases = {"optimal", "best", "optimize", "recommend", "recommendation", "roth", "which strategy", "advice"},
       .target = FaqTarget::planSettings,
       .actionLabel = "Open Plan Settings"},
  };
}

// Six entries, first on Find Answers, then on Projection, the way money is shown, and Simulation.
// The figures in money-display are real arithmetic and have to change together: 50,000 growing by
// 3% for 20 years is 50,000 times 1.806, or about 90,300, which the text gives as about $90,000.
// With 2% in the sentence the result would have to be about $74,300 instead.
std::vector<FaqEntry> answersSimulationsEntries() {
  // success-definition says which runs pass, while the target rate they are held against is
  // described in success-target, in the last part; edit the two with each other in mind. The rate
  // is a plain share: 900 passing runs out of 1,000 give 90%. Aliases repeat between entries,
  // "success rate" being in three of these, so one alias can lead to several entries and cannot
  // serve as a key.
  return {
      {.id = "find-answers",
       .category = FaqCategory::answersSimulations,
       .question = "How can I answer questions like “How much can I spend?”",
       .summary = "Find Answers works backward to a spending level, retirement date, savings rate, or required stock "
                  "return.",
       .answer = "Find Answers works backward from a saved plan or a few quick numbers to estimate:",
       .items = {"Spending — how much you can spend", "Retirement date — when you can retire",
                 "Savings rate — how much you need to save", "Stock return — the return a plan requires"},
       .listStyle = bulleted,
       .followUp = "The answer depends on the assumptions and success target you choose.",
       .aliases = {"solver", "retire", "retirement date", "spending", "savings rate", "required return"},
       .target = FaqTarget::findAnswers,
       .actionLabel = "Open Find Answers"},
      {.id = "answers-how",
       .category = FaqCategory::answersSimulations,
       .question = "How does Find Answers calculate an answer?",
       .summary = "It reruns your plan with different values until one meets your conditions.",
       .answer = "Find Answers runs a saved plan or your quick numbers again and again, searching for the value that "
                 "meets your conditions. You choose how each try is judged:",
       .items = {"With a success rate, each try runs simulated market paths and must pass in at least that share of "
                 "them.",
                 "Without one, each try is a fast projection with steady annual returns."},
       .listStyle = bulleted,
       .followUp = "The Stock return question always uses random annual returns, because the return it solves for "
                   "cannot be applied to a replay of history. An answer is a model result under your assumptions, not "
                   "a prediction.",
       .aliases = {"how answers work", "calculation", "solver", "search", "deterministic", "steady returns",
                   "success rate", "resampled", "random", "required return", "conditions"},
       .target = FaqTarget::findAnswers,
       .actionLabel = "Open Find Answers"},
      {.id = "projection",
       .category = FaqCategory::answersSimulations,
       .question = "What does Projection show?",
       .summary = "One year-by-year path of balances, cash flows, withdrawals, and taxes under fixed assumptions.",
       .answer = "Projection shows one deterministic, year-by-year outcome from the assumptions in the selected plan. "
                 "Use its chart and table to inspect:",
       .items = {"Balances and net worth", "Income and expenses", "Withdrawals", "Taxes"},
       .listStyle = bulleted,
       .followUp = "Projection is not a probability forecast.",
       .aliases = {"deterministic", "year by year", "chart", "table", "taxes", "net worth"},
       .target = FaqTarget::planProjection,
       .actionLabel = "Open Projection"},
      {.id = "money-display",
       .category = FaqCategory::answersSimulations,
       .question = "What do Today's money and Future money mean?",
       .summary =
           "Today's money shows future amounts at today's purchasing power, while Future money shows the amounts "
           "expected in each future year.",
       .answer = "The switch beside a plan's tabs sets how future amounts are shown:",
       .items = {"Today's money takes inflation out, so an amount in any year can be compared with what it buys now.",
                 "Future money shows each amount as it is expected to be in that year, with inflation included."},
       .listStyle = bulleted,
       .followUp = "For example, with 3% inflation, spending of $50,000 a year now appears as about $90,000 a year in "
                   "20 years in Future money, and stays $50,000 in Today's money. The switch changes only how amounts "
                   "are shown, never the calculation. It applies to Projection, Simulation, and the plan comparison on "
                   "the Dashboard.",
       .aliases = {"today's money", "future money", "todays money", "inflation", "inflation adjusted", "real dollars",
                   "nominal", "purchasing power", "today's dollars"},
       .target = FaqTarget::planProjection,
       .actionLabel = "Open Projection"},
      {.id = "simulation",
       .category = FaqCategory::answersSimulations,
       .question = "How do I test a plan against uncertainty?",
       .summary = "Run Simulation to test the plan across many random or historical market paths.",
       .answer = "Simulation reruns the plan using:",
       .items = {"Monte Carlo using randomized annual returns",
                 "Resampled History using blocks of historical market data"},
       .listStyle = bulleted,
       .followUp = "Success rates and percentile ranges help compare risk, but they are model results rather than "
                   "guarantees.",
       .aliases = {"monte carlo", "resampled history", "random markets", "success rate", "percentiles", "risk"},
       .target = FaqTarget::planSimulation,
       .actionLabel = "Open Simulation"},
      {.id = "success-definition",
       .category = FaqCategory::answersSimulations,
       .question = "What counts as a successful simulation run?",
       .summary = "A run succeeds when it lasts the whole plan and, if you set one, ends above a Minimum ending net "
                  "worth.",
       .answer = "Each plan's Success definition, in Simulation, sets the test every run must pass:",
       .items = {"The run lasts the whole plan.",
                 "Optionally, it also ends at or above a Minimum ending net worth, in today's dollars."},
       .listStyle = bulleted,
       .followUp = "The success rate is the share of runs that pass. It describes your model's runs, not your "
                   "real-world chances: a 90% success rate is not a 90% chance that your plan works.",
       .aliases = {"success rate", "success definition", "threshold", "probability", "chance", "failure", "fail",
                   "ending net worth", "survival", "minimum", "guarantee"},
       .target = FaqTarget::planSimulation,
       .actionLabel = "Open Simulation"},
  };
}

// Two entries that share their target and label with data-privacy in the first part. The texts
// keep two protections apart: saved data is encrypted with a key in the system keyring, while a
// backup file is opened with its own password, if it was given one. That is why move-computer
// tells readers to carry a backup and not the data folder. The keyring statement is written out
// both here and in data-privacy, so a change in how the key is kept has to reach both.
std::vector<FaqEntry> privacyDataEntries() {
  // Export and import are separate choices in backup-restore, hence bullets; in move-computer each
  // step needs the one before it, hence numbers. Both entries quote the controls "Export data" and
  // "Import data" by name as plain text, so renaming a control means searching these strings as
  // well.
  return {
      {.id = "backup-restore",
       .category = FaqCategory::privacyData,
       .question = "How do I back up or restore my data?",
       .summary = "Use Export data and Import data in Settings > Backup & Restore.",
       .answer = "In Settings > Backup & Restore:",
       .items = {"Choose Export data to create a complete app backup. Add a password to encrypt the file. Without the "
                 "password, the backup can't be opened.",
                 "Choose Import data to restore a backup. A password-protected backup asks for its password."},
       .listStyle = bulleted,
       .followUp = "Importing replaces the current plans and their simulation settings, shared settings, balances, and "
                   "history. Review the confirmation before continuing.",
       .aliases = {"export", "import", "restore", "data store", "backup file", "password", "encrypt", "encryption"},
       .target = FaqTarget::settingsDataStore,
       .actionLabel = "Open Backup & Restore settings"},
      {.id = "move-computer",
       .category = FaqCategory::privacyData,
       .question = "How do I move my data to another computer?",
       .summary = "Export a backup on the old computer and import it on the new one.",
       .answer = "Use a backup file rather than copying the app's data folder:",
       .items = {"On the old computer, choose Export data in Settings > Backup & Restore.",
                 "Copy the backup file to the new computer.",
                 "On the new computer, choose Import data and enter the backup's password if it has one."},
       .listStyle = numbered,
       .followUp = "The key for saved data stays in your system keyring and is never stored in clear, so copied data "
                   "files can't be read on another computer.",
       .aliases = {"new computer", "migrate", "migration", "transfer", "move", "another mac", "another pc", "copy data",
                   "sync", "switch computers", "keyring", "linux"},
       .target = FaqTarget::settingsDataStore,
       .actionLabel = "Open Backup & Restore settings"},
  };
}

// Two entries, the last of the catalog. They carry the same action label but different targets,
// settingsPlanning and settingsDisplay, so the label does not tell where an entry leads.
// success-target keeps its whole text in the answer, as shared-current-financials and roth-optimal
// do, and names a list style without having items. Code that shows an entry therefore has to
// expect an empty list even where a style is set.
std::vector<FaqEntry> preferencesEntries() {
  // An example of what success-target explains: a plan passing in 85% of its runs meets a target
  // of 80%; with the target raised to 90% it still passes in 85%, but now falls short. The aliases
  // add words that the visible text lacks, such as "dark mode" in display-preferences. Across the
  // catalog they are in lower case except for US, NYC and Yonkers, so an exact comparison with
  // lower-cased input would miss those three.
  return {
      {.id = "success-target",
       .category = FaqCategory::preferences,
       .question = "Where do I change the target success rate?",
       .summary = "Settings > Preferences sets the success-rate target used for plans and answers.",
       .answer = "Settings > Preferences controls the success-rate target used when evaluating plans and answers. "
                 "Changing the target changes the standard Kestrova applies, not the simulated market outcomes. Each "
                 "plan's Success definition, in Simulation, decides which runs count as successful.",
       .listStyle = bulleted,
       .aliases = {"planning", "probability", "threshold", "simulation target", "solver target"},
       .target = FaqTarget::settingsPlanning,
       .actionLabel = "Open Preferences settings"},
      {.id = "display-preferences",
       .category = FaqCategory::preferences,
       .question = "How do I change the app's appearance?",
       .summary = "Settings > Preferences sets Theme mode, Color theme, and Font size.",
       .answer = "Settings > Preferences controls:",
       .items = {"Theme mode", "Color theme", "Font size"},
       .listStyle = bulleted,
       .followUp = "Appearance choices do not change financial calculations.",
       .aliases = {"dark mode", "light mode", "theme", "color", "font size", "text scale", "appearance"},
       .target = FaqTarget::settingsDisplay,
       .actionLabel = "Open Preferences settings"},
  };
}

// The order of the calls is the order of the catalog, and entries keep their places within each
// part: 5, 6, 3, 6, 2 and 2 make 24, from setup-first to display-preferences. A new category's
// function has to be added to this list, or its entries never reach faqCatalog; the build still
// succeeds, at most with a warning about an unused function.
std::vector<FaqEntry> buildCatalog() {
  std::vector<FaqEntry> catalog;
  // Elements of a braced list are const. Taking each part by value gives a copy that may be
  // changed, so its entries can be moved out below; through a const reference the same std::move
  // would quietly copy them.
  for (auto part : {gettingStartedEntries(), buildingPlanEntries(), strategiesEntries(), answersSimulationsEntries(),
                    privacyDataEntries(), preferencesEntries()}) {
    // A moved-from entry has no dependable content, which does no harm here because part ends with
    // this pass and is not read again.
    for (auto& entry : part) catalog.push_back(std::move(entry));
  }
  return catalog;
}

}  // namespace

// Every call returns the same vector, which is const and so neither grows nor shifts its entries.
// References and pointers to entries stay good until the program's statics are destroyed. A caller
// that stores the result in a plain auto variable copies all the entries; const auto& avoids that.
const std::vector<FaqEntry>& faqCatalog() {
  // Built on the first call, and the language makes other threads wait if they arrive meanwhile.
  // Should buildCatalog throw, for lack of memory for instance, the static counts as not built and
  // the next call tries again.
  static const std::vector<FaqEntry> catalog = buildCatalog();
  return catalog;
}

// Labels are wording for the reader and not the enumerators' names: strategies gives "Strategies &
// Roth", so a label cannot be turned back into a category by its name. Several contain a single
// ampersand, which Qt's buttons and tabs take as the mark of a shortcut key; text set on those
// needs it doubled.
std::string faqCategoryLabel(FaqCategory category) {
  // With no default case, a compiler that warns about switches can point out a category added to
  // the enum without a label here.
  switch (category) {
    case FaqCategory::gettingStarted: return "Getting started";
    case FaqCategory::buildingPlan: return "Building a plan";
    case FaqCategory::strategies: return "Strategies & Roth";
    case FaqCategory::answersSimulations: return "Answers & simulations";
    case FaqCategory::privacyData: return "Privacy & data";
    case FaqCategory::preferences: return "Preferences";
  }
  // Reached only when no case matches, for example with a number cast to the enum. Without it such
  // a call would run off the end of the function, which is undefined behaviour; with it the label
  // is just empty.
  return "";
}

}  // namespace kestrova::ui
