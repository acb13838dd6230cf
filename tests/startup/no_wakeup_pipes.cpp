// Preloaded into the game: no eventfd and no pipe can be made, as at an open-file limit, so that GLib's first
// wakeup, made with the application object, ends the process through g_error (SIGTRAP).
#include <cerrno>

extern "C" {

int eventfd(unsigned int /*initval*/, int /*flags*/)
{
    errno = EMFILE;
    return -1;
}

int pipe(int* /*fds*/)
{
    errno = EMFILE;
    return -1;
}

int pipe2(int* /*fds*/, int /*flags*/)
{
    errno = EMFILE;
    return -1;
}
}
