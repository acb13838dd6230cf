// Start-up: the command line, the application object, its three windows, and the event loop.
#include "AboutMe.h"
#include "CommandLine.h"
#include "FirstFrameIcon.h"
#include "My.h"
#include "ScaleFactor.h"
#include "ScreenReaders.h"
#include "Startup.h"
#include "Translations.h"
#include "Version.h"
#include "progr.h"
#ifndef Q_OS_WIN
#include "AtSpiGate.h"
#include "DrawingThread.h"
#include "XVisual.h"
#endif

#include <QApplication>

#include <memory>
#include <optional>

int main(int argc, char* argv[])
{
    // Answered before any display is sought: --help and --version must work where there is none.
    if (const std::optional<int> answered = divavadi::answerCommandLine(argc, argv)) {
        return *answered;
    }
    divavadi::dropUnusableScaleSettings();
    divavadi::followScreenReaders();
#ifndef Q_OS_WIN
    // Read before the application object takes the option from argv.
    const std::optional<divavadi::VisualRequest> visual = divavadi::requestedVisual(argc, argv);
#endif
    const std::unique_ptr<QApplication> app = divavadi::openApplication(argc, argv);
    if (!app) {
        return divavadi::NoDisplayExitCode;
    }
#ifndef Q_OS_WIN
    if (visual && !divavadi::screenHasVisual(*visual)) {
        return divavadi::UsageExitCode;
    }
    divavadi::guardAtSpiCalls();
#endif
    QApplication::setApplicationName(QStringLiteral("Divavadi"));
    QApplication::setApplicationVersion(QStringLiteral(DIVAVADI_VERSION_TEXT));
    QApplication::setDesktopFileName(QStringLiteral("org.divavadi.Divavadi"));
    divavadi::installQtTranslations(*app);

    // The main window first, then the About and help-wait windows, both hidden and both the main window's.
    divavadi::TForm1 Form1;
    Form1.setWindowIconText(QStringLiteral("Divavadi"));
    divavadi::Tobomne obomne(divavadi::Tobomne::embeddedPicture(), &Form1);
    divavadi::TForm2 Form2(&Form1);
    Form1.setAboutWindow(&obomne);
    Form1.setHelpWindow(&Form2);

#ifndef Q_OS_WIN
    // After the windows, whose making starts the accessibility bus's thread, which start-up waits for.
    divavadi::keepOneDrawingThread();
#endif

    // Every window takes the application's icon, given once the main window is on screen.
    divavadi::setIconAfterFirstFrame(Form1);
    Form1.show();
    return QApplication::exec();
}
