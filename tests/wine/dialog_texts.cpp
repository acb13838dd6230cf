// Prints what the dialogs on the screen say, as a player reads them: every visible top-level dialog window
// (class #32770, as an installer's and a message box's are) and each of its visible controls with a text, one
// a line as CLASS<tab>TEXT in UTF-8, with a line break inside a text written as \n.
// usage: dialog_texts
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const std::wstring& text)
{
    std::string bytes(text.size() * 4 + 1, '\0');
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
        static_cast<int>(bytes.size()), nullptr, nullptr);
    bytes.resize(static_cast<std::size_t>(size));
    return bytes;
}

// A control of another process gives its text only to WM_GETTEXT; a window that hangs is given two seconds.
std::wstring textOf(HWND window)
{
    DWORD_PTR length = 0;
    if (SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length) == 0) {
        return {};
    }
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
        reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 2000, &copied);
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

void printLine(HWND window)
{
    if (!IsWindowVisible(window)) {
        return;
    }
    const std::wstring text = textOf(window);
    if (text.empty()) {
        return;
    }
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    std::string line = utf8(className) + '\t';
    for (const char byte : utf8(text)) {
        if (byte == '\n') {
            line += "\\n";
        } else if (byte != '\r') {
            line += byte;
        }
    }
    std::printf("%s\n", line.c_str());
}

BOOL CALLBACK printControl(HWND window, LPARAM)
{
    printLine(window);
    return TRUE;
}

BOOL CALLBACK printDialog(HWND window, LPARAM)
{
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (IsWindowVisible(window) && std::wstring(className) == L"#32770") {
        printLine(window);
        // Every descendant: an installer's page is a dialog inside its window.
        EnumChildWindows(window, printControl, 0);
    }
    return TRUE;
}

}  // namespace

int main()
{
    EnumWindows(printDialog, 0);
    std::fflush(stdout);
    return 0;
}
