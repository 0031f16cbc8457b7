/*
 * Builds a full colour scheme from a seed, a variant and a brightness. The seed and variant choose
 * six palettes of fixed hue and chroma, and every role is then read from one palette at a tone
 * picked by brightness. Only the seed's hue survives; its own chroma and tone are dropped, so a
 * pale and a vivid seed of equal hue give the same scheme.
 */
#include "ui/theme/color_scheme.h"

#include "ui/theme/hct.h"

namespace kestrova::ui {

QRgb TonalPalette::tone(double tone) const {
  return Hct{hue, chroma, tone}.toArgb();
}

namespace {

struct Palettes {
  TonalPalette primary, secondary, tertiary, neutral, neutralVariant, error;
};

// Tonal spot: a calm primary at chroma 36, a muted secondary, a tertiary turned 60 degrees and
// near-grey neutrals tinted with the seed's hue. Monochrome: every palette grey.
Palettes palettesFor(QRgb seed, SchemeVariant variant) {
  const double hue = Hct::fromArgb(seed).hue;
  const TonalPalette error{25.0, 84.0};
  if (variant == SchemeVariant::monochrome) {
    // At chroma 0 the hue has no effect, because Hct::toArgb returns a plain grey.
    return {{hue, 0}, {hue, 0}, {hue, 0}, {hue, 0}, {hue, 0}, error};
  }
  // The turned hue may pass 360, for example 330 + 60 = 390; Hct::toArgb wraps it to 30.
  return {{hue, 36.0}, {hue, 16.0}, {hue + 60.0, 24.0}, {hue, 6.0}, {hue, 8.0}, error};
}

}  // namespace

ColorScheme generateScheme(QRgb seed, SchemeVariant variant, bool dark) {
  const Palettes p = palettesFor(seed, variant);
  const bool mono = variant == SchemeVariant::monochrome;
  // Tones of the light scheme, then of the dark one.
  const auto pick = [dark](double light, double darkTone) { return dark ? darkTone : light; };
  ColorScheme s;
  s.dark = dark;
  // Without colour to set it apart, the monochrome primary goes to the extremes: black on light,
  // white on dark.
  s.primary = p.primary.tone(mono ? pick(0, 100) : pick(40, 80));
  s.onPrimary = p.primary.tone(mono ? pick(90, 10) : pick(100, 20));
  s.primaryContainer = p.primary.tone(mono ? pick(25, 85) : pick(90, 30));
  s.onPrimaryContainer = p.primary.tone(mono ? pick(100, 0) : pick(10, 90));
  s.secondary = p.secondary.tone(pick(40, 80));
  s.onSecondary = p.secondary.tone(pick(100, 20));
  s.secondaryContainer = p.secondary.tone(pick(90, 30));
  s.onSecondaryContainer = p.secondary.tone(pick(10, 90));
  s.tertiary = p.tertiary.tone(pick(40, 80));
  s.onTertiary = p.tertiary.tone(pick(100, 20));
  s.tertiaryContainer = p.tertiary.tone(pick(90, 30));
  s.onTertiaryContainer = p.tertiary.tone(pick(10, 90));
  s.error = p.error.tone(pick(40, 80));
  s.onError = p.error.tone(pick(100, 20));
  s.errorContainer = p.error.tone(pick(90, 30));
  s.onErrorContainer = p.error.tone(pick(10, 90));
  s.surface = p.neutral.tone(pick(98, 6));
  s.onSurface = p.neutral.tone(pick(10, 90));
  s.onSurfaceVariant = p.neutralVariant.tone(pick(30, 80));
  // From lowest to highest the containers darken on light (100 to 90) and lighten on dark (4 to
  // 22).
  s.surfaceContainerLowest = p.neutral.tone(pick(100, 4));
  s.surfaceContainerLow = p.neutral.tone(pick(96, 10));
  s.surfaceContainer = p.neutral.tone(pick(94, 12));
  s.surfaceContainerHigh = p.neutral.tone(pick(92, 17));
  s.surfaceContainerHighest = p.neutral.tone(pick(90, 22));
  s.outline = p.neutralVariant.tone(pick(50, 60));
  s.outlineVariant = p.neutralVariant.tone(pick(80, 30));
  s.inverseSurface = p.neutral.tone(pick(20, 90));
  s.onInverseSurface = p.neutral.tone(pick(95, 20));
  // The tones are swapped against primary's 40 and 80, since this role sits on the inverse
  // surface.
  s.inversePrimary = p.primary.tone(pick(80, 40));
  s.shadow = p.neutral.tone(0);
  s.scrim = p.neutral.tone(0);
  return s;
}

}  // namespace kestrova::ui
