// The main window's input lock: why the window refuses input, and the one door its commands come through.
#pragma once

#include <QObject>

#include <functional>

class QAction;
class QActionGroup;
class QWidget;

namespace divavadi {

// While any reason holds, no click, accessibility press, key, shortcut or command of the window reaches
// the game, and the window looks as it always does: it is never disabled, as a disabled window is drawn
// greyed, and so are the windows it owns. Those windows (boxes, the chooser, help-wait, About) go on
// taking input.
class InputLock : public QObject {
    Q_OBJECT
public:
    enum class Reason : unsigned {
        WinPrompt = 1U << 0U,  // from the winning click until the play-again question is answered
        ColorChooser = 1U << 1U,
        Help = 1U << 2U,  // from the help command until the help-wait window's sequence has ended
    };

    // Locks the input of `window`'s own widgets.
    explicit InputLock(QWidget* window);
    ~InputLock() override;

    bool locked() const { return reasons_ != 0U; }
    bool lockedFor(Reason reason) const { return (reasons_ & static_cast<unsigned>(reason)) != 0U; }
    void lock(Reason reason);
    void unlock(Reason reason);

    // The one way a command reaches its handler: `action` runs `handler` only while unlocked, and is
    // switched off while locked, so its shortcut and its menu item do nothing either.
    void addCommand(QAction* action, std::function<void()> handler);
    // For input that is not a command (a tile press, a context-menu request): runs `handler` only while
    // unlocked, and says whether it ran.
    bool runUnlocked(const std::function<void()>& handler) const;

signals:
    // Whenever the window goes from unlocked to locked or back.
    void lockedChanged(bool locked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isOwnWidget(const QObject* object) const;

    QWidget* window_;
    QActionGroup* commands_;
    unsigned reasons_ = 0;
};

}  // namespace divavadi
