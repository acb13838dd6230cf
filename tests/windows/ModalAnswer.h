// Answers the modal boxes and dialogs that the windows open, from a timer, as a player would, and reads
// message boxes.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>

namespace divavadi {

// Marks a box as taken by an answerer until it hides: a dialog shown again is a new box to answer.
class AnsweredMark : public QObject {
public:
    explicit AnsweredMark(QWidget* box) : QObject(box), box_(box)
    {
        box->setProperty(Name, true);
        box->installEventFilter(this);
    }
    static bool isOn(const QWidget* box) { return box->property(Name).toBool(); }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) {
            box_->setProperty(Name, false);
            box_->removeEventFilter(this);
        }
        return false;
    }

private:
    static constexpr const char* Name = "divavadi.answered";
    QWidget* box_;
};

// Each box is answered once: a second answerer waiting meanwhile is left for the next box.
inline void whenModal(std::function<void(QWidget*)> answer)
{
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer = std::move(answer)] {
        // The box is read here, while it is up: it is gone once the call that opened it returns.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || AnsweredMark::isOn(modal)) {
            return;
        }
        new AnsweredMark(modal);
        timer->stop();
        timer->deleteLater();
        const QPointer<QWidget> box(modal);
        answer(modal);
        // A check that failed inside the answer returned before answering: close the box, or the call
        // that opened it would wait until the suite's timeout.
        if (QTest::currentTestFailed() && box && box->isVisible()) {
            if (auto* dialog = qobject_cast<QDialog*>(box.data())) {
                dialog->reject();
            } else {
                box->close();
            }
        }
    });
    timer->start();
}

// Answers every modal box or dialog for as long as the returned timer runs (it belongs to `parent`): each
// once it is the active window, since activation arrives as a queued platform event and answering before
// it would leave the answer's effect to timing; one that stays inactive for `patience` ticks all the same.
inline QTimer* answerEachModal(QObject* parent, std::function<void(QWidget*)> answer, int patience = 1000)
{
    auto* timer = new QTimer(parent);
    timer->setInterval(1);
    QObject::connect(
        timer, &QTimer::timeout, timer, [answer = std::move(answer), patience, waited = 0]() mutable {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != nullptr && (modal->isActiveWindow() || ++waited > patience)) {
                waited = 0;
                answer(modal);
            }
        });
    timer->start();
    return timer;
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
