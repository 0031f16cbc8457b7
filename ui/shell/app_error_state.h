#pragma once

#include <QWidget>
#include <functional>
#include <optional>

namespace kestrova::ui {

// A centred error panel: an error icon, "Unable to <action>. Please try again." (or the given
// message) and "Retry".
class AppErrorState : public QWidget {
  Q_OBJECT

public:
  AppErrorState(const QString& action, std::optional<QString> message, std::function<void()> retry,
                QWidget* parent = nullptr);
};

// The view shown where a part of the screen could not be built.
QWidget* buildFriendlyErrorWidget(const QString& details);

}  // namespace kestrova::ui
