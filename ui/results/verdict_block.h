#pragma once

#include <QColor>
#include <QLabel>
#include <QWidget>
#include <optional>

#include "app/shaping/verdict.h"
#include "ui/theme/app_theme.h"

namespace kestrova::ui {

// A judgement laid out: a large headline, the detail in the tone's colour and an optional
// footnote; the headline wraps within `maxWidth` when it does not fit on one line.
class VerdictBlock : public QWidget {
  Q_OBJECT

 public:
  VerdictBlock(const AppTheme& theme, QWidget* parent = nullptr);

  void setVerdict(const app::Verdict& verdict, const std::optional<std::string>& footnote = std::nullopt,
                  int maxWidth = 900);

  // Gain, caution and loss colours for their tones; the muted text colour for neutral.
  static QColor toneColor(const AppTheme& theme, app::VerdictTone tone);

  QLabel* headline() const { return headline_; }
  QLabel* detail() const { return detail_; }
  QLabel* footnote() const { return footnote_; }

 private:
  AppTheme theme_;
  QLabel* headline_;
  QLabel* detail_;
  QLabel* footnote_;
};

}  // namespace kestrova::ui
