/*
 * Builds the recurring pieces of pages: a scrolling column, a loading bar, titled sections, metric
 * tiles, a hint with its explanation, and the Save and Cancel pair. The functions return a widget
 * for the caller to place, and centredPageColumn also sets the caller's layout pointer, where the
 * content goes. For forms, attachDirtyFormListeners calls back on each edit, and the form then
 * tells DirtyFormActions through setState whether Save may be pressed.
 */
#include "ui/controls/layout_blocks.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

#include "ui/controls/flow_layout.h"
#include "ui/text/plain_label.h"
#include "ui/text/plain_text.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {

QWidget* centredPageColumn(const QString& key, QVBoxLayout*& column, QWidget* parent) {
  constexpr int maxColumnWidth = 1040;
  auto* scroll = new QScrollArea(parent);
  scroll->setObjectName(key);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  // Content wider than the view gets no bar to reach it, so what goes in the column has to wrap or
  // shrink.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* canvas = new QWidget;
  auto* centring = new QHBoxLayout(canvas);
  centring->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::xl);
  auto* holder = new QWidget(canvas);
  holder->setMaximumWidth(maxColumnWidth);
  // The holder alone has a stretch factor, so it takes the width until its maximum; the two
  // spacers share what is left. With 1400 inside the margins, 360 remain, 180 on each side.
  centring->addStretch(0);
  centring->addWidget(holder, 1);
  centring->addStretch(0);
  column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::xl);
  // The scroll area takes ownership of the canvas, which was made without a parent. The canvas
  // needs its layout by now, or it may not show.
  scroll->setWidget(canvas);
  return scroll;
}

QWidget* pageLoadingIndicator(const QString& key, QWidget* parent) {
  auto* holder = new QWidget(parent);
  auto* centred = new QVBoxLayout(holder);
  auto* busy = new QProgressBar(holder);
  // The key names the bar, not the holder that is returned.
  busy->setObjectName(key);
  busy->setAccessibleName(QStringLiteral("Loading"));
  // An empty range makes the bar show a busy state instead of a share done.
  busy->setRange(0, 0);
  busy->setTextVisible(false);
  busy->setFixedWidth(160);
  centred->addWidget(busy, 0, Qt::AlignCenter);
  return holder;
}

QWidget* inlineSection(const QString& title, const std::optional<QString>& description, QWidget* child,
                       QWidget* parent) {
  auto* section = new QWidget(parent);
  auto* layout = new QVBoxLayout(section);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* heading = plainLabel(title, section);
  heading->setProperty("textRole", "title");
  layout->addWidget(heading);
  // Only a missing description leaves the label out; an empty string still adds one.
  if (description) {
    auto* text = plainLabel(*description, section);
    text->setProperty("textRole", "small");
    text->setWordWrap(true);
    layout->addWidget(text);
  }
  if (child) layout->addWidget(child);
  return section;
}

MetricTile::MetricTile(const QString& label, const QString& value, const std::optional<QString>& caption, int minWidth,
                       QWidget* parent)
    : QWidget(parent), value_(plainLabel(value, this)) {
  setMinimumWidth(minWidth);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* name = plainLabel(label, this);
  name->setProperty("textRole", "muted");
  layout->addWidget(name);
  value_->setProperty("textRole", "headline");
  value_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // value_ was created before the name, but the order of adding decides: name, value, caption from
  // the top.
  layout->addWidget(value_);
  if (caption) {
    auto* note = plainLabel(*caption, this);
    note->setProperty("textRole", "small");
    layout->addWidget(note);
  }
}

QWidget* metricRow(const std::vector<MetricTile*>& tiles, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new FlowLayout(48, 24, row);
  for (MetricTile* tile : tiles) layout->addWidget(tile);
  return row;
}

InfoHint::InfoHint(const QString& text, const QString& explanation, QWidget* parent)
    : QWidget(parent), info_(new QPushButton(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* label = plainLabel(text, this);
  label->setProperty("textRole", "small");
  label->setWordWrap(true);
  layout->addWidget(label, 0, Qt::AlignTop);
  info_->setProperty("variant", "icon");
  info_->setIcon(icon(IconName::help, QPalette::PlaceholderText, 16));
  info_->setToolTip(plainToolTip(explanation));
  // Read out as the hint it explains, with the explanation after it.
  info_->setAccessibleName(text);
  // Takes the explanation as given, not the form that plainToolTip made for the tool tip.
  info_->setAccessibleDescription(explanation);
  info_->setFlat(true);
  // A tool tip otherwise waits for the pointer to rest on the button; a click, also from the
  // keyboard, shows the same text at once. showText wants global coordinates, hence the mapping.
  connect(info_, &QPushButton::clicked, this, [this, explanation] {
    QToolTip::showText(info_->mapToGlobal(info_->rect().bottomLeft()), info_->toolTip(), info_);
  });
  layout->addWidget(info_, 0, Qt::AlignTop);
}

DirtyFormActions::DirtyFormActions(std::function<void()> onSave, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent),
      save_(new QPushButton(QStringLiteral("Save"), this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)) {
  auto* layout = new FlowLayout(8, 8, this);
  save_->setProperty("variant", "filled");
  layout->addWidget(save_);
  layout->addWidget(cancel_);
  connect(save_, &QPushButton::clicked, this, [onSave = std::move(onSave)] {
    // Calling an empty std::function throws, so a form may pass none and the button then does
    // nothing.
    if (onSave) onSave();
  });
  connect(cancel_, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] {
    if (onCancel) onCancel();
  });
  // A new form has no edits, so Save starts disabled; Cancel stays enabled in every state.
  setState(false, false);
}

void DirtyFormActions::setState(bool isDirty, bool canSave) {
  // Both are needed: an edited form that cannot be saved keeps Save disabled, and so does a valid
  // one without edits.
  save_->setEnabled(isDirty && canSave);
}

void attachDirtyFormListeners(const std::vector<TextController*>& controllers, QObject* owner,
                              const std::function<void()>& listener) {
  for (TextController* controller : controllers) {
    // The new text is dropped, so the listener has to read the controllers itself. With owner as
    // the context, the connection ends when either side is destroyed. Attaching twice calls the
    // listener twice for each change.
    QObject::connect(controller, &TextController::textChanged, owner, [listener](const QString&) { listener(); });
  }
}

void detachDirtyFormListeners(const std::vector<TextController*>& controllers, QObject* owner) {
  // A lambda cannot be named again to disconnect it, so this cuts every connection from the
  // controller to owner, including those made elsewhere.
  for (TextController* controller : controllers) QObject::disconnect(controller, nullptr, owner, nullptr);
}

}  // namespace kestrova::ui
