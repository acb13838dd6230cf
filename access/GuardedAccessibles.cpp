// The menu bar items and About's OK as assistive technology sees them, and when their actions are refused.
#include "GuardedAccessibles.h"

#include "My.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

namespace divavadi {

namespace {

// Blocked as Qt blocks input: by the application-modal widget, unless the window is it or inside it.
bool blockedByModal(const QWidget* window)
{
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) {
        return false;
    }
    // The walk goes through parentWidget() past window borders, so a window owned by the modal one
    // counts as inside it. If `window` is the modal widget itself, the first step matches; a
    // window behind it climbs to null and is blocked.
    for (const QWidget* inside = window; inside != nullptr; inside = inside->parentWidget()) {
        if (inside == modal) {
            return false;
        }
    }
    return true;
}

// A caption without its access-letter marks: "&&" is a literal ampersand.
QString withoutAccessMark(const QString& caption)
{
    QString plain;
    // "&Игра" gives "Игра", "A&&B" gives "A&B" and "A&" gives "A".
    for (int i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            // The marked letter, or the second of "&&"; a trailing mark stands for nothing.
            if (++i == caption.size()) {
                break;
            }
        }
        plain += caption.at(i);
    }
    return plain;
}

// The access letter a caption marks with "&", or a null character.
QChar accessLetter(const QString& caption)
{
    // Stopping one short of the end keeps the look at `i + 1` in range, so a trailing "&" yields
    // no letter.
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            if (caption.at(i + 1) != QLatin1Char('&')) {
                return caption.at(i + 1);
            }
            // Steps over the second "&" of the pair; otherwise "&&X" would be taken to mark X.
            ++i;
        }
    }
    return {};
}

// An item of the main window's menu bar: Игра or Помощь, each opening its menu.
class MenuBarItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuBarItemAccessible(QMenuBar* bar, QAction* action) : bar_(bar), action_(action) { }

    bool isValid() const override { return !bar_.isNull() && !action_.isNull(); }
    QObject* object() const override { return action_; }
    QWindow* window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_); }
    int childCount() const override { return menu() != nullptr ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && menu() != nullptr ? QAccessible::queryAccessibleInterface(menu()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Compares the objects behind the interfaces, so an interface to the same menu matches
        // whichever pointer the caller holds.
        return child != nullptr && menu() != nullptr && child->object() == menu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
    QAccessible::Role role() const override
    {
        return action_ && action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }

    QString text(QAccessible::Text t) const override
    {
        if (action_ == nullptr) {
            return {};
        }
        if (t == QAccessible::Name) {
            return withoutAccessMark(action_->text());
        }
        if (t == QAccessible::Accelerator) {
            // For "&Игра" the letter is И, put after the platform's own text for Alt. A caption
            // with no mark gives an empty string rather than a bare Alt.
            const QChar letter = accessLetter(action_->text());
            return letter.isNull() ? QString()
                                   : QKeySequence(Qt::ALT).toString(QKeySequence::NativeText) + letter;
        }
        return {};
    }
    void setText(QAccessible::Text /*t*/, const QString& /*text*/) override { }

    QRect rect() const override
    {
        if (bar_ == nullptr || action_ == nullptr) {
            return {};
        }
        // The geometry is in the bar's coordinates, so the corner is mapped to the screen while
        // the size carries over as it is.
        const QRect inBar = bar_->actionGeometry(action_);
        return {bar_->mapToGlobal(inBar.topLeft()), inBar.size()};
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (bar_ == nullptr || action_ == nullptr) {
            return state;
        }
        state.invisible = !action_->isVisible() || !bar_->isVisible();
        state.disabled = !action_->isEnabled();
        state.focusable = true;
        // An item is no widget and cannot hold the keyboard focus itself; the bar's active action
        // stands in for it.
        state.focused = bar_->activeAction() == action_;
        state.hasPopup = menu() != nullptr;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override
    {
        // Validity is tested first, since the later tests dereference `action_`. An empty list is
        // also what makes doAction refuse.
        if (!isValid() || !action_->isEnabled() || accessibleActionsRefused(bar_)) {
            return {};
        }
        return {menu() != nullptr ? showMenuAction() : pressAction()};
    }
    void doAction(const QString& actionName) override
    {
        // The list is built afresh on each call, because a client may hold a name it fetched
        // before a modal box opened. Passing this test also means that the bar and action exist,
        // and that there is a menu when the name is not the press.
        if (!actionNames().contains(actionName)) {
            return;
        }
        if (actionName == pressAction()) {
            action_->trigger();
        } else if (menu()->isVisible()) {
            // The show-menu action works as a toggle: asked for again while the menu is open, it
            // closes it.
            menu()->hide();
        } else {
            // Making the item active pops up its menu, as choosing it in the bar does.
            bar_->setActiveAction(action_);
        }
    }
    QStringList keyBindingsForAction(const QString& /*actionName*/) const override { return {}; }

private:
    QMenu* menu() const { return action_ ? action_->menu() : nullptr; }

    // These turn null when Qt deletes the bar or the action, so an interface that outlives them
    // answers as invalid instead of reaching freed memory.
    QPointer<QMenuBar> bar_;
    QPointer<QAction> action_;
};

// The About window's OK: Qt's push button, whose press is refused behind a modal box.
class GuardedButtonAccessible : public QAccessibleWidget {
public:
    explicit GuardedButtonAccessible(QPushButton* button) : QAccessibleWidget(button, QAccessible::Button) { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && button()->accessibleName().isEmpty()) {
            return withoutAccessMark(button()->text());
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.defaultButton = button()->isDefault();
        state.pressed = button()->isDown();
        return state;
    }

    QStringList actionNames() const override
    {
        // A refusal empties the whole list, so the actions inherited from Qt's widget interface,
        // such as setting the focus, are withheld along with the press.
        if (!button()->isEnabled() || accessibleActionsRefused(button())) {
            return {};
        }
        return QStringList {pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& actionName) override
    {
        if (!actionNames().contains(actionName)) {
            return;
        }
        if (actionName == pressAction()) {
            // The button is shown down and released a moment later, so its click comes after this
            // call has returned.
            button()->animateClick();
        } else {
            QAccessibleWidget::doAction(actionName);
        }
    }

private:
    QPushButton* button() const { return static_cast<QPushButton*>(widget()); }
};

}  // namespace

bool accessibleActionsRefused(const QWidget* widget)
{
    if (widget == nullptr) {
        return true;
    }
    const QWidget* window = widget->window();
    // Only the main window has an input lock. For another window the cast gives null and the modal
    // test alone decides.
    if (const auto* main = qobject_cast<const TForm1*>(window); main != nullptr && main->inputLocked()) {
        return true;
    }
    // Asked of the window rather than the widget, as modality blocks whole windows.
    return blockedByModal(window);
}

QAccessibleInterface* makeMenuBarItemAccessible(QMenuBar* bar, QAction* action)
{
    return new MenuBarItemAccessible(bar, action);
}

QAccessibleInterface* makeGuardedButtonAccessible(QPushButton* button)
{
    return new GuardedButtonAccessible(button);
}

}  // namespace divavadi
