/*
 * Draws a sample solver answer from fixed texts: a header with a badge, a value circle, a headline
 * and two rows of chips. The constructor does all the work, and two helpers build the chips and
 * the rows that wrap them. For assistive technology the whole frame is one node with a single
 * sentence, so the names and descriptions of its parts are cleared at the end.
 */
#include "ui/pages/solver/example_answer_preview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/controls/flow_layout.h"
#include "ui/controls/icon_glyph.h"
#include "ui/controls/one_accessible_node.h"
#include "ui/pages/solver/solver_value_circle.h"
#include "ui/pages/solver/solver_widgets.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

// An icon and a short text in a notice frame. The text does not wrap, so a chip keeps to one line
// and it is the row around it that breaks when space is short.
QWidget* exampleChip(IconName name, const QString& text, QWidget* parent) {
  auto* chip = new QFrame(parent);
  chip->setProperty("surface", "notice");
  auto* row = new QHBoxLayout(chip);
  row->setContentsMargins(Spacing::sm, Spacing::xs, Spacing::sm, Spacing::xs);
  row->setSpacing(Spacing::xs);
  auto* mark = new IconGlyph(name, 16, chip);
  mark->setProperty("textRole", "muted");
  row->addWidget(mark);
  auto* label = roleLabel(text, "muted", chip);
  label->setWordWrap(false);
  row->addWidget(label);
  return chip;
}

// Lays the items out in a flow, with the same gap between items and between lines.
QWidget* wrappingRow(std::initializer_list<QWidget*> items, QWidget* parent) {
  auto* host = new QWidget(parent);
  auto* flow = new FlowLayout(Spacing::sm, Spacing::sm, host);
  flow->setContentsMargins(0, 0, 0, 0);
  for (QWidget* item : items) {
    // The chips are created with the preview as parent; from here the row owns them and they are
    // deleted with it.
    item->setParent(host);
    flow->addWidget(item);
  }
  return host;
}

}  // namespace

ExampleAnswerPreview::ExampleAnswerPreview(QWidget* parent) : QFrame(parent) {
  // One node for assistive technology, read as the sentence below and never as its parts.
  announceAsOneNode(*this);
  setObjectName(QStringLiteral("solver-example-answer"));
  setProperty("surface", "notice");
  // There is nothing to operate here, so keyboard focus passes the preview by.
  setFocusPolicy(Qt::NoFocus);
  // Says first that this is an example, so that a listener does not take the date for their own
  // result.
  setAccessibleName(
      QStringLiteral("Example answer, not your result. Shows what this page produces: a retirement "
                     "date, how it was judged, and nearby dates that pass or fail."));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(Spacing::lg, Spacing::lg, Spacing::lg, Spacing::lg);
  column->setSpacing(Spacing::md);
  auto* header = new QHBoxLayout;
  auto* title = roleLabel(QStringLiteral("What an answer looks like"), "muted", this);
  title->setProperty("weight", "semibold");
  header->addWidget(title, 1);
  auto* badge = roleLabel(QStringLiteral("Example"), "small", this);
  badge->setObjectName(QStringLiteral("solver-example-badge"));
  badge->setWordWrap(false);
  badge->setProperty("weight", "bold");
  header->addWidget(badge, 0, Qt::AlignTop);
  column->addLayout(header);
  auto* circle = new SolverValueCircle(this);
  circle->setObjectName(QStringLiteral("solver-example-value-circle"));
  circle->display(QStringLiteral("2040-01"), QStringLiteral("retirement date"), QStringLiteral("age 60y 0m"), false,
                  false);
  column->addWidget(circle, 0, Qt::AlignHCenter);
  auto* headline = roleLabel(QStringLiteral("You can retire around 2040-01"), "muted", this);
  headline->setProperty("weight", "semibold");
  column->addWidget(headline);
  column->addWidget(
      roleLabel(QStringLiteral("Measured across 500 simulated market paths, against a 90% required success rate."),
                "muted", this));
  QWidget* nearby =
      wrappingRow({exampleChip(IconName::checkCircleFilled, QStringLiteral("2040-02 · 90.6% success"), this),
                   exampleChip(IconName::error, QStringLiteral("2039-12 · 89.4% success"), this)},
                  this);
  nearby->setObjectName(QStringLiteral("solver-example-nearby"));
  column->addWidget(nearby);
  column->addWidget(wrappingRow({exampleChip(IconName::checkCircleFilled, QStringLiteral("Meets all conditions"), this),
                                 exampleChip(IconName::error, QStringLiteral("Does not meet all conditions"), this)},
                                this));
  // One node for assistive technology: its parts say nothing of their own.
  for (QWidget* part : findChildren<QWidget*>()) part->setAccessibleName(QString());
  for (QLabel* part : findChildren<QLabel*>()) part->setAccessibleDescription(QString());
}

}  // namespace kestrova::ui
