#pragma once

#include <QWidget>

namespace kestrova::ui {

// Stands in for a page that is not built yet: its title on the page background.
class PlaceholderPage : public QWidget {
  Q_OBJECT

 public:
  explicit PlaceholderPage(const QString& title, QWidget* parent = nullptr);
};

}  // namespace kestrova::ui
