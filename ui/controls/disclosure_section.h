#pragma once

#include <QString>
#include <QWidget>

#include "ui/controls/clickable_area.h"

class QLabel;
class QVBoxLayout;

namespace kestrova::ui {

class IconGlyph;

// A section inside a card that opens and closes under its title and a one-line summary in
// italics; closed at first. Its body is built once and only hidden.
class DisclosureSection : public QWidget {
  Q_OBJECT
 public:
  DisclosureSection(const QString& key, const QString& title, QWidget* parent = nullptr);
  QVBoxLayout* body() const { return bodyLayout_; }
  void setSummary(const QString& summary);
  bool isOpen() const { return open_; }
  void setOpen(bool open);
  ClickableArea* header() const { return header_; }

 private:
  ClickableArea* header_;
  QLabel* summary_;
  IconGlyph* chevron_;
  QWidget* bodyWidget_;
  QVBoxLayout* bodyLayout_;
  QString title_;
  bool open_ = false;
};

}  // namespace kestrova::ui
