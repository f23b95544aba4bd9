// The JSON view: the header, then every top-level tag with its code, name, body length and
// decoded fields (sprites with their own tags).

#include "swf/instruction.h"
#include "swf/writer.h"
#include "tools/swfdump/describe.h"
#include "tools/swfdump/json_writer.h"

#include <type_traits>

namespace swfdump {
namespace {

std::string hex(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (auto b : bytes)
        text += {digits[b >> 4], digits[b & 15]};
    return text;
}

void writeRect(JsonWriter& json, std::string_view name, const swf::Rect& r) {
    json.key(name).beginObject();
    json.field("xMin", r.xMin).field("xMax", r.xMax).field("yMin", r.yMin).field("yMax", r.yMax);
    json.endObject();
}

void writeColor(JsonWriter& json, std::string_view name, const swf::Rgba& c) {
    json.key(name).beginObject();
    json.field("r", c.r).field("g", c.g).field("b", c.b).field("a", c.a);
    json.endObject();
}

void writeMatrix(JsonWriter& json, std::string_view name, const swf::Matrix& m) {
    json.key(name).beginObject();
    json.field("scaleX", m.a()).field("scaleY", m.d());
    json.field("rotateSkew0", m.b()).field("rotateSkew1", m.c());
    json.field("translateX", m.translateX).field("translateY", m.translateY);
    json.endObject();
}

void writeColorTransform(JsonWriter& json, std::string_view name, const swf::ColorTransform& c) {
    json.key(name).beginObject();
    json.field("redMult", c.redMult).field("greenMult", c.greenMult);
    json.field("blueMult", c.blueMult).field("alphaMult", c.alphaMult);
    json.field("redAdd", c.redAdd).field("greenAdd", c.greenAdd);
    json.field("blueAdd", c.blueAdd).field("alphaAdd", c.alphaAdd);
    json.endObject();
}

void writeActions(JsonWriter& json, std::string_view name, const std::vector<std::uint8_t>& bytes) {
    json.key(name).beginArray();
    auto decoded = swf::decodeActions(bytes);
    if (decoded.ok()) {
        for (const auto& instruction : *decoded) {
            json.beginObject();
            json.field("offset", instruction.offset);
            json.field("action", swf::actionName(instruction.code));
            json.field("text", swf::formatInstruction(instruction));
            json.endObject();
        }
    }
    json.endArray();
    if (!decoded.ok()) json.field(std::string(name) + "Error", decoded.error().describe());
}

void writeStyles(JsonWriter& json, const swf::ShapeStyles& styles) {
    json.key("fillStyles").beginArray();
    for (const auto& fill : styles.fills) {
        json.beginObject();
        json.field("type", static_cast<int>(fill.type));
        if (fill.type == swf::FillStyleType::Solid) writeColor(json, "color", fill.color);
        if (swf::isGradient(fill.type)) {
            writeMatrix(json, "matrix", fill.matrix);
            json.key("gradient").beginArray();
            for (const auto& stop : fill.gradient.records) {
                json.beginObject().field("ratio", stop.ratio);
                writeColor(json, "color", stop.color);
                json.endObject();
            }
            json.endArray();
        }
        if (swf::isBitmap(fill.type)) {
            json.field("bitmapId", fill.bitmapId);
            writeMatrix(json, "matrix", fill.matrix);
        }
        json.endObject();
    }
    json.endArray();
    json.key("lineStyles").beginArray();
    for (const auto& line : styles.lines) {
        json.beginObject().field("width", line.width);
        writeColor(json, "color", line.color);
        json.endObject();
    }
    json.endArray();
}

void writeShape(JsonWriter& json, std::string_view name, const swf::Shape& shape, bool withStyles) {
    json.key(name).beginObject();
    if (withStyles) writeStyles(json, shape.styles);
    json.key("records").beginArray();
    std::size_t nextStyles = 0;
    for (const auto& record : shape.records) {
        json.beginObject();
        switch (record.type) {
        case swf::ShapeRecordType::StyleChange:
            json.field("type", "styleChange");
            if (record.has(swf::MoveTo)) json.field("moveX", record.x).field("moveY", record.y);
            if (record.has(swf::FillStyle0Change)) json.field("fillStyle0", record.fillStyle0);
            if (record.has(swf::FillStyle1Change)) json.field("fillStyle1", record.fillStyle1);
            if (record.has(swf::LineStyleChange)) json.field("lineStyle", record.lineStyle);
            if (record.has(swf::NewStyles) && nextStyles < shape.newStyles.size()) {
                json.key("newStyles").beginObject();
                writeStyles(json, shape.newStyles[nextStyles++]);
                json.endObject();
            }
            break;
        case swf::ShapeRecordType::StraightEdge:
            json.field("type", "line").field("dx", record.x).field("dy", record.y);
            break;
        case swf::ShapeRecordType::CurvedEdge:
            json.field("type", "curve").field("controlDx", record.x).field("controlDy", record.y);
            json.field("anchorDx", record.anchorX).field("anchorDy", record.anchorY);
            break;
        }
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

void writeSoundInfo(JsonWriter& json, const swf::SoundInfo& info) {
    json.key("soundInfo").beginObject();
    json.field("syncStop", (info.flags & 0x20) != 0)
        .field("syncNoMultiple", (info.flags & 0x10) != 0);
    if (info.inPoint) json.field("inPoint", std::int64_t(*info.inPoint));
    if (info.outPoint) json.field("outPoint", std::int64_t(*info.outPoint));
    if (info.loopCount) json.field("loopCount", *info.loopCount);
    if (info.envelope) json.field("envelopePoints", std::int64_t(info.envelope->size()));
    json.endObject();
}

void writeButtonRecords(JsonWriter& json, const std::vector<swf::ButtonRecord>& records,
                        bool alpha) {
    json.key("records").beginArray();
    for (const auto& record : records) {
        json.beginObject();
        json.field("states", record.states).field("characterId", record.characterId);
        json.field("depth", record.depth);
        writeMatrix(json, "matrix", record.matrix);
        if (alpha) writeColorTransform(json, "colorTransform", record.colorTransform);
        json.endObject();
    }
    json.endArray();
}

void writeTag(JsonWriter& json, const swf::Tag& tag, std::uint8_t version);

void writeBody(JsonWriter& json, const swf::Tag& tag, std::uint8_t version) {
    std::visit(
        [&](const auto& body) {
            using T = std::decay_t<decltype(body)>;
            if constexpr (std::is_same_v<T, swf::RawBody>) {
                json.field("raw", hex(body.bytes));
                if (!body.error.empty()) json.field("error", body.error);
            } else if constexpr (std::is_same_v<T, swf::SetBackgroundColor>) {
                writeColor(json, "color", body.color);
            } else if constexpr (std::is_same_v<T, swf::FrameLabel>) {
                json.field("label", body.name).field("namedAnchor", body.namedAnchor);
            } else if constexpr (std::is_same_v<T, swf::Protect>) {
                if (body.password) json.field("password", *body.password);
            } else if constexpr (std::is_same_v<T, swf::EnableDebugger>) {
                json.field("password", body.password);
            } else if constexpr (std::is_same_v<T, swf::ExportAssets> ||
                                 std::is_same_v<T, swf::ImportAssets>) {
                if constexpr (std::is_same_v<T, swf::ImportAssets>) json.field("url", body.url);
                json.key("assets").beginArray();
                for (const auto& asset : body.assets)
                    json.beginObject()
                        .field("characterId", asset.characterId)
                        .field("name", asset.name)
                        .endObject();
                json.endArray();
            } else if constexpr (std::is_same_v<T, swf::ScriptLimits>) {
                json.field("maxRecursionDepth", body.maxRecursionDepth);
                json.field("scriptTimeoutSeconds", body.scriptTimeoutSeconds);
            } else if constexpr (std::is_same_v<T, swf::SetTabIndex>) {
                json.field("depth", body.depth).field("tabIndex", body.tabIndex);
            } else if constexpr (std::is_same_v<T, swf::DoAction>) {
                writeActions(json, "actions", body.actions);
            } else if constexpr (std::is_same_v<T, swf::DoInitAction>) {
                json.field("spriteId", body.spriteId);
                writeActions(json, "actions", body.actions);
            } else if constexpr (std::is_same_v<T, swf::PlaceObject>) {
                json.field("characterId", body.characterId).field("depth", body.depth);
                writeMatrix(json, "matrix", body.matrix);
                if (body.colorTransform)
                    writeColorTransform(json, "colorTransform", *body.colorTransform);
            } else if constexpr (std::is_same_v<T, swf::PlaceObject2>) {
                json.field("depth", body.depth).field("move", body.move);
                if (body.characterId) json.field("characterId", *body.characterId);
                if (body.matrix) writeMatrix(json, "matrix", *body.matrix);
                if (body.colorTransform)
                    writeColorTransform(json, "colorTransform", *body.colorTransform);
                if (body.ratio) json.field("ratio", *body.ratio);
                if (body.name) json.field("instanceName", *body.name);
                if (body.clipDepth) json.field("clipDepth", *body.clipDepth);
                if (body.clipActions) {
                    json.key("clipActions").beginArray();
                    for (const auto& record : body.clipActions->records) {
                        json.beginObject().field("events", std::int64_t(record.events));
                        if (record.events & swf::ClipEventKeyPress)
                            json.field("keyCode", record.keyCode);
                        writeActions(json, "actions", record.actions);
                        json.endObject();
                    }
                    json.endArray();
                }
            } else if constexpr (std::is_same_v<T, swf::RemoveObject>) {
                json.field("characterId", body.characterId).field("depth", body.depth);
            } else if constexpr (std::is_same_v<T, swf::RemoveObject2>) {
                json.field("depth", body.depth);
            } else if constexpr (std::is_same_v<T, swf::DefineShape>) {
                json.field("id", body.id);
                writeRect(json, "bounds", body.bounds);
                writeShape(json, "shape", body.shape, true);
            } else if constexpr (std::is_same_v<T, swf::DefineMorphShape>) {
                json.field("id", body.id);
                writeRect(json, "startBounds", body.startBounds);
                writeRect(json, "endBounds", body.endBounds);
                json.field("fillStyles", std::int64_t(body.fills.size()));
                json.field("lineStyles", std::int64_t(body.lines.size()));
                writeShape(json, "startEdges", body.startEdges, false);
                writeShape(json, "endEdges", body.endEdges, false);
            } else if constexpr (std::is_same_v<T, swf::DefineBits>) {
                json.field("id", body.id).field("jpegLength", std::int64_t(body.jpeg.size()));
            } else if constexpr (std::is_same_v<T, swf::JPEGTables>) {
                json.field("dataLength", std::int64_t(body.data.size()));
            } else if constexpr (std::is_same_v<T, swf::DefineBitsJPEG3>) {
                json.field("id", body.id).field("jpegLength", std::int64_t(body.jpeg.size()));
                json.field("alphaLength", std::int64_t(body.alpha.size()));
            } else if constexpr (std::is_same_v<T, swf::DefineBitsLossless>) {
                json.field("id", body.id).field("format", static_cast<int>(body.format));
                json.field("width", body.width).field("height", body.height);
            } else if constexpr (std::is_same_v<T, swf::DefineFont>) {
                json.field("id", body.id).field("glyphCount", std::int64_t(body.glyphs.size()));
            } else if constexpr (std::is_same_v<T, swf::DefineFontInfo>) {
                json.field("fontId", body.fontId).field("fontName", body.name);
                json.field("flags", body.flags).field("language", body.language);
                json.key("codes").beginArray();
                for (auto code : body.codes)
                    json.value(code);
                json.endArray();
            } else if constexpr (std::is_same_v<T, swf::DefineFont2>) {
                json.field("id", body.id).field("fontName", body.name);
                json.field("flags", body.flags).field("language", body.language);
                json.field("glyphCount", std::int64_t(body.glyphs.size()));
                json.key("codes").beginArray();
                for (auto code : body.codes)
                    json.value(code);
                json.endArray();
                if (body.layout) {
                    json.field("ascent", body.layout->ascent)
                        .field("descent", body.layout->descent);
                    json.field("leading", body.layout->leading);
                    json.field("kerningCount", std::int64_t(body.layout->kerning.size()));
                }
            } else if constexpr (std::is_same_v<T, swf::DefineText>) {
                json.field("id", body.id);
                writeRect(json, "bounds", body.bounds);
                writeMatrix(json, "matrix", body.matrix);
                json.key("records").beginArray();
                for (const auto& record : body.records) {
                    json.beginObject();
                    if (record.fontId)
                        json.field("fontId", *record.fontId).field("height", record.height);
                    if (record.color) writeColor(json, "color", *record.color);
                    if (record.xOffset) json.field("xOffset", *record.xOffset);
                    if (record.yOffset) json.field("yOffset", *record.yOffset);
                    json.key("glyphs").beginArray();
                    for (const auto& glyph : record.glyphs)
                        json.beginArray()
                            .value(std::int64_t(glyph.index))
                            .value(glyph.advance)
                            .endArray();
                    json.endArray();
                    json.endObject();
                }
                json.endArray();
            } else if constexpr (std::is_same_v<T, swf::DefineEditText>) {
                json.field("id", body.id);
                writeRect(json, "bounds", body.bounds);
                json.field("flags", body.flags);
                if (body.fontId)
                    json.field("fontId", *body.fontId).field("fontHeight", body.fontHeight);
                if (body.textColor) writeColor(json, "textColor", *body.textColor);
                if (body.maxLength) json.field("maxLength", *body.maxLength);
                if (body.layout) {
                    json.field("align", static_cast<int>(body.layout->align));
                    json.field("leftMargin", body.layout->leftMargin);
                    json.field("rightMargin", body.layout->rightMargin);
                    json.field("indent", body.layout->indent)
                        .field("leading", body.layout->leading);
                }
                json.field("variableName", body.variableName);
                if (body.initialText) json.field("initialText", *body.initialText);
            } else if constexpr (std::is_same_v<T, swf::DefineButton>) {
                json.field("id", body.id);
                writeButtonRecords(json, body.records, false);
                writeActions(json, "actions", body.actions);
            } else if constexpr (std::is_same_v<T, swf::DefineButton2>) {
                json.field("id", body.id).field("trackAsMenu", body.trackAsMenu());
                writeButtonRecords(json, body.records, true);
                json.key("conditionActions").beginArray();
                for (const auto& action : body.actions) {
                    json.beginObject().field("conditions", action.conditions);
                    writeActions(json, "actions", action.actions);
                    json.endObject();
                }
                json.endArray();
            } else if constexpr (std::is_same_v<T, swf::DefineButtonCxform>) {
                json.field("buttonId", body.buttonId);
                writeColorTransform(json, "colorTransform", body.colorTransform);
            } else if constexpr (std::is_same_v<T, swf::DefineButtonSound>) {
                json.field("buttonId", body.buttonId);
                json.key("soundIds").beginArray();
                for (const auto& sound : body.sounds)
                    json.value(sound.soundId);
                json.endArray();
            } else if constexpr (std::is_same_v<T, swf::DefineSound>) {
                json.field("id", body.id).field("format", body.format).field("rate", body.rate);
                json.field("is16Bit", body.is16Bit).field("stereo", body.stereo);
                json.field("sampleCount", std::int64_t(body.sampleCount));
                json.field("dataLength", std::int64_t(body.data.size()));
            } else if constexpr (std::is_same_v<T, swf::StartSound>) {
                json.field("soundId", body.soundId);
                writeSoundInfo(json, body.info);
            } else if constexpr (std::is_same_v<T, swf::SoundStreamHead>) {
                json.field("playbackFormat", body.playbackFormat);
                json.field("streamFormat", body.streamFormat)
                    .field("sampleCount", body.sampleCount);
            } else if constexpr (std::is_same_v<T, swf::SoundStreamBlock>) {
                json.field("dataLength", std::int64_t(body.data.size()));
            } else if constexpr (std::is_same_v<T, swf::DefineVideoStream>) {
                json.field("id", body.id).field("numFrames", body.numFrames);
                json.field("width", body.width).field("height", body.height);
                json.field("flags", body.flags).field("codecId", body.codecId);
            } else if constexpr (std::is_same_v<T, swf::VideoFrame>) {
                json.field("streamId", body.streamId).field("frameNum", body.frameNum);
                json.field("dataLength", std::int64_t(body.data.size()));
            } else if constexpr (std::is_same_v<T, swf::DefineSprite>) {
                json.field("id", body.id).field("frameCount", body.frameCount);
                json.key("tags").beginArray();
                for (const auto& nested : body.tags)
                    writeTag(json, nested, version);
                json.endArray();
            }
        },
        tag.body);
}

void writeTag(JsonWriter& json, const swf::Tag& tag, std::uint8_t version) {
    json.beginObject();
    json.field("code", tag.code).field("name", swf::tagName(tag.code));
    auto body = swf::encodeTagBody(tag, version);
    json.field("length", body.ok() ? std::int64_t(body->size()) : std::int64_t(-1));
    writeBody(json, tag, version);
    json.endObject();
}

} // namespace

void writeJson(std::ostream& out, const swf::Movie& movie) {
    JsonWriter json(out);
    const auto& header = movie.header;
    json.beginObject();
    json.key("header").beginObject();
    json.field("signature", header.compressed ? "CWS" : "FWS");
    json.field("version", header.version);
    json.field("fileLength", std::int64_t(header.fileLength));
    writeRect(json, "frameSize", header.frameSize);
    json.field("frameRate", header.framesPerSecond());
    json.field("frameCount", header.frameCount);
    json.endObject();
    json.key("tags").beginArray();
    for (const auto& tag : movie.tags)
        writeTag(json, tag, header.version);
    json.endArray();
    json.endObject();
    out << '\n';
}

} // namespace swfdump
