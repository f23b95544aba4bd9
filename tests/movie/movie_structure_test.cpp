// The movie as the build writes it: its header, the stage, the symbols the host and the kit rely
// on, the embedded font, and the one command it sends.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "swf/instruction.h"
#include "swf/reader.h"
#include "tests/movie/movie_file.h"

namespace {

using movietest::MovieIndex;

// The movie is read and indexed once for the whole suite, and the tests share the result through
// the static pointers. They only read it, so their order does not matter.
class MovieTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        bytes = new std::vector<std::uint8_t>(movietest::builtMovieBytes());
        auto read = swf::readMovie(*bytes);
        ASSERT_TRUE(read.ok()) << read.error().describe();
        movie = new swf::Movie(std::move(read).value());
        // The index refers to the movie object on the heap, so it can be made only once that
        // object is in its final place.
        index = new MovieIndex(*movie);
    }
    static void TearDownTestSuite()
    {
        // Deleted in the reverse order of creation, because the index points into the movie.
        delete index;
        delete movie;
        delete bytes;
    }

    static std::vector<std::uint8_t>* bytes;
    static swf::Movie* movie;
    static MovieIndex* index;
};
std::vector<std::uint8_t>* MovieTest::bytes = nullptr;
swf::Movie* MovieTest::movie = nullptr;
MovieIndex* MovieTest::index = nullptr;

// Matrix scales are 16.16 fixed point, so 65536 stands for 1.0 and 98304 gives 1.5.
double scale(std::int32_t fixed) { return fixed / 65536.0; }

TEST_F(MovieTest, HeaderIsAnUncompressedVersion7StageWithWhiteFirst)
{
    // The 26 bytes are 4 for signature and version, 4 for the length, 9 for the stage rectangle, 2
    // for the frame rate, 2 for the frame count and 5 for the first tag. The copy below needs at
    // least that many.
    ASSERT_GE(bytes->size(), 26u);
    const std::vector<std::uint8_t> head(bytes->begin(), bytes->begin() + 26);
    const auto length = static_cast<std::uint32_t>(bytes->size());
    // The length is little-endian and counts the whole file, so it is taken from the bytes read
    // instead of being fixed here. The rectangle is packed in bits: the top five bits of 0x78 give
    // 15 bits per field, and four such fields after them make 65 bits, padded to 9 bytes. The
    // frame rate is 8.8 fixed point with the low byte first, so 0x00, 0x0C is 12.0.
    const std::vector<std::uint8_t> expected = {
        'F', 'W', 'S', 7,
        std::uint8_t(length), std::uint8_t(length >> 8), std::uint8_t(length >> 16),
        std::uint8_t(length >> 24),
        0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, // 0..11000 by 0..8000 twips
        0x00, 0x0C,                                          // 12 frames per second
        0x01, 0x00,                                          // one frame
        0x43, 0x02, 0xFF, 0xFF, 0xFF,                        // SetBackgroundColor white
    };
    EXPECT_EQ(head, expected);

    const auto showFrames = std::count_if(movie->tags.begin(), movie->tags.end(), [](auto& t) {
        return t.tagCode() == swf::TagCode::ShowFrame;
    });
    // The number of ShowFrame tags has to agree with the frame count of one in the header.
    EXPECT_EQ(showFrames, 1);
    EXPECT_EQ(movie->tags.back().tagCode(), swf::TagCode::End);
}

TEST_F(MovieTest, StageHoldsTheInstancesAtTheirDepthsPositionsAndScales)
{
    struct Expected {
        std::uint16_t depth;
        const char* name;
        const char* symbol; // exported name of the placed character
        std::int32_t x, y;  // twips
        double scaleX, scaleY;
    };
    // Rows stand in the order of the placement tags, because the loop below pairs them by
    // position. An empty symbol means that the character is not exported, which exportName()
    // reports as "".
    const Expected stage[] = {
        {5, "colorList", "List", 5595, 2539, 1.8005, 1},
        {6, "MovieClip44", "Label", 5594, 2060, 1.7308, 1},
        {7, "radio_single", "RadioButton", 5654, 4758, 1.5, 1},
        {8, "radio_multiple", "RadioButton", 5654, 5178, 1.5, 1},
        {9, "usernameInput", "TextInput", 2016, 3327, 1, 1},
        {10, "passwordInput", "TextInput", 2016, 4267, 1, 1},
        {11, "caption", "Label", 2016, 2118, 1.4423, 1},
        {12, "username_label", "Label", 2003, 2898, 1, 1},
        {13, "password_label", "Label", 2023, 3838, 1, 1},
        {14, "submitButton", "Button", 2003, 5498, 1, 1},
        {15, "display", "", 360, 358, 1, 1},
        {19, "arrow_mc", "", 380, 601, 1, 1.0019},
    };
    const auto placed = MovieIndex::placements(movie->tags);
    // Twelve rows and two unnamed shapes make 14 placements. Stopping here on a mismatch keeps
    // placed[i + 2] within range in the loop.
    ASSERT_EQ(placed.size(), std::size(stage) + 2); // and the background and the panel
    EXPECT_EQ(placed[0]->depth, 1);
    EXPECT_EQ(placed[1]->depth, 3);
    for (std::size_t i = 0; i < std::size(stage); ++i) {
        const Expected& e = stage[i];
        const swf::PlaceObject2& p = *placed[i + 2];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(p.depth, e.depth);
        EXPECT_EQ(p.name, e.name);
        // Both are optional in the tag and are dereferenced below, so the test stops here if
        // either is absent.
        ASSERT_TRUE(p.characterId && p.matrix);
        EXPECT_EQ(index->exportName(*p.characterId), e.symbol);
        EXPECT_EQ(p.matrix->translateX, e.x);
        EXPECT_EQ(p.matrix->translateY, e.y);
        // The table gives scales to four decimals, which can be off by 0.00005, and a fixed-point
        // step is about 0.000015. The tolerance covers both.
        EXPECT_NEAR(scale(p.matrix->scaleX), e.scaleX, 1e-4);
        EXPECT_NEAR(scale(p.matrix->scaleY), e.scaleY, 1e-4);
        // With the move flag set, the tag would alter what already stands at that depth instead of
        // placing a new instance.
        EXPECT_FALSE(p.move);
    }
}

TEST_F(MovieTest, BackgroundIsSolidAndThePanelAVerticalGradientInsetOnePixel)
{
    const auto placed = MovieIndex::placements(movie->tags);
    ASSERT_GE(placed.size(), 2u);
    const auto* background = index->definition(*placed[0]->characterId)->as<swf::DefineShape>();
    const auto* panel = index->definition(*placed[1]->characterId)->as<swf::DefineShape>();
    ASSERT_TRUE(background && panel);

    ASSERT_EQ(background->shape.styles.fills.size(), 1u);
    EXPECT_EQ(background->shape.styles.fills[0].color, (swf::Rgba{0xC4, 0xCC, 0xCC, 255}));
    // The same extent as the stage in the header. The rectangle's fields run xMin, xMax, yMin,
    // yMax in twips, 20 to the pixel, so this is 550 by 400 pixels.
    EXPECT_EQ(background->bounds, (swf::Rect{0, 11000, 0, 8000}));

    // One pixel in from each stage edge: 11000 - 20 = 10980 and 8000 - 20 = 7980.
    EXPECT_EQ(panel->bounds, (swf::Rect{20, 10980, 20, 7980}));
    ASSERT_EQ(panel->shape.styles.fills.size(), 1u);
    const swf::FillStyle& fill = panel->shape.styles.fills[0];
    EXPECT_EQ(fill.type, swf::FillStyleType::LinearGradient);
    ASSERT_EQ(fill.gradient.records.size(), 2u);
    EXPECT_EQ(fill.gradient.records[0].color, (swf::Rgba{0xEE, 0xEE, 0xEE, 255}));
    EXPECT_EQ(fill.gradient.records[1].color, (swf::Rgba{0xFF, 0xFF, 0xFF, 255}));
    // The gradient's left edge (ratio 0) maps to the panel's top edge, its right edge to the
    // bottom, and moving along the gradient never moves across the stage.
    const swf::Matrix& m = fill.matrix;
    // Gradient space runs from -16384 to 16384. With translateY at 4000 and b at 7960 / 32768,
    // about 0.2429, the two ends land on 4000 - 3980 = 20 and 4000 + 3980 = 7980. The tolerance of
    // 2 twips leaves room for rounding in the fixed-point matrix.
    EXPECT_DOUBLE_EQ(m.a(), 0);
    EXPECT_NEAR(-16384 * m.b() + m.translateY, 20, 2);
    EXPECT_NEAR(16384 * m.b() + m.translateY, 7980, 2);
}

// The edit text placed under `name` in the sprite exported as `symbol`.
const swf::DefineEditText* textFieldOf(const MovieIndex& index, const std::string& symbol,
                                       const std::string& name, const swf::PlaceObject2** placed)
{
    // Goes from the symbol to its sprite, then to the named placement in the sprite's first frame,
    // then to the character placed there. Any missing step gives null. When the sprite itself is
    // missing, *placed keeps the value the caller had in it.
    const auto* sprite = index.exportedAs<swf::DefineSprite>(symbol);
    if (!sprite) return nullptr;
    *placed = MovieIndex::placementNamed(sprite->tags, name);
    if (!*placed || !(*placed)->characterId) return nullptr;
    const swf::Tag* tag = index.definition(*(*placed)->characterId);
    return tag ? tag->as<swf::DefineEditText>() : nullptr;
}

TEST_F(MovieTest, TextInputHoldsAnEditableDeviceFontFieldNamedLabel)
{
    const swf::PlaceObject2* placed = nullptr;
    const auto* field = textFieldOf(*index, "TextInput", "label", &placed);
    // A field that is not null also means that `placed` was set, so the lines below may follow it.
    ASSERT_TRUE(field);
    EXPECT_EQ(placed->matrix->translateX, 40);
    EXPECT_EQ(placed->matrix->translateY, 40);
    EXPECT_EQ(field->bounds, (swf::Rect{0, 2000, 0, 440}));
    // Each flag is tested by itself, so a failure names the flag in hex. With EditUseOutlines off,
    // the player draws the text with a device font and needs no embedded glyphs.
    for (auto flag : {swf::EditReadOnly, swf::EditMultiline, swf::EditWordWrap, swf::EditBorder,
                      swf::EditHtml, swf::EditPassword, swf::EditUseOutlines, swf::EditHasText})
        EXPECT_FALSE(field->has(flag)) << std::hex << flag;
    ASSERT_TRUE(field->fontId && field->textColor && field->layout);
    // Heights are in twips as well, so 240 is 12 pixels.
    EXPECT_EQ(field->fontHeight, 240);
    EXPECT_EQ(*field->textColor, (swf::Rgba{0, 0, 0, 255}));
    EXPECT_EQ(field->layout->align, swf::TextAlign::Left);
    EXPECT_EQ(field->layout->leading, 40);
    EXPECT_EQ(field->layout->leftMargin + field->layout->rightMargin + field->layout->indent, 0);
    EXPECT_EQ(field->variableName, "");
    const auto* font = index->definition(*field->fontId)->as<swf::DefineFont2>();
    ASSERT_TRUE(font);
    // "_sans" is one of the player's generic device font names. The player picks a system font for
    // it, which is why the tag carries no glyphs.
    EXPECT_EQ(font->name, "_sans");
    EXPECT_TRUE(font->glyphs.empty());

    // `placed` is reused here and now points at the label's field, so the TextInput checks have to
    // come before this call.
    const auto* labelField = textFieldOf(*index, "Label", "labelField", &placed);
    ASSERT_TRUE(labelField);
    EXPECT_TRUE(labelField->has(swf::EditReadOnly));
    EXPECT_EQ(labelField->fontId, field->fontId);
}

TEST_F(MovieTest, EveryKitClassHasAPackagesClipAndEveryComponentIsExported)
{
    // The class list comes from the source tree, while the movie comes from the build tree. If the
    // file can't be opened, the loop reads nothing and the check for an empty list fails the test.
    std::ifstream list(std::string(MOVIEHOST_SOURCE_DIR) + "/resources/movie/kit/classes.txt");
    std::string line;
    std::vector<std::string> classes;
    while (std::getline(list, line))
        if (!line.empty() && line[0] != '#') classes.push_back(line);
    ASSERT_FALSE(classes.empty());

    // Ids of the sprites that have a DoInitAction. An exported clip alone isn't enough for a
    // class: the init action holds the code that runs for it.
    std::set<std::uint16_t> initialised;
    for (const swf::Tag& tag : movie->tags)
        if (auto* init = tag.as<swf::DoInitAction>()) initialised.insert(init->spriteId);

    for (const std::string& name : classes) {
        // A line X in the list is looked up under the export name __Packages.X. A missing export
        // gives 0 and is reported with the class name, and the loop goes on to the next class.
        const std::uint16_t clip = index->exported("__Packages." + name);
        EXPECT_NE(clip, 0) << name;
        EXPECT_TRUE(initialised.count(clip)) << name;
    }
    for (const char* component : {"TextInput", "Label", "Button", "RadioButton", "List"}) {
        const std::uint16_t symbol = index->exported(component);
        EXPECT_NE(symbol, 0) << component;
        EXPECT_TRUE(initialised.count(symbol)) << component;
    }
    // For ListRow only the export is checked, not an init action.
    EXPECT_NE(index->exported("ListRow"), 0);
}

TEST_F(MovieTest, EmbeddedFontHoldsExactlyTheCaptionCharacters)
{
    const std::u16string caption = u"Object with current focus:";
    // The set drops repeated characters and sorts the rest by code, which is the order expected of
    // the font's code table. The 26 characters of the caption come down to 17, the space included.
    const std::vector<std::uint16_t> expected = [&] {
        std::set<std::uint16_t> distinct(caption.begin(), caption.end());
        return std::vector<std::uint16_t>(distinct.begin(), distinct.end());
    }();
    ASSERT_EQ(expected.size(), 17u);

    std::vector<const swf::DefineFont2*> outlined;
    // Fonts without glyphs are device fonts such as "_sans", so they are left out and exactly one
    // outlined font must remain.
    for (const swf::Tag& tag : movie->tags)
        if (auto* font = tag.as<swf::DefineFont2>(); font && !font->glyphs.empty())
            outlined.push_back(font);
    ASSERT_EQ(outlined.size(), 1u);
    const swf::DefineFont2& font = *outlined[0];
    EXPECT_EQ(font.codes, expected);
    ASSERT_EQ(font.glyphs.size(), expected.size());
    // Comparing the two conditions checks both ways: the space must have an empty outline and
    // every other character must have a drawn one. Glyph i belongs to code i, so this relies on
    // the code comparison above.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(font.glyphs[i].records.empty(), expected[i] == u' ') << char(expected[i]);
    ASSERT_TRUE(font.layout);
    // A DefineFont2 em is 1024 units, so 0.9 em is about 922, and the bound of 800 leaves some
    // slack.
    EXPECT_GT(font.layout->ascent, 800); // an Arial-metric font: about 0.9 em
}

TEST_F(MovieTest, FocusDisplayHoldsTheBoxTheLabelAndTheCaption)
{
    const auto* display = index->sprite(*MovieIndex::placementNamed(movie->tags, "display")->characterId);
    ASSERT_TRUE(display);
    const auto placed = MovieIndex::placements(display->tags);
    // The checks below go by position: the box first, then the label, then the caption.
    ASSERT_EQ(placed.size(), 3u);

    const auto* box = index->definition(*placed[0]->characterId)->as<swf::DefineShape>();
    ASSERT_TRUE(box);
    // The alpha 0xB3 is 179 of 255, about 70 percent opaque.
    EXPECT_EQ(box->shape.styles.fills.at(0).color, (swf::Rgba{0xFF, 0xFF, 0xFF, 0xB3}));
    // These are the sprite's own coordinates. The sprite is placed at 360, 358 with scale 1, so on
    // the stage the box runs from 200 to 10599 across and from 280 to 1420 down.
    EXPECT_EQ(box->bounds, (swf::Rect{-160, 10239, -78, 1062}));
    // At least one curved edge is required, so a box drawn only with straight edges fails.
    EXPECT_GT(std::count_if(box->shape.records.begin(), box->shape.records.end(),
                            [](auto& r) { return r.type == swf::ShapeRecordType::CurvedEdge; }),
              0);

    EXPECT_EQ(placed[1]->name, "label");
    EXPECT_EQ(index->exportName(*placed[1]->characterId), "Label");
    EXPECT_EQ(placed[1]->matrix->translateX, 0);
    EXPECT_EQ(placed[1]->matrix->translateY, 560);
    EXPECT_NEAR(scale(placed[1]->matrix->scaleX), 4.8077, 1e-4);

    const auto* caption = index->definition(*placed[2]->characterId)->as<swf::DefineText>();
    ASSERT_TRUE(caption);
    EXPECT_EQ(placed[2]->matrix->translateX, 40);
    EXPECT_EQ(placed[2]->matrix->translateY, 42);
    ASSERT_FALSE(caption->records.empty());
    EXPECT_EQ(caption->records[0].height, 280);
    EXPECT_EQ(caption->records[0].color->r, 0x99);
    // The text may be split over several records, so their glyphs are added up. The total counts
    // repeats and spaces, hence 26 here against 17 glyphs in the font.
    std::size_t glyphs = 0;
    for (const auto& record : caption->records) glyphs += record.glyphs.size();
    EXPECT_EQ(glyphs, std::u16string(u"Object with current focus:").size());
}

TEST_F(MovieTest, ArrowPointsDownRightWithItsTipJustAboveTheOrigin)
{
    const auto* arrow = index->sprite(*MovieIndex::placementNamed(movie->tags, "arrow_mc")->characterId);
    ASSERT_TRUE(arrow);
    const auto placed = MovieIndex::placements(arrow->tags);
    ASSERT_EQ(placed.size(), 1u);
    const auto* shape = index->definition(*placed[0]->characterId)->as<swf::DefineShape>();
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->shape.styles.fills.at(0).color, (swf::Rgba{0x33, 0x33, 0x33, 0x66}));
    const swf::Rect& b = shape->bounds;
    // Dividing by 20 turns twips into pixels, so the arrow is about 25 by 27 pixels, give or take
    // 2.
    EXPECT_NEAR((b.xMax - b.xMin) / 20.0, 25, 2);
    EXPECT_NEAR((b.yMax - b.yMin) / 20.0, 27, 2);
    // With both maxima at or below zero, the whole shape lies up and to the left of the sprite's
    // origin. The last check keeps its lower edge from drifting further than 60 twips away.
    EXPECT_LE(b.xMax, 0);
    EXPECT_LE(b.yMax, 0);
    EXPECT_GE(b.yMax, -60); // within 3 pixels above
}

TEST_F(MovieTest, TheOnlyCommandIsOneGetUrlFsCommandShowMsgWithTheEmptyTarget)
{
    ASSERT_TRUE(index->hasScripts()) << "the programs' movie always carries its scripts";
    std::vector<swf::GetUrlOperands> urls;
    // GetURL2 takes its address from the stack at run time, so its target can't be read from the
    // operands. Counting these actions, and expecting none, keeps the claim of a single command
    // complete.
    int getUrl2 = 0;
    for (const swf::Bytes* block : index->actionBlocks()) {
        auto decoded = swf::decodeActions(*block);
        ASSERT_TRUE(decoded.ok()) << decoded.error().describe();
        for (const swf::Instruction& instruction : *decoded) {
            if (auto* url = instruction.as<swf::GetUrlOperands>()) {
                EXPECT_EQ(instruction.code, 0x83);
                // Copied, because the decoded instructions go away at the end of each turn of the
                // outer loop.
                urls.push_back(*url);
            }
            if (instruction.action() == swf::ActionCode::GetURL2) ++getUrl2;
        }
    }
    ASSERT_EQ(urls.size(), 1u);
    // The player passes an address that starts with "FSCommand:" to its host as a command. The
    // rest of the address is the command's name, and the target is its argument.
    EXPECT_EQ(urls[0].url, "FSCommand:ShowMsg");
    EXPECT_EQ(urls[0].target, "");
    EXPECT_EQ(getUrl2, 0);
}

TEST_F(MovieTest, FrameScriptsAndConstructEventsAreInPlace)
{
    ASSERT_TRUE(index->hasScripts()) << "the programs' movie always carries its scripts";
    // Only DoAction tags on the main timeline are counted, not init actions or anything inside
    // sprites.
    const auto doActions = std::count_if(movie->tags.begin(), movie->tags.end(),
                                         [](const swf::Tag& t) { return t.as<swf::DoAction>() != nullptr; });
    EXPECT_EQ(doActions, 12); // eleven accessibility scripts and the main script

    for (const swf::PlaceObject2* p : MovieIndex::placements(movie->tags)) {
        // The background and the panel have no name, and display and arrow_mc are plain sprites.
        // That leaves ten of the fourteen placements as components.
        const bool component = p->name && *p->name != "display" && *p->name != "arrow_mc";
        SCOPED_TRACE(p->name.value_or("(unnamed)"));
        // Checked both ways: a component must have clip actions and the others must have none. It
        // has to stop the test on failure, since the records are read next.
        ASSERT_EQ(p->clipActions.has_value(), component);
        if (component) {
            ASSERT_EQ(p->clipActions->records.size(), 1u);
            // An exact match, so a record that also answers to another event fails.
            EXPECT_EQ(p->clipActions->records[0].events, swf::ClipEventConstruct);
        }
    }
}

// The assignments a construct-event script makes, in order, as "name=value" with strings quoted
// and arrays bracketed. Those scripts hold nothing but constants, array literals and plain
// assignments; anything else shows in the result as "unexpected action N".
std::vector<std::string> assignmentsOf(const swf::Bytes& block)
{
    // Runs the script on a small stack machine whose values are already printed text. Faults don't
    // stop it but leave a marker in the text, so the caller's comparison fails and shows where.
    auto decoded = swf::decodeActions(block);
    if (!decoded.ok()) return {"undecodable: " + decoded.error().describe()};
    std::vector<std::string> pool, stack, made;
    auto pop = [&stack] {
        if (stack.empty()) return std::string("<empty stack>");
        std::string top = std::move(stack.back());
        stack.pop_back();
        return top;
    };
    // Integers and floating-point values go through the same default formatting, so 20 and 20.0
    // both print as "20".
    auto number = [](double value) {
        std::ostringstream text;
        text << value;
        return text.str();
    };
    for (const swf::Instruction& instruction : *decoded) {
        if (auto* constants = instruction.as<swf::ConstantPoolOperands>()) {
            // A new constant pool replaces the earlier one, and later pushes index into the new
            // one.
            pool = constants->constants;
        } else if (auto* push = instruction.as<swf::PushOperands>()) {
            for (const swf::PushValue& v : push->values) {
                switch (v.type) {
                case swf::PushType::String: stack.push_back('"' + v.string + '"'); break;
                case swf::PushType::Constant8:
                case swf::PushType::Constant16:
                    // The index is checked against the current pool, so a push before any pool, or
                    // past its end, gives the marker.
                    stack.push_back(v.index < pool.size() ? '"' + pool[v.index] + '"' : "<bad constant>");
                    break;
                case swf::PushType::Integer: stack.push_back(number(v.integer)); break;
                case swf::PushType::Float:
                case swf::PushType::Double: stack.push_back(number(v.number)); break;
                case swf::PushType::Boolean: stack.push_back(v.boolean ? "true" : "false"); break;
                case swf::PushType::Null: stack.push_back("null"); break;
                case swf::PushType::Undefined: stack.push_back("undefined"); break;
                case swf::PushType::Register: stack.push_back("<register>"); break;
                }
            }
        } else if (instruction.action() == swf::ActionCode::InitArray) {
            // The element count is on top of the stack, with the first element right below it.
            // Pushing "Blue", "Green" and 2 therefore gives ["Green","Blue"]. A count that isn't a
            // number reads as 0 and gives an empty array.
            const int count = std::atoi(pop().c_str());
            std::string array = "[";
            for (int i = 0; i < count; ++i) array += (i ? "," : "") + pop();
            stack.push_back(array + "]");
        } else if (instruction.action() == swf::ActionCode::SetVariable) {
            // The value was pushed last, so it comes off first, and the name follows.
            std::string value = pop();
            std::string name = pop();
            // Only the name loses its quotes. The value keeps them, so the string "false" stays
            // distinct from the boolean false. The size check makes sure there are two quotes to
            // remove.
            if (name.size() >= 2 && name.front() == '"') name = name.substr(1, name.size() - 2);
            made.push_back(name + "=" + value);
        } else if (instruction.action() != swf::ActionCode::End) {
            // The marker is added among the assignments, so it shows at which point in the script
            // the odd action stood.
            made.push_back("unexpected action " + std::to_string(instruction.code));
        }
    }
    return made;
}

TEST_F(MovieTest, EachComponentsConstructEventSetsItsParametersInOrder)
{
    using Sets = std::vector<std::string>;
    // The helpers hold the parameters that instances of one component share, so the table below
    // gives only what differs. The lists are compared as whole vectors: a missing, extra or
    // reordered assignment fails.
    auto label = [](const std::string& text) {
        return Sets{"autoSize=\"none\"", "html=false", "text=\"" + text + "\"", "visible=true",
                    "minHeight=0", "minWidth=0"};
    };
    auto radio = [](const std::string& text) {
        return Sets{"data=\"\"", "groupName=\"radioGroup\"", "label=\"" + text + "\"",
                    "labelPlacement=\"right\"", "selected=false"};
    };
    auto input = [](bool password) {
        return Sets{"editable=true", password ? "password=true" : "password=false", "text=\"\"",
                    "maxChars=null", "restrict=\"\"", "enabled=true", "visible=true",
                    "minHeight=0", "minWidth=0"};
    };
    // A plain name is looked up on the main timeline, and a "display." prefix means an instance
    // inside the display sprite.
    const std::pair<std::string, Sets> expected[] = {
        {"colorList",
         {"labels=[\"Green\",\"Blue\",\"Brown\",\"Red\",\"Orange\",\"Purple\"]",
          "multipleSelection=false", "rowHeight=20"}},
        {"MovieClip44", label("Please choose an item:")},
        {"radio_single", radio("Single Selection")},
        {"radio_multiple", radio("Multiple Selection")},
        {"usernameInput", input(false)},
        {"passwordInput", input(true)},
        {"caption", label("Please enter your name")},
        {"username_label", label("First Name:")},
        {"password_label", label("Last Name:")},
        {"submitButton",
         {"icon=\"\"", "label=\"Submit\"", "labelPlacement=\"right\"", "selected=false",
          "toggle=false", "enabled=true", "visible=true", "minHeight=0", "minWidth=0"}},
        {"display.label", label("Label")},
    };
    const auto* display = index->sprite(*MovieIndex::placementNamed(movie->tags, "display")->characterId);
    ASSERT_TRUE(display);
    for (const auto& [path, sets] : expected) {
        SCOPED_TRACE(path);
        // rfind with position 0 can match only at the start, so this is a prefix test. The prefix
        // is 8 characters long, so substr(8) turns "display.label" into "label".
        const bool inDisplay = path.rfind("display.", 0) == 0;
        const swf::PlaceObject2* placed = MovieIndex::placementNamed(
            inDisplay ? display->tags : movie->tags, inDisplay ? path.substr(8) : path);
        // Both the placement and its clip actions must exist before the records are read. A
        // failure ends the whole test, so later rows are not checked.
        ASSERT_TRUE(placed && placed->clipActions);
        ASSERT_EQ(placed->clipActions->records.size(), 1u);
        EXPECT_EQ(placed->clipActions->records[0].events, swf::ClipEventConstruct);
        EXPECT_EQ(assignmentsOf(placed->clipActions->records[0].actions), sets);
    }
}

} // namespace
