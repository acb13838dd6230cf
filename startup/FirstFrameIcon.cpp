// The application icon, given once the main window has drawn its first frame.
#include "FirstFrameIcon.h"

#include "Resources.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace divavadi {

namespace {

// Waits for the first paint of the window it watches, then sets the icon and goes.
class IconAfterFirstFrame : public QObject {
public:
    explicit IconAfterFirstFrame(QWidget* window) : QObject(window)
    {
        // A zero timer fires once the event loop is back, after the frame has gone to the screen.
        afterFrame_.setSingleShot(true);
        afterFrame_.setInterval(0);
        connect(&afterFrame_, &QTimer::timeout, this, [this, window] {
            // Qt has put the icon of "-icon FILE" on the shown window, before any application icon
            // exists: the player's choice, for every window.
            const QWindow* shown = window->windowHandle();
            const QIcon given = shown != nullptr ? shown->icon() : QIcon();
            QApplication::setWindowIcon(given.isNull() ? programIcon() : given);
            deleteLater();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            afterFrame_.start();
        }
        return false;
    }

private:
    QTimer afterFrame_;
};

}  // namespace

void setIconAfterFirstFrame(QWidget& mainWindow)
{
    mainWindow.installEventFilter(new IconAfterFirstFrame(&mainWindow));
}

}  // namespace divavadi
