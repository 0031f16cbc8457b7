#include "ui/shell/navigation_parts.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/controls/arrow_key_focus.h"
#include "ui/controls/enter_key_click.h"
#include "ui/controls/menu_button.h"
#include "ui/text/plain_label.h"
#include "ui/text/plain_text.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

constexpr int entryHeight = 40;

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
  selectionBar_->setGeometry(0, 8, 4, entryHeight - 16);
  selectionBar_->hide();
}

void SidebarButton::setSelected(bool selected) {
  selected_ = selected;
  selectionBar_->setVisible(selected);
  update();
}

QSize SidebarButton::sizeHint() const {
  return {200, entryHeight};
}

void SidebarButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPalette& pal = palette();
  const QRect pill = rect().adjusted(Spacing::sm, 2, -Spacing::sm, -2);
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
  ui::icon(iconName_, ink).paint(&p, QRect(pill.left() + Spacing::md, (height() - 20) / 2, 20, 20));
  QFont f = font();
  f.setWeight(selected_ ? QFont::DemiBold : QFont::Normal);
  p.setFont(f);
  p.setPen(ink);
  p.drawText(pill.adjusted(Spacing::md + 20 + Spacing::md, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}

PlanNavTile::PlanNavTile(const ShellPlanEntry& plan, bool selected, bool isDefault, const ShellCallbacks& callbacks,
                         QWidget* parent)
    : ClickableArea(parent, 10), selected_(selected) {
  setObjectName(QStringLiteral("plan-nav-") + plan.id);
  setAccessibleName(plan.name);
  connect(this, &QAbstractButton::clicked, this, [open = callbacks.openPlan, id = plan.id] {
    if (open) open(id);
  });
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(Spacing::md, Spacing::xs + 2, Spacing::xs, Spacing::xs + 2);
  row->setSpacing(Spacing::sm);
  if (selected) {
    auto* bar = selectionBar(QStringLiteral("plan-nav-selected-") + plan.id, this);
    bar->setFixedWidth(4);
    row->addWidget(bar);
  }
  auto* text = new QVBoxLayout;
  text->setSpacing(2);
  auto* name = plainLabel(this);
  name->setObjectName(QStringLiteral("plan-nav-name"));
  const QString shown = isDefault ? plan.name + QStringLiteral(" *") : plan.name;
  name->setText(name->fontMetrics().elidedText(shown, Qt::ElideRight, 170));
  if (isDefault) {
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    name->setToolTip(QString::fromUtf8(Texts::defaultPlan));
  }
  auto* dates = plainLabel(plan.dateRange, this);
  dates->setProperty("textRole", "small");
  text->addWidget(name);
  text->addWidget(dates);
  row->addLayout(text, 1);

  more_ = iconButton(IconName::moreVertical, QString::fromUtf8(Texts::moreActions),
                     QStringLiteral("plan-nav-more-") + plan.id, this);
  auto* menu = new QMenu(more_);
  const QString id = plan.id;
  const auto add = [&](const char* label, PlanTileAction action) {
    QAction* entry = menu->addAction(QString::fromUtf8(label));
    connect(entry, &QAction::triggered, this, [callback = callbacks.planAction, action, id] {
      if (callback) callback(action, id);
    });
  };
  add(isDefault ? Texts::clearDefault : Texts::setAsDefault, PlanTileAction::setDefault);
  add(Texts::answerAQuestion, PlanTileAction::solve);
  add(Texts::duplicate, PlanTileAction::duplicate);
  add(Texts::deleteAction, PlanTileAction::remove);
  setInstantMenu(*more_, menu);
  row->addWidget(more_, 0, Qt::AlignVCenter);
}

void PlanNavTile::paintEvent(QPaintEvent* event) {
  if (selected_) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Highlight);
    fill.setAlphaF(0.14f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), cornerRadius(), cornerRadius());
  }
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

Sidebar::Sidebar(const ShellViewModel& model, bool plansExpanded, const ShellCallbacks& callbacks, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("expanded-navigation-sidebar"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, Spacing::sm, 0, Spacing::sm);
  column->setSpacing(0);

  const auto destinationButton = [&](ShellDestination destination, QWidget* owner) {
    const QString label = destinationLabel(destination);
    auto* button = new SidebarButton(destinationIcon(destination), label,
                                     QStringLiteral("sidebar-selected-") + labelSlug(label), owner);
    button->setSelected(model.destination == destination);
    connect(button, &QAbstractButton::clicked, owner, [open = callbacks.openDestination, destination] {
      if (open) open(destination);
    });
    return button;
  };

  auto* scrolling = new QWidget;
  auto* list = new QVBoxLayout(scrolling);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(2);
  std::vector<QWidget*> entries;
  for (const ShellDestination d : {ShellDestination::dashboard, ShellDestination::currentFinancials,
                                   ShellDestination::history, ShellDestination::solver}) {
    auto* button = destinationButton(d, scrolling);
    list->addWidget(button);
    entries.push_back(button);
  }

  auto* header = new QHBoxLayout;
  header->setContentsMargins(Spacing::sm, Spacing::md, Spacing::sm, Spacing::xs);
  auto* toggle = new QToolButton(scrolling);
  toggle->setObjectName(QStringLiteral("plans-collapse-toggle"));
  toggle->setText(QString::fromUtf8(Texts::plans));
  toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  toggle->setIcon(icon(plansExpanded ? IconName::chevronDown : IconName::chevronRight, QPalette::PlaceholderText));
  toggle->setCursor(Qt::PointingHandCursor);
  toggle->setAccessibleName(toggle->text());
  clickOnEnter(*toggle);
  QFont strong = toggle->font();
  strong.setWeight(QFont::DemiBold);
  toggle->setFont(strong);
  connect(toggle, &QToolButton::clicked, this, [t = callbacks.togglePlansList] {
    if (t) t();
  });
  header->addWidget(toggle);
  entries.push_back(toggle);
  header->addStretch(1);
  auto* add =
      iconButton(IconName::add, QString::fromUtf8(Texts::newPlan), QStringLiteral("sidebar-new-plan"), scrolling);
  connect(add, &QToolButton::clicked, this, [create = callbacks.createPlan] {
    if (create) create();
  });
  header->addWidget(add);
  list->addLayout(header);

  if (plansExpanded) {
    // Only a loaded list that can be saved to invites a first plan.
    const bool invite = model.plansState == ShellViewModel::PlansState::loaded && !model.dataLocked;
    if (model.plans.empty() && (invite || model.dataLocked)) {
      auto* empty = plainLabel(QString::fromUtf8(invite ? Texts::noPlans : Texts::plansLocked), scrolling);
      empty->setObjectName(invite ? QStringLiteral("sidebar-no-plans") : QStringLiteral("sidebar-plans-locked"));
      empty->setProperty("textRole", "small");
      empty->setWordWrap(true);
      empty->setContentsMargins(Spacing::lg, Spacing::xs, Spacing::lg, Spacing::xs);
      list->addWidget(empty);
    }
    for (const ShellPlanEntry& plan : model.plans) {
      const bool selected =
          model.destination == ShellDestination::planWorkspace && model.effectiveSelectedPlanId == plan.id;
      ShellPlanEntry shown = plan;
      if (selected && model.displayedPlanName) shown.name = *model.displayedPlanName;
      auto* tile = new PlanNavTile(shown, selected, model.defaultPlanId == plan.id, callbacks, scrolling);
      entries.push_back(tile);
      auto* inset = new QHBoxLayout;
      inset->setContentsMargins(Spacing::sm, 0, Spacing::sm, 0);
      inset->addWidget(tile);
      list->addLayout(inset);
    }
  }
  list->addStretch(1);

  auto* scroller = new QScrollArea(this);
  scroller->setWidget(scrolling);
  scroller->setWidgetResizable(true);
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller->setProperty("transparent", true);
  // Its entries take the focus; the list itself is no stop of its own.
  scroller->setFocusPolicy(Qt::NoFocus);
  column->addWidget(scroller, 1);
  for (const ShellDestination d : {ShellDestination::help, ShellDestination::settings}) {
    auto* button = destinationButton(d, this);
    column->addWidget(button);
    entries.push_back(button);
  }
  // The arrow keys walk the entries as a list; Tab also stops at the add and action buttons.
  linkWithArrowKeys(entries, Qt::Vertical);
}

CompactNavigationRail::CompactNavigationRail(const ShellViewModel& model, const ShellCallbacks& callbacks,
                                             QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("compact-navigation-rail"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, Spacing::sm, 0, Spacing::sm);
  column->setSpacing(Spacing::xs);

  std::vector<QWidget*> buttons;
  const auto railButton = [&](IconName name, const QString& tip, const QString& key, const QString& selectedKey,
                              bool selected, std::function<void()> run) {
    auto* button = iconButton(name, tip, key, this);
    button->setFixedSize(48, 40);
    button->setIconSize(QSize(22, 22));
    if (selected) {
      auto* highlight = new QFrame(button);
      highlight->setObjectName(selectedKey);
      highlight->setProperty("railHighlight", true);
      highlight->setAttribute(Qt::WA_TransparentForMouseEvents);
      highlight->setGeometry(0, 0, 48, 40);
      button->setIcon(icon(name, QPalette::Highlight));
    }
    connect(button, &QToolButton::clicked, this, [run = std::move(run)] {
      if (run) run();
    });
    column->addWidget(button, 0, Qt::AlignHCenter);
    buttons.push_back(button);
  };
  const auto destinationRun = [&](ShellDestination d) {
    return [open = callbacks.openDestination, d] {
      if (open) open(d);
    };
  };
  struct Entry {
    ShellDestination destination;
    const char* slug;
  };
  for (const Entry e : {Entry{ShellDestination::dashboard, "dashboard"},
                        Entry{ShellDestination::currentFinancials, "current-financials"},
                        Entry{ShellDestination::history, "history"}, Entry{ShellDestination::solver, "solver"}}) {
    railButton(destinationIcon(e.destination), destinationLabel(e.destination),
               QStringLiteral("compact-navigation-") + QLatin1String(e.slug),
               QStringLiteral("compact-navigation-selected-") + QLatin1String(e.slug),
               model.destination == e.destination, destinationRun(e.destination));
  }
  auto* divider = new QFrame(this);
  divider->setProperty("divider", true);
  divider->setFixedSize(40, 1);
  column->addWidget(divider, 0, Qt::AlignHCenter);

  QString shortcutLabel;
  std::function<void()> shortcutRun;
  if (model.effectiveSelectedPlanId) {
    shortcutLabel = QStringLiteral("Open ") + model.displayedPlanName.value_or(QString::fromUtf8(Texts::selectedPlan));
    shortcutRun = [open = callbacks.openPlan, id = *model.effectiveSelectedPlanId] {
      if (open) open(id);
    };
  } else {
    shortcutLabel = QString::fromUtf8(Texts::createAPlan);
    shortcutRun = callbacks.createPlan;
  }
  railButton(IconName::workspace, shortcutLabel, QStringLiteral("compact-plan-workspace-shortcut"),
             QStringLiteral("compact-navigation-selected-plan-workspace"),
             model.destination == ShellDestination::planWorkspace, shortcutRun);
  column->addStretch(1);
  for (const Entry e : {Entry{ShellDestination::help, "help"}, Entry{ShellDestination::settings, "settings"}}) {
    railButton(destinationIcon(e.destination), destinationLabel(e.destination),
               QStringLiteral("compact-navigation-") + QLatin1String(e.slug),
               QStringLiteral("compact-navigation-selected-") + QLatin1String(e.slug),
               model.destination == e.destination, destinationRun(e.destination));
  }
  linkWithArrowKeys(buttons, Qt::Vertical);
}

}  // namespace kestrova::ui
