// The application icon, given once the main window has drawn its first frame.
#include "FirstFrameIcon.h"

#include "Resources.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace divavadi {

namespace {

// Waits for the first paint of the window it watches, then sets the icon and goes.
class IconAfterFirstFrame : public QObject {
public:
    explicit IconAfterFirstFrame(QObject* parent) : QObject(parent)
    {
        // A zero timer fires once the event loop is back, after the frame has gone to the screen.
        afterFrame_.setSingleShot(true);
        afterFrame_.setInterval(0);
        connect(&afterFrame_, &QTimer::timeout, this, [this] {
            QApplication::setWindowIcon(programIcon());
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
