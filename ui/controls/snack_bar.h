#pragma once

#include <QLabel>
#include <QTimer>

namespace kestrova::ui {

// The message area over its parent: one short message at a time, at the bottom centre, for a
// few seconds. A widget without a host among its ancestors shows no messages.
class SnackBarHost : public QLabel {
  Q_OBJECT

 public:
  explicit SnackBarHost(QWidget* parent);

  // The host of the context's nearest ancestor (the context included) that has one.
  static SnackBarHost* of(const QWidget* context);

  void show(const QString& text, int milliseconds = 4000);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void place();

  QTimer hideTimer_;
};

// Shows a message in the context's host; nothing when it has none.
void showSnackBar(const QWidget* context, const QString& text, int milliseconds = 4000);

}  // namespace kestrova::ui
