// The help-wait window's progress sequence.
#include "progr.h"

#include "AccessibleTexts.h"
#include "ButtonFace.h"
#include "Fonts.h"
#include "HelpTiming.h"
#include "WindowTexts.h"

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QShowEvent>
#include <QTimer>

namespace divavadi {

namespace {

// The bar's switch lowers the running interval by this much, as the help always has.
constexpr int SpeedUpBy = help::StartInterval - help::FastInterval;

}  // namespace

TForm2::TForm2(QWidget* mainWindow)
    // A dialog, not a plain window: only those does Qt mark transient for the window manager. No
    // buttons, no system menu.
    : QWidget(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(helpWindowTitle());
    // Named outright too: Qt 6.11 gives a window its title for a name only while it is shown (6.4 and 6.8
    // at any time), and this one is asked for its name while hidden, before the help runs.
    setAccessibleName(helpWindowTitle());
    setFont(designFont(11));
    setBackground(*this, buttonFace());
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(291, 50);
    move(273, 277);

    Label1 = new QLabel(QStringLiteral("Идёт подготовка справки к просмотру"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(40, 8);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(56, 24, 150, 13);
    ProgressBar1->setRange(0, help::Full);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setAccessibleName(spoken::helpProgressName());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(help::StartInterval);
    connect(Timer1, &QTimer::timeout, this, &TForm2::Timer1Timer);

    FormCreate();
}

void TForm2::FormCreate() { Timer1->stop(); }

void TForm2::showEvent(QShowEvent* event)
{
    // Sized here, not when made: measuring the text loads a font engine that start-up need not wait for.
    Label1->adjustSize();
    QWidget::showEvent(event);
    // Restoring a minimised window is no new help command.
    if (!event->spontaneous()) {
        Timer1Timer();
    }
}

void TForm2::Timer1Timer()
{
    // Restarting a running timer would stretch the tick that is under way.
    if (!Timer1->isActive()) {
        Timer1->start();
    }
    ProgressBar1->setValue(ProgressBar1->value() + help::Step);
    if (ProgressBar1->value() == help::SpeedUpAt) {
        Timer1->setInterval(Timer1->interval() - SpeedUpBy);
    } else if (ProgressBar1->value() == help::Full) {
        Timer1->stop();
        ProgressBar1->setValue(0);
        Timer1->setInterval(help::StartInterval);
        hide();
        // The main window's, as this one is hidden by now.
        QMessageBox box(QMessageBox::Information, jokeBoxTitle(),
            QStringLiteral("А зачем,собственно, здесь справка? И так все понятно! :)"), QMessageBox::NoButton,
            parentWidget());
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.exec();
        // Only now, with the joke answered, may the player go on.
        emit sequenceEnded();
    }
}

}  // namespace divavadi
