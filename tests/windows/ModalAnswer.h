// Answers the modal box or dialog that the next call opens, from a timer, as a player would, and reads
// message boxes.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <utility>

namespace divavadi {

inline void whenModal(std::function<void(QWidget*)> answer)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer = std::move(answer)] {
        // The box is read here, while it is up: it is gone once the call that opened it returns.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start();
}

// What a message box showed, read while it was up.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
    QString escapeButton;

    explicit SeenBox(const QMessageBox* box = nullptr)
    {
        if (box == nullptr) {
            return;
        }
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        for (const QAbstractButton* button : box->buttons()) {
            buttons << button->text();
        }
        defaultButton = box->defaultButton() != nullptr ? box->defaultButton()->text() : QString();
        escapeButton = box->escapeButton() != nullptr ? box->escapeButton()->text() : QString();
    }
};

// Clicks the box's button captioned `caption`.
inline void clickButton(QMessageBox* box, const QString& caption)
{
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == caption) {
            button->click();
            return;
        }
    }
}

}  // namespace divavadi
