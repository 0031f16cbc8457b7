#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/services/faq_category.h"

// The help page's built-in questions and answers: fixed data, the same on every call.
namespace kestrova::ui {

// The screens a help action opens.
enum class FaqTarget {
  dashboard,
  currentFinancials,
  history,
  findAnswers,
  // Settings on its household tab.
  settingsUsers,
  // Settings on its preferences tab, for the success-rate target.
  settingsPlanning,
  // Settings on its preferences tab, for the appearance.
  settingsDisplay,
  // Settings on its backup and restore tab.
  settingsDataStore,
  planProjection,
  planIncomeExpenses,
  planSimulation,
  planSettings
};

enum class FaqAnswerListStyle { bulleted, numbered };

// One alternative way to do what an entry asks, with its own steps and action.
struct FaqPath {
  // Unique within its entry; part of keys and action ids.
  std::string id;
  std::string title;
  std::string description;
  std::vector<std::string> steps;
  FaqAnswerListStyle listStyle = FaqAnswerListStyle::bulleted;
  // None opens the entry's target.
  std::optional<FaqTarget> target;
  std::string actionLabel;
};

struct FaqEntry {
  // Unique in the catalogue; part of keys and action ids.
  std::string id;
  app::FaqCategory category = app::FaqCategory::gettingStarted;
  std::string question;
  // The one-sentence answer shown first.
  std::string summary;
  // The introduction of the detailed answer.
  std::string answer;
  std::vector<std::string> items;
  FaqAnswerListStyle listStyle = FaqAnswerListStyle::bulleted;
  std::optional<std::string> followUp;
  // An entry with paths shows them, with one action each, instead of its items, follow-up and
  // own action.
  std::vector<FaqPath> paths;
  // Listed only while a search is entered: the getting-started overview shows it otherwise.
  bool searchOnly = false;
  // Extra search words, never shown.
  std::vector<std::string> aliases;
  FaqTarget target = FaqTarget::dashboard;
  std::string actionLabel;
};

// The entries in the order the page lists them.
const std::vector<FaqEntry>& faqCatalog();

// "Getting started", "Building a plan", "Strategies & Roth", "Answers & simulations",
// "Privacy & data", "Preferences".
std::string faqCategoryLabel(app::FaqCategory category);

}  // namespace kestrova::ui
