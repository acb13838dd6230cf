// Look and mouse handling of a board panel.
#include "BoardPanel.h"

#include "Board.h"
#include "Fonts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>

namespace divavadi {

namespace {

// A panel is a button to assistive technology: its press action is a left click.
class BoardPanelAccessible : public QAccessibleWidget {
public:
    explicit BoardPanelAccessible(BoardPanel* panel) : QAccessibleWidget(panel, QAccessible::Button) { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString caption = panel()->text();
            return caption.isEmpty() ? QStringLiteral("Пустая клетка") : caption;
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return {pressAction()}; }

    // Takes the click's path, so whatever makes the window refuse a click refuses the press too.
    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction() && panel()->isEnabled()) {
            emit panel()->clicked();
        }
    }

private:
    BoardPanel* panel() const { return static_cast<BoardPanel*>(widget()); }
};

QAccessibleInterface* boardPanelAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(BoardPanel::staticMetaObject.className())) {
        return new BoardPanelAccessible(static_cast<BoardPanel*>(object));
    }
    return nullptr;
}

}  // namespace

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

    static const bool factoryInstalled = [] {
        QAccessible::installFactory(boardPanelAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}

void BoardPanel::setCell(int cell)
{
    setAccessibleDescription(
        QStringLiteral("Ряд %1, столбец %2").arg(rowOf(cell) + 1).arg(columnOf(cell) + 1));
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
