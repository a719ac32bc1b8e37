#pragma once
// Keys every secondary window answers to.

class QWidget;

namespace velmar::widgets {

// Esc closes `window` (a top-level window), wherever its focus is.
void closeOnEscape(QWidget* window);

} // namespace velmar::widgets
