// Writes each About text of the generated header to its own file, byte for byte.
#include "AboutTexts.h"

#include <cstdio>
#include <string>

namespace {

bool writeText(const std::string& folder, const char* name, const char* text, std::size_t size)
{
    std::FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(text, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        return 2;
    }
    const std::string folder = argv[1];
    // sizeof counts the literal's closing NUL; an embedded one would show as a short file.
    const bool ok
        = writeText(folder, "INSTITUTION", DIVAVADI_ABOUT_INSTITUTION, sizeof(DIVAVADI_ABOUT_INSTITUTION) - 1)
        && writeText(folder, "STUDIES", DIVAVADI_ABOUT_STUDIES, sizeof(DIVAVADI_ABOUT_STUDIES) - 1)
        && writeText(folder, "AUTHOR", DIVAVADI_ABOUT_AUTHOR, sizeof(DIVAVADI_ABOUT_AUTHOR) - 1)
        && writeText(folder, "EMAIL", DIVAVADI_ABOUT_EMAIL, sizeof(DIVAVADI_ABOUT_EMAIL) - 1);
    return ok ? 0 : 1;
}
