#pragma once

#include <QFrame>
#include <QMargins>
#include <QPointer>
#include <functional>
#include <optional>

#include "ui/theme/icons.h"

class QBoxLayout;
class QLabel;

namespace kestrova::ui {

class ClickableArea;
class ElidedLabel;

// The standard card of every page. Without a title it is a plain card around its body. With a
// title and a collapsed summary it is one compact clickable line (title, summary, trailing
// control). Otherwise it has a header above its body, whose trailing control moves onto a line
// of its own when the header has less than 620 pixels inside its padding.
struct AppCardOptions {
  std::optional<QString> title;
  std::optional<IconName> icon;
  std::optional<QString> subtitle;
  QWidget* trailing = nullptr;
  QWidget* child = nullptr;
  QMargins padding{20, 20, 20, 20};
  QMargins headerPadding{20, 16, 20, 14};
  std::optional<QString> collapsedSummary;
  std::function<void()> onHeaderTap;
};

class AppCard : public QFrame {
  Q_OBJECT

 public:
  enum class Form { plain, compact, full };

  AppCard(AppCardOptions options, QWidget* parent = nullptr);

  Form form() const { return form_; }
  // Whether the header stands on two lines, the trailing control under the title.
  bool headerStacked() const { return stacked_; }
  QWidget* header() const { return header_; }
  // A new text for the subtitle of a full card made with one.
  void setSubtitle(const QString& subtitle);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeTrailing();
  void fitSummary();
  // What a tap runs: a button over the header, or over the whole compact card.
  ClickableArea* tapArea(int cornerRadius);

  AppCardOptions options_;
  Form form_;
  QWidget* header_ = nullptr;
  QBoxLayout* headerLayout_ = nullptr;
  QWidget* titleBlock_ = nullptr;
  QLabel* subtitle_ = nullptr;
  bool stacked_ = false;
  QBoxLayout* compactRow_ = nullptr;
  QLabel* compactTitle_ = nullptr;
  ElidedLabel* summary_ = nullptr;
};

// A card that folds into its compact one-line form; the host may hold the state itself.
struct CollapsibleSectionOptions {
  QString title;
  std::optional<QString> subtitle;
  QString collapsedSummary;
  std::function<QWidget*()> child;
  QMargins padding{20, 20, 20, 20};
  std::function<QWidget*()> action;
  bool initiallyExpanded = false;
  // Given: the host decides and is told of toggles through onExpandedChanged.
  std::optional<bool> expanded;
  std::function<void(bool)> onExpandedChanged;
};

class CollapsibleSection : public QWidget {
  Q_OBJECT

 public:
  CollapsibleSection(CollapsibleSectionOptions options, QWidget* parent = nullptr);

  bool isExpanded() const;
  void setHostExpanded(std::optional<bool> expanded);
  // The collapsed line's summary, changed in place.
  void setCollapsedSummary(const QString& summary);
  void toggle();
  AppCard* card() const { return card_; }

 private:
  void rebuild();
  QWidget* focusAfterRebuild(const QString& focusedKey, bool opened, QWidget* child) const;

  CollapsibleSectionOptions options_;
  std::optional<bool> ownExpanded_;
  std::optional<bool> builtExpanded_;
  QPointer<AppCard> card_;
};

}  // namespace kestrova::ui
