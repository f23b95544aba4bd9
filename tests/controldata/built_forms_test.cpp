// The form descriptions and settings blocks the build embeds in the three programs.

#include "framework/formstream/binary_reader.h"
#include "controldata/build_settings.h"
#include "controldata/reader.h"
#include "controldata/writer.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

using namespace framework::formstream;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A file that can't be opened gives an empty vector and no error, so a caller that needs the bytes
// has to check for that. The stream-buffer iterators copy each byte as it is, white space
// included.
Bytes readBuilt(const std::string& name) {
    std::ifstream in(std::string(MOVIEHOST_BINARY_DIR) + "/resources/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Keeps the order of the object's property list, so a comparison with the result checks the order
// as well as the names.
std::vector<std::string> propertyNames(const FormObject& object) {
    std::vector<std::string> names;
    for (const FormProperty& property : object.properties)
        names.push_back(property.name);
    return names;
}

// Integer properties as "Name=value", in stream order.
std::string geometry(const FormObject& object) {
    // The names are tried in this fixed order, and a property the object lacks is left out. That
    // is why the expected text for a window ends with Height, while those for panels and buttons
    // go on to TabOrder.
    std::string text;
    for (const char* name : {"Left", "Top", "Width", "Height", "TabOrder"})
        if (const FormProperty* property = object.property(name))
            text += std::string(text.empty() ? "" : " ") + name + "=" +
                    std::to_string(property->value.integer);
    return text;
}

// What one program's form must hold: the four texts are compared with what geometry() returns,
// character for character, and `buttons` is the number of children expected in Panel2.
struct Program {
    const char* name;
    controldata::BuildVariant variant;
    std::string window, panel2, panel1, player;
    std::size_t buttons;
};

// The numbers of a row depend on one another. In the first, Panel1's height of 533 is also
// Panel2's top, and the player lies one pixel inside Panel1 on each side: 862 - 2 = 860 and 533 -
// 2 = 531. A change to one text usually calls for a change to the others.
const Program kPrograms[] = {
    {"moviehost-file", controldata::BuildVariant::File, "Left=192 Top=175 Width=870 Height=640",
     "Left=0 Top=533 Width=862 Height=73 TabOrder=0",
     "Left=0 Top=0 Width=862 Height=533 TabOrder=1", "Left=1 Top=1 Width=860 Height=531 TabOrder=0",
     4},
    {"moviehost-embedded", controldata::BuildVariant::Embedded,
     "Left=192 Top=175 Width=870 Height=640", "Left=0 Top=533 Width=862 Height=73 TabOrder=0",
     "Left=0 Top=0 Width=862 Height=533 TabOrder=1", "Left=1 Top=1 Width=860 Height=531 TabOrder=0",
     4},
    {"moviehost-focus", controldata::BuildVariant::Focus, "Left=130 Top=105 Width=850 Height=549",
     "Left=0 Top=449 Width=842 Height=73 TabOrder=0",
     "Left=0 Top=0 Width=842 Height=449 TabOrder=1", "Left=1 Top=1 Width=840 Height=447 TabOrder=0",
     5},
};

} // namespace

// Checks three built files against one another for each program: the form stream, the settings
// block and the movie. The form must match the table row, its ControlData must equal the block
// file, and the block must equal what writeBlock makes now from the same movie.
TEST(PlayerBuiltForms, HoldTheLayoutWithTheBlockAsControlDataLastInMySWF) {
    const Bytes movie = readBuilt("movie/xxx.swf");
    // A missing movie file would read as empty, and the later comparisons of blocks and lengths
    // would then say little about the cause.
    ASSERT_FALSE(movie.empty());
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.name);
        const Bytes stream = readBuilt(std::string("forms/") + program.name + ".form");
        const Bytes block = readBuilt(std::string("forms/") + program.name + ".block");
        const FormObject form = readFormStream(stream.data(), stream.size());

        EXPECT_EQ(form.className, "TForm1");
        EXPECT_EQ(form.name, "Form1");
        EXPECT_EQ(geometry(form), program.window);
        EXPECT_EQ(form.property("Caption")->value.text, "Flash Sample :: Zarvelle");
        EXPECT_EQ(form.property("OnCreate")->value.text, "FormCreate");
        EXPECT_EQ(form.property("OnDestroy")->value.text, "FormDestroy");
        EXPECT_EQ(form.property("OnResize")->value.text, "FormResize");
        // The stream has no separate byte for a boolean: its value type is itself True or False,
        // so the type is what gets compared.
        EXPECT_EQ(form.property("OldCreateOrder")->value.type, ValueType::False);
        EXPECT_EQ(form.property("Font.Name")->value.text, "MS Sans Serif");
        // A negative font height gives the height of the characters without internal leading; 11
        // pixels is 8 points at 96 pixels per inch (8 * 96 / 72 = 10.7).
        EXPECT_EQ(form.property("Font.Height")->value.integer, -11);

        // Fatal, because the next lines index the children. Panel2 comes first in the stream
        // although it lies at the bottom of the window.
        ASSERT_EQ(form.children.size(), 2u);
        const FormObject& panel2 = form.children[0];
        const FormObject& panel1 = form.children[1];
        EXPECT_EQ(panel2.name + ":" + panel2.className, "Panel2:TPanel");
        EXPECT_EQ(geometry(panel2), program.panel2);
        EXPECT_EQ(panel2.property("Align")->value.text, "alBottom");
        EXPECT_EQ(panel2.property("Caption"), nullptr); // empty
        EXPECT_EQ(panel1.name + ":" + panel1.className, "Panel1:TPanel");
        EXPECT_EQ(geometry(panel1), program.panel1);
        EXPECT_EQ(panel1.property("Align")->value.text, "alClient");
        EXPECT_EQ(panel1.property("Caption")->value.text, "Panel1");

        // Both arrays describe the longest row of buttons; programs with four buttons stop before
        // the fifth entry.
        const char* captions[] = {"Set values", "Hide TextBoxs", "Show TextBoxs", "Change Alpha",
                                  "Button5"};
        const char* geometries[] = {"Left=24 Top=24 Width=75 Height=25 TabOrder=0",
                                    "Left=144 Top=24 Width=83 Height=25 TabOrder=1",
                                    "Left=264 Top=24 Width=83 Height=25 TabOrder=2",
                                    "Left=392 Top=24 Width=81 Height=25 TabOrder=3",
                                    "Left=543 Top=21 Width=75 Height=25 TabOrder=4"};
        // Fatal as well: the loop indexes the children and both arrays up to this count, so a
        // table row may not ask for more than five buttons.
        ASSERT_EQ(panel2.children.size(), program.buttons);
        for (std::size_t i = 0; i < program.buttons; ++i) {
            const FormObject& button = panel2.children[i];
            EXPECT_EQ(button.name, "Button" + std::to_string(i + 1));
            EXPECT_EQ(button.className, "TButton");
            EXPECT_EQ(button.property("Caption")->value.text, captions[i]);
            EXPECT_EQ(geometry(button), geometries[i]);
            const FormProperty* onClick = button.property("OnClick");
            // The first four buttons name a handler made from their own name, such as
            // Button1Click. The fifth must have no OnClick at all, which property() reports as
            // null.
            if (i < 4) {
                ASSERT_NE(onClick, nullptr);
                EXPECT_EQ(onClick->value.text, "Button" + std::to_string(i + 1) + "Click");
            } else {
                EXPECT_EQ(onClick, nullptr);
            }
        }

        ASSERT_EQ(panel1.children.size(), 1u);
        const FormObject& player = panel1.children[0];
        EXPECT_EQ(player.name + ":" + player.className, "MySWF:TShockwaveFlash");
        EXPECT_EQ(geometry(player), program.player);
        EXPECT_EQ(player.property("Align")->value.text, "alClient");
        // The list is exact, so an added, missing or moved property fails here. ControlData has to
        // come last, since the block is taken from the back of the list below.
        EXPECT_EQ(propertyNames(player),
                  (std::vector<std::string>{"Left", "Top", "Width", "Height", "Align", "TabOrder",
                                            "OnFSCommand", "ControlData"}));
        EXPECT_EQ(player.property("OnFSCommand")->value.text, "MySWFFSCommand");
        const FormValue& controlData = player.properties.back().value;
        EXPECT_EQ(controlData.type, ValueType::Binary);
        EXPECT_EQ(controlData.bytes, block);

        // The block is the one our writer makes for this program from the build's movie.
        EXPECT_EQ(block,
                  controldata::writeBlock(controldata::buildSettings(program.variant, movie)));
        const auto settings = controldata::readBlock(block.data(), block.size());
        ASSERT_TRUE(settings) << settings.error().describe();
        // Without a movie the length is fixed: 16 bytes of signature, format word and extent, then
        // 234 bytes of values.
        if (program.variant == controldata::BuildVariant::File) {
            EXPECT_EQ(block.size(), 250u);
        } else {
            EXPECT_EQ(*settings->movie, movie);
            // Length: 8 + N + 12 + the value list (446 bytes, 448 with "ExactFit").
            EXPECT_EQ(block.size(),
                      8 + movie.size() + 12 +
                          (program.variant == controldata::BuildVariant::Focus ? 448 : 446));
        }
    }
}

// Runs the block writer as a separate process and takes a non-zero result from std::system as the
// refusal. The compressed case has a length field that fits its 8 bytes, so the signature is what
// is wrong with it; the last case has the right signature but claims 9 bytes where there are 8.
TEST(PlayerBuiltForms, BlockWriterRefusesWhatIsNotAnUncompressedMovie) {
    const std::string tool = std::string(MOVIEHOST_BINARY_DIR) + "/bin/blockwrite";
    const std::string scratch = ::testing::TempDir() + "/blockwrite-input";
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"compressed", {'C', 'W', 'S', 7, 8, 0, 0, 0}},
        {"length field too large", {'F', 'W', 'S', 7, 9, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the tool opens it. Opening it for writing also empties it of the previous case.
        std::ofstream(scratch, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()),
                   static_cast<std::streamsize>(c.bytes.size()));
        // The tool's complaints are expected here, so they are kept out of the test output.
        const std::string command =
            tool + " embedded " + scratch + " " + scratch + ".block 2>/dev/null";
        EXPECT_NE(std::system(command.c_str()), 0) << c.name;
    }
    const std::string usage = tool + " sideways " + scratch + " " + scratch + ".block 2>/dev/null";
    EXPECT_NE(std::system(usage.c_str()), 0);
}
