#pragma once

#include <QWidget>
#include <functional>

namespace kestrova::ui {

// All the app shows on a system it does not run on: a centred notice whose "Exit" runs `exit`.
class UnsupportedPlatformPage : public QWidget {
  Q_OBJECT

 public:
  explicit UnsupportedPlatformPage(std::function<void()> exit, QWidget* parent = nullptr);
};

}  // namespace kestrova::ui
