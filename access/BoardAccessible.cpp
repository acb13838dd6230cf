// The board's table and its cells, the one path a screen reader has to the tiles.
#include "BoardAccessible.h"

#include "AccessibleTexts.h"
#include "Board.h"
#include "BoardArea.h"
#include "BoardPanel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include <array>

namespace divavadi {

namespace {

// The cell the table answers for a row and column off the board. Qt's AT-SPI adaptor asks the table for the
// cell at any row and column a client sends and reads that cell's extent or selection without looking whether
// there was one: a cell of no place, no extent and no action, rather than none, makes such a call an empty
// answer.
constexpr int OffBoard = -1;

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
        if (!onBoard()) {
            return {};
        }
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
        if (board_ == nullptr || !onBoard()) {
            state.invisible = true;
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
            return onBoard() ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
        default:
            return nullptr;
        }
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return onBoard() ? columnOf(cell_) : -1; }
    int rowIndex() const override { return onBoard() ? rowOf(cell_) : -1; }
    int columnExtent() const override { return onBoard() ? 1 : 0; }
    int rowExtent() const override { return onBoard() ? 1 : 0; }
    QAccessibleInterface* table() const override { return parent(); }

    // While the window refuses input there is nothing to press, and a press reports that it failed.
    QStringList actionNames() const override
    {
        if (board_ == nullptr || !onBoard() || board_->pressesRefused()) {
            return {};
        }
        return {pressAction()};
    }
    // Takes the click's path, so whatever makes the window refuse a click refuses the press too.
    void doAction(const QString& actionName) override
    {
        if (!actionNames().contains(actionName)) {
            return;
        }
        if (board_ != nullptr && onBoard()) {
            board_->pressCell(cell_);
        }
    }
    QStringList keyBindingsForAction(const QString& /*actionName*/) const override { return {}; }

private:
    bool onBoard() const { return cell_ != OffBoard; }
    BoardPanel* standing() const { return board_ && onBoard() ? board_->panelAt(cell_) : nullptr; }

    QPointer<BoardArea> board_;
    int cell_;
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
        offBoard_ = new BoardCellAccessible(board, OffBoard);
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

}  // namespace

QAccessibleInterface* makeBoardAccessible(BoardArea* board) { return new BoardAccessible(board); }

}  // namespace divavadi
