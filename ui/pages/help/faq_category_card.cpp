/*
 * Stacks an optional overview and the question rows of one category inside a titled card. The
 * constructor places all of them once; showEntries() then changes what is visible without
 * rebuilding, and moves the dividers to suit the rows that are left.
 */
#include "ui/pages/help/faq_category_card.h"

#include <QFrame>
#include <QVBoxLayout>

#include "ui/controls/app_card.h"
#include "ui/pages/help/faq_question_row.h"
#include "ui/text/faq_catalog.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

IconName categoryIcon(app::FaqCategory category) {
  switch (category) {
    case app::FaqCategory::gettingStarted: return IconName::play;
    case app::FaqCategory::buildingPlan: return IconName::workspace;
    case app::FaqCategory::strategies: return IconName::swapVertical;
    case app::FaqCategory::answersSimulations: return IconName::findAnswers;
    case app::FaqCategory::privacyData: return IconName::lock;
    case app::FaqCategory::preferences: return IconName::tune;
  }
  // Reached for a value outside the cases above.
  return IconName::help;
}

}  // namespace

FaqCategoryCard::FaqCategoryCard(app::FaqCategory category, std::vector<FaqQuestionRow*> rows, QWidget* overview,
                                 QWidget* parent)
    : QWidget(parent), category_(category), rows_(std::move(rows)), overview_(overview) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (overview_) {
    auto* holder = new QWidget(body);
    auto* padded = new QVBoxLayout(holder);
    padded->setContentsMargins(Spacing::lg, Spacing::lg, Spacing::lg, Spacing::lg);
    padded->addWidget(overview_);
    // From here on overview_ means the padded holder, not the widget passed in, so hiding it also
    // removes the padding.
    overview_ = holder;
    column->addWidget(overview_);
    auto* divider = new QFrame(body);
    divider->setProperty("divider", true);
    divider->setFixedHeight(1);
    overviewDivider_ = divider;
    column->addWidget(overviewDivider_);
  }
  for (FaqQuestionRow* row : rows_) column->addWidget(row);

  const QString label = QString::fromStdString(faqCategoryLabel(category));
  auto* card =
      new AppCard({.title = label, .icon = categoryIcon(category), .child = body, .padding = {0, 0, 0, 8}}, this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(card);
}

// `visible` is read at each row's index, so it needs at least as many flags as there are rows.
void FaqCategoryCard::showEntries(const std::vector<bool>& visible, bool withOverview) {
  // The divider is made together with the overview, so one check covers both pointers.
  if (overview_) {
    overview_->setVisible(withOverview);
    overviewDivider_->setVisible(withOverview);
  }
  bool first = true;
  for (size_t i = 0; i < rows_.size(); ++i) {
    rows_[i]->setVisible(visible[i]);
    if (!visible[i]) continue;
    // The first shown row goes without a divider, wherever it stands: for false, true, true the
    // second row has none and the third has one.
    rows_[i]->setDividerShown(!first);
    first = false;
  }
}

}  // namespace kestrova::ui
