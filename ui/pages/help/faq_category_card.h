#pragma once

#include <QWidget>
#include <vector>

#include "app/services/faq_category.h"

class QVBoxLayout;

namespace kestrova::ui {

class AppCard;
class FaqQuestionRow;

// One category of the catalogue as a card: its icon and label, the getting-started overview when
// it is given one, then its questions. It holds a row for every entry of its category; the page
// shows those that match.
class FaqCategoryCard : public QWidget {
  Q_OBJECT

 public:
  FaqCategoryCard(app::FaqCategory category, std::vector<FaqQuestionRow*> rows, QWidget* overview,
                  QWidget* parent = nullptr);

  app::FaqCategory category() const { return category_; }
  const std::vector<FaqQuestionRow*>& rows() const { return rows_; }
  // Shows the rows flagged in `visible` (in row order), a divider between two shown ones, and
  // the overview when `withOverview`.
  void showEntries(const std::vector<bool>& visible, bool withOverview);

 private:
  app::FaqCategory category_;
  std::vector<FaqQuestionRow*> rows_;
  QWidget* overview_;
  QWidget* overviewDivider_ = nullptr;
};

}  // namespace kestrova::ui
