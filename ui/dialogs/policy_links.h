#pragma once

#include <QIcon>
#include <QLabel>
#include <QString>
#include <QUrl>
#include <functional>

namespace kestrova::ui {

// The pages of the product's web site that the policy links open.
QUrl termsOfServiceUrl();
QUrl privacyPolicyUrl();
QUrl uninstallHelpUrl();

// Opens links in the default browser; tests put a recorder in its place. Answers whether the
// browser took the link.
using LinkOpener = std::function<bool(const QUrl&)>;
void setLinkOpener(LinkOpener opener);

// Asks the browser to open the address; when it refuses, a dialog shows the address to copy.
void openPolicyLink(QWidget* context, const QUrl& url);

// "<lead-in>, you agree to the Terms of Service and acknowledge the Privacy Policy." with both
// policies as links, centred, in the muted colour.
class PolicyAgreement : public QLabel {
  Q_OBJECT

 public:
  explicit PolicyAgreement(const QString& leadIn, QWidget* parent = nullptr);
};

// The product's icon, for windows and the desktop.
QIcon appIcon();

// The product's logo at size × size pixels.
class ProductLogo : public QLabel {
  Q_OBJECT

 public:
  explicit ProductLogo(int size = 64, QWidget* parent = nullptr);
};

// "Plans are saved locally on this computer. …" in the muted colour, in small text when compact.
QLabel* planStorageNotice(bool compact, QWidget* parent = nullptr);

}  // namespace kestrova::ui
