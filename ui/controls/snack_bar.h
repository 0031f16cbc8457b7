#pragma once

#include <QLabel>
#include <QTimer>

namespace kestrova::ui {

// The window's message area: one short message at a time, at the bottom centre, for a few
// seconds. A window that has none shows no messages.
class SnackBarHost : public QLabel {
  Q_OBJECT

public:
  explicit SnackBarHost(QWidget* window);

  // The host of the context's window, if it has one.
  static SnackBarHost* of(const QWidget* context);

  void show(const QString& text, int milliseconds = 4000);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void place();

  QTimer hideTimer_;
};

// Shows a message in the context's window; nothing when the window has no message area.
void showSnackBar(const QWidget* context, const QString& text, int milliseconds = 4000);

}  // namespace kestrova::ui
