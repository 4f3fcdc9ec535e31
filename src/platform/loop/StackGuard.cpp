#include "StackGuard.h"

#include "ThreadStack.h"

StackGuard::StackGuard() : limit_(ThreadStack::ofCallingThread().low + Reserve) {}
