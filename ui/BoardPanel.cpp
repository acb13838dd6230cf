// Look and mouse handling of a board panel.
#include "BoardPanel.h"

#include "Fonts.h"

#include <QMouseEvent>
#include <QPainter>

namespace divavadi {

BoardPanel::BoardPanel(int index, const QString& caption, QWidget* parent)
    : QLabel(caption, parent), index_(index)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAlignment(Qt::AlignCenter);
    setFont(designFont(16, true));
    // The panels keep the button face whatever colour the window around them takes. It is painted in
    // paintEvent, not filled by Qt: a child Qt fills itself counts as opaque, and every repaint of the board
    // then cuts all sixteen panels out of its region, which cost a click more than moving the panel did.
    setBackgroundRole(QPalette::Button);
    setForegroundRole(QPalette::ButtonText);
    // Tiles move by mouse only.
    setFocusPolicy(Qt::NoFocus);
}

void BoardPanel::paintEvent(QPaintEvent* event)
{
    QPainter(this).fillRect(rect(), palette().brush(backgroundRole()));
    QLabel::paintEvent(event);
}

void BoardPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void BoardPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const bool wasPressed = pressed_;
        pressed_ = false;
        event->accept();
        if (wasPressed && rect().contains(event->position().toPoint())) {
            emit clicked();
        }
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

// A double click has no meaning on the board: its second press neither counts, moves nor beeps.
void BoardPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    pressed_ = false;
    event->accept();
}

}  // namespace divavadi
