/*
 * Clears the process's dumpable flag through prctl unless the environment variable opts out.
 */
#include "CoreDumps.h"

#include <QByteArray>

#include <sys/prctl.h>

namespace CoreDumps {

bool forbidUnlessAllowed()
{
    if (qgetenv(AllowVariable) == "1")
        return false;
    return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
}

} // namespace CoreDumps
