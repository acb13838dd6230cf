// One square of the board: a raised panel with a centred caption that reports left clicks.
#pragma once

#include <QLabel>

namespace divavadi {

class BoardPanel : public QLabel {
    Q_OBJECT
public:
    BoardPanel(int index, const QString& caption, QWidget* parent);

    int index() const { return index_; }
    // Tells assistive technology where the panel now stands (row and column, counted from 1).
    void setCell(int cell);

signals:
    // A left press and release on the panel; the second press of a double click is not one.
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int index_;
    bool pressed_ = false;
};

}  // namespace divavadi
