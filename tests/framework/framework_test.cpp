/*
 * Tests the application object, its message boxes and forms built from a description, using real
 * Qt widgets. The form tests go through FrameworkForm: create() turns layout text into stream
 * bytes, leaves them in the static TestForm::nextDescription, and has Application->CreateForm
 * build the form into m_form. TestForm then records handler calls and the state it saw in them,
 * which the tests compare with what they did to the form. Message boxes block their caller until
 * answered, so a BoxWatcher has to exist before the code that shows one. The TestForm statics
 * outlive a test, and TearDown resets those that would disturb the next one.
 */
#include "framework/application.h"
#include "framework/dialogs.h"
#include "framework/formstream/binary_writer.h"
#include "framework/formstream/text_form.h"
#include "framework/system.h"
#include "tests/framework/test_application.h"
#include "tests/framework/test_form.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <filesystem>
#include <gtest/gtest.h>

using framework::Application;

namespace {

// The initialiser runs for its side effect: during static initialisation, before the tests start,
// it registers the environment that creates the object these tests reach through Application.
const bool kApplication = hosttest::useApplication();

// The layout of the programs in small: a bottom panel with two buttons, a client panel holding
// an inner client-aligned panel.
const char* const kLayout = R"(object Form1: TestForm
  Left = 10
  Top = 20
  Width = 408
  Height = 334
  Caption = 'Test form'
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  OnResize = FormResize
  object Bottom: TPanel
    Left = 0
    Top = 227
    Width = 400
    Height = 73
    Align = alBottom
    TabOrder = 0
    object Second: TButton
      Left = 120
      Top = 24
      Width = 75
      Height = 25
      Caption = 'Second'
      TabOrder = 1
    end
    object First: TButton
      Left = 24
      Top = 24
      Width = 75
      Height = 25
      Caption = 'First'
      TabOrder = 0
      OnClick = ButtonClick
    end
  end
  object Client: TPanel
    Left = 0
    Top = 0
    Width = 400
    Height = 227
    Align = alClient
    Caption = 'Client'
    TabOrder = 1
    object Inner: TPanel
      Left = 1
      Top = 1
      Width = 398
      Height = 225
      Align = alClient
      TabOrder = 0
    end
  end
end
)";

QByteArray streamOf(const std::string& text) {
    const auto bytes =
        framework::formstream::writeFormStream(framework::formstream::parseFormText(text));
    // This QByteArray constructor copies the data, so the result stays valid after the local
    // vector is gone.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

class FrameworkForm : public ::testing::Test {
protected:
    // The description has to be in place before CreateForm, which is given nothing but the pointer
    // to fill. Call this once per test: TearDown frees the form m_form points to at the end, and a
    // second call would overwrite the first pointer.
    TestForm* create(const std::string& text = kLayout) {
        TestForm::nextDescription = streamOf(text);
        Application->CreateForm(m_form);
        return m_form;
    }
    // Runs after a failed test too. A leftover failInConstructor would break the next create(),
    // and referenceToCheck may point to a member of this fixture or to a local of the test. m_form
    // is still null in a test that did not call create().
    void TearDown() override {
        framework::Free(m_form);
        TestForm::failInConstructor = false;
        TestForm::referenceToCheck = nullptr;
    }

    TestForm* m_form = nullptr;
};

} // namespace

TEST(FrameworkApplication, TitleIsTheProgramNameCutAtTheFirstDot) {
    // The cut is at the first dot, not the last: C.D.exe gives C, and .hidden, which starts with a
    // dot, gives an empty title. A name in capitals comes back with just its first letter large.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/moviehost-embedded", "moviehost-embedded"},
        {"/opt/MOVIEHOST-FILE", "Moviehost-file"},
        {"C.D.exe", "C"},
        {"project1.exe", "project1"},
        {"x", "x"},
        {".hidden", ""},
    };
    for (const auto& [path, title] : cases)
        EXPECT_EQ(framework::titleFromProgramPath(QString::fromLatin1(path)),
                  QString::fromLatin1(title))
            << path;
    // The title expected is the test program's own name, not the "host-test" that
    // ApplicationEnvironment passes to the constructor; renaming the program means changing this
    // line.
    EXPECT_EQ(Application->Title(), QStringLiteral("framework_widgets_test"));
}

TEST(FrameworkApplication, WindowIconIsTheMainIconResourceDecodedInFull) {
    // Both images are converted to one format because QImage equality also compares the pixel
    // format, not just the colours.
    const QImage shown =
        QApplication::windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    QImage file(QStringLiteral(MOVIEHOST_ICON_FILE)); // through Qt's general image reader
    ASSERT_FALSE(file.isNull());
    file = file.convertToFormat(QImage::Format_ARGB32);
    // QIcon may return a smaller pixmap than requested, so the size is checked before the pixels.
    ASSERT_EQ(shown.size(), QSize(32, 32));
    EXPECT_EQ(shown, file);
}

TEST(FrameworkApplication, ErrorTextGetsAFullStopOnlyAfterCharactersSortingAfterIt) {
    // The last character decides. A full stop is 0x2E, so 't', '1' (0x31) and '/' (0x2F) get one
    // added, while '!' (0x21), ')' (0x29) and the full stop itself do not. An empty text has no
    // last character and stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"Class not registered", "Class not registered."},
        {"", ""},
        {"Done.", "Done."},
        {"Really!", "Really!"}, // '!' sorts before '.'
        {"(see above)", "(see above)"},
        {"Code 1", "Code 1."},
        {"path/", "path/."},
    };
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(framework::errorDisplayText(QString::fromLatin1(message)),
                  QString::fromLatin1(shown))
            << message;
}

TEST(FrameworkApplication, BoxesAreModalCentredTitledAndHaveOneDefaultCancelButton) {
    // Answers each box with OK; without it the first ShowMessage would wait for a user.
    hosttest::BoxWatcher watcher;
    framework::ShowMessage(QStringLiteral("Plain"));
    // The literal exceeds the largest signed 32-bit number, so the cast turns it into the negative
    // code that the exception takes.
    Application->ShowException(framework::EOleSysError(static_cast<std::int32_t>(0x80040154)));
    Application->ShowException(framework::Exception(""));
    // Fatal on a mismatch, because the checks further down index the boxes by position.
    ASSERT_EQ(watcher.boxes().size(), 3u);

    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    for (const hosttest::ShownBox& box : watcher.boxes()) {
        EXPECT_EQ(box.title, Application->Title());
        EXPECT_EQ(box.buttons, QMessageBox::Ok);
        EXPECT_EQ(box.defaultButton, QMessageBox::Ok);
        EXPECT_EQ(box.escapeButton, QMessageBox::Ok);
        // Centres are whole pixels, so odd and even sizes round differently; two pixels of
        // difference are allowed.
        EXPECT_LE(std::abs(box.geometry.center().x() - screen.center().x()), 2)
            << box.text.toStdString();
        EXPECT_LE(std::abs(box.geometry.center().y() - screen.center().y()), 2)
            << box.text.toStdString();
    }
    EXPECT_EQ(watcher.boxes()[0].icon, QMessageBox::NoIcon);
    EXPECT_EQ(watcher.boxes()[0].text, QStringLiteral("Plain"));
    EXPECT_EQ(watcher.boxes()[1].icon, QMessageBox::Critical);
    EXPECT_EQ(watcher.boxes()[1].text, QStringLiteral("Class not registered."));
    // An exception without a message still shows a box, and its empty text gets no full stop.
    EXPECT_EQ(watcher.boxes()[2].text, QString());
}

// Each box asks the style for its icons (its own and, where the platform shows them, its
// buttons'). Boxes that get the same icons find the pixmaps drawn for the first box in the pixmap
// cache; a new icon at every request left new pixmaps there at every box, kept until the cache's
// limit of ten megabytes.
TEST(FrameworkApplication, TheStyleHandsOutOneIconPerStandardPixmapToEveryBox) {
    QStyle* style = QApplication::style();
    for (QStyle::StandardPixmap pixmap :
         {QStyle::SP_DialogOkButton, QStyle::SP_DialogCancelButton, QStyle::SP_DialogYesButton,
          QStyle::SP_DialogNoButton, QStyle::SP_MessageBoxCritical,
          QStyle::SP_MessageBoxInformation}) {
        const QIcon first = style->standardIcon(pixmap);
        EXPECT_FALSE(first.isNull()) << pixmap;
        // A cache key identifies the icon's shared data. Two icons built separately from the same
        // picture have different keys, so equal keys mean the style handed out the same icon
        // again.
        EXPECT_EQ(style->standardIcon(pixmap).cacheKey(), first.cacheKey()) << pixmap;
    }

    hosttest::BoxWatcher watcher;
    std::vector<qint64> buttonIcons;
    // The action runs while the box is still open, before the watcher answers it, so the box is
    // the active modal widget at that moment.
    watcher.onShown([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A failure here leaves just the lambda; the count check after the loop then stops the
        // test before it indexes the vector.
        ASSERT_NE(box, nullptr);
        buttonIcons.push_back(box->button(QMessageBox::Ok)->icon().cacheKey());
    });
    for (int i = 0; i < 2; ++i)
        Application->ShowException(framework::Exception("Stop"));
    ASSERT_EQ(buttonIcons.size(), 2u);
    EXPECT_EQ(buttonIcons[1], buttonIcons[0]);
}

TEST(FrameworkApplication, LongTextWrapsAtHalfTheScreenWidth) {
    hosttest::BoxWatcher watcher;
    const int half = QApplication::primaryScreen()->availableGeometry().width() / 2;
    // 200 words of five characters, less the trailing blank, make 999 characters, meant to be far
    // wider than half a screen on one line.
    framework::ShowMessage(QStringLiteral("word ").repeated(200).trimmed());
    framework::ShowMessage(QStringLiteral("Short"));
    ASSERT_EQ(watcher.boxes().size(), 2u);
    EXPECT_TRUE(watcher.boxes()[0].wordWrap);
    // Wrapped text gets exactly half the width of the available screen area, while a short text
    // keeps its narrower natural width.
    EXPECT_EQ(watcher.boxes()[0].labelWidth, half);
    EXPECT_FALSE(watcher.boxes()[1].wordWrap);
    EXPECT_LT(watcher.boxes()[1].labelWidth, half);
}

TEST(FrameworkApplication, CurrentDirectoryHasNoTrailingSeparatorButAtTheRoot) {
    // The current directory belongs to the whole process, so it is put back for later tests. The
    // checks between are EXPECT, not ASSERT, so a mismatch still reaches the line that restores
    // it.
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path("/");
    // At the root the separator is the whole path, so it has to stay.
    EXPECT_EQ(framework::GetCurrentDir(), "/");
    std::filesystem::current_path("/tmp");
    EXPECT_EQ(framework::GetCurrentDir(), "/tmp");
    std::filesystem::current_path(before);
}

TEST_F(FrameworkForm, ReadsObjectsPropertiesFieldsAndHandlers) {
    TestForm* form = create();
    EXPECT_EQ(form->objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Test form"));
    ASSERT_NE(form->First, nullptr);
    ASSERT_NE(form->Inner, nullptr);
    // The form's fields are filled by object name, so the field and a lookup by that name must
    // give the same object.
    EXPECT_EQ(form->First, form->findChild<framework::TButton*>(QStringLiteral("First")));
    EXPECT_EQ(form->First->parentWidget(), form->Bottom);
    // A TButton is a widget around a QPushButton of its own, and the caption ends up on that inner
    // button.
    EXPECT_EQ(form->First->findChild<QPushButton*>()->text(), QStringLiteral("First"));
    // The negative Font.Height of -11 becomes a pixel size of 11.
    EXPECT_EQ(form->font().pixelSize(), 11);
    // The face keeps the form's name and is drawn with the installed face of the same metrics.
    EXPECT_EQ(form->Font()->name(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(form->font().family(), QStringLiteral("Liberation Sans"));
    form->Font()->setName(QStringLiteral("DejaVu Serif")); // installed here: asked for as named
    EXPECT_EQ(form->font().family(), QStringLiteral("DejaVu Serif"));
    // The button's description sets no font, so a change to the form's font has to reach it.
    EXPECT_EQ(form->First->font().family(), QStringLiteral("DejaVu Serif"));
    // OnCreate fired after construction, while hidden.
    EXPECT_EQ(form->calls, QStringList{QStringLiteral("FormCreate:Form1")});
    EXPECT_FALSE(form->isVisible());

    form->First->Click();
    form->Second->Click(); // no handler: nothing happens
    EXPECT_EQ(form->calls.last(), QStringLiteral("ButtonClick:First"));
    // Two entries: FormCreate from the creation and ButtonClick from First. A handler run by
    // Second would make it three.
    EXPECT_EQ(form->calls.size(), 2);
}

TEST_F(FrameworkForm, ClientAreaAndAlignmentFollowTheDescriptionAndEveryResize) {
    TestForm* form = create();
    // The bottom panel's 73 and the client panel's 227 add up to the 300 here; the described 408
    // by 334 is larger by 8 and 34 for the window frame.
    EXPECT_EQ(form->size(), QSize(400, 300)); // the children's area, not the outer size
    EXPECT_EQ(form->Width(), 408);
    EXPECT_EQ(form->Height(), 334);
    // Starts with the described size, then grows and shrinks. At 120 by 90 the bottom panel starts
    // at 17, the client panel is 17 high, and the inner panel is 118 by 15.
    for (QSize size : {QSize(400, 300), QSize(640, 480), QSize(120, 90)}) {
        form->SetClientWidth(size.width());
        form->SetClientHeight(size.height());
        EXPECT_EQ(form->Bottom->geometry(), QRect(0, size.height() - 73, size.width(), 73))
            << size.width();
        EXPECT_EQ(form->Client->geometry(), QRect(0, 0, size.width(), size.height() - 73));
        // The raised one-pixel bevel: the client-aligned child fills the panel less one pixel.
        EXPECT_EQ(form->Inner->geometry(), QRect(1, 1, size.width() - 2, size.height() - 73 - 2));
    }
    // Setting an aligned control's size lays it out again at once.
    form->Inner->SetWidth(form->Client->Width());
    EXPECT_EQ(form->Inner->Width(), form->Client->Width() - 2);
}

TEST_F(FrameworkForm, ResizeFiresOnceTheShownWindowIsExposedThenAtEveryChangeOnly) {
    TestForm* form = create();
    form->resize(500, 400); // hidden: no event
    EXPECT_EQ(form->calls.count(QStringLiteral("FormResize:Form1")), 0);
    form->show();
    // Shown is not yet on the screen: the window system exposes it later.
    EXPECT_EQ(form->calls.count(QStringLiteral("FormResize:Form1")), 0);
    // Events have not been processed since show(), so this size replaces 500 by 400 before the
    // first OnResize can run.
    form->resize(520, 400); // before the exposure: still the first resize to come
    ASSERT_TRUE(hosttest::showAndWaitForExposure(form));
    EXPECT_EQ(form->calls.count(QStringLiteral("FormResize:Form1")), 1);
    EXPECT_TRUE(form->exposedAtResize);
    // The single event reports the latest size, not the one the form had when show() was called.
    EXPECT_EQ(form->sizeAtResize, QSize(520, 400));
    // From here on the count is read straight after resize(), without processing events, so the
    // handler has to run inside the call.
    form->resize(500, 400);
    EXPECT_EQ(form->calls.count(QStringLiteral("FormResize:Form1")), 2);
    form->hide();
    ASSERT_TRUE(hosttest::showAndWaitForExposure(form)); // shown again: no second first resize
    EXPECT_EQ(form->calls.count(QStringLiteral("FormResize:Form1")), 2);
    form->resize(600, 400);
    EXPECT_EQ(form->calls.count(QStringLiteral("FormResize:Form1")), 3);
    EXPECT_EQ(form->sizeAtResize, QSize(600, 400));
    form->resize(600, 400); // no change
    EXPECT_EQ(form->calls.count(QStringLiteral("FormResize:Form1")), 3);
}

TEST_F(FrameworkForm, DestroyHidesTheFormThenFiresOnDestroyOnce) {
    TestForm* form = create();
    form->show();
    // Called directly instead of through Free, so the form is still alive and its records can be
    // read afterwards.
    form->BeforeDestruction();
    // The handler noted the form's visibility while it ran, which shows that hiding came first.
    EXPECT_FALSE(form->visibleAtDestroy);
    EXPECT_EQ(form->calls.last(), QStringLiteral("FormDestroy:Form1"));
    // A repeated call must not fire OnDestroy again; TearDown still frees this same form later.
    form->BeforeDestruction();
    EXPECT_EQ(form->calls.count(QStringLiteral("FormDestroy:Form1")), 1);
}

TEST_F(FrameworkForm, HandlerExceptionsGoToTheErrorDisplay) {
    TestForm* form = create();
    form->throwOnClick = true;
    hosttest::BoxWatcher watcher;
    // The click has to return normally: the handler's exception is shown in a box and does not
    // reach the caller.
    form->First->Click();
    ASSERT_EQ(watcher.boxes().size(), 1u);
    // The text ends in a full stop, following the rule tested with errorDisplayText.
    EXPECT_EQ(watcher.boxes()[0].text, QStringLiteral("Button failed."));
    EXPECT_EQ(watcher.boxes()[0].icon, QMessageBox::Critical);
}

TEST_F(FrameworkForm, FocusMovesOnlyToVisibleEnabledControls) {
    TestForm* form = create();
    // A hidden form that is not active cannot take the focus.
    try {
        form->Client->SetFocus();
        ADD_FAILURE() << "focused a control of a hidden form";
    } catch (const framework::EInvalidOperation& error) {
        EXPECT_EQ(error.message(), "Cannot focus a disabled or invisible window");
    }
    form->show();
    form->Client->SetFocus();
    EXPECT_EQ(form->ActiveControl(), form->Client);
    form->Second->SetFocus();
    EXPECT_EQ(form->ActiveControl(), form->Second);

    form->Client->SetVisible(false);
    // Inner itself was not hidden; the check has to look at its parents too.
    EXPECT_THROW(form->Inner->SetFocus(), framework::EInvalidOperation); // a parent is hidden
    form->Client->SetVisible(true);
    form->First->SetEnabled(false);
    EXPECT_THROW(form->First->SetFocus(), framework::EInvalidOperation);
    // The refused attempts must leave the active control where the last successful SetFocus put
    // it.
    EXPECT_EQ(form->ActiveControl(), form->Second);
}

TEST_F(FrameworkForm, TabOrderFollowsTabOrderNotStreamOrder) {
    TestForm* form = create();
    form->show();
    form->activateWindow();
    // The window system activates a window asynchronously, so events are processed for up to 100
    // rounds. If activation does not come, the focus check after the loop ends the test.
    for (int i = 0; i < 100 && !form->isActiveWindow(); ++i)
        QApplication::processEvents();
    form->First->SetFocus();
    // Qt's focus sits on the widget FocusWidget() returns, so the comparison uses that rather than
    // the TButton.
    ASSERT_EQ(QApplication::focusWidget(), form->First->FocusWidget());
    // Tab (the window's neighbour rule) goes First, Second and round to First: the buttons'
    // own controls, listed after the panels, never take a turn of their own. Shift-Tab goes back.
    using ButtonField = framework::TButton* TestForm::*;
    const struct {
        bool forward;
        ButtonField expected;
    } steps[] = {{true, &TestForm::Second},
                 {true, &TestForm::First},
                 {false, &TestForm::Second},
                 {false, &TestForm::First}};
    for (const auto& step : steps) {
        form->FocusNeighbour(step.forward);
        EXPECT_EQ(QApplication::focusWidget(), (form->*step.expected)->FocusWidget())
            << (step.forward ? "Tab" : "Shift-Tab");
    }
}

TEST_F(FrameworkForm, ReferenceIsSetBeforeTheConstructorAndClearedWhenItFails) {
    // Gives the constructor the address of the variable CreateForm is to fill, so it can note what
    // that variable holds while it runs.
    TestForm::referenceToCheck = &m_form;
    TestForm* form = create();
    EXPECT_EQ(TestForm::referenceSeenInConstructor, form);

    TestForm* failing = nullptr;
    TestForm::referenceToCheck = &failing;
    TestForm::failInConstructor = true;
    // Set by hand, as create() would build into m_form and lose the first form.
    TestForm::nextDescription = streamOf(kLayout);
    EXPECT_THROW(Application->CreateForm(failing), framework::Exception);
    EXPECT_NE(TestForm::referenceSeenInConstructor, nullptr);
    // The object is gone after its constructor threw, so the caller's variable must not keep
    // pointing at it.
    EXPECT_EQ(failing, nullptr);
    // The failed creation must not take the place of the existing main form.
    EXPECT_EQ(Application->MainForm(), form);
}

TEST_F(FrameworkForm, BadDescriptionsRaiseWhatAndWhere) {
    struct Case {
        const char* name;
        std::string from;
        std::string to;
        const char* message;
    };
    const std::string layout = kLayout;
    // Each case swaps one piece of kLayout for a faulty one. The search takes the first match, so
    // a piece has to be specific enough: the width case spans three lines down to the caption to
    // be sure of hitting Second and not First. Expected messages stop before the byte offset,
    // which depends on the stream's layout.
    const Case cases[] = {
        {"unknown class", "Second: TButton", "Second: TFancyButton",
         "Error reading Second at byte "},
        {"unknown property", "  Caption = 'Test form'", "  Colour = 3",
         "Error reading Form1.Colour at byte "},
        {"unknown nested property", "Font.Height = -11", "Font.Size = 8",
         "Property Size does not exist"},
        {"missing handler", "OnClick = ButtonClick", "OnClick = ButtonPressed",
         "Method ButtonPressed not found"},
        {"handler with other parameters", "OnClick = ButtonClick", "OnClick = WrongHandler",
         "Method WrongHandler does not take the parameters of OnClick"},
        {"unknown event", "OnClick = ButtonClick", "OnDoubleClick = ButtonClick",
         "Property OnDoubleClick does not exist"},
        {"string for an integer", "Width = 75\n      Height = 25\n      Caption = 'Second'",
         "Width = '75'\n      Height = 25\n      Caption = 'Second'",
         "expected an integer, found string"},
        {"unknown enumeration value", "Align = alBottom", "Align = alMiddle",
         "Invalid property value alMiddle"},
        {"unknown set member", "Font.Style = []", "Font.Style = [fsShiny]",
         "Invalid property value fsShiny"},
        {"field of another class", "Inner: TPanel", "Inner: TButton",
         "Field Inner is a framework::TPanel, not a TButton"},
        {"read-only property", "  Caption = 'Test form'", "  Font = 3", "Error reading Form1.Font"},
    };
    for (const Case& c : cases) {
        std::string text = layout;
        const auto at = text.find(c.from);
        // Fails when an edit to kLayout removed the piece, in which case the unchanged layout
        // would be tested.
        ASSERT_NE(at, std::string::npos) << c.name;
        text.replace(at, c.from.size(), c.to);
        TestForm* form = nullptr;
        TestForm::nextDescription = streamOf(text);
        try {
            Application->CreateForm(form);
            ADD_FAILURE() << c.name << ": accepted";
            // Reached when the bad description was accepted, as ADD_FAILURE does not end the test.
            // TearDown knows just m_form, so this form has to be freed here.
            framework::Free(form);
        } catch (const framework::EReadError& error) {
            EXPECT_NE(error.message().find(c.message), std::string::npos)
                << c.name << ": " << error.message();
            // Checks on each fault that CreateForm cleared the variable before the error reached
            // the caller.
            EXPECT_EQ(form, nullptr);
        }
    }
}
