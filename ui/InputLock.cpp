// The main window's input lock: the reasons it holds, the filter that takes the window's input while it
// holds, and the guarded door of every command.
#include "InputLock.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <utility>

namespace divavadi {

InputLock::InputLock(QWidget* window) : QObject(window), window_(window), commands_(new QActionGroup(this))
{
    commands_->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
}

InputLock::~InputLock()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
    }
}

void InputLock::lock(Reason reason)
{
    const bool wasLocked = locked();
    reasons_ |= static_cast<unsigned>(reason);
    if (!wasLocked) {
        commands_->setEnabled(false);
        QCoreApplication::instance()->installEventFilter(this);
        emit lockedChanged(true);
    }
}

void InputLock::unlock(Reason reason)
{
    if (!lockedFor(reason)) {
        return;
    }
    reasons_ &= ~static_cast<unsigned>(reason);
    if (!locked()) {
        QCoreApplication::instance()->removeEventFilter(this);
        commands_->setEnabled(true);
        emit lockedChanged(false);
    }
}

void InputLock::addCommand(QAction* action, std::function<void()> handler)
{
    commands_->addAction(action);
    action->setEnabled(!locked());
    // The check stands here as well as in the switched-off action: a trigger() from code, or one queued
    // before the lock, must not get through either.
    connect(
        action, &QAction::triggered, this, [this, handler = std::move(handler)] { runUnlocked(handler); });
}

bool InputLock::runUnlocked(const std::function<void()>& handler) const
{
    if (locked()) {
        return false;
    }
    handler();
    return true;
}

// The window's own widgets, not the windows it owns, which must go on taking input while it is locked.
bool InputLock::isOwnWidget(const QObject* object) const
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget != nullptr && widget->window() == window_;
}

// Installed on the application only while locked. The commands are off as well, so shortcuts and menu
// items do nothing; this takes the mouse and keys, the menu bar's own access keys included.
bool InputLock::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        if (locked() && isOwnWidget(watched)) {
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace divavadi
