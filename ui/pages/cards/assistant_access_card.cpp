/*
 * Shows the assistant's access level as a three-way switch, with a status line and a short
 * activity list under it. A choice on the switch is only written to the access setting; what the
 * card displays is read back from the providers in one render pass. Three watchers, on the
 * setting, the bridge and the activity log, trigger that pass, and the constructor runs it once at
 * its end for the first display. The same small reducing functions serve the watchers and the
 * render pass, so both look at the providers in the same way.
 */
#include "ui/pages/cards/assistant_access_card.h"

#include <QLabel>
#include <QLocale>
#include <QTime>
#include <QVBoxLayout>

#include "app/services/app_error_log.h"
#include "app/state/bridge/assistant_access_setting.h"
#include "app/state/bridge/assistant_activity_log.h"
#include "app/state/bridge/assistant_bridge_provider.h"
#include "ui/controls/app_card.h"
#include "ui/controls/segmented_switch.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

// Both the cap on the lines taken from the log and the number of labels built for them, so a line
// always has a label to go in.
constexpr size_t shownActivities = 5;

// An error counts as off even when a value is present, so the card does not show access as granted
// on the strength of a setting that could not be read.
app::AssistantAccess accessIn(const app::reactive::AsyncValue<app::AssistantAccess>& access) {
  // Loading or unreadable reads as off.
  return access.hasValue() && !access.hasError() ? access.value() : app::AssistantAccess::off;
}

// Running only with a value of true; starting or failed is not running.
bool runningIn(const app::reactive::AsyncValue<bool>& bridge) {
  // The value is read last, after the checks that one exists and that it is neither failed nor
  // still loading.
  return bridge.hasValue() && !bridge.hasError() && !bridge.isLoading() && bridge.value();
}

// A function pointer carries no default arguments, so the watcher needs this one-parameter form;
// the locale falls back to the system's.
std::vector<QString> linesIn(const std::vector<app::AssistantActivity>& log) {
  return recentAssistantActivityLines(log);
}

}  // namespace

// Takes entries from the front of the log without sorting, so the log has to hold its newest entry
// first. A log of seven gives the lines for entries 0 to 4; an empty log gives none.
std::vector<QString> recentAssistantActivityLines(const std::vector<app::AssistantActivity>& log,
                                                  const QLocale& locale) {
  std::vector<QString> lines;
  for (size_t i = 0; i < log.size() && i < shownActivities; ++i) {
    // The hour and minute are taken after the conversion to local time, since the line shows the
    // user's own clock.
    const engine::DateTime local = log[i].time.toLocal();
    const QTime clock(static_cast<int>(local.hour()), static_cast<int>(local.minute()));
    lines.push_back(locale.toString(clock, QLocale::ShortFormat) + QStringLiteral("  ") +
                    QString::fromStdString(log[i].description));
  }
  return lines;
}

AssistantAccessCard::AssistantAccessCard(app::reactive::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("assistant-access-card"));
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::md);
  access_ = new SegmentedSwitch(
      QStringLiteral("assistant-access-choice"), QStringLiteral("AI assistant access"),
      {{QStringLiteral("assistant-access-off"), QStringLiteral("Off")},
       {QStringLiteral("assistant-access-read-only"), QStringLiteral("Read only")},
       {QStringLiteral("assistant-access-read-write"), QStringLiteral("Read and edit")}},
      [this](int index) {
        // The index is cast straight to the access value, and render casts the value back to an
        // index, so the segments must stay in the order of the enum's values. A failure to save is
        // reported here instead of being thrown into the switch that made the call.
        try {
          container_.notifier(app::assistantAccessSettingProvider)->set(static_cast<app::AssistantAccess>(index));
        } catch (...) {
          app::reportUnexpectedError("Save assistant access", std::current_exception());
        }
      },
      body);
  column->addWidget(access_);
  status_ = plainLabel(QString(), body);
  status_->setObjectName(QStringLiteral("assistant-access-status"));
  status_->setWordWrap(true);
  column->addWidget(status_);

  activity_ = new QWidget(body);
  auto* activityColumn = new QVBoxLayout(activity_);
  activityColumn->setContentsMargins(0, 0, 0, 0);
  activityColumn->setSpacing(Spacing::xs);
  auto* heading = plainLabel(QStringLiteral("Recent assistant activity"), activity_);
  heading->setProperty("textRole", "label");
  heading->setProperty("weight", "semibold");
  activityColumn->addWidget(heading);
  // The labels are built once and stay empty until render fills them; later updates only change
  // their text and visibility.
  for (size_t i = 0; i < shownActivities; ++i) {
    auto* line = plainLabel(QString(), activity_);
    line->setObjectName(QStringLiteral("assistant-activity-") + QString::number(i));
    line->setProperty("textRole", "small");
    activityColumn->addWidget(line);
    activityLines_.push_back(line);
  }
  column->addWidget(activity_);

  auto* card = new AppCard(
      {.title = QStringLiteral("AI assistant access"),
       .subtitle = QStringLiteral("Lets an AI assistant connected through the Kestrova MCP server read your plans and "
                                  "household details while Kestrova is open. Anything the assistant reads is sent to "
                                  "that AI provider. Account details and balance history are never sent; projections "
                                  "include totals derived from them."),
       .child = body});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card);

  // Connects before the move, because the local pointer is empty afterwards. Keeping the watcher
  // in the member list is what keeps it alive: otherwise it would be destroyed when this lambda
  // returns, and its connection with it.
  const auto watch = [this](auto watcher) {
    connect(watcher.get(), &app::reactive::StateWatcher::changed, this, &AssistantAccessCard::render);
    watchers_.push_back(std::move(watcher));
  };
  watch(std::make_unique<app::reactive::StateWatcher>(container_, app::assistantAccessSettingProvider, accessIn));
  watch(std::make_unique<app::reactive::StateWatcher>(container_, app::assistantBridgeProvider, runningIn));
  watch(std::make_unique<app::reactive::StateWatcher>(container_, app::assistantActivityLogProvider, linesIn));
  render();
}

AssistantAccessCard::~AssistantAccessCard() = default;

// Rereads all three providers whichever one changed, so it needs no order between their signals
// and can be run again at any time.
void AssistantAccessCard::render() {
  const app::AssistantAccess access = accessIn(container_.read(app::assistantAccessSettingProvider));
  access_->setSelected(static_cast<int>(access));
  status_->setVisible(access != app::AssistantAccess::off);
  status_->setText(runningIn(container_.read(app::assistantBridgeProvider))
                       ? QStringLiteral("Ready for connections. Choose Off to cut off the assistant immediately.")
                       : QStringLiteral("Couldn't start assistant access. Try turning it off and on again."));
  const std::vector<QString> lines = linesIn(container_.read(app::assistantActivityLogProvider));
  activity_->setVisible(!lines.empty());
  // With two lines, labels 0 and 1 are filled and 2 to 4 are hidden; with none, the whole section,
  // heading included, is already hidden above.
  for (size_t i = 0; i < activityLines_.size(); ++i) {
    activityLines_[i]->setVisible(i < lines.size());
    if (i < lines.size()) activityLines_[i]->setText(lines[i]);
  }
}

}  // namespace kestrova::ui
