/*
 * Lays out one card that switches between a table of entries and an empty state. Both are built
 * once in the constructor, and setRows shows one, hides the other and refills the table. The
 * section changes no plan data itself: clicks go out through the callbacks in its options, and new
 * rows come back through setRows.
 */
#include "ui/pages/cashflow/cash_flow_section.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/app_card.h"
#include "ui/editors/entry_table.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {

namespace {

// Used for both add buttons of a section; the differing keys let each be found by object name.
QPushButton* iconAddButton(const QString& label, const QString& key, QWidget* parent) {
  auto* button = new QPushButton(icon(IconName::add, QPalette::ButtonText, 18), label, parent);
  button->setObjectName(key);
  button->setAccessibleName(label);
  return button;
}

// Width and figure style are chosen by label text, so "Name" and "Amount" must match what
// cashFlowColumnLabels returns, or the column loses its 220 width or its right alignment.
std::vector<DataColumn> columnsOf(bool showsActive) {
  std::vector<DataColumn> columns;
  for (const QString& label : cashFlowColumnLabels(showsActive)) {
    columns.push_back({.label = label,
                       .width = label == QStringLiteral("Name") ? std::optional(220) : std::nullopt,
                       .figures = label == QStringLiteral("Amount")});
  }
  return columns;
}

}  // namespace

CashFlowSection::CashFlowSection(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
  setObjectName(options_.key);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  add_ = iconAddButton(options_.addLabel, options_.key + QStringLiteral("-add"), this);
  // Called without a check for an empty function, so the options must supply `onAdd`; the same
  // holds for the row callbacks.
  connect(add_, &QPushButton::clicked, this, [this] { options_.onAdd(); });

  auto* body = new QWidget;
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  empty_ = new QWidget(body);
  auto* emptyLayout = new QVBoxLayout(empty_);
  emptyLayout->setContentsMargins(0, Spacing::sm, 0, Spacing::sm);
  emptyLayout->setSpacing(Spacing::sm);
  auto* emptyTitle = plainLabel(options_.emptyTitle, empty_);
  emptyTitle->setProperty("weight", "bold");
  emptyLayout->addWidget(emptyTitle);
  auto* emptyMessage = plainLabel(options_.emptyMessage, empty_);
  emptyMessage->setProperty("textRole", "muted");
  emptyMessage->setWordWrap(true);
  emptyLayout->addWidget(emptyMessage);
  QPushButton* emptyAdd = iconAddButton(options_.addLabel, options_.key + QStringLiteral("-empty-add"), empty_);
  connect(emptyAdd, &QPushButton::clicked, this, [this] { options_.onAdd(); });
  emptyLayout->addWidget(emptyAdd, 0, Qt::AlignLeft);
  bodyLayout->addWidget(empty_);
  entries_ = new EntryTable(body);
  bodyLayout->addWidget(entries_);

  layout->addWidget(new AppCard({.title = options_.title, .trailing = add_, .child = body}, this));
}

void CashFlowSection::setRows(const std::vector<CashFlowRow>& rows, bool showsActive) {
  empty_->setVisible(rows.empty());
  entries_->setVisible(!rows.empty());
  std::vector<DataRow> shown;
  for (const CashFlowRow& row : rows) {
    // Each action copies the id, because `rows` belongs to the caller and may be gone when the
    // user picks the action.
    shown.push_back({row.cells, [this, id = row.id] { options_.onEdit(id); },
                     [this, id = row.id] { options_.onDelete(id); }, row.id});
  }
  entries_->setEntries(columnsOf(showsActive), std::move(shown));
}

}  // namespace kestrova::ui
