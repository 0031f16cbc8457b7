#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kestrova::ui {

class DirtyFormActions;
class TextController;

// A form's values as one comparable list: fixed keys in a fixed order, each with its value's
// text (trimmed field texts, enum names, ids, ISO dates, anchors as JSON).
using FormSnapshot = std::vector<std::pair<std::string, QString>>;

// What every item form shares. It keeps its own working values, counts as changed while their
// snapshot differs from the one taken at start, and ends in a "Save" / "Cancel" bar whose
// "Save" is enabled only while changed and savable. Built once: a change updates the shown
// widgets in place, so typing, caret and focus survive. The form never closes its dialog; the
// host's callbacks do.
class ItemForm : public QWidget {
  Q_OBJECT

 public:
  ~ItemForm() override;

  bool isDirty() const;
  QPushButton* saveButton() const;
  QPushButton* cancelButton() const;

 protected:
  // `key` names the form; its buttons are the key followed by "-save" and "-cancel".
  ItemForm(const QString& key, std::function<void()> onCancel, QWidget* parent);

  // A text controller the form owns, created with the initial text; its changes count.
  TextController* textController(const QString& initialText);
  // The column the form's fields go into, top to bottom.
  QVBoxLayout* column() const { return column_; }
  // Called once at the end of the form's constructor: the snapshot of the initial values, the
  // listeners on every controller, the save bar.
  void start();
  // After every change of a choice, switch, check box or date: the shown widgets follow the
  // working values, and "Save" the dirty state.
  void changed();

  virtual FormSnapshot snapshot() const = 0;
  virtual bool canSave() const { return true; }
  // Why a typed value cannot be used, or none; shown above the save bar, "Save" waits while
  // there is one.
  virtual std::optional<QString> inputProblem() const { return std::nullopt; }
  // "Save" pressed on a changed, savable form.
  virtual void submit() = 0;
  // Sets what the widgets show from the working values; never recreates a text field.
  virtual void refresh() {}
  // What a failure of `submit` is reported as ("Save income").
  virtual std::string saveContext() const = 0;

 private:
  void save();

  QString key_;
  std::function<void()> onCancel_;
  QVBoxLayout* column_;
  DirtyFormActions* actions_ = nullptr;
  QLabel* inputProblem_ = nullptr;
  std::vector<TextController*> controllers_;
  FormSnapshot initialSnapshot_;
};

// The text of the controller without surrounding white space.
QString trimmedText(const TextController* controller);
// An enum value's name (`jsonName`) as snapshot text.
QString nameText(std::string_view name);
// The snapshot text of an owner choice: the member's id, or a marker for Joint.
QString ownerText(const std::optional<std::string>& ownerUserId);

}  // namespace kestrova::ui
