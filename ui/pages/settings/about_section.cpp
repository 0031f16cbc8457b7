/*
 * Builds the settings' view of the product itself: fixed blocks for the product, its policy links
 * and the usage events, and three parts that follow providers, namely the terms acceptance, the
 * version and the release notes. The constructor lays out the fixed frame, attaches a watcher to
 * each provider and then renders each part once. A render reads its provider afresh rather than
 * taking a value from the watcher. Version and notes each swap a single widget inside a slot that
 * keeps its place, and the action of their error state invalidates the provider so that it loads
 * again.
 */
#include "ui/pages/settings/about_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/services/analytics_service.h"
#include "app/services/app_update_check.h"
#include "app/services/app_version_info.h"
#include "app/services/release_notes_providers.h"
#include "app/shaping/formatting.h"
#include "ui/controls/app_card.h"
#include "ui/controls/app_error_state.h"
#include "ui/controls/check_for_app_updates.h"
#include "ui/controls/layout_blocks.h"
#include "ui/dialogs/policy_links.h"
#include "ui/text/plain_label.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

constexpr int logoSize = 64;
constexpr const char* publisher = "Kestrova Software";

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

QLabel* paragraph(const QString& text, const char* role, QWidget* parent) {
  auto* label = plainLabel(text, parent);
  // A null role leaves the property unset, so the label keeps the default text style.
  if (role) label->setProperty("textRole", role);
  label->setWordWrap(true);
  return label;
}

QWidget* column(QWidget* parent = nullptr) {
  auto* widget = new QWidget(parent);
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(Spacing::sm);
  return widget;
}

QVBoxLayout* columnLayout(QWidget* column) {
  // The cast holds only for widgets made by column(), which gives them a QVBoxLayout. It is needed
  // for addLayout and addSpacing, which QLayout does not offer; plain addWidget calls go through
  // layout() directly.
  return static_cast<QVBoxLayout*>(column->layout());
}

QWidget* productBlock() {
  auto* block = column();
  auto* brand = new QHBoxLayout;
  brand->setSpacing(Spacing::lg);
  brand->addWidget(new ProductLogo(logoSize, block), 0, Qt::AlignTop);
  auto* names = new QVBoxLayout;
  names->setSpacing(Spacing::xs);
  auto* product = plainLabel(QStringLiteral("Kestrova"), block);
  product->setProperty("textRole", "headline");
  names->addWidget(product);
  names->addWidget(paragraph(QString::fromLatin1(publisher), "muted", block));
  names->addWidget(paragraph(QStringLiteral("Your retirement, orchestrated."), "primary", block));
  brand->addLayout(names, 1);
  columnLayout(block)->addLayout(brand);
  block->layout()->addWidget(paragraph(
      QStringLiteral("Model income, expenses, taxes, and investments day by day—so you can plan with confidence."),
      "muted", block));
  auto* links = new QHBoxLayout;
  links->setSpacing(Spacing::md);
  struct Policy {
    const char* key;
    QString label;
    QUrl url;
  };
  const std::vector<Policy> policies{{"settings-terms-of-service", Texts::termsOfService, termsOfServiceUrl()},
                                     {"settings-privacy-policy", Texts::privacyPolicy, privacyPolicyUrl()},
                                     {"settings-uninstall-help", Texts::uninstallHelp, uninstallHelpUrl()}};
  for (const auto& [key, label, url] : policies) {
    auto* link = new QPushButton(label, block);
    link->setObjectName(QString::fromLatin1(key));
    link->setProperty("variant", "text");
    // The URL is copied into the handler because the list of policies is a local that is gone when
    // the button is clicked. The button is also the connection's context, so the handler ends with
    // it.
    QObject::connect(link, &QPushButton::clicked, link, [link, url = url] { openPolicyLink(link, url); });
    links->addWidget(link);
  }
  links->addStretch(1);
  columnLayout(block)->addLayout(links);
  return block;
}

// What the analytics client sends, event by event: its name, these properties and the time; and
// when the build is set up with no analytics service, that it sends nothing.
QWidget* usageBlock(bool analyticsOn) {
  auto* block = column();
  // Both wordings below share this list, so a build without analytics still tells what one with
  // analytics would send. The text is fixed and not derived from the analytics client, so a change
  // to the events needs an edit here too.
  const QString events = QStringLiteral(
      "The events are: the first launch after installing, each launch, your first result (a projection, a "
      "simulation or an answer), each page you open, and how you heard about us when you tell us.");
  block->layout()->addWidget(paragraph(
      analyticsOn ? QStringLiteral("Kestrova sends anonymous usage events to the analytics service this build is set "
                                   "up with, to help us understand and improve the app. ") +
                        events
                  : QStringLiteral("Usage events are off: this build is not set up with an analytics service, so "
                                   "Kestrova sends none. A build that is set up with one sends anonymous usage "
                                   "events to help us understand and improve the app. ") +
                        events,
      nullptr, block));
  block->layout()->addWidget(paragraph(
      QStringLiteral("Each event holds only its name, the page, kind of result or answer it is about, and the time "
                     "it was sent. Events never include financial records, plan contents, balances, email "
                     "addresses, or online account identifiers. The analytics service also sees the network "
                     "details every request carries, such as your IP address."),
      nullptr, block));
  return block;
}

// One release: the product and version (everything up to it for a baseline), its date, and
// when expanded its summary and sections.
QWidget* releaseEntryBlock(const app::ReleaseEntry& entry, bool expanded, QWidget* parent) {
  // Version 2.1.0 gives "Kestrova 2.1.0", and as a baseline entry "Everything in Kestrova 2.1.0".
  const QString title =
      (entry.baseline ? QStringLiteral("Everything in Kestrova ") : QStringLiteral("Kestrova ")) + qs(entry.version);
  const QString date = qs(app::formatLongDate(entry.date));
  auto* section = new CollapsibleSection(
      {.title = title,
       .subtitle = date,
       .collapsedSummary = date,
       .child =
           [entry] {
             // The builder holds its own copy of the entry, because the list it came from is a
             // local of renderReleaseNotes and may be gone by the time this runs.
             auto* body = column();
             if (!entry.summary.empty()) body->layout()->addWidget(paragraph(qs(entry.summary), nullptr, body));
             for (const app::ReleaseSection& part : entry.sections) {
               // The gap comes before the title, which sets a section off from the summary or from
               // the items of the section above it.
               columnLayout(body)->addSpacing(Spacing::sm);
               auto* name = plainLabel(qs(part.title), body);
               name->setProperty("weight", "semibold");
               body->layout()->addWidget(name);
               for (const std::string& item : part.items) {
                 body->layout()->addWidget(paragraph(QStringLiteral("•  ") + qs(item), nullptr, body));
               }
             }
             return body;
           },
       .initiallyExpanded = expanded},
      parent);
  // The version makes the name distinct, so two entries with the same version would share one
  // object name.
  section->setObjectName(QStringLiteral("release-notes-") + qs(entry.version));
  return section;
}

QWidget* busy() {
  auto* bar = new QProgressBar;
  // A range from 0 to 0 makes QProgressBar show a moving busy indicator instead of a percentage,
  // as the load has no known length.
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setFixedWidth(160);
  return bar;
}

void replace(QWidget* slot, QWidget*& current, QWidget* next) {
  // Deletion is deferred because a render can start from inside the widget being replaced: the
  // action of an error state invalidates the provider while that widget's own handler is still
  // running. On the first render there is nothing to delete. The reference parameter updates the
  // member that the caller passed in.
  if (current) current->deleteLater();
  current = next;
  slot->layout()->addWidget(next);
}

template <typename T>
int stateOf(const app::reactive::AsyncValue<T>& value) {
  // An error wins over a value, so a provider that failed while still holding an earlier value
  // gives 2, not 1; with neither it gives 0. The version and notes renders test in the same order,
  // which keeps what is watched in step with what is shown.
  return value.hasError() ? 2 : (value.hasValue() ? 1 : 0);
}

}  // namespace

QString termsAcceptedText(const app::TermsAcceptance& acceptance) {
  QString effective = qs(acceptance.acceptedVersion);
  // The raw text is already in place, so when parsing throws a FormatError the assignment is
  // skipped and the version stays as written. The effective date is formatted as parsed, without
  // the toLocal that the acceptance time gets below.
  try {
    effective = qs(app::formatLongDate(
        engine::DateTime::parse(acceptance.acceptedVersion, engine::DateTime::ZonelessAs::utcToTheMillisecond)));
  } catch (const engine::FormatError&) {
    // Not a date: the version as written.
  }
  return QStringLiteral("You accepted the Terms of Service (effective ") + effective + QStringLiteral(") on ") +
         qs(app::formatLongDate(acceptance.acceptedAt.toLocal())) + QStringLiteral(".");
}

AboutSection::AboutSection(app::reactive::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(Spacing::xl);

  QWidget* product = productBlock();
  // Starts empty; renderAcceptance gives it its text or hides it.
  accepted_ = paragraph(QString(), "small", product);
  accepted_->setObjectName(QStringLiteral("settings-terms-accepted"));
  product->layout()->addWidget(accepted_);
  QWidget* about = inlineSection(QStringLiteral("About"), std::nullopt, product, this);
  about->setObjectName(QStringLiteral("settings-about-section"));
  layout->addWidget(about);

  // Whether analytics is on is read once here and not watched, so this text stays the same for as
  // long as the section lives.
  QWidget* usage = inlineSection(QStringLiteral("App usage information"), std::nullopt,
                                 usageBlock(container_.read(app::analyticsServiceProvider)->isEnabled()), this);
  usage->setObjectName(QStringLiteral("settings-usage-section"));
  layout->addWidget(usage);

  // The slot stays in its section while renderVersion swaps the widget inside it, so the order of
  // the page never changes.
  versionSlot_ = column();
  layout->addWidget(inlineSection(QStringLiteral("Version"),
                                  QStringLiteral("Application version installed on this device."), versionSlot_, this));
  notesSlot_ = column();
  QWidget* whatsNew =
      inlineSection(QStringLiteral("What's New"),
                    QStringLiteral("What each release added, starting with this version."), notesSlot_, this);
  whatsNew->setObjectName(QStringLiteral("settings-whats-new-section"));
  layout->addWidget(whatsNew);
  layout->addStretch(1);

  const auto watch = [this](auto watcher, void (AboutSection::*render)()) {
    // The connection has to be made before the move, since the local pointer is empty afterwards.
    // The vector then owns the watcher, which lives as long as the section.
    connect(watcher.get(), &app::reactive::StateWatcher::changed, this, render);
    watchers_.push_back(std::move(watcher));
  };
  watch(std::make_unique<app::reactive::StateWatcher>(
            container_, app::termsAcceptanceProvider,
            [](const app::reactive::AsyncValue<std::optional<app::TermsAcceptance>>& value) {
              // Two levels are checked: the pointer is null while there is no value, and it points
              // to an empty optional when nothing has been accepted. The condition is the same as
              // in renderAcceptance, so the two must change together.
              const auto* loaded = value.valueOrNull();
              return loaded && *loaded && !value.hasError() ? std::optional<QString>(termsAcceptedText(**loaded))
                                                            : std::nullopt;
            }),
        &AboutSection::renderAcceptance);
  watch(std::make_unique<app::reactive::StateWatcher>(
            container_, app::appVersionInfoProvider,
            [](const app::reactive::AsyncValue<app::AppVersionInfo>& value) {
              // By the label alone, loading and failed would look the same, as both give an empty
              // string. The state number tells them apart.
              return std::pair(stateOf(value), value.hasValue() ? value.value().fullLabel() : std::string());
            }),
        &AboutSection::renderVersion);
  watch(std::make_unique<app::reactive::StateWatcher>(
            container_, app::installedReleaseNotesProvider,
            [](const app::reactive::AsyncValue<std::vector<app::ReleaseEntry>>& value) {
              // The count tells an empty list, which gets its own sentence, from one with entries,
              // and the state number tells an empty list from one that is still loading.
              return std::pair(stateOf(value), value.hasValue() ? value.value().size() : size_t{0});
            }),
        &AboutSection::renderReleaseNotes);
  renderAcceptance();
  renderVersion();
  renderReleaseNotes();
}

AboutSection::~AboutSection() = default;

void AboutSection::renderAcceptance() {
  const auto value = container_.read(app::termsAcceptanceProvider);
  const auto* loaded = value.valueOrNull();
  // An error hides the line even when an earlier value is still there.
  const bool shown = loaded && *loaded && !value.hasError();
  accepted_->setVisible(shown);
  accepted_->setText(shown ? termsAcceptedText(**loaded) : QString());
}

void AboutSection::renderVersion() {
  const auto value = container_.read(app::appVersionInfoProvider);
  QWidget* next = nullptr;
  if (value.hasError()) {
    next = new AppErrorState(QStringLiteral("load version information"), std::nullopt,
                             [this] { container_.invalidate(app::appVersionInfoProvider); });
  } else if (value.hasValue()) {
    auto* label = plainLabel(qs(value.value().fullLabel()));
    label->setObjectName(QStringLiteral("settings-version-label"));
    label->setProperty("textRole", "title");
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    next = label;
    // The update check wraps the label in a row, so the row becomes the widget to place. Passing
    // the label itself to replace would pull it out of the row again.
    if (container_.read(app::appUpdatesEnabledProvider)) next = withUpdateCheck(label);
  } else {
    next = busy();
  }
  replace(versionSlot_, version_, next);
}

QWidget* AboutSection::withUpdateCheck(QWidget* versionLabel) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(Spacing::md);
  layout->addWidget(versionLabel);
  auto* check = new QPushButton(QStringLiteral("Check for Updates…"), row);
  check->setObjectName(QStringLiteral("settings-check-for-updates"));
  check->setAccessibleName(check->text());
  // The update check is read from the container at the click, not when the button is built, so a
  // click uses the one that is current then.
  connect(check, &QPushButton::clicked, this,
          [this] { checkForAppUpdates(this, container_.read(app::appUpdateCheckProvider)); });
  layout->addWidget(check);
  layout->addStretch(1);
  return row;
}

void AboutSection::renderReleaseNotes() {
  const auto value = container_.read(app::installedReleaseNotesProvider);
  QWidget* next = nullptr;
  if (value.hasError()) {
    // The bundled notes are invalidated as well, so that the new attempt does not rest on a result
    // they already hold.
    next = new AppErrorState(QStringLiteral("load release notes"), std::nullopt, [this] {
      container_.invalidate(app::bundledReleaseNotesProvider);
      container_.invalidate(app::installedReleaseNotesProvider);
    });
  } else if (value.hasValue() && value.value().empty()) {
    // This case has to come before the one for any value, or an empty list would show as a blank
    // column with no explanation.
    next = paragraph(QStringLiteral("No release notes are available for this version."), "muted", nullptr);
  } else if (value.hasValue()) {
    next = column();
    const std::vector<app::ReleaseEntry>& entries = value.value();
    for (size_t i = 0; i < entries.size(); ++i) {
      // Only the first entry starts expanded: of three releases, the first is open and the other
      // two show just their date. This relies on the provider putting the installed version first,
      // as the section's subtitle says.
      next->layout()->addWidget(releaseEntryBlock(entries[i], i == 0, next));
    }
  } else {
    // Nothing while the notes load.
    next = column();
  }
  replace(notesSlot_, notes_, next);
}

}  // namespace kestrova::ui
