// The interfaces of the commands a click could reach behind a modal box: the main window's menu bar items and
// the About window's OK. Their actions do nothing while the mouse and the keyboard could not reach them.
#pragma once

class QAccessibleInterface;
class QAction;
class QMenuBar;
class QPushButton;
class QWidget;

namespace divavadi {

// Whether an action from assistive technology on `widget` must do nothing. The mouse and the keyboard
// cannot reach a window that an application-modal box blocks, nor the main window while it refuses
// input; assistive technology acts on widgets directly, so the interfaces that offer actions there ask.
bool accessibleActionsRefused(const QWidget* widget);

// An item of the main window's menu bar, Игра or Помощь, which opens its menu.
QAccessibleInterface* makeMenuBarItemAccessible(QMenuBar* bar, QAction* action);
// The About window's OK: Qt's push button, whose press is refused behind a modal box.
QAccessibleInterface* makeGuardedButtonAccessible(QPushButton* button);

}  // namespace divavadi
