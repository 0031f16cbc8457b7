/*
 * Wraps a form in a titled, scrolling dialog and returns a task that finishes when the dialog
 * ends. Opening builds and sizes the dialog, hands it to a DialogEnd, puts the focus in the form
 * and only then starts waiting. The close button and closePlanItemEditorDialog both go through
 * reject, so there is one way out whatever the cause. The dialog is found again from inside the
 * form by walking up the parents to the object name set here.
 */
#include "ui/editors/plan_item_editor_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/controls/reading_order.h"
#include "ui/dialogs/dialog_answer.h"
#include "ui/text/plain_label.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

constexpr int maxDialogWidth = 920;
constexpr double maxDialogHeightShare = 0.85;

// Tab follows the form as it reads, whatever order its parts were made in.
class ItemEditorDialog : public QDialog {
 public:
  using QDialog::QDialog;

 protected:
  // Falls back to Qt's own tab order when the reading-order move reports that it did not move the
  // focus.
  bool focusNextPrevChild(bool next) override {
    return moveFocusInReadingOrder(this, next) || QDialog::focusNextPrevChild(next);
  }
};

QToolButton* closeButton(QDialog* dialog) {
  auto* close = new QToolButton(dialog);
  close->setObjectName(QStringLiteral("plan-item-editor-close"));
  close->setText(QStringLiteral("✕"));
  close->setToolTip(QString::fromUtf8(Texts::close));
  close->setAccessibleName(QString::fromUtf8(Texts::close));
  close->setCursor(Qt::PointingHandCursor);
  QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
  return close;
}

QDialog* buildDialog(QWidget* parent, QWidget* form, const QString& title) {
  auto* dialog = new ItemEditorDialog(parent ? parent->window() : nullptr);
  dialog->setObjectName(QString::fromUtf8(planItemEditorDialogKey));
  dialog->setWindowTitle(title);
  dialog->setAccessibleName(title);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(Spacing::xl, Spacing::lg, Spacing::lg, Spacing::xl);
  column->setSpacing(Spacing::md);

  auto* titleRow = new QHBoxLayout;
  auto* heading = plainLabel(title, dialog);
  heading->setObjectName(QStringLiteral("plan-item-editor-title"));
  heading->setProperty("textRole", "title");
  heading->setWordWrap(true);
  titleRow->addWidget(heading, 1);
  titleRow->addWidget(closeButton(dialog), 0, Qt::AlignTop);
  column->addLayout(titleRow);

  auto* scroll = new QScrollArea(dialog);
  scroll->setObjectName(QStringLiteral("plan-item-editor-scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll area takes ownership of the form, which is why the form is destroyed along with the
  // dialog.
  scroll->setWidget(form);
  column->addWidget(scroll, 1);

  const QWidget* window = parent ? parent->window() : nullptr;
  const int windowHeight = window ? window->height() : 800;
  const int maxHeight = static_cast<int>(windowHeight * maxDialogHeightShare);
  // The floor of 200 wins over the share for low windows: a 700 high window allows 595, but a 200
  // high one would allow just 170.
  dialog->setMaximumSize(maxDialogWidth, std::max(maxHeight, 200));
  // Adds to the form's own size what surrounds it: the column's side margins and room for a
  // vertical scroll bar in width, the heading, spacing and outer margins in height.
  const QSize wanted =
      form->sizeHint() + QSize(Spacing::xl + Spacing::lg + scroll->verticalScrollBar()->sizeHint().width(),
                               heading->sizeHint().height() + Spacing::md + Spacing::lg + Spacing::xl);
  // As wide as the window allows, so the form's rows sit side by side.
  const int windowWidth = window ? window->width() - 2 * Spacing::xl : maxDialogWidth;
  // The wider of the form's wish and the window less its margins, kept within 320 to 920. Without
  // a parent window the starting value is already 920.
  const int width = std::clamp(std::max(wanted.width(), windowWidth), 320, maxDialogWidth);
  dialog->resize(width, std::min(wanted.height(), dialog->maximumHeight()));
  return dialog;
}

// Taking the end by value moves it into the coroutine's frame, so it lives as long as the wait
// does.
QCoro::Task<> awaitDialogEnd(detail::DialogEnd end) {
  co_await end;
}

}  // namespace

QString planItemEditorTitle(const QString& itemLabel, const std::optional<QString>& itemName) {
  // Tests for a missing name, not an empty one: an item whose name is empty still gets "Edit
  // Expense: ".
  if (!itemName) return QStringLiteral("Add ") + itemLabel;
  return QStringLiteral("Edit ") + itemLabel + QStringLiteral(": ") + *itemName;
}

// A plain function, not a coroutine, so the dialog is built and focused before the caller gets the
// task.
QCoro::Task<> showPlanItemEditorDialog(QWidget* parent, QWidget* form, const QString& itemLabel,
                                       const std::optional<QString>& itemName) {
  QDialog* dialog = buildDialog(parent, form, planItemEditorTitle(itemLabel, itemName));
  detail::DialogEnd end(dialog, {});
  dialog->activateWindow();
  // The form's first field has the keyboard, ready for typing.
  const std::vector<QWidget*> fields = tabStopsInReadingOrder(form);
  // A form without tab stops leaves the focus on the dialog itself, so that key presses such as
  // Escape still reach it.
  if (fields.empty()) {
    dialog->setFocus(Qt::ActiveWindowFocusReason);
  } else {
    fields.front()->setFocus(Qt::ActiveWindowFocusReason);
  }
  return awaitDialogEnd(std::move(end));
}

QDialog* planItemEditorDialogOf(QWidget* widget) {
  // Starts at the widget itself and passes over dialogs with another object name, so any widget
  // nested in the form will do.
  for (QWidget* at = widget; at; at = at->parentWidget()) {
    auto* dialog = qobject_cast<QDialog*>(at);
    if (dialog && dialog->objectName() == QString::fromUtf8(planItemEditorDialogKey)) return dialog;
  }
  return nullptr;
}

void closePlanItemEditorDialog(QWidget* form) {
  if (QDialog* dialog = planItemEditorDialogOf(form)) dialog->reject();
}

}  // namespace kestrova::ui
