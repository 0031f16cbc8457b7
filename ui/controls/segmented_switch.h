#pragma once

#include <QPushButton>
#include <QWidget>
#include <functional>
#include <vector>

namespace kestrova::ui {

// Two segments side by side with one selected. It shows the segment its host sets; a click,
// Space, or Left and Right on the keyboard report the chosen segment, and choosing the selected
// one reports nothing.
class SegmentedSwitch : public QWidget {
 public:
  struct Segment {
    QString key;
    QString text;
  };

  SegmentedSwitch(const QString& key, const QString& accessibleName, std::vector<Segment> segments,
                  std::function<void(int index)> onChosen, QWidget* parent = nullptr);

  void setSelected(int index);
  int selected() const { return selected_; }
  QPushButton* segment(int index) const { return buttons_.at(index); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void choose(int index);

  std::vector<QPushButton*> buttons_;
  std::function<void(int)> onChosen_;
  int selected_ = -1;
};

}  // namespace kestrova::ui
