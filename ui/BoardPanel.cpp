// Look and mouse handling of a board panel.
#include "BoardPanel.h"

#include "AccessibleTexts.h"
#include "Board.h"
#include "BoardArea.h"
#include "Fonts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>

namespace divavadi {

namespace {

// A panel is a button whose press action is a left click. Assistive technology reaches the board through
// its cells (BoardArea); a panel's own interface says the same of the tile it stands for.
class BoardPanelAccessible : public QAccessibleWidget {
public:
    explicit BoardPanelAccessible(BoardPanel* panel) : QAccessibleWidget(panel, QAccessible::Button) { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString caption = panel()->text();
            return caption.isEmpty() ? spoken::blankName() : caption;
        }
        if (t == QAccessible::Description && panel()->cell() >= 0) {
            return spoken::cellPlace(rowOf(panel()->cell()) + 1, columnOf(panel()->cell()) + 1);
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        if (refused()) {
            return {};
        }
        return {pressAction()};
    }

    // Takes the click's path, so whatever makes the window refuse a click refuses the press too.
    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction() && panel()->isEnabled() && !refused()) {
            emit panel()->clicked();
        }
    }

private:
    BoardPanel* panel() const { return static_cast<BoardPanel*>(widget()); }
    bool refused() const
    {
        const auto* board = qobject_cast<const BoardArea*>(panel()->parentWidget());
        return board != nullptr && board->pressesRefused();
    }
};

}  // namespace

QAccessibleInterface* boardPanelAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(BoardPanel::staticMetaObject.className())) {
        return new BoardPanelAccessible(static_cast<BoardPanel*>(object));
    }
    return nullptr;
}

BoardPanel::BoardPanel(int index, const QString& caption, QWidget* parent)
    : QLabel(caption, parent), index_(index)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAlignment(Qt::AlignCenter);
    setFont(designFont(16, true));
    // The panels keep the button face whatever colour the window around them takes.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setForegroundRole(QPalette::ButtonText);
    // Tiles move by mouse only.
    setFocusPolicy(Qt::NoFocus);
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
