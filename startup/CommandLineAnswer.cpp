// What the command line asks for before any display: --help and --version answered, a refusal shown.
#include "CommandLineAnswer.h"

#include "Version.h"

#include <QByteArray>
#include <QString>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstdio>
#endif

namespace divavadi {

namespace {

#ifdef Q_OS_WIN
// Qt reads neither -display nor the X11 options on Windows, and Windows has no manual pages.
const char* const HelpText = "Usage: divavadi [Qt options]\n"
                             "The sliding fifteen puzzle: click the tiles next to the empty cell to put\n"
                             "them back in order, 1 to 15. The game's windows are in Russian.\n"
                             "\n"
                             "Options:\n"
                             "  -h, --help, /?  print this help and exit\n"
                             "  -v, --version   print the version and exit\n"
                             "\n"
                             "Qt's own options, such as -platform NAME, -style STYLE and\n"
                             "-qwindowgeometry WIDTHxHEIGHT+X+Y, are passed on to Qt.\n";
#else
const char* const HelpText = "Usage: divavadi [Qt options]\n"
                             "The sliding fifteen puzzle: click the tiles next to the empty cell to put\n"
                             "them back in order, 1 to 15. The game's windows are in Russian.\n"
                             "\n"
                             "Options:\n"
                             "  -h, --help     print this help and exit\n"
                             "  -v, --version  print the version and exit\n"
                             "\n"
                             "Qt's own options, such as -platform NAME, -display DISPLAY and -style STYLE,\n"
                             "are passed on to Qt. See divavadi(6).\n";
#endif

#ifdef Q_OS_WIN
bool isHandle(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// A console shows UTF-16 whatever its code page; a file or a pipe (and Wine's terminal) takes UTF-8.
bool write(HANDLE handle, const QByteArray& text)
{
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(handle, &mode) != 0) {
        const std::wstring wide = QString::fromUtf8(text).toStdWString();
        return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
    }
    return WriteFile(handle, text.constData(), static_cast<DWORD>(text.size()), &written, nullptr) != 0;
}

void show(const QByteArray& text, bool error)
{
    HANDLE handle = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (isHandle(handle) && write(handle, text)) {
        return;
    }
    // Started from cmd or PowerShell: their console, which a windowed program is not given.
    if (AttachConsole(ATTACH_PARENT_PROCESS) != 0) {
        handle = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
            OPEN_EXISTING, 0, nullptr);
        const bool written = isHandle(handle) && write(handle, text);
        if (isHandle(handle)) {
            CloseHandle(handle);
        }
        FreeConsole();
        if (written) {
            return;
        }
    }
    // From a shortcut or Explorer: nothing to write to.
    const std::wstring wide = QString::fromUtf8(text).trimmed().toStdWString();
    MessageBoxW(nullptr, wide.c_str(), L"Divavadi", MB_OK | (error ? MB_ICONWARNING : MB_ICONINFORMATION));
}
#else
void show(const QByteArray& text, bool error)
{
    std::FILE* stream = error ? stderr : stdout;
    std::fputs(text.constData(), stream);
    std::fflush(stream);
}
#endif

}  // namespace

std::optional<int> answerCommandLine(const CommandLine& commandLine)
{
    switch (commandLine.request()) {
    case CommandLine::Request::Play:
        return std::nullopt;
    case CommandLine::Request::Help:
        show(HelpText, false);
        return 0;
    case CommandLine::Request::Version:
        show("divavadi " DIVAVADI_VERSION "\n", false);
        return 0;
    case CommandLine::Request::Refused:
        break;
    }
    show("divavadi: " + commandLine.refusal() + "; 'divavadi --help' lists the options\n", true);
    return UsageExitCode;
}

}  // namespace divavadi
