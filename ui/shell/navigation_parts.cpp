/*
 * Draws the shell's navigation in two forms, a full sidebar that lists the plans and a narrow rail
 * of icons, and reports clicks through ShellCallbacks. A click does not change the selection by
 * itself: it goes to a callback, and the new state comes back through render(), which updates the
 * existing widgets. Plan tiles come and go with the list, while the destination buttons are made
 * once in the constructors. When the tiles change, the sidebar also rebuilds its arrow-key order,
 * since that order runs through them.
 */
#include "ui/shell/navigation_parts.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/controls/arrow_key_focus.h"
#include "ui/controls/enter_key_click.h"
#include "ui/controls/menu_button.h"
#include "ui/controls/widget_discard.h"
#include "ui/text/plain_label.h"
#include "ui/text/plain_text.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

constexpr int entryHeight = 40;

// The switch has no default case, so a compiler that warns about unhandled enumerators points here
// when a destination is added. The return after it covers values outside the enumeration.
IconName destinationIcon(ShellDestination destination) {
  switch (destination) {
    case ShellDestination::dashboard: return IconName::dashboard;
    case ShellDestination::currentFinancials: return IconName::wallet;
    case ShellDestination::history: return IconName::history;
    case ShellDestination::solver: return IconName::findAnswers;
    case ShellDestination::planWorkspace: return IconName::workspace;
    case ShellDestination::help: return IconName::help;
    case ShellDestination::settings: return IconName::settings;
  }
  return IconName::dashboard;
}

// The button shows no text, so the tip doubles as its accessible name. The icon size is a default
// that a caller may override, as the rail does.
QToolButton* iconButton(IconName name, const QString& tip, const QString& key, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(key);
  button->setIcon(icon(name, QPalette::WindowText));
  button->setIconSize(QSize(20, 20));
  button->setToolTip(plainToolTip(tip));
  button->setAccessibleName(tip);
  button->setCursor(Qt::PointingHandCursor);
  clickOnEnter(*button);
  return button;
}

QFrame* selectionBar(const QString& key, QWidget* parent) {
  auto* bar = new QFrame(parent);
  bar->setObjectName(key);
  bar->setProperty("selectionBar", true);
  return bar;
}

}  // namespace

SidebarButton::SidebarButton(IconName iconName, const QString& label, const QString& selectedKey, QWidget* parent)
    : QAbstractButton(parent), iconName_(iconName), selectionBar_(selectionBar(selectedKey, this)) {
  setObjectName(QStringLiteral("sidebar-") + labelSlug(label));
  setText(label);
  setAccessibleName(label);
  setCursor(Qt::PointingHandCursor);
  // The focus ring is for keyboard users: a click does not bring it.
  setFocusPolicy(Qt::TabFocus);
  clickOnEnter(*this);
  // No layout manages the bar, so it is placed by hand: 8 pixels down and 40 - 16 = 24 high, which
  // centres it in an entry 40 pixels high.
  selectionBar_->setGeometry(0, 8, 4, entryHeight - 16);
  selectionBar_->hide();
}

void SidebarButton::setSelected(bool selected) {
  selected_ = selected;
  selectionBar_->setVisible(selected);
  // The fill, the ink and the font weight all depend on selected_ in paintEvent, so showing the
  // bar alone would leave them stale.
  update();
}

// QAbstractButton supplies no size hint of its own; without this one the layout would not know the
// height the bar was placed for.
QSize SidebarButton::sizeHint() const {
  return {200, entryHeight};
}

void SidebarButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPalette& pal = palette();
  const QRect pill = rect().adjusted(Spacing::sm, 2, -Spacing::sm, -2);
  // Selection wins over hover: a selected entry keeps the stronger tint under the mouse, and the
  // fainter one is for unselected entries.
  if (selected_ || underMouse()) {
    QColor fill = pal.color(QPalette::Highlight);
    fill.setAlphaF(selected_ ? 0.14f : 0.06f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(pill, 10, 10);
  }
  if (hasFocus()) {
    p.setPen(QPen(pal.color(QPalette::Highlight), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(pill, 10, 10);
  }
  const QColor ink = selected_ ? pal.color(QPalette::Highlight) : pal.color(QPalette::WindowText);
  // Centred vertically: at a height of 40 the 20 pixel icon starts at y = 10. The text below
  // starts after the same icon width with a medium gap on either side.
  ui::icon(iconName_, ink).paint(&p, QRect(pill.left() + Spacing::md, (height() - 20) / 2, 20, 20));
  QFont f = font();
  f.setWeight(selected_ ? QFont::DemiBold : QFont::Normal);
  p.setFont(f);
  p.setPen(ink);
  p.drawText(pill.adjusted(Spacing::md + 20 + Spacing::md, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}

PlanNavTile::PlanNavTile(const QString& planId, const ShellCallbacks& callbacks, QWidget* parent)
    : ClickableArea(parent, 10), planId_(planId), row_(new QHBoxLayout(this)) {
  setObjectName(QStringLiteral("plan-nav-") + planId_);
  // The callback and the id are copied into the connection, so the tile does not depend on the
  // lifetime of the caller's ShellCallbacks, nor does it see later changes to it.
  connect(this, &QAbstractButton::clicked, this, [open = callbacks.openPlan, id = planId_] {
    if (open) open(id);
  });
  row_->setContentsMargins(Spacing::md, Spacing::xs + 2, Spacing::xs, Spacing::xs + 2);
  row_->setSpacing(Spacing::sm);
  auto* text = new QVBoxLayout;
  text->setSpacing(2);
  name_ = plainLabel(this);
  name_->setObjectName(QStringLiteral("plan-nav-name"));
  dates_ = plainLabel(this);
  dates_->setProperty("textRole", "small");
  text->addWidget(name_);
  text->addWidget(dates_);
  row_->addLayout(text, 1);

  more_ = iconButton(IconName::moreVertical, QString::fromUtf8(Texts::moreActions),
                     QStringLiteral("plan-nav-more-") + planId_, this);
  auto* menu = new QMenu(more_);
  // Capturing by reference is fine here because the helper is used only within the constructor.
  // The inner handler outlives it and therefore copies the callback, the action and the id.
  const auto add = [&](const char* label, PlanTileAction action) {
    QAction* entry = menu->addAction(QString::fromUtf8(label));
    connect(entry, &QAction::triggered, this, [callback = callbacks.planAction, action, id = planId_] {
      if (callback) callback(action, id);
    });
    return entry;
  };
  // Kept because render() changes its label. The action sent stays PlanTileAction::setDefault even
  // when the label offers to clear the default, so the receiver of the callback has to tell the
  // two apart.
  defaultAction_ = add(Texts::setAsDefault, PlanTileAction::setDefault);
  add(Texts::answerAQuestion, PlanTileAction::solve);
  add(Texts::duplicate, PlanTileAction::duplicate);
  add(Texts::deleteAction, PlanTileAction::remove);
  setInstantMenu(*more_, menu);
  row_->addWidget(more_, 0, Qt::AlignVCenter);
}

void PlanNavTile::render(const ShellPlanEntry& plan, bool selected, bool isDefault) {
  setAccessibleName(plan.name);
  showSelected(selected);
  // Starts from the tile's own font each time, so a plan that stops being the default loses its
  // bold again.
  QFont nameFont = font();
  nameFont.setBold(isDefault);
  name_->setFont(nameFont);
  const QString shown = isDefault ? plan.name + QStringLiteral(" *") : plan.name;
  // The font must be set before this line: bold text is wider, and the name is cut to 170 pixels
  // by the metrics of the label's current font. The accessible name above keeps the full name.
  name_->setText(name_->fontMetrics().elidedText(shown, Qt::ElideRight, 170));
  name_->setToolTip(isDefault ? QString::fromUtf8(Texts::defaultPlan) : QString());
  dates_->setText(plan.dateRange);
  defaultAction_->setText(QString::fromUtf8(isDefault ? Texts::clearDefault : Texts::setAsDefault));
}

// The bar's existence is the tile's selected state; there is no separate flag. paintEvent tests
// the same pointer for the tint.
void PlanNavTile::showSelected(bool selected) {
  if (selected == !selectionBar_.isNull()) return;
  update();
  if (!selected) {
    // Deleting the frame also takes it out of the row, and the QPointer turns null by itself, so
    // the next call sees an unselected tile.
    delete selectionBar_;
    return;
  }
  selectionBar_ = selectionBar(QStringLiteral("plan-nav-selected-") + planId_, this);
  selectionBar_->setFixedWidth(4);
  // Index 0 puts the bar to the left of the name. The layout also shows it, which a child added to
  // a visible widget needs.
  row_->insertWidget(0, selectionBar_);
}

void PlanNavTile::paintEvent(QPaintEvent* event) {
  if (selectionBar_) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Highlight);
    fill.setAlphaF(0.14f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), cornerRadius(), cornerRadius());
  }
  // The base class paints last, so that whatever it draws lies over the tint and is not covered by
  // it.
  ClickableArea::paintEvent(event);
}

void PlanNavTile::contextMenuEvent(QContextMenuEvent* event) {
  // The context-menu key opens the plan's actions, as pressing "More actions" does.
  if (event->reason() != QContextMenuEvent::Keyboard) {
    ClickableArea::contextMenuEvent(event);
    return;
  }
  more_->showMenu();
}

Sidebar::Sidebar(const ShellCallbacks& callbacks, QWidget* parent) : QWidget(parent), callbacks_(callbacks) {
  setObjectName(QStringLiteral("expanded-navigation-sidebar"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, Spacing::sm, 0, Spacing::sm);
  column->setSpacing(0);

  // Made without a parent; the scroll area takes ownership in setWidget() below.
  auto* scrolling = new QWidget;
  list_ = new QVBoxLayout(scrolling);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(2);
  for (const ShellDestination d : {ShellDestination::dashboard, ShellDestination::currentFinancials,
                                   ShellDestination::history, ShellDestination::solver}) {
    addDestination(d, scrolling, *list_);
  }

  auto* header = new QHBoxLayout;
  header->setContentsMargins(Spacing::sm, Spacing::md, Spacing::sm, Spacing::xs);
  plansToggle_ = new QToolButton(scrolling);
  plansToggle_->setObjectName(QStringLiteral("plans-collapse-toggle"));
  plansToggle_->setText(QString::fromUtf8(Texts::plans));
  plansToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  plansToggle_->setCursor(Qt::PointingHandCursor);
  plansToggle_->setAccessibleName(plansToggle_->text());
  clickOnEnter(*plansToggle_);
  QFont strong = plansToggle_->font();
  strong.setWeight(QFont::DemiBold);
  plansToggle_->setFont(strong);
  // The click only reports the wish to fold. The chevron and the tiles change when render() is
  // called with the new plansExpanded.
  connect(plansToggle_, &QToolButton::clicked, this, [this] {
    if (callbacks_.togglePlansList) callbacks_.togglePlansList();
  });
  header->addWidget(plansToggle_);
  header->addStretch(1);
  auto* add =
      iconButton(IconName::add, QString::fromUtf8(Texts::newPlan), QStringLiteral("sidebar-new-plan"), scrolling);
  connect(add, &QToolButton::clicked, this, [this] {
    if (callbacks_.createPlan) callbacks_.createPlan();
  });
  header->addWidget(add);
  list_->addLayout(header);

  tilesArea_ = new QWidget(scrolling);
  tiles_ = new QVBoxLayout(tilesArea_);
  tiles_->setContentsMargins(Spacing::sm, 0, Spacing::sm, 0);
  tiles_->setSpacing(2);
  tilesArea_->hide();
  list_->addWidget(tilesArea_);
  // Takes up the spare height, so that the entries stay together at the top when the list is
  // shorter than the view.
  list_->addStretch(1);

  auto* scroller = new QScrollArea(this);
  scroller->setWidget(scrolling);
  scroller->setWidgetResizable(true);
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller->setProperty("transparent", true);
  // Its entries take the focus; the list itself is no stop of its own.
  scroller->setFocusPolicy(Qt::NoFocus);
  column->addWidget(scroller, 1);
  // Help and settings go into the outer column, outside the scroll area, and so stay in view
  // however long the list of plans is.
  addDestination(ShellDestination::help, this, *column);
  addDestination(ShellDestination::settings, this, *column);
  // renderPlans() links again only when the tiles differ from linkedTiles_, which starts empty.
  // Without this call a sidebar that never shows a plan would have no arrow-key links.
  linkEntries({});
}

SidebarButton* Sidebar::addDestination(ShellDestination destination, QWidget* owner, QVBoxLayout& layout) {
  const QString label = destinationLabel(destination);
  auto* button = new SidebarButton(destinationIcon(destination), label,
                                   QStringLiteral("sidebar-selected-") + labelSlug(label), owner);
  connect(button, &QAbstractButton::clicked, this, [this, destination] {
    if (callbacks_.openDestination) callbacks_.openDestination(destination);
  });
  layout.addWidget(button);
  // The order of these calls matters: linkEntries() walks destinations_ from first to last and
  // relies on help being among them.
  destinations_.emplace_back(destination, button);
  return button;
}

void Sidebar::render(const ShellViewModel& model, bool plansExpanded) {
  // With planWorkspace as the destination no button here matches, and the selection shows on a
  // plan's tile instead.
  for (const auto& [destination, button] : destinations_) button->setSelected(model.destination == destination);
  plansToggle_->setIcon(
      icon(plansExpanded ? IconName::chevronDown : IconName::chevronRight, QPalette::PlaceholderText));
  showEmptyListNote(model, plansExpanded);
  renderPlans(model, plansExpanded);
}

void Sidebar::showEmptyListNote(const ShellViewModel& model, bool plansExpanded) {
  // Only a loaded list that can be saved to invites a first plan.
  const bool invite = model.plansState == ShellViewModel::PlansState::loaded && !model.dataLocked;
  // The note needs an open section without plans. Locked data then gives the locked text whatever
  // the loading state; unlocked data gives the invitation once loaded, and nothing before that.
  if (!plansExpanded || !model.plans.empty() || !(invite || model.dataLocked)) {
    discardWidget(emptyListNote_);
    return;
  }
  if (!emptyListNote_) {
    // The parent is the scrolled widget and not tilesArea_, because tilesArea_ is hidden exactly
    // when no plans are listed and would hide the note with it.
    emptyListNote_ = plainLabel(tilesArea_->parentWidget());
    emptyListNote_->setProperty("textRole", "small");
    emptyListNote_->setWordWrap(true);
    emptyListNote_->setContentsMargins(Spacing::lg, Spacing::xs, Spacing::lg, Spacing::xs);
    // Under the plans section's header, where the tiles start.
    list_->insertWidget(list_->indexOf(tilesArea_), emptyListNote_);
  }
  // Set on every render, since the same label may pass from the invitation to the locked text or
  // back without being made anew.
  emptyListNote_->setObjectName(invite ? QStringLiteral("sidebar-no-plans") : QStringLiteral("sidebar-plans-locked"));
  emptyListNote_->setText(QString::fromUtf8(invite ? Texts::noPlans : Texts::plansLocked));
}

// Finds only tiles now in the layout, so a folded section gives null for a plan that exists in the
// model.
PlanNavTile* Sidebar::tile(const QString& planId) const {
  for (int i = 0; i < tiles_->count(); ++i) {
    auto* shown = qobject_cast<PlanNavTile*>(tiles_->itemAt(i)->widget());
    if (shown && shown->planId() == planId) return shown;
  }
  return nullptr;
}

void Sidebar::renderPlans(const ShellViewModel& model, bool plansExpanded) {
  const std::vector<ShellPlanEntry> none;
  // Folding is treated as an empty list: the tiles are discarded, not hidden, and are made again
  // when the section opens.
  const std::vector<ShellPlanEntry>& listed = plansExpanded ? model.plans : none;
  // Collected first and discarded afterwards, so that the layout's indices do not shift during the
  // loop.
  std::vector<PlanNavTile*> gone;
  for (int i = 0; i < tiles_->count(); ++i) {
    auto* shown = qobject_cast<PlanNavTile*>(tiles_->itemAt(i)->widget());
    const bool stillListed = std::ranges::any_of(listed, [&](const auto& plan) { return plan.id == shown->planId(); });
    if (!stillListed) gone.push_back(shown);
  }
  for (PlanNavTile* shown : gone) discardWidget(shown);
  std::vector<PlanNavTile*> shownTiles;
  for (size_t at = 0; at < listed.size(); ++at) {
    const ShellPlanEntry& plan = listed[at];
    PlanNavTile* shown = tile(plan.id);
    if (!shown) shown = new PlanNavTile(plan.id, callbacks_, tilesArea_);
    const bool selected =
        model.destination == ShellDestination::planWorkspace && model.effectiveSelectedPlanId == plan.id;
    // A copy, because the selected plan may be shown under displayedPlanName while the model's own
    // entry stays as it is.
    ShellPlanEntry entry = plan;
    if (selected && model.displayedPlanName) entry.name = *model.displayedPlanName;
    shown->render(entry, selected, model.defaultPlanId == plan.id);
    // In list order: a tile moves only when the order changed.
    if (tiles_->indexOf(shown) != static_cast<int>(at)) {
      // A new tile has index -1 and so is always inserted. For tiles A, B, C and the list C, A, B,
      // C moves from 2 to 0; A and B then already stand at 1 and 2 and are left alone.
      tiles_->removeWidget(shown);
      tiles_->insertWidget(static_cast<int>(at), shown);
    }
    shownTiles.push_back(shown);
  }
  tilesArea_->setVisible(!listed.empty());
  // Compares the tiles and their order, so a mere change of name or selection keeps the present
  // links.
  if (shownTiles != linkedTiles_) linkEntries(shownTiles);
}

void Sidebar::linkEntries(const std::vector<PlanNavTile*>& shownTiles) {
  linkedTiles_ = shownTiles;
  std::vector<QWidget*> entries;
  for (const auto& [destination, button] : destinations_) {
    // The plans section lies between the last scrolled destination and help, so its toggle is put
    // in just before help. The result is dashboard, current financials, history, solver, toggle,
    // tiles, help, settings.
    if (destination == ShellDestination::help) entries.push_back(plansToggle_);
    entries.push_back(button);
  }
  // Needs the toggle to be in the list, which holds as long as help is a destination; otherwise
  // the search would give the end, and one past that is no valid position.
  const auto tilesAt = std::ranges::find(entries, plansToggle_) + 1;
  entries.insert(tilesAt, shownTiles.begin(), shownTiles.end());
  // The earlier links go first, so that two sets never handle the same keys. On the first call the
  // pointer is null and the delete does nothing.
  delete arrowKeys_;
  arrowKeys_ = linkWithArrowKeys(entries, Qt::Vertical);
}

CompactNavigationRail::CompactNavigationRail(const ShellCallbacks& callbacks, QWidget* parent)
    : QWidget(parent), callbacks_(callbacks), column_(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("compact-navigation-rail"));
  column_->setContentsMargins(0, Spacing::sm, 0, Spacing::sm);
  column_->setSpacing(Spacing::xs);

  struct Destination {
    ShellDestination destination;
    const char* slug;
  };
  const auto addDestination = [this](const Destination& d) {
    addEntry(d.destination, destinationIcon(d.destination), destinationLabel(d.destination),
             QStringLiteral("compact-navigation-") + QLatin1String(d.slug),
             QStringLiteral("compact-navigation-selected-") + QLatin1String(d.slug),
             [this, destination = d.destination] {
               if (callbacks_.openDestination) callbacks_.openDestination(destination);
             });
  };
  for (const Destination d :
       {Destination{ShellDestination::dashboard, "dashboard"},
        Destination{ShellDestination::currentFinancials, "current-financials"},
        Destination{ShellDestination::history, "history"}, Destination{ShellDestination::solver, "solver"}}) {
    addDestination(d);
  }
  auto* divider = new QFrame(this);
  divider->setProperty("divider", true);
  divider->setFixedSize(40, 1);
  column_->addWidget(divider, 0, Qt::AlignHCenter);
  addEntry(ShellDestination::planWorkspace, IconName::workspace, QString::fromUtf8(Texts::createAPlan),
           QStringLiteral("compact-plan-workspace-shortcut"),
           QStringLiteral("compact-navigation-selected-plan-workspace"), [this] {
             // Read at the time of the click, so a single connection follows whatever the latest
             // render() stored.
             if (shortcutPlanId_) {
               if (callbacks_.openPlan) callbacks_.openPlan(*shortcutPlanId_);
             } else if (callbacks_.createPlan) {
               callbacks_.createPlan();
             }
           });
  column_->addStretch(1);
  for (const Destination d :
       {Destination{ShellDestination::help, "help"}, Destination{ShellDestination::settings, "settings"}}) {
    addDestination(d);
  }
  linkEntries();
}

// The order of calls fixes both the place in the column and the arrow-key order. run is called
// without a check and must not be empty; the callers test their callbacks inside it.
void CompactNavigationRail::addEntry(ShellDestination destination, IconName iconName, const QString& tip,
                                     const QString& key, const QString& selectedKey, std::function<void()> run) {
  auto* button = iconButton(iconName, tip, key, this);
  // showSelected() gives the highlight this same 48 by 40 size, so the two have to change
  // together.
  button->setFixedSize(48, 40);
  button->setIconSize(QSize(22, 22));
  connect(button, &QToolButton::clicked, this, [run = std::move(run)] { run(); });
  column_->addWidget(button, 0, Qt::AlignHCenter);
  entries_.push_back({destination, iconName, button, selectedKey, {}});
}

void CompactNavigationRail::linkEntries() {
  std::vector<QWidget*> buttons;
  for (const Entry& entry : entries_) buttons.push_back(entry.button);
  linkWithArrowKeys(buttons, Qt::Vertical);
}

void CompactNavigationRail::render(const ShellViewModel& model) {
  for (Entry& entry : entries_) showSelected(entry, model.destination == entry.destination);
  shortcutPlanId_ = model.effectiveSelectedPlanId;
  // With a selected plan but no displayed name, the label falls back to a general text after "Open
  // ". Without a selected plan it offers to create one, matching what the click does.
  const QString shortcutLabel =
      shortcutPlanId_
          ? QStringLiteral("Open ") + model.displayedPlanName.value_or(QString::fromUtf8(Texts::selectedPlan))
          : QString::fromUtf8(Texts::createAPlan);
  for (const Entry& entry : entries_) {
    if (entry.destination != ShellDestination::planWorkspace) continue;
    entry.button->setToolTip(plainToolTip(shortcutLabel));
    entry.button->setAccessibleName(shortcutLabel);
  }
}

void CompactNavigationRail::showSelected(Entry& entry, bool selected) {
  // As in the tiles, the highlight's existence is the state. A new entry has none and carries the
  // WindowText icon from iconButton(), so the two agree before the first render.
  if (selected == !entry.highlight.isNull()) return;
  const QPalette::ColorRole ink = selected ? QPalette::Highlight : QPalette::WindowText;
  entry.button->setIcon(icon(entry.iconName, ink));
  if (!selected) {
    delete entry.highlight;
    return;
  }
  entry.highlight = new QFrame(entry.button);
  entry.highlight->setObjectName(entry.selectedKey);
  entry.highlight->setProperty("railHighlight", true);
  // The highlight covers the whole button; without this attribute it would take the clicks meant
  // for the button.
  entry.highlight->setAttribute(Qt::WA_TransparentForMouseEvents);
  entry.highlight->setGeometry(0, 0, 48, 40);
  // The highlight is in no layout, and a child added to a visible widget stays hidden until it is
  // shown.
  entry.highlight->show();
}

}  // namespace kestrova::ui
