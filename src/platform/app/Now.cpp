#include "Now.h"

#include "TApplication.h"

TDateTime Now()
{
    return Application->backend().clock().localNow();
}
