#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ui/theme/app_theme.h"

// Screens under the app's own theme, applied to the application as the app applies it.
namespace kestrova::ui::testing {

// The default preset's theme, light or dark.
inline AppTheme defaultTheme(bool dark) {
  return themeFor({.themeMode = dark ? app::AppThemeMode::dark : app::AppThemeMode::light}, false);
}

// Applies a theme to the application while it lives; the application's palette and style sheet
// are what they were again after it.
class AppliedTheme {
 public:
  explicit AppliedTheme(const AppTheme& theme) : palette_(QApplication::palette()), styleSheet_(qApp->styleSheet()) {
    switchTo(theme);
  }
  ~AppliedTheme() {
    qApp->setStyleSheet(styleSheet_);
    QApplication::setPalette(palette_);
  }
  AppliedTheme(const AppliedTheme&) = delete;
  AppliedTheme& operator=(const AppliedTheme&) = delete;

  void switchTo(const AppTheme& theme) {
    theme.applyTo(*qApp);
    QApplication::processEvents();
  }

 private:
  QPalette palette_;
  QString styleSheet_;
};

// The colour of what an image draws, each pixel counted by its opacity: the ink of a one-colour
// icon, its anti-aliased edges included. Invalid for an image with nothing drawn.
inline QColor inkOf(const QImage& image) {
  double red = 0, green = 0, blue = 0, weight = 0;
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    for (int x = 0; x < argb.width(); ++x) {
      const QRgb pixel = argb.pixel(x, y);
      const double alpha = qAlpha(pixel) / 255.0;
      red += qRed(pixel) * alpha;
      green += qGreen(pixel) * alpha;
      blue += qBlue(pixel) * alpha;
      weight += alpha;
    }
  }
  if (weight == 0) return {};
  return QColor(static_cast<int>(std::lround(red / weight)), static_cast<int>(std::lround(green / weight)),
                static_cast<int>(std::lround(blue / weight)));
}

// Whether two colours are the same but for rounding.
inline bool sameColour(const QColor& a, const QColor& b, int tolerance = 3) {
  return a.isValid() && b.isValid() && std::abs(a.red() - b.red()) <= tolerance &&
         std::abs(a.green() - b.green()) <= tolerance && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The names of the theme's colours that `colour` is: its scheme's roles and its gain, loss and
// caution colours. Empty for a colour the theme does not have.
inline std::vector<std::string> themeColoursNamed(const AppTheme& theme, const QColor& colour) {
  const ColorScheme& s = theme.scheme;
  const std::pair<const char*, QColor> named[] = {
      {"primary", QColor(s.primary)},
      {"onPrimary", QColor(s.onPrimary)},
      {"primaryContainer", QColor(s.primaryContainer)},
      {"onPrimaryContainer", QColor(s.onPrimaryContainer)},
      {"secondary", QColor(s.secondary)},
      {"secondaryContainer", QColor(s.secondaryContainer)},
      {"onSecondaryContainer", QColor(s.onSecondaryContainer)},
      {"tertiary", QColor(s.tertiary)},
      {"error", QColor(s.error)},
      {"onError", QColor(s.onError)},
      {"errorContainer", QColor(s.errorContainer)},
      {"onErrorContainer", QColor(s.onErrorContainer)},
      {"surface", QColor(s.surface)},
      {"onSurface", QColor(s.onSurface)},
      {"onSurfaceVariant", QColor(s.onSurfaceVariant)},
      {"surfaceContainerLowest", QColor(s.surfaceContainerLowest)},
      {"surfaceContainerHigh", QColor(s.surfaceContainerHigh)},
      {"surfaceContainerHighest", QColor(s.surfaceContainerHighest)},
      {"outline", QColor(s.outline)},
      {"outlineVariant", QColor(s.outlineVariant)},
      {"inverseSurface", QColor(s.inverseSurface)},
      {"onInverseSurface", QColor(s.onInverseSurface)},
      {"positiveValue", theme.positiveValue()},
      {"negativeValue", theme.negativeValue()},
      {"cautionValue", theme.cautionValue()},
  };
  std::vector<std::string> names;
  for (const auto& [name, value] : named) {
    if (sameColour(value, colour)) names.emplace_back(name);
  }
  return names;
}

// The colour a label's text, or a glyph, is drawn in once the style has polished it.
inline QColor textColourOf(QWidget& widget) {
  widget.ensurePolished();
  return widget.palette().color(widget.foregroundRole());
}

}  // namespace kestrova::ui::testing
