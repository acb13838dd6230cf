// One square of the board: a raised panel with a centred caption that reports left clicks.
#pragma once

#include <QLabel>

namespace divavadi {

class BoardPanel : public QLabel {
    Q_OBJECT
public:
    BoardPanel(int index, const QString& caption, QWidget* parent);

    int index() const { return index_; }
    // Where the panel now stands; the board reads it to name its cells.
    int cell() const { return cell_; }
    void setCell(int cell) { cell_ = cell; }

signals:
    // A left press and release on the panel; the second press of a double click is not one.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int index_;
    int cell_ = -1;
    bool pressed_ = false;
};

}  // namespace divavadi
