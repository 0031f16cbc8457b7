/*
 * Holds the frame's wording as compile-time constants, with functions for the sentences that take
 * in a date, a name or an action. The constants are plain `const char*`, so they need no work at
 * start-up and become QString where they are used. `inline constexpr` lets several source files
 * include the header without duplicate definitions. Some constants are fragments to be joined to a
 * name, and their leading or trailing space is part of the text.
 */
#pragma once

#include <QString>

// The fixed English texts of the app's frame: start-up, navigation, guards and closing. Pages
// keep the texts only they show beside their own code.
namespace kestrova::ui::Texts {

inline constexpr const char* appTitle = "Kestrova";

// On a system the app does not run on. Linux is one it runs on, so the message names it.
inline constexpr const char* unsupportedPlatformTitle = "Unsupported Platform";
// The compiler joins adjacent literals without adding anything, so each piece carries its own
// space or line break; "\n\n" leaves an empty line before the closing sentence.
inline constexpr const char* unsupportedPlatformText =
    "Kestrova, the retirement planner, is only supported on Windows, macOS and Linux.\n\n"
    "The application will now exit.";
inline constexpr const char* unsupportedPlatformExit = "Exit";

// Terms gate.
inline constexpr const char* termsFirstUseTitle = "Before you start";
inline constexpr const char* termsChangedTitle = "Our Terms of Service have changed";
// This tells the user what leaves the computer, so a change to the usage events has to keep the
// sentence true.
inline constexpr const char* termsFirstUseBody =
    "Kestrova keeps your financial data on this computer. It sends anonymous usage events, such as app launches "
    "and which screen is open, and nothing about your finances.";
inline constexpr const char* termsQuit = "Quit";
inline constexpr const char* termsAccept = "Agree and continue";
// A fragment without comma or full stop; it cannot stand alone as a sentence.
inline constexpr const char* byContinuing = "By continuing";
inline constexpr const char* termsOfService = "Terms of Service";
inline constexpr const char* privacyPolicy = "Privacy Policy";
inline constexpr const char* uninstallHelp = "Uninstall help";

// "The updated Terms of Service took effect on <date>. Review them to keep using <appName>."
QString termsGateChangedBody(const QString& date, const QString& appName);

// Navigation.
inline constexpr const char* dashboard = "Dashboard";
inline constexpr const char* currentFinancials = "Current Financials";
inline constexpr const char* history = "History";
inline constexpr const char* findAnswers = "Find Answers";
// Holds a single ampersand. Qt's buttons, menus and tabs read "&" as a mnemonic mark, and there a
// visible one has to be written "&&".
inline constexpr const char* helpFaq = "Help & FAQ";
inline constexpr const char* settings = "Settings";
inline constexpr const char* plans = "Plans";
inline constexpr const char* newPlan = "New Plan";
inline constexpr const char* noPlans = "Create a plan to start building scenarios.";
// For plans that may exist but cannot be read yet; `noPlans` would tell the user that there are
// none.
inline constexpr const char* plansLocked = "Your plans show here once your saved data is unlocked.";
inline constexpr const char* collapseNavigation = "Collapse navigation";
inline constexpr const char* expandNavigation = "Expand navigation";
inline constexpr const char* createAPlan = "Create a plan";
inline constexpr const char* selectedPlan = "selected plan";
inline constexpr const char* selectPlanFromSidebar = "Select a plan from the sidebar.";
inline constexpr const char* noPlanSelected = "No plan selected";
// Ends in a space because the plan's name follows directly.
inline constexpr const char* currentPlanPrefix = "Current plan: ";
inline constexpr const char* defaultPlan = "Default plan";
inline constexpr const char* moreActions = "More actions";
inline constexpr const char* setAsDefault = "Set as default";
inline constexpr const char* clearDefault = "Clear default";
// The ellipsis is one character outside ASCII, so the text has to be converted as UTF-8, which
// QString's `const char*` constructor does; a Latin-1 conversion would garble it.
inline constexpr const char* answerAQuestion = "Answer a question…";
inline constexpr const char* duplicate = "Duplicate";
inline constexpr const char* deleteAction = "Delete";

// Plan workspace.
inline constexpr const char* projection = "Projection";
inline constexpr const char* incomeAndExpenses = "Income & Expenses";
inline constexpr const char* simulation = "Simulation";
inline constexpr const char* planSettings = "Plan Settings";
inline constexpr const char* todayMoney = "Today's money";
inline constexpr const char* futureMoney = "Future money";
inline constexpr const char* moneyDisplayMode = "Money display mode";
inline constexpr const char* moneyDisplayModeNotSaved = "Money display preference could not be saved.";

// Dialogs and guards.
inline constexpr const char* cancel = "Cancel";
inline constexpr const char* discard = "Discard";
inline constexpr const char* save = "Save";
inline constexpr const char* ok = "OK";
inline constexpr const char* close = "Close";
inline constexpr const char* retry = "Retry";
inline constexpr const char* unsavedChangesTitle = "Unsaved Changes";
inline constexpr const char* unsavedBeforeContinuing =
    "You have unsaved changes in this plan. Save them before continuing?";
inline constexpr const char* unsavedBeforeExiting = "You have unsaved changes in this plan. Save them before exiting?";
// What an unsaved draft changes, in the draft band and in the questions about unsaved changes.
inline constexpr const char* draftViewChanged = "Projection view selection changed.";
inline constexpr const char* draftDetailsChanged = "Plan details changed. This does not affect projections.";
inline constexpr const char* exitTitle = "Exit and lose session changes?";
inline constexpr const char* exitBody = "Changes that have not been saved to disk will be lost when you exit.";
inline constexpr const char* keepWorking = "Keep working";
inline constexpr const char* exit = "Exit";
// Says both halves: the change already works, yet it does not survive an exit.
inline constexpr const char* sessionOnlySave =
    "Applied for this session. Not saved to disk; changes will be lost when you exit.";
// The text names two ways out, saving as a new plan and discarding, so both have to be on offer
// where it shows.
inline constexpr const char* planEditConflict =
    "The AI assistant changed the same parts of this plan while you were editing. Your changes are still here: "
    "save them as a new plan, or discard them to see the assistant's version.";
inline constexpr const char* duplicatePlanTitle = "Duplicate Plan";
inline constexpr const char* planName = "Plan name";
// Starts with a space so that it can be appended as it is: "Base" becomes "Base (Copy)".
inline constexpr const char* copySuffix = " (Copy)";
inline constexpr const char* deletePlanTitle = "Delete plan?";
inline constexpr const char* unreadableDataTitle = "Saved data couldn't be opened";
inline constexpr const char* unreadableDataBody =
    "Your saved plans and settings couldn't be unlocked on this device, so Kestrova started fresh. The old data "
    "was kept, not deleted. To continue where you left off, import a backup from Settings.";
// Unlike `unreadableDataBody`, which reports that the app has already started fresh, this one asks
// for another try at the same data.
inline constexpr const char* unlockMessage =
    "Kestrova couldn't unlock your saved data. If your system asks for keyring access, allow it, then try again.";
inline constexpr const char* friendlyError = "This part of the app could not be displayed. Please try again.";

// "Delete "<name>"? This cannot be undone."
QString deletePlanBody(const QString& planName);
// "Unable to <action>. Please try again."
QString unexpectedErrorMessage(const QString& action);

// Plan items: a retirement-linked date that cannot be resolved.
inline constexpr const char* retirementDatesProblem =
    "Check retirement dates in Plan Settings and ensure linked dates fall within the plan period, with the start "
    "before the end.";

// Typed values a plan cannot hold, shown above the form's "Save".
inline constexpr const char* moneyAmountProblem = "Enter an amount of at most $1,000,000,000,000.";
// The lower end is excluded and the upper one included: -99.9 and 100 fit, -100 does not. The
// check behind the message has to use the same limits.
inline constexpr const char* annualRateProblem = "Enter a rate above -100% and at most 100%.";
// Both ends are allowed here, 0 and 100 included.
inline constexpr const char* withholdingRateProblem = "Enter a tax withholding from 0% to 100%.";

}  // namespace kestrova::ui::Texts
