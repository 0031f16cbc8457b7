#pragma once

class QWidget;

namespace kestrova::ui {

// Scrolls every scroll area that holds `widget` so that it shows, as Qt does only for a focus
// moved by Tab inside one scroll area.
void scrollIntoView(QWidget& widget);
// Scrolls the nearest scroll area that holds `widget` so that the widget starts `margin` below
// the top of its view, as far as the area scrolls.
void scrollToTopOfView(QWidget& widget, int margin);

}  // namespace kestrova::ui
