/*
 * Turns the user's appearance settings into a Qt palette and one application-wide style sheet.
 * themeFor resolves the settings to a colour scheme, a font scale and, on Windows, a font family;
 * the resulting AppTheme carries them, and palette() and styleSheet() work out their contents from
 * it at each call. The sheet selects widgets largely by dynamic properties such as textRole,
 * surface or variant, so a widget takes on a look by setting a property. applyTo installs both
 * parts, which share pageBackground() so that they agree on the colour behind the pages.
 */
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QStringList>
#include <cmath>

#include "ui/theme/app_color_presets.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

// Drops the alpha byte: 0xFF1F6A59 becomes "#1f6a59".
QString css(QRgb rgb) {
  return QColor(rgb).name(QColor::HexRgb);
}

QString css(QRgb rgb, double opacity) {
  const QColor c(rgb);
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(opacity);
}

// Rounds to whole pixels after scaling, not before: a size of 13 at scale 1.2 is 15.6 and gives
// "16px".
QString px(double size, double scale) {
  return QString::number(std::lround(size * scale)) + QStringLiteral("px");
}

}  // namespace

// Light and dark differ only in the last argument of generateScheme. The font family is not set
// here; themeFor adds it where one is wanted.
AppTheme AppTheme::light(SchemeVariant variant, QRgb seedColor, double fontScale) {
  return {generateScheme(seedColor, variant, false), fontScale};
}

AppTheme AppTheme::dark(SchemeVariant variant, QRgb seedColor, double fontScale) {
  return {generateScheme(seedColor, variant, true), fontScale};
}

// Fixed shades, not taken from the seed, so a gain stays green under a crimson or an amber preset.
// The dark scheme gets the brighter one, to stand out from its background.
QColor AppTheme::positiveValue() const {
  return QColor::fromRgba(scheme.dark ? 0xFF4CAF50 : 0xFF107C10);
}
QColor AppTheme::negativeValue() const {
  return QColor::fromRgba(scheme.dark ? 0xFFEF5350 : 0xFFD13438);
}
QColor AppTheme::cautionValue() const {
  return QColor::fromRgba(scheme.dark ? 0xFFFFB74D : 0xFFB35C00);
}
// The same green in light and dark, unlike the three values above.
QColor AppTheme::impactGainValue() const {
  return QColor::fromRgba(0xFF388E3C);
}
QColor AppTheme::chartPrimaryLine() const {
  return QColor(scheme.primary);
}
// Used for the palette's Window role and for the sheet's page rule; changing only one of those
// would let two backgrounds show side by side.
QColor AppTheme::pageBackground() const {
  return QColor(scheme.dark ? scheme.surface : scheme.surfaceContainerLowest);
}

// Gives the colours to whatever the style sheet leaves to the platform style. The general colours
// go in first and the disabled ones last, because the first step writes the disabled group as
// well.
QPalette AppTheme::palette() const {
  const ColorScheme& s = scheme;
  QPalette p;
  // Without a colour group, setColor writes the role for the active, inactive and disabled states
  // alike.
  const auto both = [&p](QPalette::ColorRole role, QRgb rgb) { p.setColor(role, QColor(rgb)); };
  p.setColor(QPalette::Window, pageBackground());
  both(QPalette::WindowText, s.onSurface);
  both(QPalette::Base, s.surfaceContainerLowest);
  both(QPalette::AlternateBase, s.surfaceContainerLow);
  both(QPalette::Text, s.onSurface);
  both(QPalette::Button, s.surfaceContainerHigh);
  both(QPalette::ButtonText, s.onSurface);
  both(QPalette::BrightText, s.onError);
  both(QPalette::Highlight, s.primary);
  both(QPalette::HighlightedText, s.onPrimary);
  both(QPalette::PlaceholderText, s.onSurfaceVariant);
  both(QPalette::Link, s.primary);
  both(QPalette::LinkVisited, s.tertiary);
  both(QPalette::ToolTipBase, s.inverseSurface);
  both(QPalette::ToolTipText, s.onInverseSurface);
  both(QPalette::Light, s.surfaceContainerLowest);
  both(QPalette::Midlight, s.surfaceContainerHigh);
  both(QPalette::Mid, s.outlineVariant);
  both(QPalette::Dark, s.outline);
  both(QPalette::Shadow, s.shadow);
  // The normal text colour at 38% opacity, the same share that the sheet uses for disabled text,
  // so both ways of drawing look equally faint.
  const QColor disabledText =
      QColor::fromRgbF(QColor(s.onSurface).redF(), QColor(s.onSurface).greenF(), QColor(s.onSurface).blueF(), 0.38f);
  // Has to follow the calls above, which would otherwise overwrite these three roles with the full
  // text colour.
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, disabledText);
  }
  return p;
}

// Builds the sheet as a list of rules whose order matters. Qt ranks a rule by its selector, where
// a property such as [variant="filled"] and a state such as :hover weigh the same; between equals
// the later rule wins. Moving a rule can therefore change the look without any error. Qt does not
// reapply a property selector by itself when the property changes on a widget already shown; the
// widget has to be polished again.
QString AppTheme::styleSheet() const {
  const ColorScheme& s = scheme;
  const double f = fontScale;
  QStringList rules;
  // Text.
  if (!fontFamily.isEmpty()) rules << QStringLiteral("QWidget { font-family: \"%1\"; }").arg(fontFamily);
  // The base size for all widgets, subclasses included; the text roles and table headers below
  // override it with more specific selectors.
  rules << QStringLiteral("QWidget { font-size: %1; }").arg(px(TypeScale::body, f));
  // Sets the background only on the root and on widgets marked as pages, so that other widgets are
  // not painted over by it.
  rules << QStringLiteral("QWidget#appRoot, QWidget[page=\"true\"] { background: %1; }").arg(pageBackground().name());
  rules << QStringLiteral("QLabel[textRole=\"display\"] { font-size: %1; font-weight: 600; }")
               .arg(px(TypeScale::display, f));
  rules << QStringLiteral("QLabel[textRole=\"headline\"] { font-size: %1; font-weight: 600; }")
               .arg(px(TypeScale::headline, f));
  rules
      << QStringLiteral("QLabel[textRole=\"title\"] { font-size: %1; font-weight: 600; }").arg(px(TypeScale::title, f));
  rules
      << QStringLiteral("QLabel[textRole=\"label\"] { font-size: %1; font-weight: 500; }").arg(px(TypeScale::label, f));
  // The roles from here on set a colour, and this one a size too; `muted`, `error` and `primary`
  // keep the body size.
  rules << QStringLiteral("QLabel[textRole=\"small\"] { font-size: %1; color: %2; }")
               .arg(px(TypeScale::small, f), css(s.onSurfaceVariant));
  rules << QStringLiteral("QLabel[textRole=\"muted\"] { color: %1; }").arg(css(s.onSurfaceVariant));
  rules << QStringLiteral("QLabel[textRole=\"error\"] { color: %1; }").arg(css(s.error));
  rules << QStringLiteral("QLabel[textRole=\"primary\"] { color: %1; }").arg(css(s.primary));
  // After the text roles, so that a tone or a weight wins over a role's own.
  rules << QStringLiteral("QLabel[tone=\"positive\"] { color: %1; }").arg(positiveValue().name());
  rules << QStringLiteral("QLabel[tone=\"negative\"] { color: %1; }").arg(negativeValue().name());
  rules << QStringLiteral("QLabel[tone=\"caution\"] { color: %1; }").arg(cautionValue().name());
  rules << QStringLiteral("QLabel[tone=\"impactGain\"] { color: %1; }").arg(impactGainValue().name());
  rules << QStringLiteral("QLabel[tone=\"neutral\"] { color: %1; }").arg(css(s.onSurfaceVariant));
  rules << QStringLiteral("QLabel[tone=\"error\"] { color: %1; }").arg(css(s.error));
  // A weight touches nothing but the font weight, so it combines with any role or tone.
  rules << QStringLiteral("QLabel[weight=\"semibold\"] { font-weight: 600; }");
  rules << QStringLiteral("QLabel[weight=\"bold\"] { font-weight: 700; }");
  // Surfaces.
  rules << QStringLiteral("QFrame[card=\"true\"] { background: %1; border: 1px solid %2; border-radius: 24px; }")
               .arg(css(s.dark ? s.surfaceContainerHigh : s.surface), css(s.outlineVariant, 0.55));
  rules << QStringLiteral("QFrame[divider=\"true\"] { background: %1; border: none; }").arg(css(s.outlineVariant));
  rules << QStringLiteral("QWidget[surface=\"bar\"] { background: %1; }").arg(css(s.surfaceContainerLow));
  rules << QStringLiteral("QFrame[surface=\"notice\"] { background: %1; border: 1px solid %2; border-radius: 8px; }")
               .arg(css(s.surfaceContainerHigh), css(s.outlineVariant));
  // Labels inside show the notice's own fill instead of painting a background over it.
  rules << QStringLiteral("QFrame[surface=\"notice\"] QLabel { background: transparent; }");
  rules << QStringLiteral("QFrame[surface=\"errorContainer\"] { background: %1; border-radius: 8px; }")
               .arg(css(s.errorContainer));
  rules << QStringLiteral("QFrame[surface=\"errorContainer\"] QLabel { color: %1; background: transparent; }")
               .arg(css(s.onErrorContainer));
  // The container rule above outranks the plain textRole="error" rule, since it names the frame as
  // well as the label. The error role is therefore repeated here with both properties, or its text
  // would take the container's colour.
  rules << QStringLiteral("QFrame[surface=\"errorContainer\"] QLabel[textRole=\"error\"] { color: %1; }")
               .arg(css(s.error));
  // Only the fill is translucent, at 35%, so the surface beneath shows through; the border stays
  // solid.
  rules << QStringLiteral("QFrame[surface=\"callout\"] { background: %1; border: 1px solid %2; border-radius: 8px; }")
               .arg(css(s.surfaceContainerHighest, 0.35), css(s.outlineVariant));
  rules << QStringLiteral("QFrame[surface=\"callout\"] QLabel { background: transparent; }");
  // The draft-impact band: a faint primary tint with a primary edge on the left.
  rules << QStringLiteral("QFrame[surface=\"impact\"] { background: %1; border: none; border-left: 4px solid %2; }")
               .arg(css(s.primary, 0.06), css(s.primary));
  rules << QStringLiteral("QFrame[surface=\"impact\"] QLabel { background: transparent; }");
  // A scroll area on the surface under it; its scroll bars keep their own look.
  rules << QStringLiteral(
      "QScrollArea[transparent=\"true\"], QScrollArea[transparent=\"true\"] > QWidget#qt_scrollarea_viewport > "
      "QWidget { background: transparent; }");
  // The bar beside the selected entry of a navigation, and the highlight of the rail's.
  rules << QStringLiteral("QFrame[selectionBar=\"true\"] { background: %1; border-radius: 2px; }").arg(css(s.primary));
  // A 16% tint of the primary colour, which leaves the entry readable on it.
  rules << QStringLiteral("QFrame[railHighlight=\"true\"] { background: %1; border-radius: 12px; }")
               .arg(css(s.primary, 0.16));
  // The year-by-year table: its header on the surface, a divider after the frozen columns.
  rules << QStringLiteral(
               "QWidget[tablePart=\"header\"] QHeaderView { background: %1; border: none; border-bottom: 1px solid "
               "%2; }")
               .arg(css(s.surface), css(s.outlineVariant));
  // The section rule repeats the background because header sections are painted separately from
  // the header view around them.
  rules << QStringLiteral(
               "QWidget[tablePart=\"header\"] QHeaderView::section { background: %1; color: %2; border: none; "
               "padding: 0 10px; font-size: %3; font-weight: 600; }")
               .arg(css(s.surface), css(s.onSurface), px(TypeScale::small, f));
  // The header and the body are separate views, so each draws its own part of the line after the
  // frozen columns. Colour and width have to match the body's rule below, or the line breaks at
  // the header.
  rules << QStringLiteral("QWidget[tablePart=\"header\"] QHeaderView[frozen=\"true\"] { border-right: 1px solid %1; }")
               .arg(css(s.outlineVariant));
  rules << QStringLiteral("QWidget[tablePart=\"body\"] QTableView { border: none; background: transparent; }");
  rules << QStringLiteral("QWidget[tablePart=\"body\"] QTableView[frozen=\"true\"] { border-right: 1px solid %1; }")
               .arg(css(s.outlineVariant));
  // The entry tables of the cards: no frame, a divider under the header; a header cell is as clear
  // of the next as the table keeps its cells.
  rules << QStringLiteral("QTableView[entryTable=\"true\"] { border: none; background: transparent; }");
  // The divider belongs to the header view and not to its sections, so it runs on past the last
  // column.
  rules << QStringLiteral(
               "QTableView[entryTable=\"true\"] QHeaderView { background: transparent; border: none; "
               "border-bottom: 1px solid %1; }")
               .arg(css(s.outlineVariant));
  // The space between columns is on the right only: with no left padding a heading starts at the
  // cell's edge.
  rules << QStringLiteral(
               "QTableView[entryTable=\"true\"] QHeaderView::section { background: transparent; color: %1; "
               "border: none; padding: 8px 20px 8px 0; min-height: 28px; font-size: %2; font-weight: 600; }")
               .arg(css(s.onSurface), px(TypeScale::small, f));
  // The tile grids of the pickers lie on the dialog's surface (their views fill no background);
  // their unticked boxes keep the edge that check boxes have.
  rules << QStringLiteral("QListView[tileGrid=\"true\"] { border: none; }");
  rules << QStringLiteral(
               "QListView[tileGrid=\"true\"]::indicator:unchecked { background: transparent; border: 2px solid %1; "
               "border-radius: 2px; }")
               .arg(css(s.onSurfaceVariant));
  // Changes just the colour; the width and shape of the edge come from the rule before.
  rules << QStringLiteral("QListView[tileGrid=\"true\"]::indicator:unchecked:disabled { border-color: %1; }")
               .arg(css(s.onSurface, 0.38));
  // The plan comparison: no frame and no fill under the selected line (the table rings it while it
  // has the keyboard); its heading small, muted and semi-bold over a divider, each heading as clear
  // of its neighbours as the cells under it.
  rules << QStringLiteral(
      "QTableView[comparisonTable=\"true\"] { border: none; background: transparent; "
      "selection-background-color: transparent; }");
  // The font is set on the header view here, while the next rule gives the sections their colour
  // and padding.
  rules << QStringLiteral(
               "QTableView[comparisonTable=\"true\"] QHeaderView { background: transparent; border: none; "
               "border-bottom: 1px solid %1; font-size: %2; font-weight: 600; }")
               .arg(css(s.outlineVariant), px(TypeScale::small, f));
  rules << QStringLiteral(
               "QTableView[comparisonTable=\"true\"] QHeaderView::section { background: transparent; color: %1; "
               "border: none; padding: 0 6px 4px 6px; }")
               .arg(css(s.onSurfaceVariant));
  // The final net worth distribution: lines of text without frame or fill, under headings in the
  // same text, semi-bold.
  rules << QStringLiteral("QTableView[percentileTable=\"true\"] { border: none; background: transparent; }");
  rules << QStringLiteral(
      "QTableView[percentileTable=\"true\"] QHeaderView { background: transparent; border: none; "
      "font-weight: 600; }");
  rules << QStringLiteral(
               "QTableView[percentileTable=\"true\"] QHeaderView::section { background: transparent; color: %1; "
               "border: none; padding: 0; }")
               .arg(css(s.onSurface));
  // Dialogs use a raised surface colour and not the page background.
  rules << QStringLiteral("QDialog { background: %1; }").arg(css(s.surfaceContainerHigh));
  rules << QStringLiteral("QToolTip { background: %1; color: %2; border: none; padding: 4px 8px; }")
               .arg(css(s.inverseSurface), css(s.onInverseSurface));
  rules << QStringLiteral("QMenu { background: %1; border: 1px solid %2; padding: 4px; }")
               .arg(css(s.surfaceContainer), css(s.outlineVariant));
  rules << QStringLiteral("QMenu::item { padding: 6px 24px 6px 12px; color: %1; }").arg(css(s.onSurface));
  // Fill and text change together, since the text colour of an unselected entry is chosen for the
  // menu's own background.
  rules << QStringLiteral("QMenu::item:selected { background: %1; color: %2; }")
               .arg(css(s.secondaryContainer), css(s.onSecondaryContainer));
  rules
      << QStringLiteral("QMenu::separator { height: 1px; background: %1; margin: 4px 0; }").arg(css(s.outlineVariant));
  // Buttons: outlined by default; filled, text, danger and icon by variant. Focus draws a ring. Qt
  // draws square corners where a radius passes half the height: an outlined button is 33 high.
  rules << QStringLiteral(
               "QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 16px; "
               "padding: 7px 16px; }")
               .arg(css(s.primary), css(s.outline));
  // Applies to outlined, text and icon buttons, whose own rules set no background. Danger and
  // tonal buttons keep their fill, because their rules rank the same and come later.
  rules << QStringLiteral("QPushButton:hover { background: %1; }").arg(css(s.primary, 0.08));
  // The border grows from 1 to 2 pixels and the padding shrinks by 1, so the button keeps its
  // size: 7 + 1 = 6 + 2 and 16 + 1 = 15 + 2. Change one pair only together with the other, or the
  // layout jumps with focus.
  rules << QStringLiteral("QPushButton:focus { border: 2px solid %1; padding: 6px 15px; }").arg(css(s.primary));
  // arg() replaces each occurrence of %1, so the border takes the colour of the fill. Being 2
  // pixels wide already, it lets the focus rule change a colour without moving anything. The
  // padding wins over that of QPushButton:focus because this rule stands later.
  rules << QStringLiteral(
               "QPushButton[variant=\"filled\"] { background: %1; color: %2; border: 2px solid %1; "
               "border-radius: 18px; padding: 12px 16px; font-weight: 600; }")
               .arg(css(s.primary), css(s.onPrimary));
  // lighter() darkens with a factor below 100: on a dark scheme the fill dims to 92% of its
  // brightness, on a light one it rises to 115%.
  rules << QStringLiteral("QPushButton[variant=\"filled\"]:hover { background: %1; border-color: %1; }")
               .arg(QColor(s.primary).lighter(s.dark ? 92 : 115).name());
  // The ring is in the text colour, as a primary one would vanish against the primary fill.
  rules << QStringLiteral("QPushButton[variant=\"filled\"]:focus { border: 2px solid %1; }").arg(css(s.onSurface));
  rules << QStringLiteral(
               "QPushButton[variant=\"danger\"] { background: %1; color: %2; border: 2px solid %1; "
               "border-radius: 18px; padding: 12px 16px; font-weight: 600; }")
               .arg(css(s.error), css(s.onError));
  rules << QStringLiteral("QPushButton[variant=\"danger\"]:focus { border: 2px solid %1; }").arg(css(s.onSurface));
  // The transparent border keeps the place of the focus ring, so showing the ring does not shift
  // the text.
  rules << QStringLiteral("QPushButton[variant=\"text\"] { border: 2px solid transparent; padding: 6px 10px; }");
  rules << QStringLiteral("QPushButton[variant=\"text\"]:focus { border: 2px solid %1; }").arg(css(s.primary));
  // Tonal: a quieter filled button, for actions that stand in a list of several; rounded at 16 as
  // the outlined ones, for the same height.
  rules << QStringLiteral(
               "QPushButton[variant=\"tonal\"] { background: %1; color: %2; border: 2px solid %1; "
               "border-radius: 16px; padding: 7px 16px; font-weight: 600; }")
               .arg(css(s.secondaryContainer), css(s.onSecondaryContainer));
  // The secondary fill lets a primary ring show, so it needs no text-coloured one.
  rules << QStringLiteral("QPushButton[variant=\"tonal\"]:focus { border: 2px solid %1; }").arg(css(s.primary));
  // Filter chips: checkable, the chosen one filled.
  rules << QStringLiteral("QPushButton[chip=\"true\"] { border-radius: 8px; padding: 5px 12px; color: %1; }")
               .arg(css(s.onSurfaceVariant));
  // The edge takes the fill's colour, so a chosen chip shows no outline.
  rules << QStringLiteral("QPushButton[chip=\"true\"]:checked { background: %1; color: %2; border-color: %1; }")
               .arg(css(s.secondaryContainer), css(s.onSecondaryContainer));
  // A round button around its icon alone; the outlined button's padding would squeeze the icon
  // and its radius, larger than half the height, would draw square corners.
  rules << QStringLiteral(
      "QPushButton[variant=\"icon\"] { border: 2px solid transparent; border-radius: 18px; padding: 6px; "
      "min-width: 20px; min-height: 20px; }");
  // Repeats the padding of the resting state, so that the rule for focused buttons in general
  // cannot change the shape. The height is 20 + 2 × 6 + 2 × 2 = 36, twice the radius of 18, which
  // makes a circle.
  rules << QStringLiteral("QPushButton[variant=\"icon\"]:focus { border: 2px solid %1; padding: 6px; }")
               .arg(css(s.primary));
  // Has to stand after the variant rules: it ranks the same as [variant="filled"] and wins only by
  // its place, greying out the filled, danger and tonal buttons too.
  rules << QStringLiteral("QPushButton:disabled { color: %1; border-color: %2; background: %3; }")
               .arg(css(s.onSurface, 0.38), css(s.onSurface, 0.12), css(s.onSurface, 0.06));
  // [segment] without a value matches whatever the property holds. The corners start square, and
  // the two rules below round only the outer ends.
  rules << QStringLiteral("QPushButton[segment] { border-radius: 0; padding: 5px 12px; font-weight: 500; color: %1; }")
               .arg(css(s.onSurface));
  rules << QStringLiteral(
      "QPushButton[segment=\"start\"] { border-top-left-radius: 16px; border-bottom-left-radius: 16px; }");
  // Without its left border, the end segment shares the line of its neighbour instead of drawing a
  // double one.
  rules << QStringLiteral(
      "QPushButton[segment=\"end\"] { border-top-right-radius: 16px; border-bottom-right-radius: 16px; "
      "border-left: none; }");
  // Stands out by fill and text alone; the corners set above stay as they are.
  rules << QStringLiteral("QPushButton[segment]:checked { background: %1; color: %2; }")
               .arg(css(s.secondaryContainer), css(s.onSecondaryContainer));
  // As with the text buttons, the transparent border holds the room that the focus ring needs.
  rules << QStringLiteral(
               "QToolButton { background: transparent; color: %1; border: 2px solid transparent; "
               "border-radius: 8px; padding: 4px; }")
               .arg(css(s.onSurfaceVariant));
  rules << QStringLiteral("QToolButton:hover { background: %1; }").arg(css(s.onSurface, 0.08));
  rules << QStringLiteral("QToolButton:focus { border: 2px solid %1; }").arg(css(s.primary));
  // Hides the small arrow that Qt adds to a tool button with a menu.
  rules << QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }");
  // Unticked check boxes: the platform style draws their edge from the window colour, which all
  // but vanishes on dark surfaces; an edge of the theme's own keeps them visible. Ticked ones keep
  // the platform look.
  rules << QStringLiteral(
               "QCheckBox::indicator:unchecked { background: transparent; border: 2px solid %1; "
               "border-radius: 2px; }")
               .arg(css(s.onSurfaceVariant));
  // Only the colour changes with focus, so the box keeps its 2-pixel edge and its size.
  rules << QStringLiteral("QCheckBox::indicator:unchecked:focus { border-color: %1; }").arg(css(s.primary));
  rules << QStringLiteral("QCheckBox::indicator:unchecked:disabled { border-color: %1; }").arg(css(s.onSurface, 0.38));
  // Text fields: filled, rounded, a thicker primary border with focus.
  rules << QStringLiteral(
               "QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 16px; "
               "padding: 7px 11px; selection-background-color: %4; selection-color: %5; }")
               .arg(css(s.surfaceContainerLowest), css(s.onSurface), css(s.outline), css(s.primary), css(s.onPrimary));
  rules << QStringLiteral("QLineEdit:hover { background: %1; }").arg(QColor(s.surfaceContainerLowest).name());
  // Keeps the field's size as the outlined button does: 7 + 1 = 6 + 2 and 11 + 1 = 10 + 2.
  rules << QStringLiteral("QLineEdit:focus { border: 2px solid %1; padding: 6px 10px; }").arg(css(s.primary));
  // Ranks the same as the hover rule and comes after it, so a disabled field does not light up
  // under the pointer.
  rules << QStringLiteral("QLineEdit:disabled { background: %1; border: 1px solid %2; color: %3; }")
               .arg(css(s.dark ? s.surfaceContainerHigh : s.surfaceContainerLow), css(s.outlineVariant),
                    css(s.onSurface, 0.38));
  // Stands after the focus and disabled rules because it ranks the same as they do and has to win
  // over their borders.
  rules << QStringLiteral("QLineEdit[error=\"true\"] { border: 1px solid %1; }").arg(css(s.error));
  // Names both the property and the state, so it outranks the 1-pixel error border. The smaller
  // padding still comes from the general focus rule, and the size holds here too.
  rules << QStringLiteral("QLineEdit[error=\"true\"]:focus { border: 2px solid %1; }").arg(css(s.error));
  rules << QStringLiteral("QLabel[affix=\"true\"] { color: %1; }").arg(css(s.onSurfaceVariant));
  return rules.join(QLatin1Char('\n'));
}

// Both parts are needed: the sheet styles what its selectors match, and the palette colours what
// is left to the platform style. Setting the sheet makes Qt restyle the whole application, so this
// is costly to call often.
void AppTheme::applyTo(QApplication& application) const {
  application.setPalette(palette());
  application.setStyleSheet(styleSheet());
}

// The switch has no default, so compilers can warn when a new enumerator lacks a case.
double fontScaleFactor(app::AppFontScale scale) {
  switch (scale) {
    case app::AppFontScale::small: return 0.9;
    case app::AppFontScale::regular: return 1.0;
    case app::AppFontScale::large: return 1.2;
    case app::AppFontScale::extraLarge: return 1.4;
  }
  // Reached only by a value outside the enumerators, such as one cast from a number; it then
  // scales by 1.
  return 1.0;
}

// An unknown preset id does not fail, since presetById falls back to its first entry.
AppTheme themeFor(const app::AppearanceSettings& appearance, bool systemPrefersDark, app::SupportedPlatform platform) {
  const AppColorPreset& preset = presetById(QString::fromStdString(appearance.colorPresetId));
  // The system's preference counts only in `system` mode; an explicit light or dark choice
  // overrides it.
  const bool dark = appearance.themeMode == app::AppThemeMode::dark ||
                    (appearance.themeMode == app::AppThemeMode::system && systemPrefersDark);
  const double scale = fontScaleFactor(appearance.fontScale);
  AppTheme theme = dark ? AppTheme::dark(preset.variant, preset.seedColor, scale)
                        : AppTheme::light(preset.variant, preset.seedColor, scale);
  // On other platforms the sheet gets no font-family rule from here, and this code leaves the
  // application's own font in place.
  if (platform == app::SupportedPlatform::windows) theme.fontFamily = QStringLiteral("Segoe UI Variable");
  return theme;
}

}  // namespace kestrova::ui
