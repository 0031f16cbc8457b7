/*
 * Keeps a row of card boxes matched to a list of chips. setChips trims or grows the boxes at the
 * end until the counts agree, then rewrites the labels by position, so a box belongs to a place in
 * the row and not to a particular chip. The last list is kept in shown_, and an equal list returns
 * before any widget is touched.
 */
#include "ui/results/projection_insight_strip.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/controls/flow_layout.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/style_property.h"

namespace kestrova::ui {
namespace {

QLabel* chipLabel(const char* role, QWidget* parent) {
  auto* label = plainLabel(parent);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  if (role != nullptr) label->setProperty("textRole", role);
  return label;
}

// Shows the text, or hides the label with no text left in it.
void showText(QLabel& label, const std::optional<std::string>& text) {
  label.setText(text ? QString::fromStdString(*text) : QString());
  label.setVisible(text.has_value());
}

}  // namespace

struct ProjectionInsightStrip::Chip {
  QFrame* box;
  QLabel* label;
  QLabel* value;
  // The change against the saved plan, bold in the gain or loss colour, or else the note.
  QLabel* change;
  QLabel* note;
};

ProjectionInsightStrip::ProjectionInsightStrip(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("projection-insight-strip"));
  auto* flow = new FlowLayout(Spacing::sm, Spacing::sm, this);
  flow->setContentsMargins(0, 0, 0, 0);
}

// Defined here because destroying chips_ needs the full Chip type, which the header only declares.
ProjectionInsightStrip::~ProjectionInsightStrip() = default;

void ProjectionInsightStrip::setChips(const std::vector<ProjectionInsightChip>& chips) {
  if (chips == shown_) return;
  while (chips_.size() > chips.size()) {
    // The layout and the four labels are children of the box and go with it, so the Chip's
    // pointers dangle until the pop on the next line.
    delete chips_.back().box;
    chips_.pop_back();
  }
  while (chips_.size() < chips.size()) {
    auto* box = new QFrame(this);
    box->setProperty("card", true);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 8, 12, 8);
    Chip chip{box, chipLabel("small", box), chipLabel("label", box), chipLabel(nullptr, box), chipLabel("small", box)};
    chip.change->setProperty("weight", "bold");
    for (QLabel* label : {chip.label, chip.value, chip.change, chip.note}) column->addWidget(label);
    layout()->addWidget(box);
    chips_.push_back(chip);
  }
  for (size_t i = 0; i < chips.size(); ++i) {
    const ProjectionInsightChip& shown = chips[i];
    const Chip& chip = chips_[i];
    chip.label->setText(QString::fromStdString(shown.label));
    chip.value->setText(QString::fromStdString(shown.value));
    showText(*chip.change, shown.change);
    showText(*chip.note, shown.change ? std::nullopt : shown.note);
    // Text that opens with '-' takes the negative tone and other text, such as "+$35K", the
    // positive one.
    if (shown.change) setStyleProperty(*chip.change, "tone", shown.change->starts_with('-') ? "negative" : "positive");
  }
  shown_ = chips;
}

}  // namespace kestrova::ui
