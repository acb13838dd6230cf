// Start-up: the application object, its windows, and the event loop.
#include "My.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Divavadi"));
    QApplication::setApplicationVersion(QStringLiteral("1.2 beta"));
    QApplication::setDesktopFileName(QStringLiteral("org.divavadi.Divavadi"));

    divavadi::TForm1 Form1;
    Form1.setWindowIconText(QStringLiteral("Divavadi"));
    Form1.show();
    return QApplication::exec();
}
