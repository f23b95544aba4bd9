#pragma once
// The real player component, made the way a host makes it: through the build tree's own registry
// (whatever the environment says) inside an open apartment, with the test application running.

#include "platform/apartment.h"
#include "platform/registry.h"
#include "platform/player_interface.h"
#include "qt_application.h"

#include <cstdlib>
#include <gtest/gtest.h>

// Call through ASSERT_NO_FATAL_FAILURE: a failure here ends the caller's set-up too.
inline void createRegisteredPlayer(platform::ComPtr<platform::IShockwaveFlash>& player) {
    testApplication();
    ::setenv("MOVIEHOST_REGISTRY", MOVIEHOST_BINARY_DIR "/lib/moviehost/registry", 1);
    ASSERT_TRUE(platform::succeeded(platform::initializeApartment()));
    ASSERT_EQ(platform::createInstance(platform::CLSID_ShockwaveFlash, player), platform::S_OK)
        << platform::lastRegistryDiagnostic();
}
