#include "ui/results/projection_column_picker.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/controls/flow_layout.h"
#include "ui/results/projection_column_catalogue.h"
#include "ui/text/plain_label.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {
namespace {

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

// Tiles that share the grid's width evenly, wrapping onto further lines.
class TileGrid : public QWidget {
 public:
  explicit TileGrid(QWidget* parent) : QWidget(parent) { new FlowLayout(tileGap, tileGap, this); }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    const int tileWidth = static_cast<int>(std::floor(pickerTileWidth(width())));
    for (QWidget* tile : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) tile->setFixedWidth(tileWidth);
    QWidget::resizeEvent(event);
  }
};

// A click anywhere on the tile works its check box.
class TileFrame : public QFrame {
 public:
  explicit TileFrame(QWidget* parent) : QFrame(parent) {}
  QCheckBox* box = nullptr;

 protected:
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && box->isEnabled() && !box->geometry().contains(event->pos())) box->click();
  }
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

}  // namespace

ColumnPickerLimits columnPickerLimits(QSize screen) {
  return {.maxWidth = std::clamp(screen.width() - 96, 320, 760),
          .maxHeight = std::clamp(screen.height() - 220, 280, 620)};
}

int pickerTilesPerLine(double width) {
  if (width >= 680) return 3;
  if (width >= 440) return 2;
  return 1;
}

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
    button->setObjectName(QStringLiteral("projection-preset-") +
                          QString::fromUtf8(chip.label).remove(QLatin1Char(' ')).toLower());
    connect(button, &QPushButton::clicked, this, [this, preset = chip.preset] { emit presetChosen(preset); });
    presetRow->addWidget(button);
  }
  column->addWidget(presets);

  agesSlot_ = new QVBoxLayout;
  agesSlot_->setContentsMargins(0, 0, 0, 0);
  agesSlot_->setSpacing(0);
  column->addLayout(agesSlot_);

  column->addSpacing(20);
  column->addWidget(sectionHeader(QStringLiteral("Projection fields"), content));
  column->addSpacing(4);
  auto* fields = new TileGrid(content);
  fields->setObjectName(QStringLiteral("projection-field-selection-grid"));
  for (app::ProjectionColumn id : app::projectionColumnDisplayOrder()) {
    const Tile tile =
        addTile(fields, QString::fromUtf8(projectionColumnLabel(id)),
                QStringLiteral("projection-field-tile-") + QString::fromUtf8(app::projectionColumnId(id)));
    if (app::isAlwaysVisibleProjectionColumn(id)) {
      tile.box->setChecked(true);
      tile.box->setEnabled(false);
      tile.subtitle->setText(QStringLiteral("Always shown"));
      tile.subtitle->show();
    } else {
      connect(tile.box, &QCheckBox::clicked, this, [this, id] { emit columnToggled(id); });
    }
    columnTiles_.emplace(id, tile);
  }
  column->addWidget(fields);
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
  resize(limits.maxWidth + 48, std::min(limits.maxHeight + 160, screen.height()));
}

ProjectionColumnPicker::Tile ProjectionColumnPicker::addTile(QWidget* grid, const QString& title,
                                                             const QString& objectName) {
  auto* frame = new TileFrame(grid);
  frame->setObjectName(objectName);
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(4, 4, 4, 4);
  row->setSpacing(8);
  auto* box = new QCheckBox(frame);
  box->setObjectName(objectName + QStringLiteral("-check"));
  box->setAccessibleName(title);
  frame->box = box;
  row->addWidget(box, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  auto* name = plainLabel(title, frame);
  name->setWordWrap(true);
  // A one-line name in a tile that made room for two stays on the check box's line.
  name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  name->setMaximumHeight(2 * name->fontMetrics().lineSpacing() + 2);
  texts->addWidget(name);
  auto* subtitle = plainLabel(frame);
  subtitle->setProperty("textRole", "small");
  subtitle->hide();
  texts->addWidget(subtitle);
  row->addLayout(texts, 1);
  grid->layout()->addWidget(frame);
  return {box, subtitle};
}

void ProjectionColumnPicker::rebuildAges(const std::vector<engine::UserProfile>& users) {
  std::vector<std::pair<std::string, std::string>> shown;
  for (const auto& user : users) shown.emplace_back(user.id, user.displayName());
  if (ages_ && shown == shownUsers_) return;
  shownUsers_ = std::move(shown);
  userTiles_.clear();
  delete ages_;
  ages_ = nullptr;
  if (users.empty()) return;
  ages_ = new QWidget;
  auto* section = new QVBoxLayout(ages_);
  section->setContentsMargins(0, 20, 0, 0);
  section->setSpacing(4);
  section->addWidget(sectionHeader(QStringLiteral("Ages"), ages_));
  auto* grid = new TileGrid(ages_);
  grid->setObjectName(QStringLiteral("projection-age-selection-grid"));
  for (size_t i = 0; i < users.size(); ++i) {
    const std::string id = users[i].id;
    const Tile tile = addTile(grid, QString::fromStdString(users[i].displayName()),
                              QStringLiteral("projection-age-tile-") + QString::fromStdString(id));
    if (i == 0) {
      tile.box->setEnabled(false);
      tile.subtitle->setText(QStringLiteral("Always shown"));
      tile.subtitle->show();
    } else {
      connect(tile.box, &QCheckBox::clicked, this, [this, id] { emit userToggled(id); });
    }
    userTiles_.emplace(id, tile);
  }
  section->addWidget(grid);
  agesSlot_->addWidget(ages_);
}

void ProjectionColumnPicker::setState(const ProjectionColumnPickerState& state) {
  rebuildAges(state.users);
  for (auto& [id, tile] : userTiles_) {
    tile.box->setChecked(!tile.box->isEnabled() ||
                         std::ranges::find(state.visibleUserIds, id) != state.visibleUserIds.end());
  }
  for (auto& [id, tile] : columnTiles_) {
    if (app::isAlwaysVisibleProjectionColumn(id)) continue;
    const bool ticked = std::ranges::find(state.visibleColumns, id) != state.visibleColumns.end();
    tile.box->setChecked(ticked);
    const bool empty = std::ranges::find(emptyColumns_, id) != emptyColumns_.end();
    tile.subtitle->setText(QStringLiteral("No values in this plan"));
    tile.subtitle->setVisible(ticked && empty);
  }
}

}  // namespace kestrova::ui
