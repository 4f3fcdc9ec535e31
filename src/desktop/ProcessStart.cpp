#include "ProcessStart.h"

#include <QByteArray>
#include <QtGlobal>
#include <malloc.h>

void useOneMallocArena()
{
    mallopt(M_ARENA_MAX, 1);
}

void sendImagesThroughConnection()
{
    // Qt asks only whether the variable is set; a value of the user's own is theirs to keep.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
}
