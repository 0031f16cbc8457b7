#pragma once

#include <QColor>
#include <QPalette>
#include <QRgb>
#include <QString>

class QApplication;

#include "app/data/appearance_settings.h"
#include "app/state/core/supported_platform.h"
#include "ui/theme/color_scheme.h"

namespace kestrova::ui {

// How the app draws: a colour scheme of one brightness and the text scale, turned into the
// application's palette and its one style sheet. Widgets take roles from the style sheet through
// dynamic properties: textRole (display, headline, title, body, label, small, muted, error),
// variant on buttons (filled, text, danger, icon), card and divider on frames, money on labels.
struct AppTheme {
  ColorScheme scheme;
  double fontScale = 1.0;
  // Empty for the toolkit's default font.
  QString fontFamily;

  static AppTheme light(SchemeVariant variant, QRgb seedColor, double fontScale = 1.0);
  static AppTheme dark(SchemeVariant variant, QRgb seedColor, double fontScale = 1.0);

  QPalette palette() const;
  QString styleSheet() const;
  // Makes this the application's look: its palette, then its style sheet, which restyles every
  // widget. Icons and glyphs take their colours from these when they next paint.
  void applyTo(QApplication& application) const;

  // Gains, losses and cautions, fixed per brightness; the main chart line is the primary colour.
  QColor positiveValue() const;
  QColor negativeValue() const;
  QColor cautionValue() const;
  // The draft-impact chips' gains: Material's green 700 in both brightnesses.
  QColor impactGainValue() const;
  QColor chartPrimaryLine() const;
  // Page background: the lowest surface container in light mode, the surface in dark mode.
  QColor pageBackground() const;
};

// The factor by which text is drawn larger or smaller: 0.9, 1.0, 1.2 or 1.4.
double fontScaleFactor(app::AppFontScale scale);

// The theme of these appearance settings; the system's brightness decides for the system mode.
// Windows draws in its own UI font, the other systems in the toolkit's default.
AppTheme themeFor(const app::AppearanceSettings& appearance, bool systemPrefersDark,
                  app::SupportedPlatform platform = app::runningPlatform());

}  // namespace kestrova::ui
