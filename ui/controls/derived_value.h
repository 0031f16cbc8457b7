#pragma once

#include <QLabel>
#include <QWidget>
#include <optional>

namespace kestrova::ui {

// A computed value the user reads but does not type: a small muted label, the value under it
// and, when given, a note in the error colour that assistive technology announces when it
// changes.
class DerivedValue : public QWidget {
 public:
  DerivedValue(int width, const QString& label, const QString& value, const std::optional<QString>& note = std::nullopt,
               QWidget* parent = nullptr);

  void setValue(const QString& value);
  void setNote(const std::optional<QString>& note);
  QString value() const { return value_->text(); }
  std::optional<QString> note() const;

 private:
  QLabel* value_;
  QLabel* note_;
};

}  // namespace kestrova::ui
