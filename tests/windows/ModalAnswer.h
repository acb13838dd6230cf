// Answers the modal box or dialog that the next call opens, from a timer, as a player would.
#pragma once

#include <QApplication>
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

}  // namespace divavadi
