/*
 * Builds a callback that logs a failure first and then, if the page still exists, shows a message
 * about it.
 */
#include "ui/controls/unexpected_failure_report.h"

#include <QPointer>

#include "app/services/app_error_log.h"
#include "ui/controls/snack_bar.h"
#include "ui/text/texts.h"

namespace kestrova::ui {

FailureReport unexpectedFailureReport(QWidget* page, const char* action) {
  // Only the pointer `action` is kept, so its characters must outlive the callback, as a string
  // literal's do.
  return [page = QPointer<QWidget>(page), action](const std::exception_ptr& error) {
    app::reportUnexpectedError(action, error);
    if (page) showSnackBar(page, Texts::unexpectedErrorMessage(QString::fromUtf8(action)));
  };
}

}  // namespace kestrova::ui
