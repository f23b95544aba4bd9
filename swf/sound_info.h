#pragma once
// SOUNDINFO, shared by StartSound and DefineButtonSound (internal to the SWF library).

#include "swf/bit_io.h"
#include "swf/tags.h"

namespace swf::codec {

SoundInfo readSoundInfo(io::Reader& in);
void writeSoundInfo(io::Writer& out, const SoundInfo& info);

} // namespace swf::codec
