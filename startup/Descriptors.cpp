// The file descriptors start-up needs, checked before the application object is made.
#include "Descriptors.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sys/resource.h>

namespace divavadi {

namespace {

// Descriptors in use below LIMIT, as /proc lists them; where it cannot be read, the three standard streams.
long openBelow(rlim_t limit)
{
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) {
        return 3;
    }
    long open = 0;
    while (const dirent* entry = readdir(folder)) {
        char* end = nullptr;
        const unsigned long descriptor = std::strtoul(entry->d_name, &end, 10);
        // "." and ".." hold no number, so end stays at their start and they are passed over. The
        // listing's own descriptor is left out because closedir frees it again, and one at or
        // above the limit takes no slot below it.
        if (end != entry->d_name && *end == '\0' && descriptor != static_cast<unsigned long>(dirfd(folder))
            && descriptor < limit) {
            ++open;
        }
    }
    closedir(folder);
    return open;
}

// With a limit of 20 and 5 open below it, 15 are free. Far larger limits skip the count and return
// StartDescriptors, meaning enough rather than a true number.
long freeBelow(rlim_t limit)
{
    return limit == RLIM_INFINITY || limit > rlim_t(StartDescriptors) * 64 ? StartDescriptors
                                                                           : long(limit) - openBelow(limit);
}

}  // namespace

bool haveStartDescriptors()
{
    rlimit limit {};
    // A limit that cannot be read does not stop the start.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || freeBelow(limit.rlim_cur) >= StartDescriptors) {
        return true;
    }
    // A process may raise its soft limit to the hard one without privilege.
    if (limit.rlim_cur != limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        // Read back, as setrlimit may fail: the count and the message below need the limit in
        // force.
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    const long free = freeBelow(limit.rlim_cur);
    if (free >= StartDescriptors) {
        return true;
    }
    // A limit of 2 with the assumed 3 open gives -1, shown as 0.
    std::fprintf(stderr,
        "divavadi: cannot start: with the open-file limit at %llu only %ld of the %ld file descriptors it "
        "needs "
        "are free\n",
        static_cast<unsigned long long>(limit.rlim_cur), free < 0 ? 0 : free, StartDescriptors);
    std::fflush(stderr);
    return false;
}

}  // namespace divavadi
