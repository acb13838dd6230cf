// The locale the environment names made one whose character set is UTF-8, before Qt sets it.
#include "Locale.h"

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <clocale>
#include <cstddef>
#include <iterator>
#include <langinfo.h>
#include <strings.h>

namespace divavadi {

namespace {

struct Category {
    int id;
    const char* variable;
};

// LC_CTYPE first; every category the C library sets from the environment, glibc's own ones included.
constexpr Category Categories[] = {
    {LC_CTYPE, "LC_CTYPE"},
    {LC_NUMERIC, "LC_NUMERIC"},
    {LC_TIME, "LC_TIME"},
    {LC_COLLATE, "LC_COLLATE"},
    {LC_MONETARY, "LC_MONETARY"},
    {LC_MESSAGES, "LC_MESSAGES"},
#ifdef __GLIBC__
    {LC_PAPER, "LC_PAPER"},
    {LC_NAME, "LC_NAME"},
    {LC_ADDRESS, "LC_ADDRESS"},
    {LC_TELEPHONE, "LC_TELEPHONE"},
    {LC_MEASUREMENT, "LC_MEASUREMENT"},
    {LC_IDENTIFICATION, "LC_IDENTIFICATION"},
#endif
};
constexpr std::size_t CategoryCount = std::size(Categories);

// What the environment names for a category, read as the C library reads it: an empty variable is unset.
QByteArray namedLocale(const Category& category)
{
    for (const char* variable : {"LC_ALL", category.variable, "LANG"}) {
        QByteArray value = qgetenv(variable);
        if (!value.isEmpty()) {
            return value;
        }
    }
    return "C";
}

bool isUtf8(const char* characterSet)
{
    return strcasecmp(characterSet, "UTF-8") == 0 || strcasecmp(characterSet, "utf8") == 0;
}

// "de_DE.ISO-8859-1@euro" keeps its language and country: "de_DE.UTF-8". C and POSIX have C.UTF-8.
QByteArray inUtf8(QByteArray name)
{
    name.truncate(name.indexOf('@') >= 0 ? name.indexOf('@') : name.size());
    name.truncate(name.indexOf('.') >= 0 ? name.indexOf('.') : name.size());
    if (name != "C" && name != "POSIX"
        && std::setlocale(LC_CTYPE, (name + ".UTF-8").constData()) != nullptr) {
        return name + ".UTF-8";
    }
    return "C.UTF-8";
}

}  // namespace

void useUtf8CharacterSet()
{
    // The trials below set the C library's locale; the process goes on in the one it had.
    const QByteArray before = std::setlocale(LC_ALL, nullptr);
    // The usual case in one trial, the C library's own reading of the environment: every category
    // installed and the character set UTF-8.
    if (std::setlocale(LC_ALL, "") != nullptr && isUtf8(nl_langinfo(CODESET))) {
        std::setlocale(LC_ALL, before.constData());
        return;
    }
    std::array<QByteArray, CategoryCount> names;
    bool allInstalled = true;
    for (std::size_t i = 0; i < CategoryCount; ++i) {
        names[i] = namedLocale(Categories[i]);
        if (std::setlocale(Categories[i].id, names[i].constData()) == nullptr) {
            names[i] = "C";
            allInstalled = false;
        }
    }
    std::setlocale(LC_CTYPE, names[0].constData());
    const bool utf8 = isUtf8(nl_langinfo(CODESET));
    // A character set not installed still names the language and country to look for in UTF-8.
    const QByteArray characterType = utf8 ? names[0] : inUtf8(namedLocale(Categories[0]));
    const bool switchable = std::setlocale(LC_CTYPE, characterType.constData()) != nullptr;
    std::setlocale(LC_ALL, before.constData());
    if ((utf8 && allInstalled) || !switchable) {
        return;
    }
    const bool spreadAll = !qgetenv("LC_ALL").isEmpty();
    for (std::size_t i = 1; i < CategoryCount; ++i) {
        if (spreadAll || names[i] != namedLocale(Categories[i])) {
            qputenv(Categories[i].variable, names[i]);
        }
    }
    qunsetenv("LC_ALL");
    qputenv("LC_CTYPE", characterType);
}

}  // namespace divavadi
