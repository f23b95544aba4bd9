#pragma once
// The system's font configuration read ahead, while the program sets up everything else.

#include <thread>

namespace framework {

// Starts reading the font configuration (its files and the font caches they name) on a thread of
// its own. Reading it is most of what the first text of a program costs; done here, it overlaps
// the toolkit's start (libraries, plug-ins, the display connection) and the forms' creation,
// and the toolkit's font database finds it loaded when it lays out that first text. Should the
// toolkit need the fonts before the thread is done, it reads the configuration itself and one of
// the two copies is dropped: the program sees one configuration either way. The returned thread
// is joined when it is destroyed.
std::jthread preloadFontConfiguration();

} // namespace framework
