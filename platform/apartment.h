#pragma once
// The component layer's per-process initialisation, in the single-threaded model: every object is
// created and called on the thread that initialised it.

#include "platform/status.h"

namespace platform {

// S_OK the first time, S_FALSE when already initialised on this thread (calls nest and must be
// balanced); E_UNEXPECTED from any other thread.
Status initializeApartment();
// Balances one successful initializeApartment; the last one closes the layer.
void uninitializeApartment();
bool isApartmentInitialized();

} // namespace platform
