/*
 * Opens the product's web pages and builds the small branded widgets that go with them. A click in
 * PolicyAgreement runs openPolicyLink, which tries the current link opener and falls back to a
 * dialog with the address when that answers false or throws. The opener is one replaceable
 * function shared by the whole process, reached through linkOpener. The icon and the logo both
 * draw the same SVG from the compiled-in resources, which have to be initialised before the path
 * is used.
 */
#include "ui/dialogs/policy_links.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "app/services/app_error_log.h"
#include "ui/text/plain_label.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"

// The logo lives in a static library's resources, which the linker keeps only when called for.
static void initBrandingResources() {
  // The macro declares a function at the place it expands, so it must stand outside any namespace;
  // that is why this helper comes before the namespace opens.
  Q_INIT_RESOURCE(branding);
}

namespace kestrova::ui {
namespace {

// The product's site; the three pages keep their places on it.
const QString siteHost = QStringLiteral("https://kestrova.example");

// Created on first use, which avoids depending on the order in which globals are initialised. It
// is returned by reference so that setLinkOpener can replace it.
LinkOpener& linkOpener() {
  static LinkOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  return opener;
}

void showCopyAddressDialog(QWidget* context, const QUrl& url) {
  auto* dialog = new QDialog(context);
  dialog->setObjectName(QStringLiteral("open-link-dialog"));
  // Nobody keeps a pointer to this dialog or waits for its answer, so it deletes itself once
  // closed.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("Open this link in your browser"));
  auto* column = new QVBoxLayout(dialog);
  column->setSpacing(Spacing::md);
  auto* title = plainLabel(QStringLiteral("Open this link in your browser"), dialog);
  title->setProperty("textRole", "title");
  column->addWidget(title);
  column->addWidget(
      plainLabel(QStringLiteral("The browser could not be opened. Copy this address into your browser:"), dialog));
  auto* address = plainLabel(url.toString(), dialog);
  address->setObjectName(QStringLiteral("open-link-address"));
  address->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  column->addWidget(address);
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* close = buttons->addButton(QString::fromUtf8(Texts::close), QDialogButtonBox::RejectRole);
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
  column->addWidget(buttons);
  // Returns at once, without a nested event loop, which is why the dialog lives on the heap.
  dialog->open();
}

}  // namespace

QUrl termsOfServiceUrl() {
  return QUrl(siteHost + QStringLiteral("/terms/"));
}
QUrl privacyPolicyUrl() {
  return QUrl(siteHost + QStringLiteral("/privacy/"));
}
QUrl uninstallHelpUrl() {
  return QUrl(siteHost + QStringLiteral("/support/#uninstall"));
}

QIcon appIcon() {
  initBrandingResources();
  return QIcon(QStringLiteral(":/branding/kestrova-logo.svg"));
}

// Applies to links opened from now on. An empty function is not refused here: calling it throws,
// which openPolicyLink handles like a browser that failed.
void setLinkOpener(LinkOpener opener) {
  linkOpener() = std::move(opener);
}

void openPolicyLink(QWidget* context, const QUrl& url) {
  bool opened = false;
  try {
    opened = linkOpener()(url);
  } catch (...) {
    // Caught by "..." because an opener may throw something that is no std::exception. The current
    // exception can be fetched only inside this handler.
    app::reportUnexpectedError("Open information in browser", std::current_exception());
    opened = false;
  }
  // Without a context there is no window to ask in, so a failure then shows nothing.
  if (!opened && context) showCopyAddressDialog(context, url);
}

PolicyAgreement::PolicyAgreement(const QString& leadIn, QWidget* parent) : QLabel(parent) {
  const QString link = palette().color(QPalette::Link).name();
  const auto anchor = [&link](const QUrl& url, const char* text) {
    // The three-argument form of arg fills the places in one pass, so a percent sign within the
    // address or the text is not taken for another place.
    return QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration: underline;\">%3</a>")
        .arg(url.toString(), link, QString::fromUtf8(text));
  };
  // The lead-in is plain text placed into rich text, so it is escaped: "A & B" becomes "A &amp; B"
  // and shows as written.
  setText(leadIn.toHtmlEscaped() + QStringLiteral(", you agree to the ") +
          anchor(termsOfServiceUrl(), Texts::termsOfService) + QStringLiteral(" and acknowledge the ") +
          anchor(privacyPolicyUrl(), Texts::privacyPolicy) + QStringLiteral("."));
  setTextFormat(Qt::RichText);
  setWordWrap(true);
  setAlignment(Qt::AlignCenter);
  setProperty("textRole", "small");
  setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // QLabel emits linkActivated because opening external links by itself is off by default; turning
  // that on would bypass the opener and the address dialog.
  connect(this, &QLabel::linkActivated, this, [this](const QString& href) { openPolicyLink(this, QUrl(href)); });
}

ProductLogo::ProductLogo(int size, QWidget* parent) : QLabel(parent) {
  initBrandingResources();
  setObjectName(QStringLiteral("product-logo"));
  const qreal ratio = 2.0;
  // Twice the size in each direction, for sharp edges on dense screens: size 64 gives 128 by 128
  // pixels, shown as 64 by 64 once the ratio is set.
  QPixmap pixmap(static_cast<int>(size * ratio), static_cast<int>(size * ratio));
  // A new pixmap has undefined contents, so it is cleared before the SVG is drawn over it.
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(QStringLiteral(":/branding/kestrova-logo.svg"));
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  // Painting ends before the pixmap is changed and copied into the label. The ratio is set
  // afterwards, so the SVG is rendered in plain pixels across the whole pixmap.
  painter.end();
  pixmap.setDevicePixelRatio(ratio);
  setPixmap(pixmap);
  setFixedSize(size, size);
  setAccessibleName(QString());
}

QLabel* planStorageNotice(bool compact, QWidget* parent) {
  QLabel* notice = plainLabel(QStringLiteral("Plans are saved locally on this computer. Your financial data is never "
                                             "uploaded to our servers or synced to the cloud."),
                              parent);
  notice->setObjectName(QStringLiteral("plan-storage-notice"));
  notice->setProperty("textRole", compact ? "small" : "muted");
  if (compact) notice->setProperty("tone", "neutral");
  notice->setWordWrap(true);
  return notice;
}

}  // namespace kestrova::ui
