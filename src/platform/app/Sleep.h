// Suspends the GUI thread; the time passes on the application's clock, so a virtual clock
// simply moves on.
#pragma once

void Sleep(unsigned milliseconds);
