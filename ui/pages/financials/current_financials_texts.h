#pragma once

#include <QString>
#include <QStringList>

#include "ui/dialogs/dialog_asker.h"

// The fixed texts of the Current Financials page and its questions.
namespace kestrova::ui::CurrentFinancialsTexts {

inline constexpr const char* title = "Current Financials";
inline constexpr const char* subtitle = "Your accounts, assets, and debts as they stand today.";
inline constexpr const char* calloutTitle = "Shared starting snapshot";
inline constexpr const char* calloutText =
    "These accounts, assets, debts, and balances are the shared starting point for every plan, projection, and "
    "simulation.";
inline constexpr const char* savingToday = "Saving to today: ";
inline constexpr const char* savesUpdateToday = "Current Financials saves update the snapshot for this day.";
inline constexpr const char* saveForAnotherDay = "Save for another day";
inline constexpr const char* totalAssets = "Total assets";
inline constexpr const char* debts = "Debts";
inline constexpr const char* netWorth = "Current net worth";

inline constexpr const char* loadAction = "load current financials";
inline constexpr const char* deleteAccountAction = "delete the account";
inline constexpr const char* saveSnapshotAction = "save the snapshot";

// "Delete Cash Account?", the account's name and what the plans lose; "Cancel" and "Delete".
DialogQuestion accountDeleteQuestion(const QString& accountLabel, const QString& accountName,
                                     const QStringList& impactLines);
// Whether the day's snapshot exists decides between updating and creating it.
DialogQuestion snapshotQuestion(const QString& dayText, bool snapshotExists);
// "Snapshot saved for 2024-12-31."
QString snapshotSaved(const QString& dayText);
// "Cash Account deleted."
QString accountDeleted(const QString& accountLabel);

}  // namespace kestrova::ui::CurrentFinancialsTexts
