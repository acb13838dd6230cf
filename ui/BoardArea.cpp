// The board as assistive technology sees it: a four-by-four table of cells, and the notifications it says.
#include "BoardArea.h"

#include "Accessibility.h"
#include "AccessibleTexts.h"
#include "Board.h"
#include "BoardPanel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include <array>

namespace divavadi {

namespace {

// A cell of the board: a place on it, named by whatever stands there. It is no widget of its own, so
// that a move changes the names of two fixed cells rather than the order of the table's children.
class BoardCellAccessible : public QAccessibleInterface,
                            public QAccessibleTableCellInterface,
                            public QAccessibleActionInterface {
public:
    BoardCellAccessible(BoardArea* board, int cell) : board_(board), cell_(cell) { }

    bool isValid() const override { return !board_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return board_ ? board_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(board_); }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Cell; }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            const BoardPanel* panel = standing();
            const QString caption = panel != nullptr ? panel->text() : QString();
            return caption.isEmpty() ? spoken::blankName() : caption;
        }
        case QAccessible::Description:
            return spoken::cellPlace(rowIndex() + 1, columnIndex() + 1);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text /*t*/, const QString& /*text*/) override { }

    QRect rect() const override
    {
        const BoardPanel* panel = standing();
        if (panel == nullptr) {
            return {};
        }
        return {board_->mapToGlobal(panel->geometry().topLeft()), panel->size()};
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (board_ == nullptr) {
            return state;
        }
        state.disabled = board_->pressesRefused();
        state.invisible = !board_->isVisible();
        state.focusable = true;
        state.focused = board_->accessibleFocus() == cell_;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        switch (type) {
        case QAccessible::TableCellInterface:
            return static_cast<QAccessibleTableCellInterface*>(this);
        case QAccessible::ActionInterface:
            return static_cast<QAccessibleActionInterface*>(this);
        default:
            return nullptr;
        }
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return columnOf(cell_); }
    int rowIndex() const override { return rowOf(cell_); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // While the window refuses input there is nothing to press, and a press reports that it failed.
    QStringList actionNames() const override
    {
        if (board_ == nullptr || board_->pressesRefused()) {
            return {};
        }
        return {pressAction()};
    }
    // Takes the click's path, so whatever makes the window refuse a click refuses the press too.
    void doAction(const QString& actionName) override
    {
        if (actionName != pressAction() || board_ == nullptr || board_->pressesRefused()) {
            return;
        }
        if (BoardPanel* panel = standing()) {
            emit panel->clicked();
        }
    }
    QStringList keyBindingsForAction(const QString& /*actionName*/) const override { return {}; }

private:
    BoardPanel* standing() const { return board_ ? board_->panelAt(cell_) : nullptr; }

    QPointer<BoardArea> board_;
    int cell_;
};

// What the board answers for a row and column off it. Qt's AT-SPI adaptor asks the table for the cell at
// any row and column a client sends and reads that cell's extent or selection without looking whether there
// was one: a cell of no place, no extent and no action, rather than none, makes such a call an empty answer.
class OffBoardCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    explicit OffBoardCellAccessible(BoardArea* board) : board_(board) { }

    bool isValid() const override { return !board_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return board_ ? board_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(board_); }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QString text(QAccessible::Text /*t*/) const override { return {}; }
    void setText(QAccessible::Text /*t*/, const QString& /*text*/) override { }
    QRect rect() const override { return {}; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this)
                                                       : nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return -1; }
    int rowIndex() const override { return -1; }
    int columnExtent() const override { return 0; }
    int rowExtent() const override { return 0; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<BoardArea> board_;
};

class BoardAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit BoardAccessible(BoardArea* board) : QAccessibleWidget(board, QAccessible::Table)
    {
        for (int cell = 0; cell < CellCount; ++cell) {
            auto* iface = new BoardCellAccessible(board, cell);
            QAccessible::registerAccessibleInterface(iface);
            cells_[static_cast<std::size_t>(cell)] = iface;
        }
        offBoard_ = new OffBoardCellAccessible(board);
        QAccessible::registerAccessibleInterface(offBoard_);
    }
    ~BoardAccessible() override
    {
        for (QAccessibleInterface* cell : cells_) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cell));
        }
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(offBoard_));
    }
    BoardAccessible(const BoardAccessible&) = delete;
    BoardAccessible& operator=(const BoardAccessible&) = delete;

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? spoken::boardName() : QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focusable = true;
        state.focused = board()->accessibleFocus() == BoardArea::TableFocus;
        return state;
    }

    int childCount() const override { return CellCount; }
    QAccessibleInterface* child(int index) const override
    {
        return index >= 0 && index < CellCount ? cells_[static_cast<std::size_t>(index)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int cell = 0; cell < CellCount; ++cell) {
            if (cells_[static_cast<std::size_t>(cell)] == child) {
                return cell;
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (QAccessibleInterface* cell : cells_) {
            if (cell->rect().contains(x, y)) {
                return cell;
            }
        }
        return nullptr;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface) {
            return static_cast<QAccessibleTableInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        if (row < 0 || row >= BoardSide || column < 0 || column >= BoardSide) {
            return offBoard_;
        }
        return child(row * BoardSide + column);
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int /*column*/) const override { return {}; }
    QString rowDescription(int /*row*/) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return BoardSide; }
    int rowCount() const override { return BoardSide; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int /*column*/) const override { return false; }
    bool isRowSelected(int /*row*/) const override { return false; }
    bool selectRow(int /*row*/) override { return false; }
    bool selectColumn(int /*column*/) override { return false; }
    bool unselectRow(int /*row*/) override { return false; }
    bool unselectColumn(int /*column*/) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* /*event*/) override { }

private:
    BoardArea* board() const { return static_cast<BoardArea*>(widget()); }

    std::array<QAccessibleInterface*, CellCount> cells_ {};
    QAccessibleInterface* offBoard_ = nullptr;
};

void send(QAccessibleInterface* iface, QAccessible::Event type)
{
    QAccessibleEvent event(iface, type);
    sendAccessibleEvent(event);
}

}  // namespace

QAccessibleInterface* boardAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(BoardArea::staticMetaObject.className())) {
        return new BoardAccessible(static_cast<BoardArea*>(object));
    }
    if (className == QLatin1String(Announcer::staticMetaObject.className())) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    }
    return nullptr;
}

Announcer::Announcer(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Announcer"));
    // Never shown: it exists for assistive technology only, and takes no room in the window.
    hide();
}

// A screen reader says a notification when it is shown, so each text is a new showing.
void Announcer::say(const QString& text)
{
    setAccessibleName(text);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    sendAccessibleEvent(shown);
}

BoardArea::BoardArea(QWidget* parent) : QWidget(parent)
{
    // Beside the board in the window, not inside it: the board's children are its cells.
    announcer_ = new Announcer(parent != nullptr ? parent : this);
}

BoardPanel* BoardArea::panelAt(int cell) const
{
    for (BoardPanel* panel : findChildren<BoardPanel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (panel->cell() == cell) {
            return panel;
        }
    }
    return nullptr;
}

void BoardArea::setPressesRefused(bool refused)
{
    if (refused == locked_) {
        return;
    }
    locked_ = refused;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
    QAccessible::State changed;
    changed.disabled = true;
    for (int cell = 0; cell < CellCount; ++cell) {
        QAccessibleStateChangeEvent event(table->child(cell), changed);
        sendAccessibleEvent(event);
    }
}

void BoardArea::tileMoved(int fromCell, int toCell, const QString& winQuestion)
{
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
    send(table->child(fromCell), QAccessible::NameChanged);
    send(table->child(toCell), QAccessible::NameChanged);
    // The win prompt takes the focus at once, and a screen reader keeps only the latest of two focus
    // changes it has not read yet, and cuts what it was saying when the prompt's button takes the focus:
    // the winning move and the question are said whole, in one notification.
    if (!winQuestion.isEmpty()) {
        // Where the focus comes back to once the prompt has gone.
        focus_ = toCell;
        QAccessibleInterface* cell = table->child(toCell);
        announcer_->say(spoken::winningMove(
            cell->text(QAccessible::Name), rowOf(toCell) + 1, columnOf(toCell) + 1, winQuestion));
        return;
    }
    giveAccessibleFocus(toCell);
}

void BoardArea::pressRefused() { announcer_->say(spoken::tileCannotMove()); }

void BoardArea::dealt()
{
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
    for (int cell = 0; cell < CellCount; ++cell) {
        send(table->child(cell), QAccessible::NameChanged);
    }
    // A reader says nothing of a focus given to what holds it already (Orca 48 finds the board focused
    // when the window opens): a deal there is said as a notification.
    if (focus_ == TableFocus) {
        announcer_->say(spoken::boardName());
        return;
    }
    giveAccessibleFocus(TableFocus);
}

void BoardArea::focusAgain() { giveAccessibleFocus(focus_); }

void BoardArea::giveAccessibleFocus(int where)
{
    focus_ = where;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
    send(where == TableFocus ? table : table->child(where), QAccessible::Focus);
}

}  // namespace divavadi
