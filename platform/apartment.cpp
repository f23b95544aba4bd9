#include "platform/apartment.h"

#include <thread>

namespace platform {
namespace {

// The one apartment of the process: the thread that opened it and how many opens are unbalanced.
struct Apartment {
    std::thread::id owner;
    int depth = 0;
};

Apartment& apartment() {
    static Apartment instance;
    return instance;
}

} // namespace

Status initializeApartment() {
    Apartment& state = apartment();
    if (state.depth > 0) {
        if (state.owner != std::this_thread::get_id()) return E_UNEXPECTED;
        ++state.depth;
        return S_FALSE;
    }
    state.owner = std::this_thread::get_id();
    state.depth = 1;
    return S_OK;
}

void uninitializeApartment() {
    Apartment& state = apartment();
    if (state.depth > 0 && state.owner == std::this_thread::get_id()) --state.depth;
}

bool isApartmentInitialized() {
    const Apartment& state = apartment();
    return state.depth > 0 && state.owner == std::this_thread::get_id();
}

} // namespace platform
