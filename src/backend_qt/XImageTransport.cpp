#include "XImageTransport.h"

#include <QByteArray>

void sendImagesThroughConnection()
{
    // Qt asks only whether the variable is set; a value of the user's own is theirs to keep.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
}
