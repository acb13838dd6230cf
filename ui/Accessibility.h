// Accessibility the windows share: the game's own interfaces installed, actions refused where clicks are.
#pragma once

#include <functional>

class QAccessibleEvent;
class QAccessibleInterface;
class QObject;
class QString;
class QWidget;

namespace divavadi {

// Whether an action from assistive technology on `widget` must do nothing. The mouse and the keyboard
// cannot reach a window that an application-modal box blocks, nor the main window while it refuses
// input; assistive technology acts on widgets directly, so the interfaces that offer actions there ask.
bool accessibleActionsRefused(const QWidget* widget);

// The interfaces that ask: the main window's menu bar items and the About window's OK button. Tiles
// ask their board (BoardArea); menu commands are off while the main window is locked.
QAccessibleInterface* guardedAccessible(const QString& className, QObject* object);

// Every accessibility event of the game's own goes through here to Qt, which passes it on only while
// assistive technology listens; `watch`, when given, sees each one first: the window tests' ear, as
// Qt's own test hook is deaf on a platform without accessibility.
void sendAccessibleEvent(QAccessibleEvent& event);
void watchAccessibleEvents(std::function<void(QAccessibleEvent&)> watch);

// Installs every accessible interface of the game's own: the board, its cells and panels, the
// announcer, the guarded items above, the About texts and the help-wait window. Qt keeps the first interface
// made for an object, and a widget asks for its own as soon as it is made while a screen reader listens: the
// windows call this before they make any widget. Only the first call installs.
void installAccessibleInterfaces();

}  // namespace divavadi
