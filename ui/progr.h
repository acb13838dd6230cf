// The help-wait window: a progress bar that pretends to prepare the help, then a joke.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

namespace divavadi {

class TForm2 : public QWidget {
    Q_OBJECT
public:
    // Belongs to `mainWindow` for the window manager: it stays above it and has no taskbar entry.
    explicit TForm2(QWidget* mainWindow);

    QLabel* Label1 = nullptr;  // «Идёт подготовка справки к просмотру»
    QProgressBar* ProgressBar1 = nullptr;  // 0 … help::Full, help::Step a step
    QTimer* Timer1 = nullptr;  // the steps, at the pace of HelpTiming.h

signals:
    // The sequence is over and its box answered: the main window may take input again.
    void sequenceEnded();

public slots:
    // Serves both the show event and every tick of the timer.
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();  // on creation: the timer off
};

}  // namespace divavadi
