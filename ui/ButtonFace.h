// The system's button-face colour, which every window of the game is filled with.
#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QWidget>

namespace divavadi {

// Under Fusion the window and button roles are the same grey; a desktop's colour scheme may set them apart.
inline QColor buttonFace() { return QApplication::palette().color(QPalette::Button); }

inline void setBackground(QWidget& widget, const QColor& color)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, color);
    widget.setPalette(palette);
}

}  // namespace divavadi
