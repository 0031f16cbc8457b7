#pragma once

#include <QLabel>
#include <QWidget>
#include <optional>

#include "app/shaping/verdict.h"

namespace kestrova::ui {

// A judgement laid out: a large headline, the detail in the tone's colour (the style sheet's
// gain, caution and loss colours, the muted text colour for neutral) and an optional
// footnote; the headline wraps within `maxWidth` when it does not fit on one line.
class VerdictBlock : public QWidget {
  Q_OBJECT

 public:
  explicit VerdictBlock(QWidget* parent = nullptr);

  void setVerdict(const app::Verdict& verdict, const std::optional<std::string>& footnote = std::nullopt,
                  int maxWidth = 900);

  QLabel* headline() const { return headline_; }
  QLabel* detail() const { return detail_; }
  QLabel* footnote() const { return footnote_; }

 private:
  QLabel* headline_;
  QLabel* detail_;
  QLabel* footnote_;
};

}  // namespace kestrova::ui
