#include "Sleep.h"

#include "TApplication.h"

void Sleep(unsigned milliseconds)
{
    Application->backend().clock().sleep(Milliseconds(milliseconds));
}
