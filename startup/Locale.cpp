// The C library's character set made UTF-8, the one Qt 6 takes every 8-bit text in.
#include "Locale.h"

#include <QByteArray>

#include <clocale>
#include <cstring>
#include <langinfo.h>

namespace divavadi {

void useUtf8CharacterSet()
{
    const char* characterSet = nl_langinfo(CODESET);
    if (std::strcmp(characterSet, "UTF-8") == 0) {
        return;
    }
    // "de_DE.ISO-8859-1@euro" keeps its language and country: "de_DE.UTF-8".
    QByteArray name(std::setlocale(LC_CTYPE, nullptr));
    name.truncate(name.indexOf('@') >= 0 ? name.indexOf('@') : name.size());
    name.truncate(name.indexOf('.') >= 0 ? name.indexOf('.') : name.size());
    if (name == "C" || name == "POSIX"
        || std::setlocale(LC_CTYPE, (name + ".UTF-8").constData()) == nullptr) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

}  // namespace divavadi
