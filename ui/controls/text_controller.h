#pragma once

#include <QObject>
#include <QString>

namespace kestrova::ui {

// The text a form owns for one field; the field reads and rewrites it and the form converts it
// on save. Changing it to the text it already holds signals nothing.
class TextController : public QObject {
  Q_OBJECT

 public:
  explicit TextController(QString text = {}, QObject* parent = nullptr) : QObject(parent), text_(std::move(text)) {}

  const QString& text() const { return text_; }
  void setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    emit textChanged(text_);
  }

 signals:
  void textChanged(const QString& text);

 private:
  QString text_;
};

}  // namespace kestrova::ui
