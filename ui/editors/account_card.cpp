/*
 * Shows entries as a table inside a card, or a summary line when there are none. setRows()
 * rebuilds the card only when the rows go from none to some or back, and otherwise hands the new
 * rows to the present table. The one add button moves into whichever card is current.
 */
#include "ui/editors/account_card.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/app_card.h"
#include "ui/editors/entry_table.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

constexpr const char* noEntriesYet = "No entries yet";

}  // namespace

AccountCard::AccountCard(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), layout_(new QVBoxLayout(this)) {
  if (!options_.key.isEmpty()) setObjectName(options_.key);
  layout_->setContentsMargins(0, 0, 0, 0);
  add_ = new QPushButton(QStringLiteral("+ Add"), this);
  if (!options_.key.isEmpty()) add_->setObjectName(options_.key + QStringLiteral("-add"));
  add_->setAccessibleName(add_->text());
  add_->setAccessibleDescription(options_.title);
  connect(add_, &QPushButton::clicked, this, [this] {
    if (options_.onAdd) options_.onAdd();
  });
  rebuildCard(false);
}

void AccountCard::setRows(std::vector<DataRow> rows) {
  const bool hasRows = !rows.empty();
  // Going from 3 rows to 5 keeps the card; going from 3 to 0 rebuilds it and leaves entries_ null
  // for the next line.
  if (hasRows != (entries_ != nullptr)) rebuildCard(hasRows);
  if (entries_) entries_->setEntries(options_.columns, std::move(rows));
}

HoverableDataTable* AccountCard::table() const {
  return entries_ ? entries_->table() : nullptr;
}

void AccountCard::rebuildCard(bool withTable) {
  // The button outlives the card it sits in. The old card may be running the action that
  // brought new rows, so it goes on a later turn.
  add_->setParent(this);
  if (card_) {
    layout_->removeWidget(card_);
    card_->hide();
    card_->deleteLater();
  }
  // The old table still exists until its deferred deletion, so the pointer is cleared by hand;
  // otherwise table() would go on returning it.
  entries_ = nullptr;
  AppCardOptions card{.title = options_.title, .trailing = add_};
  if (withTable) {
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(Spacing::lg, Spacing::lg, Spacing::lg, Spacing::lg);
    entries_ = new EntryTable(body);
    bodyLayout->addWidget(entries_);
    card.child = body;
    card.padding = {0, 0, 0, 0};
  } else {
    card.collapsedSummary = QString::fromUtf8(noEntriesYet);
  }
  card_ = new AppCard(std::move(card), this);
  layout_->addWidget(card_);
  // Changing a widget's parent hides it, and a child added to a parent already on screen starts
  // hidden, so both are shown explicitly.
  card_->show();
  add_->show();
}

}  // namespace kestrova::ui
