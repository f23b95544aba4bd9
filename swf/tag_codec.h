#pragma once
// Body codecs of the individual tags (internal to the SWF library). Each tag type has a decode
// and an encode overload; tag_body.cpp picks the type for a code and checks what is left.

#include "swf/bit_io.h"
#include "swf/tags.h"

#include <cstdint>

namespace swf::codec {

struct TagContext {
    std::uint16_t code = 0;
    std::uint8_t version = 7;
    bool canonical = false;
    // Where shapes gather their records before taking an exactly sized copy; shared by all
    // the tags of one file so that its capacity is allocated once (none: a local one).
    std::vector<ShapeRecord>* shapeRecords = nullptr;
};

#define SWF_TAG_CODEC(Type)                                                                        \
    void decode(io::Reader& in, const TagContext& context, Type& tag);                             \
    void encode(io::Writer& out, const TagContext& context, const Type& tag);

SWF_TAG_CODEC(Empty)
SWF_TAG_CODEC(SetBackgroundColor)
SWF_TAG_CODEC(FrameLabel)
SWF_TAG_CODEC(Protect)
SWF_TAG_CODEC(EnableDebugger)
SWF_TAG_CODEC(ExportAssets)
SWF_TAG_CODEC(ImportAssets)
SWF_TAG_CODEC(ScriptLimits)
SWF_TAG_CODEC(SetTabIndex)
SWF_TAG_CODEC(DoAction)
SWF_TAG_CODEC(DoInitAction)
SWF_TAG_CODEC(PlaceObject)
SWF_TAG_CODEC(PlaceObject2)
SWF_TAG_CODEC(RemoveObject)
SWF_TAG_CODEC(RemoveObject2)
SWF_TAG_CODEC(DefineShape)
SWF_TAG_CODEC(DefineMorphShape)
SWF_TAG_CODEC(DefineBits)
SWF_TAG_CODEC(JPEGTables)
SWF_TAG_CODEC(DefineBitsJPEG3)
SWF_TAG_CODEC(DefineBitsLossless)
SWF_TAG_CODEC(DefineFont)
SWF_TAG_CODEC(DefineFontInfo)
SWF_TAG_CODEC(DefineFont2)
SWF_TAG_CODEC(DefineText)
SWF_TAG_CODEC(DefineEditText)
SWF_TAG_CODEC(DefineButton)
SWF_TAG_CODEC(DefineButton2)
SWF_TAG_CODEC(DefineButtonCxform)
SWF_TAG_CODEC(DefineButtonSound)
SWF_TAG_CODEC(DefineSound)
SWF_TAG_CODEC(StartSound)
SWF_TAG_CODEC(SoundStreamHead)
SWF_TAG_CODEC(SoundStreamBlock)
SWF_TAG_CODEC(DefineVideoStream)
SWF_TAG_CODEC(VideoFrame)
SWF_TAG_CODEC(DefineSprite)

#undef SWF_TAG_CODEC

} // namespace swf::codec
