// Start-up, step by step: the command line, the application object, its three windows, and the event loop.
#include "AboutMe.h"
#include "AccessibleFactory.h"
#include "ApplicationObject.h"
#include "CommandLine.h"
#include "CommandLineAnswer.h"
#include "FirstFrameIcon.h"
#include "My.h"
#include "ScaleFactor.h"
#include "ScreenReaders.h"
#include "Translations.h"
#include "Version.h"
#include "progr.h"
#ifndef Q_OS_WIN
#include "AtSpiGate.h"
#include "DrawingThread.h"
#include "Locale.h"
#include "TerminationSignals.h"
#include "XVisual.h"
#endif

#include <QApplication>

#include <memory>
#include <optional>

int main(int argc, char* argv[])
{
    // Read once, and answered before any display is sought: --help and --version work where there is none.
    const divavadi::CommandLine commandLine(argc, argv);
    if (const std::optional<int> answered = divavadi::answerCommandLine(commandLine)) {
        return *answered;
    }
    divavadi::dropUnusableScaleSettings(commandLine);
    divavadi::followScreenReaders();
#ifndef Q_OS_WIN
    // Before the application object sets the C library's locale from the environment.
    divavadi::useUtf8CharacterSet();
#endif
    const std::unique_ptr<QApplication> app = divavadi::openApplication(commandLine, argc, argv);
    if (!app) {
        return divavadi::NoDisplayExitCode;
    }
#ifndef Q_OS_WIN
    divavadi::endWhenNoThreadStarts();
    divavadi::quitOnTerminationSignals();
    if (const std::optional<divavadi::VisualRequest> visual = divavadi::requestedVisual(commandLine);
        visual && !divavadi::screenHasVisual(*visual)) {
        return divavadi::UsageExitCode;
    }
    divavadi::guardAtSpiCalls();
#endif
    QApplication::setApplicationName(QStringLiteral("Divavadi"));
    QApplication::setApplicationVersion(QStringLiteral(DIVAVADI_VERSION_TEXT));
    QApplication::setDesktopFileName(QStringLiteral("org.divavadi.Divavadi"));
    divavadi::installQtTranslations(*app);
    // Before the first widget, which asks for its interface when it is made while a screen reader listens.
    divavadi::installAccessibleInterfaces();

    // The main window first, then the About and help-wait windows, both hidden and both the main window's.
    divavadi::TForm1 Form1;
    Form1.setWindowIconText(QStringLiteral("Divavadi"));
    divavadi::Tobomne obomne(divavadi::Tobomne::embeddedPicture(), &Form1);
    divavadi::TForm2 Form2(&Form1);
    Form1.setAboutWindow(&obomne);
    Form1.setHelpWindow(&Form2);

#ifndef Q_OS_WIN
    // After the windows, whose making starts the accessibility bus's thread, which start-up waits for.
    if (!divavadi::keepOneDrawingThread()) {
        return divavadi::NoThreadExitCode;
    }
#endif

    // Every window takes the application's icon, given once the main window is on screen.
    divavadi::setIconAfterFirstFrame(Form1);
    Form1.show();
    return QApplication::exec();
}
