#pragma once

class QWidget;

namespace kestrova::ui {

// Scrolls every scroll area that holds `widget` so that it shows, as Qt does only for a focus
// moved by Tab inside one scroll area.
void scrollIntoView(QWidget& widget);

}  // namespace kestrova::ui
