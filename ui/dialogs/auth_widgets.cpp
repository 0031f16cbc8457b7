/*
 * Builds the small widgets that account forms are put together from: a live password checklist, an
 * error banner, a labelled field with validation, and a button with a busy state. The checklist
 * and the form field both follow a QLineEdit through its signals, but the checklist watches a
 * field it was given, while FormField creates its own. Child widgets are owned through Qt's parent
 * tree, so the stored pointers are plain references into it.
 */
#include "ui/dialogs/auth_widgets.h"

#include <QAction>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>

#include "app/services/account/account_validators.h"
#include "ui/controls/icon_glyph.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {

PasswordRequirementsChecklist::PasswordRequirementsChecklist(QLineEdit* field, QWidget* parent)
    : QWidget(parent), field_(field) {
  setObjectName(QStringLiteral("password-requirements-checklist"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::xs);
  for (const app::PasswordRequirement& requirement : app::passwordRequirements()) {
    auto* line = new QWidget;
    line->setObjectName(QString::fromUtf8(requirement.label));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Spacing::sm);
    auto* mark = new IconGlyph(IconName::circleOutline, 16);
    mark->setFixedSize(16, 16);
    row->addWidget(mark);
    auto* label = plainLabel(QString::fromUtf8(requirement.label));
    label->setProperty("textRole", "small");
    label->setMinimumWidth(0);
    // An ignored width hint lets a long label shrink with the form instead of forcing it wider.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(label, 1);
    column->addWidget(line);
    // Marks are stored in the order of app::passwordRequirements(), because refresh() pairs the
    // two lists by index.
    icons_.push_back(mark);
  }
  connect(field_, &QLineEdit::textChanged, this, &PasswordRequirementsChecklist::refresh);
  // textChanged fires only on later changes, so text already in the field needs this first pass.
  refresh();
}

void PasswordRequirementsChecklist::refresh() {
  const std::string text = field_->text().toStdString();
  const auto& requirements = app::passwordRequirements();
  for (std::size_t i = 0; i < requirements.size(); ++i) {
    const bool met = requirements[i].test(text);
    // The row widget became the mark's parent through its layout, so the property lands on the
    // whole line.
    icons_[i]->parentWidget()->setProperty("met", met);
    icons_[i]->setIconName(met ? IconName::checkCircleFilled : IconName::circleOutline);
    icons_[i]->setColorRole(met ? QPalette::Highlight : QPalette::Mid);
  }
}

AuthErrorBanner::AuthErrorBanner(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("auth-error-banner"));
  setProperty("surface", "errorContainer");
  // Lets a style sheet paint the background of this widget.
  setAttribute(Qt::WA_StyledBackground);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(Spacing::md, Spacing::sm, Spacing::md, Spacing::sm);
  row->setSpacing(Spacing::sm);
  auto* mark = new IconGlyph(IconName::error, 20);
  // The error colour of the scheme in use, which reads on its error container.
  mark->setProperty("textRole", "error");
  row->addWidget(mark, 0, Qt::AlignTop);
  text_ = plainLabel();
  text_->setObjectName(QStringLiteral("auth-error-message"));
  text_->setWordWrap(true);
  row->addWidget(text_, 1);
}

void AuthErrorBanner::setMessage(const QString& message) {
  text_->setText(message);
}

FormField::FormField(const QString& label, const QString& key, bool password, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::xs);
  auto* caption = plainLabel(label);
  column->addWidget(caption);
  edit_ = new QLineEdit;
  edit_->setObjectName(key);
  edit_->setAccessibleName(label);
  caption->setBuddy(edit_);
  column->addWidget(edit_);
  error_ = plainLabel();
  error_->setObjectName(key + QStringLiteral("-error"));
  error_->setProperty("textRole", "error");
  error_->setWordWrap(true);
  error_->hide();
  column->addWidget(error_);
  if (password) {
    eye_ = edit_->addAction(QIcon(), QLineEdit::TrailingPosition);
    eye_->setObjectName(key + QStringLiteral("-visibility"));
    // The argument is the state to switch to: while the text is readable the mode is Normal, so
    // true is passed and the text is hidden again.
    connect(eye_, &QAction::triggered, this, [this] { setObscured(edit_->echoMode() == QLineEdit::Normal); });
    setObscured(true);
  }
  // textEdited reports typing only, not setText() or clear(). Validation runs before edited() is
  // emitted, so a listener already sees the current message and result.
  connect(edit_, &QLineEdit::textEdited, this, [this] {
    touched_ = true;
    validate();
    emit edited();
  });
  connect(edit_, &QLineEdit::returnPressed, this, &FormField::submitted);
}

// Needs eye_, which exists only for password fields; the constructor calls it only in that branch.
void FormField::setObscured(bool obscured) {
  edit_->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
  // The open eye offers to show the hidden text; the crossed-out eye to hide it again.
  eye_->setIcon(icon(obscured ? IconName::visibility : IconName::visibilityOff, QPalette::WindowText));
  eye_->setToolTip(obscured ? tr("Show password") : tr("Hide password"));
}

bool FormField::validate() {
  touched_ = true;
  // A field without a validator counts as valid: the message stays empty and the result is true.
  const std::optional<QString> message = validator_ ? validator_(edit_->text()) : std::nullopt;
  error_->setText(message.value_or(QString()));
  error_->setVisible(message.has_value());
  return !message;
}

void FormField::reset() {
  // clear() emits no textEdited, so emptying the field does not run the validator and bring up a
  // message for the empty text.
  edit_->clear();
  touched_ = false;
  error_->hide();
}

PrimaryButton::PrimaryButton(const QString& label, const QString& key, QWidget* parent)
    : QPushButton(label, parent), label_(label) {
  setObjectName(key);
  setProperty("variant", "filled");
  setMinimumHeight(36);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(Spacing::xl, 0, Spacing::xl, 0);
  bar_ = new QProgressBar;
  // An equal minimum and maximum of 0 makes QProgressBar show a moving busy indicator instead of a
  // percentage.
  bar_->setRange(0, 0);
  bar_->setTextVisible(false);
  bar_->setFixedHeight(4);
  bar_->hide();
  layout->addWidget(bar_);
}

void PrimaryButton::setLabel(const QString& label) {
  label_ = label;
  // While busy the new label is only stored; setBusy(false) puts it on the button.
  if (!busy_) setText(label);
}

void PrimaryButton::setBusy(bool busy) {
  busy_ = busy;
  setText(busy ? QString() : label_);
  bar_->setVisible(busy);
}

QLabel* makeHeading(const QString& text) {
  auto* heading = plainLabel(text);
  heading->setProperty("textRole", "headline");
  return heading;
}

}  // namespace kestrova::ui
