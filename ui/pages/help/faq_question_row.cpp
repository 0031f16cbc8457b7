/*
 * Builds the widgets of one help question once, then shows and hides them as input arrives. A
 * press on the question, the detail toggle or an action button runs a callback in
 * FaqQuestionActions and alters no panel itself; the new state comes back through setInput, which
 * updates the check mark, chevrons, panels and buttons. The constructor calls buildDetail for the
 * long answer and ends with setInput, which needs all these widgets to exist.
 */
#include "ui/pages/help/faq_question_row.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/clickable_area.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/icon_glyph.h"
#include "ui/pages/help/faq_inline_label.h"
#include "ui/pages/help/help_action_button.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/style_property.h"

namespace kestrova::ui {
namespace {

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

FaqInlineLabel* answerLabel(const QString& key, const std::string& text, QWidget* parent) {
  auto* label = new FaqInlineLabel(key, text, true, parent);
  label->setProperty("textRole", "muted");
  return label;
}

// The rows of a list, each a marker and its text.
QWidget* stepList(const std::string& listId, const std::vector<std::string>& items, FaqAnswerListStyle style,
                  QWidget* parent) {
  auto* list = new QWidget(parent);
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(Spacing::xs);
  const QString id = qs(listId);
  for (size_t i = 0; i < items.size(); ++i) {
    const QString index = QString::number(i);
    auto* row = new QHBoxLayout;
    row->setSpacing(Spacing::sm);
    // Keys count from 0 and visible numbers from 1: the first item of a numbered list "x" has the
    // marker "1." and the key "help-faq-answer-marker-x-0".
    const bool numbered = style == FaqAnswerListStyle::numbered;
    QLabel* marker =
        plainLabel(numbered ? QString::number(i + 1) + QStringLiteral(".") : QStringLiteral("\u2022"), list);
    marker->setObjectName(QStringLiteral("help-faq-answer-marker-") + id + QStringLiteral("-") + index);
    marker->setProperty("textRole", "muted");
    // A fixed width makes the texts start at the same x whether the number has one digit or two.
    if (numbered) marker->setFixedWidth(22);
    row->addWidget(marker, 0, Qt::AlignTop);
    row->addWidget(
        answerLabel(QStringLiteral("help-faq-answer-item-") + id + QStringLiteral("-") + index, items[i], list), 1);
    rows->addLayout(row);
  }
  return list;
}

}  // namespace

// The row keeps a reference to the entry, and its buttons keep pointers into entry.paths, so the
// entry must outlive the row and its paths must not be moved or resized meanwhile.
FaqQuestionRow::FaqQuestionRow(const FaqEntry& entry, FaqQuestionActions actions, QWidget* parent)
    : QWidget(parent), entry_(entry), actions_(std::move(actions)) {
  const QString id = qs(entry.id);
  setObjectName(QStringLiteral("help-faq-entry-") + id);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* divider = new QFrame(this);
  divider->setProperty("divider", true);
  divider->setFixedHeight(1);
  divider_ = divider;
  column->addWidget(divider_);

  question_ = new ClickableArea(this);
  question_->setObjectName(QStringLiteral("help-faq-question-") + id);
  question_->setAccessibleName(qs(entry.question));
  question_->setCheckable(true);
  auto* questionRow = new QHBoxLayout(question_);
  questionRow->setContentsMargins(Spacing::lg, Spacing::md, Spacing::lg, Spacing::md);
  questionRow->setSpacing(Spacing::md);
  auto* questionText = new FaqInlineLabel(QString(), entry.question, false, question_);
  questionText->setProperty("weight", "semibold");
  // The label fills most of the ClickableArea; letting mouse events through makes a press on the
  // text count as a press on the question.
  questionText->setAttribute(Qt::WA_TransparentForMouseEvents);
  questionRow->addWidget(questionText, 1);
  chevron_ = new IconGlyph(IconName::chevronDown, 20, question_);
  questionRow->addWidget(chevron_, 0, Qt::AlignVCenter);
  connect(question_, &ClickableArea::clicked, this, [this] {
    // The help state decides what is expanded; the press itself changes nothing.
    question_->setChecked(shown_ && shown_->expanded);
    actions_.toggleEntry(entry_.id);
  });
  column->addWidget(question_);

  panel_ = new QWidget(this);
  panel_->setObjectName(QStringLiteral("help-faq-expanded-") + id);
  panel_->setAutoFillBackground(true);
  panel_->setBackgroundRole(QPalette::Base);
  auto* panel = new QVBoxLayout(panel_);
  panel->setContentsMargins(Spacing::lg, Spacing::sm, Spacing::lg, Spacing::lg);
  panel->setSpacing(Spacing::md);
  auto* summary = new FaqInlineLabel(QStringLiteral("help-faq-short-") + id, entry.summary, true, panel_);
  summary->setProperty("textRole", "label");
  panel->addWidget(summary);

  auto* buttons = new QWidget(panel_);
  auto* flow = new FlowLayout(Spacing::sm, Spacing::sm, buttons);
  flow->setContentsMargins(0, 0, 0, 0);
  const auto addAction = [&](const std::string& actionId, const std::string& label, const FaqPath* path) {
    auto* button = new HelpActionButton(QStringLiteral("help-faq-action-") + qs(actionId), actionId, qs(label),
                                        IconName::arrowForward, buttons);
    // The pointer itself is captured, not the path it points to; null stands for the entry's own
    // action.
    connect(button, &QPushButton::clicked, this, [this, path] { actions_.openEntry(entry_, path); });
    flow->addWidget(button);
    actionButtons_.push_back(button);
  };
  // An entry without paths gets one button under its own id; otherwise each path gets one, so
  // entry "a" with path "b" gives the action id "a-b".
  if (entry.paths.empty()) {
    addAction(entry.id, entry.actionLabel, nullptr);
  } else {
    for (const FaqPath& path : entry.paths) addAction(entry.id + "-" + path.id, path.actionLabel, &path);
  }
  panel->addWidget(buttons);

  detailToggle_ = new QPushButton(panel_);
  detailToggle_->setObjectName(QStringLiteral("help-faq-detail-") + id);
  setStyleProperty(*detailToggle_, "variant", QStringLiteral("text"));
  connect(detailToggle_, &QPushButton::clicked, this, [this] { actions_.toggleDetail(); });
  panel->addWidget(detailToggle_, 0, Qt::AlignLeft);

  detail_ = buildDetail(panel_);
  panel->addWidget(detail_);
  column->addWidget(panel_);
  // shown_ is still empty here, so even a default input differs from it and is applied: the row
  // starts collapsed, with the detail hidden.
  setInput({});
}

QWidget* FaqQuestionRow::buildDetail(QWidget* parent) {
  const QString id = qs(entry_.id);
  auto* detail = new QWidget(parent);
  auto* column = new QVBoxLayout(detail);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::sm);
  column->addWidget(answerLabel(QStringLiteral("help-faq-answer-") + id, entry_.answer, detail));
  // Paths take precedence: an entry that has them returns from this branch, and its items and
  // followUp are not shown.
  if (!entry_.paths.empty()) {
    for (const FaqPath& path : entry_.paths) {
      const QString pathKey = id + QStringLiteral("-") + qs(path.id);
      column->addSpacing(Spacing::sm);
      auto* title = new FaqInlineLabel(QStringLiteral("help-faq-path-title-") + pathKey, path.title, true, detail);
      title->setProperty("weight", "semibold");
      column->addWidget(title);
      column->addWidget(answerLabel(QStringLiteral("help-faq-path-") + pathKey, path.description, detail));
      if (!path.steps.empty()) {
        // Joining both ids keeps the keys of lists in different paths of one entry apart.
        column->addWidget(stepList(entry_.id + "-" + path.id, path.steps, path.listStyle, detail));
      }
    }
    return detail;
  }
  if (!entry_.items.empty()) column->addWidget(stepList(entry_.id, entry_.items, entry_.listStyle, detail));
  if (entry_.followUp) {
    column->addSpacing(2);
    column->addWidget(answerLabel(QStringLiteral("help-faq-answer-follow-up-") + id, *entry_.followUp, detail));
  }
  return detail;
}

void FaqQuestionRow::setInput(const FaqQuestionInput& input) {
  // The page passes an input on every sync, so an unchanged one returns before it touches text,
  // icons or layout.
  if (shown_ == input) return;
  shown_ = input;
  question_->setChecked(input.expanded);
  chevron_->setIconName(input.expanded ? IconName::chevronUp : IconName::chevronDown);
  panel_->setVisible(input.expanded);
  detailToggle_->setVisible(input.showDetailToggle);
  const QString toggleText = input.showDetail ? QStringLiteral("Less detail") : QStringLiteral("More detail");
  detailToggle_->setText(toggleText);
  // A screen reader announces this name, so it has to change together with the visible text.
  detailToggle_->setAccessibleName(toggleText);
  detailToggle_->setIcon(icon(input.showDetail ? IconName::chevronUp : IconName::chevronDown, QPalette::Highlight, 18));
  // detail_ lies inside panel_, so showDetail has no visible effect until expanded is set as well;
  // the toggle's text still follows it.
  detail_->setVisible(input.showDetail);
  for (HelpActionButton* button : actionButtons_) button->showOpening(input.openingActionId);
}

void FaqQuestionRow::setDividerShown(bool shown) {
  divider_->setVisible(shown);
}

}  // namespace kestrova::ui
