/*
 * Shows two joined buttons for today's and future money and hands a choice to the host's save
 * function. The host supplies the stored mode through setLoadedMode(). A choice is marked at once
 * and the control stays disabled until the save reports back, so saves don't overlap.
 */
#include "ui/controls/money_display_mode_selector.h"

#include <QHBoxLayout>
#include <QPointer>

#include "ui/controls/snack_bar.h"
#include "ui/text/texts.h"

namespace kestrova::ui {

MoneyDisplayModeSelector::MoneyDisplayModeSelector(Save save, QWidget* parent)
    : QWidget(parent),
      save_(std::move(save)),
      today_(new QPushButton(QString::fromUtf8(Texts::todayMoney), this)),
      future_(new QPushButton(QString::fromUtf8(Texts::futureMoney), this)) {
  setObjectName(QStringLiteral("money-display-mode-selector"));
  setAccessibleName(QString::fromUtf8(Texts::moneyDisplayMode));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  today_->setObjectName(QStringLiteral("money-display-mode-todayMoney"));
  future_->setObjectName(QStringLiteral("money-display-mode-futureMoney"));
  today_->setProperty("segment", "start");
  future_->setProperty("segment", "end");
  for (QPushButton* segment : {today_, future_}) {
    segment->setCheckable(true);
    segment->setCursor(Qt::PointingHandCursor);
    row->addWidget(segment);
  }
  // clicked() comes from the user, not from setChecked(), so refresh() can't start a save.
  connect(today_, &QPushButton::clicked, this, [this] { choose(app::MoneyDisplayMode::todayMoney); });
  connect(future_, &QPushButton::clicked, this, [this] { choose(app::MoneyDisplayMode::futureMoney); });
  refresh();
}

void MoneyDisplayModeSelector::setLoadedMode(std::optional<app::MoneyDisplayMode> mode) {
  loaded_ = mode;
  refresh();
}

void MoneyDisplayModeSelector::refresh() {
  // Future money is marked until a mode is loaded, but loaded_ stays empty, so choose() still
  // refuses.
  const auto shown = loaded_.value_or(app::MoneyDisplayMode::futureMoney);
  today_->setChecked(shown == app::MoneyDisplayMode::todayMoney);
  future_->setChecked(shown == app::MoneyDisplayMode::futureMoney);
}

void MoneyDisplayModeSelector::choose(app::MoneyDisplayMode mode) {
  // The click has already changed the checkable button's mark, so a refused choice must be redrawn
  // from loaded_.
  if (!loaded_ || saving_ || !save_) {
    refresh();
    return;
  }
  // Disabling takes the keyboard focus from the segment just chosen; it gets the focus back once the
  // save ends, unless the focus has gone somewhere else by then.
  QPointer<QPushButton> chosenWith;
  for (QPushButton* segment : {today_, future_}) {
    if (window()->focusWidget() == segment) chosenWith = segment;
  }
  saving_ = true;
  setEnabled(false);
  loaded_ = mode;
  refresh();
  // The save may end after this widget is gone; the weak pointer lets the answer stop before it
  // touches a member.
  std::weak_ptr<bool> alive = alive_;
  save_(mode, [this, alive, chosenWith](bool saved) {
    if (alive.expired()) return;
    if (!saved) showSnackBar(this, QString::fromUtf8(Texts::moneyDisplayModeNotSaved));
    saving_ = false;
    setEnabled(true);
    if (chosenWith && !window()->focusWidget()) chosenWith->setFocus(Qt::OtherFocusReason);
  });
}

}  // namespace kestrova::ui
