/*
 * Builds the dialog for choosing the projection table's columns: preset buttons, an optional group
 * of age tiles and a grid with a tile for each projection column. Clicks and toggles go out as
 * signals, and the owner passes the resulting choice back through setState, which rebuilds the
 * tiles from it. The age group exists only while the state has users, so it is created or removed
 * before its tiles are set. Free functions work out the dialog's limits and the tile widths from
 * the sizes they are given.
 */
#include "ui/results/projection_column_picker.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/controls/flow_layout.h"
#include "ui/results/picker_tile_grid.h"
#include "ui/results/picker_tile_model.h"
#include "ui/results/projection_column_catalogue.h"
#include "ui/text/plain_label.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {
namespace {

// Used both between the preset buttons and in the sum of pickerTileWidth, so a change here moves
// both.
constexpr int tileGap = 8;

struct PresetChip {
  app::ProjectionColumnPreset preset;
  const char* label;
};
constexpr PresetChip presetChips[] = {
    {app::ProjectionColumnPreset::overview, "Overview"},       {app::ProjectionColumnPreset::taxes, "Taxes"},
    {app::ProjectionColumnPreset::cashFlow, "Cash Flow"},      {app::ProjectionColumnPreset::accounts, "Accounts"},
    {app::ProjectionColumnPreset::assumptions, "Assumptions"},
};

QLabel* sectionHeader(const QString& text, QWidget* parent) {
  auto* header = plainLabel(text, parent);
  header->setProperty("textRole", "label");
  QFont font = header->font();
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
  header->setFont(font);
  header->setProperty("weight", "semibold");
  return header;
}

bool holds(const auto& list, const auto& item) {
  return std::ranges::find(list, item) != list.end();
}

// Ticks the tile and marks it fixed whatever the selection says, so a column that cannot be hidden
// never appears as unticked.
PickerTile alwaysShown(PickerTile tile) {
  tile.ticked = true;
  tile.fixed = true;
  tile.subtitle = QStringLiteral("Always shown");
  return tile;
}

std::vector<PickerTile> columnTiles(const app::ProjectionColumnSelection& visible,
                                    const std::vector<app::ProjectionColumn>& empty) {
  std::vector<PickerTile> tiles;
  for (app::ProjectionColumn column : app::projectionColumnDisplayOrder()) {
    const std::string id(app::projectionColumnId(column));
    PickerTile tile{.id = id,
                    .key = QStringLiteral("projection-field-tile-") + QString::fromStdString(id),
                    .title = QString::fromUtf8(projectionColumnLabel(column))};
    if (app::isAlwaysVisibleProjectionColumn(column)) {
      tiles.push_back(alwaysShown(std::move(tile)));
      continue;
    }
    tile.ticked = holds(visible, column);
    // The hint about missing values is given only for a ticked column, where the user would
    // otherwise wonder about an empty column in the table.
    if (tile.ticked && holds(empty, column)) tile.subtitle = QStringLiteral("No values in this plan");
    tiles.push_back(std::move(tile));
  }
  return tiles;
}

// The primary member, first, always has an age column.
std::vector<PickerTile> userTiles(const std::vector<engine::UserProfile>& users,
                                  const std::vector<std::string>& visibleUserIds) {
  std::vector<PickerTile> tiles;
  for (const engine::UserProfile& user : users) {
    PickerTile tile{.id = user.id,
                    .key = QStringLiteral("projection-age-tile-") + QString::fromStdString(user.id),
                    .title = QString::fromStdString(user.displayName()),
                    .ticked = holds(visibleUserIds, user.id)};
    // The choice is made before the tile is added, so tiles is empty for the first user only. This
    // relies on the primary member coming first in the list.
    tiles.push_back(tiles.empty() ? alwaysShown(std::move(tile)) : std::move(tile));
  }
  return tiles;
}

}  // namespace

ColumnPickerLimits columnPickerLimits(QSize screen) {
  // The clamps keep the list usable on small screens and moderate on large ones. A screen of 1280
  // x 800 gives 1184, cut to 760, by 580; one of 400 x 480 gives 304, raised to 320, by 260,
  // raised to 280.
  return {.maxWidth = std::clamp(screen.width() - 96, 320, 760),
          .maxHeight = std::clamp(screen.height() - 220, 280, 620)};
}

int pickerTilesPerLine(double width) {
  if (width >= 680) return 3;
  if (width >= 440) return 2;
  return 1;
}

// Takes the gaps between the tiles off first and shares the rest. A width of 760 has three tiles
// and two gaps: (760 - 16) / 3 = 248. A width of 500 has two tiles: (500 - 8) / 2 = 246.
double pickerTileWidth(double width) {
  const int perLine = pickerTilesPerLine(width);
  return (width - (perLine - 1) * tileGap) / perLine;
}

ProjectionColumnPicker::ProjectionColumnPicker(std::vector<app::ProjectionColumn> emptyColumns, QSize screen,
                                               QWidget* parent)
    : QDialog(parent), emptyColumns_(std::move(emptyColumns)) {
  setObjectName(QStringLiteral("projection-column-picker"));
  setWindowTitle(QStringLiteral("Choose columns"));
  const ColumnPickerLimits limits = columnPickerLimits(screen);
  setMinimumWidth(limits.minWidth);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 16);
  layout->setSpacing(12);
  auto* title = plainLabel(QStringLiteral("Choose columns"), this);
  title->setProperty("textRole", "title");
  layout->addWidget(title);

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // maxWidth is at least 320 after the clamp, so the inner minimum comes to 320 and only a larger
  // minWidth can raise the result.
  scroll->setMinimumWidth(std::max(limits.minWidth, std::min(limits.maxWidth, 320)));
  scroll->setMaximumSize(limits.maxWidth, limits.maxHeight);
  scroll->resize(limits.maxWidth, limits.maxHeight);
  // The list sits on the dialog's own surface.
  scroll->setProperty("transparent", true);
  auto* content = new QWidget(scroll);
  content->setObjectName(QStringLiteral("projection-picker-content"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* intro = plainLabel(QStringLiteral("Use a preset or customize the projection table."), content);
  intro->setProperty("textRole", "small");
  intro->setWordWrap(true);
  column->addWidget(intro);

  column->addSpacing(16);
  column->addWidget(sectionHeader(QStringLiteral("Presets"), content));
  column->addSpacing(6);
  auto* presets = new QWidget(content);
  auto* presetRow = new FlowLayout(tileGap, tileGap, presets);
  for (const PresetChip& chip : presetChips) {
    auto* button =
        new QPushButton(icon(IconName::viewWeek, QPalette::Highlight, 18), QString::fromUtf8(chip.label), presets);
    button->setIconSize(QSize(18, 18));
    // The object name is the label without spaces and in lower case, so "Cash Flow" becomes
    // "projection-preset-cashflow". Renaming a label changes the name as well.
    button->setObjectName(QStringLiteral("projection-preset-") +
                          QString::fromUtf8(chip.label).remove(QLatin1Char(' ')).toLower());
    connect(button, &QPushButton::clicked, this, [this, preset = chip.preset] { emit presetChosen(preset); });
    presetRow->addWidget(button);
  }
  column->addWidget(presets);

  // An empty layout that keeps the place of the age group between the presets and the fields,
  // since that group can come and go after the dialog is built.
  agesSlot_ = new QVBoxLayout;
  agesSlot_->setContentsMargins(0, 0, 0, 0);
  agesSlot_->setSpacing(0);
  column->addLayout(agesSlot_);

  column->addSpacing(20);
  column->addWidget(sectionHeader(QStringLiteral("Projection fields"), content));
  column->addSpacing(4);
  auto* fieldTiles = new PickerTileModel(content);
  // Filled with an empty selection for now; the real ticks arrive with the first setState.
  fieldTiles->setTiles(columnTiles({}, emptyColumns_));
  fields_ = new PickerTileGrid(fieldTiles, QStringLiteral("projection-field-selection-grid"),
                               QStringLiteral("Projection fields"), content);
  connect(fieldTiles, &PickerTileModel::tileToggled, this, [this](const std::string& id) {
    // The tile carries the column's id as text, made by projectionColumnId, and this turns it back
    // into the column. An id that does not parse is ignored.
    if (const auto column = app::parseProjectionColumn(id)) emit columnToggled(*column);
  });
  column->addWidget(fields_);
  column->addStretch(1);
  scroll->setWidget(content);
  layout->addWidget(scroll, 1);

  auto* buttons = new QDialogButtonBox(this);
  auto* showAll = buttons->addButton(QStringLiteral("Show all"), QDialogButtonBox::ActionRole);
  showAll->setObjectName(QStringLiteral("projection-columns-show-all"));
  connect(showAll, &QPushButton::clicked, this, &ProjectionColumnPicker::showAllRequested);
  auto* done = buttons->addButton(QStringLiteral("Done"), QDialogButtonBox::AcceptRole);
  done->setObjectName(QStringLiteral("projection-columns-done"));
  done->setProperty("variant", "filled");
  done->setDefault(true);
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(buttons);
  // The 48 is the left and right margins of 24 each around the list. The height is capped by the
  // screen: at 400 high the list's limit is 280, and 280 + 160 = 440 is cut to 400.
  resize(limits.maxWidth + 48, std::min(limits.maxHeight + 160, screen.height()));
}

void ProjectionColumnPicker::showAgesSection(bool shown) {
  // Nothing happens when the group is already in the wanted state, so repeated calls to setState
  // keep the same widgets.
  if (shown == (agesSection_ != nullptr)) return;
  // Deleting the section also deletes its grid and tile model, which are its children. Both
  // pointers must be cleared, or setState would use a grid that is gone.
  delete agesSection_;
  agesSection_ = nullptr;
  ages_ = nullptr;
  if (!shown) return;
  agesSection_ = new QWidget;
  auto* section = new QVBoxLayout(agesSection_);
  // The space of 20 above the heading belongs to the section itself, so no gap is left behind when
  // the group is removed.
  section->setContentsMargins(0, 20, 0, 0);
  section->setSpacing(4);
  section->addWidget(sectionHeader(QStringLiteral("Ages"), agesSection_));
  auto* tiles = new PickerTileModel(agesSection_);
  ages_ =
      new PickerTileGrid(tiles, QStringLiteral("projection-age-selection-grid"), QStringLiteral("Ages"), agesSection_);
  connect(tiles, &PickerTileModel::tileToggled, this, &ProjectionColumnPicker::userToggled);
  section->addWidget(ages_);
  // The section was made without a parent; adding it to the slot, which is part of the content's
  // layout, gives it one.
  agesSlot_->addWidget(agesSection_);
}

void ProjectionColumnPicker::setState(const ProjectionColumnPickerState& state) {
  // Has to come first, as it decides whether ages_ exists. Without users ages_ is null and the
  // next line is skipped.
  showAgesSection(!state.users.empty());
  if (ages_) ages_->tiles()->setTiles(userTiles(state.users, state.visibleUserIds));
  // The set of empty columns was fixed when the dialog was built, so a new state changes the ticks
  // but not which columns count as empty.
  fields_->tiles()->setTiles(columnTiles(state.visibleColumns, emptyColumns_));
}

}  // namespace kestrova::ui
