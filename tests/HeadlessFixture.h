// A headless backend with its application object, for tests that drive the message loop
// on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include "app/TApplication.h"
#include "backend_headless/HeadlessBackend.h"

class HeadlessFixture : public ::testing::Test {
protected:
    HeadlessBackend backend;
    TApplication application{backend};

    SteadyTime now() { return backend.virtualClock().steadyNow(); }
};

using namespace std::chrono_literals;
