// Starts a program as a shortcut does, with no console and no standard handles, prints the title and text of
// the message box it shows, answers the box, and prints the program's exit code.
// usage: message_box PROGRAM [ARGUMENT...]
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct Search {
    DWORD process;
    HWND box;
};

BOOL CALLBACK findBox(HWND window, LPARAM lParam)
{
    auto* search = reinterpret_cast<Search*>(lParam);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (process == search->process && IsWindowVisible(window) && std::wstring(className) == L"#32770") {
        search->box = window;
        return FALSE;
    }
    return TRUE;
}

std::string utf8(const std::wstring& text)
{
    std::string bytes(static_cast<std::size_t>(text.size()) * 4 + 1, '\0');
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
        static_cast<int>(bytes.size()), nullptr, nullptr);
    bytes.resize(static_cast<std::size_t>(size));
    return bytes;
}

std::wstring textOf(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fputs("usage: message_box PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        commandLine += (i > 1 ? " \"" : "\"") + std::string(argv[i]) + "\"";
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // Standard handles given, and all of them none, as Explorer gives a windowed program.
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION started = {};
    if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
            nullptr, &startup, &started)
        == 0) {
        std::fprintf(stderr, "message_box: cannot start %s (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    Search search {started.dwProcessId, nullptr};
    for (int tries = 0; tries < 600 && search.box == nullptr; ++tries) {
        if (WaitForSingleObject(started.hProcess, 100) == WAIT_OBJECT_0) {
            break;
        }
        EnumWindows(findBox, reinterpret_cast<LPARAM>(&search));
    }
    if (search.box != nullptr) {
        // The box's text is its static control, whose id is 0xffff.
        const std::string title = utf8(textOf(search.box));
        const std::string text = utf8(textOf(GetDlgItem(search.box, 0xffff)));
        std::printf("title: %s\n%s\n", title.c_str(), text.c_str());
        std::fflush(stdout);
        PostMessageW(search.box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    } else {
        std::puts("no message box");
    }
    DWORD code = 0;
    if (WaitForSingleObject(started.hProcess, 30000) != WAIT_OBJECT_0) {
        std::puts("still running after 30 s");
        TerminateProcess(started.hProcess, 1);
        return 1;
    }
    GetExitCodeProcess(started.hProcess, &code);
    std::printf("exit %lu\n", code);
    return 0;
}
