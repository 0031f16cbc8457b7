/*
 * Puts a muted lead text and an icon button in one wrapping row and turns each click into a
 * pressed signal carrying the question given at construction.
 */
#include "ui/results/solver_prompt.h"

#include <QLabel>
#include <QPushButton>

#include "ui/controls/flow_layout.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {

SolverPrompt::SolverPrompt(app::SolverQuestion question, const QString& leadText, const QString& buttonText,
                           QWidget* parent)
    : QWidget(parent) {
  // The two wrap onto a second line when space is short.
  auto* row = new FlowLayout(Spacing::sm, Spacing::xs, this);
  row->setContentsMargins(0, 0, 0, 0);
  auto* lead = plainLabel(leadText, this);
  lead->setProperty("textRole", "muted");
  lead->setMinimumHeight(36);
  row->addWidget(lead);
  auto* button = new QPushButton(icon(IconName::analyticsBars, QPalette::Highlight, 18), buttonText, this);
  button->setIconSize(QSize(18, 18));
  button->setProperty("variant", "text");
  // The name ends in the question's JSON name, so prompts for different questions can be told
  // apart.
  button->setObjectName(QStringLiteral("solver-prompt-") +
                        QString::fromUtf8(app::jsonName(question).data(), app::jsonName(question).size()));
  // The question is captured by value because the constructor's parameter is gone when a click
  // arrives.
  connect(button, &QPushButton::clicked, this, [this, question] { emit pressed(question); });
  row->addWidget(button);
}

}  // namespace kestrova::ui
