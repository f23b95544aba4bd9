// The JSON view: the header, then every top-level tag with its code, name, body length and
// decoded fields (sprites with their own tags). Qt's JSON classes write the text; tools/README.md
// describes the schema.

#include "swf/instruction.h"
#include "swf/writer.h"
#include "tools/swfdump/describe.h"
#include "tools/swfdump/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <concepts>
#include <type_traits>

namespace swfdump {
namespace {

// The overloads from here on let Fields::set take any supported type and leave the choice of JSON
// type to overload resolution.
QJsonValue toJson(bool flag) {
    return flag;
}
QJsonValue toJson(double number) {
    // JSON has no way to write NaN or infinity, so those become null.
    return std::isfinite(number) ? QJsonValue(number) : QJsonValue();
}
// Takes integers of every width. Without it an int would convert equally well to bool or to double
// and the call would be ambiguous; bool is left out so that it stays true or false instead of
// becoming 1 or 0.
template <std::integral T>
requires(!std::is_same_v<T, bool>) QJsonValue toJson(T number) {
    return qint64(number);
}
QJsonValue toJson(std::string_view text) {
    return jsonText(text);
}
QJsonValue toJson(const std::string& text) {
    return jsonText(text);
}
// Needed for string literals: a pointer converts to bool more readily than to a string class, so
// without this overload set("type", "line") would store true.
QJsonValue toJson(const char* text) {
    return jsonText(text);
}
QJsonValue toJson(const QString& text) {
    return text;
}
// Passing objects and arrays through unchanged is what lets set() nest values that are already
// built.
QJsonValue toJson(const QJsonObject& object) {
    return object;
}
QJsonValue toJson(const QJsonArray& array) {
    return array;
}

// One JSON object, built field by field (Qt keeps its keys in name order).
class Fields {
public:
    // Setting a name twice keeps the last value. Returning the object allows chained calls, and
    // the name is read as Latin-1, which suits the plain ASCII literals used here.
    template <class T> Fields& set(const char* name, const T& value) {
        m_object.insert(QLatin1String(name), toJson(value));
        return *this;
    }
    // For names put together at run time, such as the error key in setActions.
    template <class T> Fields& set(const std::string& name, const T& value) {
        m_object.insert(QString::fromStdString(name), toJson(value));
        return *this;
    }
    // Returns a reference, also when called on a temporary at the end of a chain; the functions
    // below return QJsonObject by value, so the copy is made before the temporary goes away.
    QJsonObject& object() { return m_object; }

private:
    QJsonObject m_object;
};

// Two lowercase digits per byte with no separator: the bytes 0x0A, 0xFF give "0aff", and no bytes
// give an empty string.
QString hex(std::span<const std::uint8_t> bytes) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toHex());
}

// Coordinates stay in twips, 20 to the pixel, so a 550 pixel wide stage shows an xMax of 11000.
QJsonObject rect(const swf::Rect& r) {
    return Fields()
        .set("xMin", r.xMin)
        .set("xMax", r.xMax)
        .set("yMin", r.yMin)
        .set("yMax", r.yMax)
        .object();
}

QJsonObject color(const swf::Rgba& c) {
    return Fields().set("r", c.r).set("g", c.g).set("b", c.b).set("a", c.a).object();
}

// The translation is written as stored, in twips, and is not converted to pixels. All six values
// appear even for a matrix that only moves.
QJsonObject matrix(const swf::Matrix& m) {
    return Fields()
        .set("scaleX", m.a())
        .set("scaleY", m.d())
        .set("rotateSkew0", m.b())
        .set("rotateSkew1", m.c())
        .set("translateX", m.translateX)
        .set("translateY", m.translateY)
        .object();
}

// All eight terms are written, even those that change nothing. Whether there is a transform to
// show is decided by the caller.
QJsonObject colorTransform(const swf::ColorTransform& c) {
    return Fields()
        .set("redMult", c.redMult)
        .set("greenMult", c.greenMult)
        .set("blueMult", c.blueMult)
        .set("alphaMult", c.alphaMult)
        .set("redAdd", c.redAdd)
        .set("greenAdd", c.greenAdd)
        .set("blueAdd", c.blueAdd)
        .set("alphaAdd", c.alphaAdd)
        .object();
}

// The decoded instructions under `name`; a damaged block adds "<name>Error".
void setActions(Fields& fields, const std::string& name, std::span<const std::uint8_t> bytes) {
    QJsonArray list;
    // Decoding succeeds or fails as a whole here: after an error no instruction is listed, not
    // even those ahead of the damage.
    auto decoded = swf::decodeActions(bytes);
    if (decoded.ok()) {
        for (const auto& instruction : *decoded)
            list.append(Fields()
                            .set("offset", instruction.offset)
                            .set("action", swf::actionName(instruction.code))
                            .set("text", swf::formatInstruction(instruction))
                            .object());
    }
    // Set in both cases, so a reader always finds an array under this name. A damaged block under
    // "actions" gives an empty list plus "actionsError".
    fields.set(name, list);
    if (!decoded.ok()) fields.set(name + "Error", decoded.error().describe());
}

// Which keys a fill has depends on its type: a colour for solid fills, a matrix and stops for
// gradients, a bitmap id and a matrix for bitmaps. The numeric type is always there, so a reader
// should look at it first.
void setStyles(Fields& fields, const swf::ShapeStyles& styles) {
    QJsonArray fills;
    for (const auto& fill : styles.fills) {
        Fields entry;
        entry.set("type", static_cast<int>(fill.type));
        if (fill.type == swf::FillStyleType::Solid) entry.set("color", color(fill.color));
        if (swf::isGradient(fill.type)) {
            entry.set("matrix", matrix(fill.matrix));
            QJsonArray stops;
            // Stops keep their stored order; a ratio runs from 0 at the start of the gradient to
            // 255 at its end.
            for (const auto& stop : fill.gradient.records)
                stops.append(
                    Fields().set("ratio", stop.ratio).set("color", color(stop.color)).object());
            entry.set("gradient", stops);
        }
        if (swf::isBitmap(fill.type))
            entry.set("bitmapId", fill.bitmapId).set("matrix", matrix(fill.matrix));
        fills.append(entry.object());
    }
    QJsonArray lines;
    for (const auto& line : styles.lines)
        lines.append(Fields().set("width", line.width).set("color", color(line.color)).object());
    fields.set("fillStyles", fills).set("lineStyles", lines);
}

// Serves both plain and morph shapes. Morph shapes pass false because their styles belong to the
// tag as start and end pairs, not to either outline.
QJsonObject shape(const swf::Shape& shape, bool withStyles) {
    Fields fields;
    if (withStyles) setStyles(fields, shape.styles);
    QJsonArray records;
    // Style sets that replace the first one are kept in a list apart from the records. This index
    // moves on by one for each record that announces a new set, so the records must be walked in
    // order to pair them correctly.
    std::size_t nextStyles = 0;
    for (const auto& record : shape.records) {
        Fields entry;
        switch (record.type) {
        case swf::ShapeRecordType::StyleChange:
            entry.set("type", "styleChange");
            // A move gives a position measured from the shape's origin, while the edges below are
            // offsets from the current pen position.
            if (record.has(swf::MoveTo)) entry.set("moveX", record.x).set("moveY", record.y);
            // A missing key means the style stays as it was, whereas 0 switches the fill off.
            // Other indexes count from 1, so 2 stands for the second entry of the style set in
            // force at that point.
            if (record.has(swf::FillStyle0Change)) entry.set("fillStyle0", record.fillStyle0);
            if (record.has(swf::FillStyle1Change)) entry.set("fillStyle1", record.fillStyle1);
            if (record.has(swf::LineStyleChange)) entry.set("lineStyle", record.lineStyle);
            // The bounds check covers a record that announces new styles when the list has run
            // out; such a record is written without "newStyles".
            if (record.has(swf::NewStyles) && nextStyles < shape.newStyles.size()) {
                Fields styles;
                setStyles(styles, shape.newStyles[nextStyles++]);
                entry.set("newStyles", styles.object());
            }
            break;
        case swf::ShapeRecordType::StraightEdge:
            entry.set("type", "line").set("dx", record.x).set("dy", record.y);
            break;
        case swf::ShapeRecordType::CurvedEdge:
            // The anchor is relative to the control point, not to the start. From 0, 0 with
            // control 160, 0 and anchor 0, 160 the curve ends at 160, 160.
            entry.set("type", "curve").set("controlDx", record.x).set("controlDy", record.y);
            entry.set("anchorDx", record.anchorX).set("anchorDy", record.anchorY);
            break;
        }
        records.append(entry.object());
    }
    return fields.set("records", records).object();
}

QJsonObject soundInfo(const swf::SoundInfo& info) {
    Fields fields;
    // Two single bits of the flag byte: 0x21 gives syncStop true and syncNoMultiple false. The low
    // bits are not repeated, since the presence of the optional keys below tells the same.
    fields.set("syncStop", (info.flags & 0x20) != 0)
        .set("syncNoMultiple", (info.flags & 0x10) != 0);
    if (info.inPoint) fields.set("inPoint", *info.inPoint);
    if (info.outPoint) fields.set("outPoint", *info.outPoint);
    if (info.loopCount) fields.set("loopCount", *info.loopCount);
    // Only the number of envelope points is shown, not their positions or levels.
    if (info.envelope) fields.set("envelopePoints", info.envelope->size());
    return fields.object();
}

// The flag decides whether colour transforms are written: DefineButton records have none in the
// format, DefineButton2 records do.
QJsonArray buttonRecords(const std::vector<swf::ButtonRecord>& records, bool alpha) {
    QJsonArray list;
    for (const auto& record : records) {
        Fields entry;
        entry.set("states", record.states).set("characterId", record.characterId);
        entry.set("depth", record.depth).set("matrix", matrix(record.matrix));
        if (alpha) entry.set("colorTransform", colorTransform(record.colorTransform));
        list.append(entry.object());
    }
    return list;
}

// A template, so that the code lists of both font tags fit whatever integer type they hold.
template <class Codes> QJsonArray numbers(const Codes& codes) {
    QJsonArray list;
    for (auto code : codes)
        list.append(toJson(code));
    return list;
}

// Declared ahead because the two functions call each other: a sprite's body contains tags, and
// each of those has a body.
QJsonObject tagObject(const swf::Tag& tag, std::uint8_t version);

// The lambda is instantiated once per body type, and if constexpr discards the branches that do
// not match, which would not compile for a type lacking the fields they use. A type with no branch
// adds nothing and causes no error, so its tag shows only code, name and length; a new body type
// needs a branch here.
void setBody(Fields& json, const swf::Tag& tag, std::uint8_t version) {
    swf::visitBody(
        tag.body, [&](const auto& body) {
            using T = std::decay_t<decltype(body)>;
            if constexpr (std::is_same_v<T, swf::RawBody>) {
                // Bodies kept as plain bytes are dumped whole, so their content is still there to
                // inspect. The error text appears only when there is one.
                json.set("raw", hex(body.bytes));
                if (!body.error.empty()) json.set("error", body.error);
            } else if constexpr (std::is_same_v<T, swf::SetBackgroundColor>) {
                json.set("color", color(body.color));
            } else if constexpr (std::is_same_v<T, swf::FrameLabel>) {
                json.set("label", body.name).set("namedAnchor", body.namedAnchor);
            } else if constexpr (std::is_same_v<T, swf::Protect>) {
                if (body.password) json.set("password", *body.password);
            } else if constexpr (std::is_same_v<T, swf::EnableDebugger>) {
                json.set("password", body.password);
            } else if constexpr (std::is_same_v<T, swf::ExportAssets> ||
                                 std::is_same_v<T, swf::ImportAssets>) {
                // The inner test is also made at compile time, as only the import variant is asked
                // for a url.
                if constexpr (std::is_same_v<T, swf::ImportAssets>) json.set("url", body.url);
                QJsonArray assets;
                for (const auto& asset : body.assets)
                    assets.append(Fields()
                                      .set("characterId", asset.characterId)
                                      .set("name", asset.name)
                                      .object());
                json.set("assets", assets);
            } else if constexpr (std::is_same_v<T, swf::ScriptLimits>) {
                json.set("maxRecursionDepth", body.maxRecursionDepth);
                json.set("scriptTimeoutSeconds", body.scriptTimeoutSeconds);
            } else if constexpr (std::is_same_v<T, swf::SetTabIndex>) {
                json.set("depth", body.depth).set("tabIndex", body.tabIndex);
            } else if constexpr (std::is_same_v<T, swf::DoAction>) {
                setActions(json, "actions", body.actions);
            } else if constexpr (std::is_same_v<T, swf::DoInitAction>) {
                json.set("spriteId", body.spriteId);
                setActions(json, "actions", body.actions);
            } else if constexpr (std::is_same_v<T, swf::PlaceObject>) {
                json.set("characterId", body.characterId).set("depth", body.depth);
                json.set("matrix", matrix(body.matrix));
                // The older tag has a fixed set of fields and only the colour transform is
                // optional, unlike PlaceObject2 below, where most keys can be missing.
                if (body.colorTransform)
                    json.set("colorTransform", colorTransform(*body.colorTransform));
            } else if constexpr (std::is_same_v<T, swf::PlaceObject2>) {
                // Read these two together with characterId: move false places a new character,
                // move true without an id changes what is at that depth, and move true with an id
                // replaces it. In a change, a missing key means the property is left alone.
                json.set("depth", body.depth).set("move", body.move);
                if (body.characterId) json.set("characterId", *body.characterId);
                if (body.matrix) json.set("matrix", matrix(*body.matrix));
                if (body.colorTransform)
                    json.set("colorTransform", colorTransform(*body.colorTransform));
                if (body.ratio) json.set("ratio", *body.ratio);
                if (body.name) json.set("instanceName", *body.name);
                if (body.clipDepth) json.set("clipDepth", *body.clipDepth);
                if (body.clipActions) {
                    QJsonArray clipActions;
                    for (const auto& record : body.clipActions->records) {
                        Fields entry;
                        // The events are one number with a bit per event, so a handler for several
                        // events is still a single entry.
                        entry.set("events", record.events);
                        // The key code has meaning only for key press handlers and is left out
                        // otherwise, so that a stray 0 is not taken for a key.
                        if (record.events & swf::ClipEventKeyPress)
                            entry.set("keyCode", record.keyCode);
                        // Each record is decoded separately; damage in one handler is reported on
                        // its own entry and the others stay readable.
                        setActions(entry, "actions", record.actions);
                        clipActions.append(entry.object());
                    }
                    json.set("clipActions", clipActions);
                }
            } else if constexpr (std::is_same_v<T, swf::RemoveObject>) {
                json.set("characterId", body.characterId).set("depth", body.depth);
            } else if constexpr (std::is_same_v<T, swf::RemoveObject2>) {
                json.set("depth", body.depth);
            } else if constexpr (std::is_same_v<T, swf::DefineShape>) {
                json.set("id", body.id).set("bounds", rect(body.bounds));
                json.set("shape", shape(body.shape, true));
            } else if constexpr (std::is_same_v<T, swf::DefineMorphShape>) {
                json.set("id", body.id);
                json.set("startBounds", rect(body.startBounds))
                    .set("endBounds", rect(body.endBounds));
                // Only the counts of the paired styles are given. The two outlines follow
                // separately, and morphing matches their edges by order, so they are best compared
                // side by side.
                json.set("fillStyles", body.fills.size()).set("lineStyles", body.lines.size());
                json.set("startEdges", shape(body.startEdges, false));
                json.set("endEdges", shape(body.endEdges, false));
            } else if constexpr (std::is_same_v<T, swf::DefineBits>) {
                // Image, sound and video tags report sizes in place of their data, which keeps the
                // output small; two different images of equal length therefore look the same here.
                json.set("id", body.id).set("jpegLength", body.jpeg.size());
            } else if constexpr (std::is_same_v<T, swf::JPEGTables>) {
                json.set("dataLength", body.data.size());
            } else if constexpr (std::is_same_v<T, swf::DefineBitsJPEG3>) {
                json.set("id", body.id).set("jpegLength", body.jpeg.size());
                json.set("alphaLength", body.alpha.size());
            } else if constexpr (std::is_same_v<T, swf::DefineBitsLossless>) {
                json.set("id", body.id).set("format", static_cast<int>(body.format));
                json.set("width", body.width).set("height", body.height);
            } else if constexpr (std::is_same_v<T, swf::DefineFont>) {
                json.set("id", body.id).set("glyphCount", body.glyphs.size());
            } else if constexpr (std::is_same_v<T, swf::DefineFontInfo>) {
                json.set("fontId", body.fontId).set("fontName", body.name);
                json.set("flags", body.flags).set("language", body.language);
                json.set("codes", numbers(body.codes));
            } else if constexpr (std::is_same_v<T, swf::DefineFont2>) {
                json.set("id", body.id).set("fontName", body.name);
                json.set("flags", body.flags).set("language", body.language);
                // Codes and glyphs run in parallel: the code at position 3 is the character drawn
                // by glyph 3. That is the key to reading the glyph indexes of DefineText.
                json.set("glyphCount", body.glyphs.size()).set("codes", numbers(body.codes));
                // Metrics exist only in fonts with layout data; without it these keys are missing
                // instead of being 0.
                if (body.layout) {
                    json.set("ascent", body.layout->ascent).set("descent", body.layout->descent);
                    json.set("leading", body.layout->leading);
                    json.set("kerningCount", body.layout->kerning.size());
                }
            } else if constexpr (std::is_same_v<T, swf::DefineText>) {
                json.set("id", body.id).set("bounds", rect(body.bounds));
                json.set("matrix", matrix(body.matrix));
                QJsonArray records;
                for (const auto& record : body.records) {
                    Fields entry;
                    // The font and its height come as a pair, so the height is written only along
                    // with an id. A record lacking a font, colour or offset goes on with the value
                    // from the record before it.
                    if (record.fontId)
                        entry.set("fontId", *record.fontId).set("height", record.height);
                    if (record.color) entry.set("color", color(*record.color));
                    if (record.xOffset) entry.set("xOffset", *record.xOffset);
                    if (record.yOffset) entry.set("yOffset", *record.yOffset);
                    QJsonArray glyphs;
                    for (const auto& glyph : record.glyphs)
                        glyphs.append(QJsonArray{toJson(glyph.index), toJson(glyph.advance)});
                    records.append(entry.set("glyphs", glyphs).object());
                }
                json.set("records", records);
            } else if constexpr (std::is_same_v<T, swf::DefineEditText>) {
                json.set("id", body.id).set("bounds", rect(body.bounds)).set("flags", body.flags);
                if (body.fontId)
                    json.set("fontId", *body.fontId).set("fontHeight", body.fontHeight);
                if (body.textColor) json.set("textColor", color(*body.textColor));
                if (body.maxLength) json.set("maxLength", *body.maxLength);
                if (body.layout) {
                    json.set("align", static_cast<int>(body.layout->align));
                    json.set("leftMargin", body.layout->leftMargin);
                    json.set("rightMargin", body.layout->rightMargin);
                    json.set("indent", body.layout->indent).set("leading", body.layout->leading);
                }
                // Written even when empty, unlike the initial text, which appears only when the
                // field has one.
                json.set("variableName", body.variableName);
                if (body.initialText) json.set("initialText", *body.initialText);
            } else if constexpr (std::is_same_v<T, swf::DefineButton>) {
                json.set("id", body.id).set("records", buttonRecords(body.records, false));
                // The first button tag has one action block for the whole button, so it sits
                // directly on the tag; DefineButton2 has a list in which each block carries its
                // own conditions.
                setActions(json, "actions", body.actions);
            } else if constexpr (std::is_same_v<T, swf::DefineButton2>) {
                json.set("id", body.id).set("trackAsMenu", body.trackAsMenu());
                json.set("records", buttonRecords(body.records, true));
                QJsonArray conditionActions;
                for (const auto& action : body.actions) {
                    Fields entry;
                    // A bit mask of the button transitions that run this block, left as a number.
                    entry.set("conditions", action.conditions);
                    setActions(entry, "actions", action.actions);
                    conditionActions.append(entry.object());
                }
                json.set("conditionActions", conditionActions);
            } else if constexpr (std::is_same_v<T, swf::DefineButtonCxform>) {
                json.set("buttonId", body.buttonId);
                json.set("colorTransform", colorTransform(body.colorTransform));
            } else if constexpr (std::is_same_v<T, swf::DefineButtonSound>) {
                QJsonArray sounds;
                // Every entry is kept in order, since its position tells which transition the
                // sound belongs to; dropping one would shift the rest.
                for (const auto& sound : body.sounds)
                    sounds.append(toJson(sound.soundId));
                json.set("buttonId", body.buttonId).set("soundIds", sounds);
            } else if constexpr (std::is_same_v<T, swf::DefineSound>) {
                json.set("id", body.id).set("format", body.format).set("rate", body.rate);
                json.set("is16Bit", body.is16Bit).set("stereo", body.stereo);
                json.set("sampleCount", body.sampleCount).set("dataLength", body.data.size());
            } else if constexpr (std::is_same_v<T, swf::StartSound>) {
                json.set("soundId", body.soundId).set("soundInfo", soundInfo(body.info));
            } else if constexpr (std::is_same_v<T, swf::SoundStreamHead>) {
                json.set("playbackFormat", body.playbackFormat);
                json.set("streamFormat", body.streamFormat).set("sampleCount", body.sampleCount);
            } else if constexpr (std::is_same_v<T, swf::SoundStreamBlock>) {
                json.set("dataLength", body.data.size());
            } else if constexpr (std::is_same_v<T, swf::DefineVideoStream>) {
                json.set("id", body.id).set("numFrames", body.numFrames);
                json.set("width", body.width).set("height", body.height);
                json.set("flags", body.flags).set("codecId", body.codecId);
            } else if constexpr (std::is_same_v<T, swf::VideoFrame>) {
                json.set("streamId", body.streamId).set("frameNum", body.frameNum);
                json.set("dataLength", body.data.size());
            } else if constexpr (std::is_same_v<T, swf::DefineSprite>) {
                QJsonArray tags;
                // Recursion gives nested tags the same form as top-level ones. The version is
                // handed down because only the movie header holds it.
                for (const auto& nested : body.tags)
                    tags.append(tagObject(nested, version));
                json.set("id", body.id).set("frameCount", body.frameCount).set("tags", tags);
            }
        });
}

QJsonObject tagObject(const swf::Tag& tag, std::uint8_t version) {
    Fields fields;
    fields.set("code", tag.code).set("name", swf::tagName(tag.code));
    // The length is measured by encoding the body again for this version, not taken from the file.
    // A sprite's encoding includes its nested tags, which are then encoded once more when each is
    // described.
    auto body = swf::encodeTagBody(tag, version);
    // A body that cannot be encoded gets -1 and is still listed with its fields. Both arms are
    // signed 64-bit, so the marker stays negative.
    fields.set("length", body.ok() ? std::int64_t(body->size()) : std::int64_t(-1));
    setBody(fields, tag, version);
    return fields.object();
}

} // namespace

void writeJson(std::ostream& out, const swf::Movie& movie) {
    const auto& header = movie.header;
    Fields head;
    // Derived from the compression flag: "CWS" marks a compressed file, "FWS" a plain one.
    head.set("signature", header.compressed ? "CWS" : "FWS").set("version", header.version);
    head.set("fileLength", header.fileLength).set("frameSize", rect(header.frameSize));
    head.set("frameRate", header.framesPerSecond()).set("frameCount", header.frameCount);
    QJsonArray tags;
    for (const auto& tag : movie.tags)
        tags.append(tagObject(tag, header.version));
    Fields document;
    document.set("header", head.object()).set("tags", tags);
    // The whole document is built in memory before anything is written. Compact form has no line
    // breaks, and those inside strings are escaped, so with the newline below a movie takes
    // exactly one line of output.
    const QByteArray text = QJsonDocument(document.object()).toJson(QJsonDocument::Compact);
    out.write(text.constData(), std::streamsize(text.size()));
    out << '\n';
}

} // namespace swfdump
