// The single-tag cases of the outside conformance set: every case decodes without harm, malformed
// ones stay undecoded, version-7 kinds decode to the documented values, write back to the same
// bytes, and to the canonical bytes where those are given.

#include "swf/reader.h"
#include "swf/writer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// MOVIEHOST_SHARED_DIR has to be defined by the build as a quoted string literal, since it is
// joined to the rest of the path at compile time.
const QString tagsDir = QStringLiteral(MOVIEHOST_SHARED_DIR "/conformance/tags");

// A file that cannot be opened gives the same empty vector as an empty file. The canonical check
// relies on this: a case without output.bytes gets an empty output and is passed over there.
std::vector<std::uint8_t> readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray data = file.readAll();
    return {data.begin(), data.end()};
}

// Follows a dotted path one key at a time, so "matrix.scale_x" looks up "matrix" and then
// "scale_x" inside it. A missing key gives an Undefined value, and because toObject() on a
// non-object is an empty object, the rest of the path stays Undefined as well. Array elements
// cannot be reached this way.
QJsonValue at(const QJsonObject& root, const QString& path) {
    QJsonValue value = root;
    for (const auto& key : path.split('.'))
        value = value.toObject().value(key);
    return value;
}

// Facts about a decoded tag under the names the outside reader used. Numbers and booleans are
// compared by value; "n[]" facts are array lengths.
using Facts = std::vector<std::pair<QString, QJsonValue>>;

void addRect(Facts& facts, const QString& name, const swf::Rect& r) {
    facts.push_back({name + ".x_min", r.xMin});
    facts.push_back({name + ".x_max", r.xMax});
    facts.push_back({name + ".y_min", r.yMin});
    facts.push_back({name + ".y_max", r.yMax});
}

// The key names must match value.json letter for letter: a name that the file does not have is
// passed over by the value test and does not fail it.
void addMatrix(Facts& facts, const QString& name, const swf::Matrix& m) {
    facts.push_back({name + ".scale_x", m.scaleX});
    facts.push_back({name + ".scale_y", m.scaleY});
    facts.push_back({name + ".rotate_skew0", m.rotateSkew0});
    facts.push_back({name + ".rotate_skew1", m.rotateSkew1});
    facts.push_back({name + ".translate_x", m.translateX});
    facts.push_back({name + ".translate_y", m.translateY});
}

QString hex(std::span<const std::uint8_t> bytes) {
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                          static_cast<qsizetype>(bytes.size()))
                                   .toHex());
}

// The branches test the type of the decoded body, not the tag code, so codes that share one body
// struct share a branch. A body type without a branch gives an empty list, which means its values
// are not compared at all. To cover a new kind, add a branch whose names follow its value.json.
Facts factsOf(const swf::Tag& tag) {
    Facts f;
    // The "[]" suffix tells the value test to compare an array length instead of a value. The cast
    // is needed because QJsonValue has no constructor for std::size_t and the call would be
    // ambiguous.
    auto count = [&](const QString& name, std::size_t n) { f.push_back({name + "[]", qint64(n)}); };
    if (auto* t = tag.as<swf::DefineShape>()) {
        f.push_back({"id", t->id});
        addRect(f, "bounds", t->bounds);
        count("shape.initial_styles.fill", t->shape.styles.fills.size());
        count("shape.initial_styles.line", t->shape.styles.lines.size());
        count("shape.records", t->shape.records.size());
    } else if (auto* t = tag.as<swf::DefineMorphShape>()) {
        f.push_back({"id", t->id});
        addRect(f, "bounds", t->startBounds);
        addRect(f, "morph_bounds", t->endBounds);
        count("shape.initial_styles.fill", t->fills.size());
        count("shape.initial_styles.line", t->lines.size());
    } else if (auto* t = tag.as<swf::PlaceObject>()) {
        f.push_back({"depth", t->depth});
        f.push_back({"character_id", t->characterId});
        addMatrix(f, "matrix", t->matrix);
        // Optional parts add facts only when the tag has them, because reading an empty optional
        // is undefined. The same pattern guards the character, matrix, font, layout and loop count
        // below.
        if (t->colorTransform) {
            f.push_back({"color_transform.red_add", t->colorTransform->redAdd});
            f.push_back({"color_transform.green_add", t->colorTransform->greenAdd});
            f.push_back({"color_transform.blue_add", t->colorTransform->blueAdd});
        }
    } else if (auto* t = tag.as<swf::PlaceObject2>()) {
        f.push_back({"depth", t->depth});
        f.push_back({"is_update", t->move});
        if (t->characterId) f.push_back({"character_id", *t->characterId});
        if (t->matrix) addMatrix(f, "matrix", *t->matrix);
        if (t->clipActions) count("clip_actions", t->clipActions->records.size());
    } else if (auto* t = tag.as<swf::DefineSprite>()) {
        f.push_back({"id", t->id});
        f.push_back({"frame_count", t->frameCount});
        count("tags", t->tags.size() - 1); // the outside reader leaves out the End tag
    } else if (auto* t = tag.as<swf::DefineText>()) {
        f.push_back({"id", t->id});
        addRect(f, "bounds", t->bounds);
        addMatrix(f, "matrix", t->matrix);
        count("records", t->records.size());
    } else if (auto* t = tag.as<swf::DefineFontInfo>()) {
        f.push_back({"font_id", t->fontId});
        f.push_back({"font_name", QString::fromStdString(t->name)});
        // Comparing with zero turns the masked bit into a bool, so that it matches a JSON true or
        // false and not the numeric value of the flag.
        f.push_back({"is_bold", (t->flags & swf::FontInfoBold) != 0});
        f.push_back({"is_italic", (t->flags & swf::FontInfoItalic) != 0});
        f.push_back({"is_shift_jis", (t->flags & swf::FontInfoShiftJis) != 0});
        count("code_units", t->codes.size());
    } else if (auto* t = tag.as<swf::DefineFont2>()) {
        f.push_back({"id", t->id});
        f.push_back({"font_name", QString::fromStdString(t->name)});
        f.push_back({"is_bold", (t->flags & swf::FontBold) != 0});
        count("glyphs", t->glyphs.size());
        count("code_units", t->codes.size());
    } else if (auto* t = tag.as<swf::DefineFont>()) {
        f.push_back({"id", t->id});
        count("glyphs", t->glyphs.size());
    } else if (auto* t = tag.as<swf::DefineEditText>()) {
        f.push_back({"id", t->id});
        addRect(f, "bounds", t->bounds);
        f.push_back({"readonly", t->has(swf::EditReadOnly)});
        f.push_back({"no_select", t->has(swf::EditNoSelect)});
        f.push_back({"html", t->has(swf::EditHtml)});
        if (t->fontId) f.push_back({"font_id", *t->fontId});
        f.push_back({"font_size", t->fontHeight});
        if (t->layout) f.push_back({"leading", t->layout->leading});
        if (t->initialText) f.push_back({"text", QString::fromStdString(*t->initialText)});
    } else if (auto* t = tag.as<swf::DefineButton2>()) {
        f.push_back({"id", t->id});
        f.push_back({"track_as_menu", t->trackAsMenu()});
        count("records", t->records.size());
        count("actions", t->actions.size());
    } else if (auto* t = tag.as<swf::DefineButton>()) {
        f.push_back({"id", t->id});
        count("records", t->records.size());
    } else if (auto* t = tag.as<swf::DoAction>()) {
        // Raw bytes are compared as lower-case hex text with two digits per byte, so the bytes 07
        // 00 become "0700".
        f.push_back({"actions", hex(t->actions)});
    } else if (auto* t = tag.as<swf::ExportAssets>()) {
        count("assets", t->assets.size());
    } else if (auto* t = tag.as<swf::FrameLabel>()) {
        f.push_back({"name", QString::fromStdString(t->name)});
        f.push_back({"is_anchor", t->namedAnchor});
    } else if (auto* t = tag.as<swf::DefineBitsLossless>()) {
        f.push_back({"id", t->id});
        f.push_back({"width", t->width});
        f.push_back({"height", t->height});
    } else if (auto* t = tag.as<swf::DefineSound>()) {
        f.push_back({"id", t->id});
        f.push_back({"sample_count", qint64(t->sampleCount)});
    } else if (auto* t = tag.as<swf::StartSound>()) {
        f.push_back({"sound_id", t->soundId});
        // These two options are read straight from the flag byte, bit 0x20 for stop and bit 0x10
        // for no-multiple, so 0x10 alone means "do not start a second copy".
        f.push_back({"sound_info.sync_stop", (t->info.flags & 0x20) != 0});
        f.push_back({"sound_info.sync_no_multiple", (t->info.flags & 0x10) != 0});
        if (t->info.loopCount) f.push_back({"sound_info.loop_count", *t->info.loopCount});
        if (t->info.envelope) count("sound_info.envelope_records", t->info.envelope->size());
    } else if (auto* t = tag.as<swf::DefineButtonSound>()) {
        f.push_back({"button_id", t->buttonId});
    } else if (auto* t = tag.as<swf::JPEGTables>()) {
        f.push_back({"data", hex(t->data)});
    }
    return f;
}

// One directory of the set. The value stays an empty object when value.json cannot be opened, and
// then each lookup in it is Undefined; the output is empty when there are no canonical bytes.
struct Case {
    QString name;
    std::vector<std::uint8_t> input, output;
    QJsonObject value;
};

// Walks two directory levels, kind and then case, and names each case "kind/name". The tests
// depend on that form: the "raw-body/" prefix picks the malformed cases and "swf5" anywhere in the
// name picks the version. Each call reads the disk again, so every test gets its own fresh list.
std::vector<Case> loadCases() {
    std::vector<Case> cases;
    QDir root(tagsDir);
    // Sorting by name keeps the order of cases the same on every file system, and leaving out the
    // dot entries keeps the walk from reading the directory itself and its parent as kinds.
    for (const auto& kind : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        for (const auto& name :
             QDir(root.filePath(kind)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            QString dir = root.filePath(kind + "/" + name);
            Case c;
            c.name = kind + "/" + name;
            c.input = readBytes(dir + "/input.bytes");
            c.output = readBytes(dir + "/output.bytes");
            QFile json(dir + "/value.json");
            if (json.open(QIODevice::ReadOnly))
                c.value = QJsonDocument::fromJson(json.readAll()).object();
            cases.push_back(std::move(c));
        }
    return cases;
}

// Cases name the file version only when it is not a recent one.
std::uint8_t versionOf(const Case& c) {
    // The version matters to the bytes, not only to the label: clip events, for one, take two
    // bytes in version 5 and four in version 7. Reading and writing a case must therefore use the
    // same value.
    return c.name.contains("swf5") ? 5 : 7;
}

TEST(SwfConformance, CasesArePresent) {
    // The other tests loop over the loaded cases and would pass without checking anything if the
    // directory were missing or empty, so at least 51 cases must be found.
    ASSERT_GT(loadCases().size(), 50u);
}

TEST(SwfConformance, MalformedTagsStayUndecoded) {
    for (const auto& c : loadCases()) {
        if (!c.name.startsWith("raw-body/")) continue;
        SCOPED_TRACE(c.name.toStdString());
        auto tag = swf::readTag(c.input, versionOf(c));
        // A body that does not decode is not a read error: readTag must still succeed and hand
        // back a RawBody. The assertion has to come before the tag is used, since a failed result
        // holds no tag.
        ASSERT_TRUE(tag.ok()) << tag.error().describe();
        EXPECT_TRUE(tag->as<swf::RawBody>());
        // The code comes from the record header, so it must be right even though the body was not
        // understood. A value.json without "code" would count as 0 here.
        EXPECT_EQ(tag->code, c.value.value("code").toInt());
        std::vector<std::uint8_t> out;
        ASSERT_TRUE(swf::writeTag(*tag, versionOf(c), out).ok());
        EXPECT_EQ(out, c.input) << "a kept body writes back unchanged";
    }
}

TEST(SwfConformance, WellFormedTagsDecodeToTheirValues) {
    int checkedFacts = 0;
    for (const auto& c : loadCases()) {
        if (c.name.startsWith("raw-body/")) continue;
        SCOPED_TRACE(c.name.toStdString());
        auto tag = swf::readTag(c.input, versionOf(c));
        ASSERT_TRUE(tag.ok()) << tag.error().describe();
        // Code 66 is the last kind that must decode; 67 and up must come back raw even though
        // their bodies are well formed, and their values are not compared.
        bool laterKind = tag->code > 66;
        if (laterKind) {
            EXPECT_TRUE(tag->as<swf::RawBody>()) << "tags after version 7 are kept raw";
            continue;
        }
        // Records the failure and goes on to the next case, so one run shows every kind that
        // failed to decode. An ASSERT would end the test at the first.
        if (auto* raw = tag->as<swf::RawBody>()) {
            ADD_FAILURE() << "kept undecoded: " << raw->error;
            continue;
        }
        for (const auto& [path, expected] : factsOf(*tag)) {
            // For "records[]" the last two characters are cut off and the length of the array at
            // "records" is taken. If the file has no such array, toArray() is empty and the length
            // is 0, so count facts are always compared and never reach the skip below.
            QJsonValue actual = path.endsWith("[]")
                                    ? QJsonValue(at(c.value, path.chopped(2)).toArray().size())
                                    : at(c.value, path);
            // A plain fact the reference does not mention is passed over, since the two readers
            // need not describe the same fields.
            if (actual.isUndefined()) continue;
            EXPECT_EQ(actual.toVariant(), expected.toVariant()) << path.toStdString();
            ++checkedFacts;
        }
    }
    // Because unknown names are skipped, a renamed key or changed file layout could quietly leave
    // nothing to compare. More than 100 compared facts shows that the names still line up.
    EXPECT_GT(checkedFacts, 100);
}

TEST(SwfConformance, WellFormedTagsWriteBackExactlyAndCanonically) {
    for (const auto& c : loadCases()) {
        if (c.name.startsWith("raw-body/")) continue;
        SCOPED_TRACE(c.name.toStdString());
        auto tag = swf::readTag(c.input, versionOf(c));
        ASSERT_TRUE(tag.ok());
        // Without options the writer must give back the input bytes exactly, including an encoding
        // longer than it needs to be; the canonical option further down is what asks for the
        // reference encoding.
        std::vector<std::uint8_t> same;
        ASSERT_TRUE(swf::writeTag(*tag, versionOf(c), same).ok());
        EXPECT_EQ(same, c.input);
        // No canonical bytes to compare with, or a body kept raw, which has no decoded value to
        // encode afresh.
        if (c.output.empty() || tag->as<swf::RawBody>()) continue;
        // The outside writer turns some tags into another kind (a PlaceObject2 that fits into
        // a PlaceObject); only re-encodings of the same value are comparable.
        auto reference = swf::readTag(c.output, versionOf(c));
        if (!reference.ok() || !(*reference == *tag)) continue;
        std::vector<std::uint8_t> canonical;
        ASSERT_TRUE(swf::writeTag(*tag, versionOf(c), canonical, {.canonical = true}).ok());
        EXPECT_EQ(canonical, c.output);
    }
}

} // namespace
