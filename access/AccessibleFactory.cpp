// Which object of the game gets which accessible interface: the one factory Qt asks.
#include "AccessibleFactory.h"

#include "AboutMe.h"
#include "AboutTextAccessible.h"
#include "BoardAccessible.h"
#include "BoardArea.h"
#include "GuardedAccessibles.h"
#include "My.h"
#include "progr.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>

namespace divavadi {

namespace {

// The bar whose items an action belongs to, if it is a main window's.
QMenuBar* mainMenuBarOf(const QAction* action)
{
    for (QObject* associated : action->associatedObjects()) {
        auto* bar = qobject_cast<QMenuBar*>(associated);
        if (bar != nullptr && qobject_cast<TForm1*>(bar->window()) != nullptr) {
            return bar;
        }
    }
    return nullptr;
}

bool is(const QString& className, const QMetaObject& type)
{
    return className == QLatin1String(type.className());
}

QAccessibleInterface* gameAccessible(const QString& className, QObject* object)
{
    if (is(className, BoardArea::staticMetaObject)) {
        return makeBoardAccessible(static_cast<BoardArea*>(object));
    }
    // Said when shown, never seen.
    if (is(className, Announcer::staticMetaObject)) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    }
    // A dialog to assistive technology too, as it is to the window manager: a screen reader then names it
    // with its caption and reads its label when it opens.
    if (is(className, TForm2::staticMetaObject)) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog);
    }
    // Qt's menu bar asks for its items' interfaces before it makes its own.
    if (is(className, QAction::staticMetaObject)) {
        auto* action = static_cast<QAction*>(object);
        QMenuBar* bar = mainMenuBarOf(action);
        return bar != nullptr ? makeMenuBarItemAccessible(bar, action) : nullptr;
    }
    if (is(className, QPushButton::staticMetaObject)) {
        auto* button = static_cast<QPushButton*>(object);
        const bool inAbout = qobject_cast<Tobomne*>(button->window()) != nullptr;
        return inAbout ? makeGuardedButtonAccessible(button) : nullptr;
    }
    if (is(className, QLabel::staticMetaObject)) {
        auto* label = static_cast<QLabel*>(object);
        const auto* about = qobject_cast<const Tobomne*>(label->window());
        // The picture is made before the texts and keeps Qt's own interface, an image.
        return about != nullptr && label != about->Image1 ? makeAboutTextAccessible(label) : nullptr;
    }
    return nullptr;
}

}  // namespace

void installAccessibleInterfaces()
{
    static const bool installed = [] {
        QAccessible::installFactory(gameAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace divavadi
