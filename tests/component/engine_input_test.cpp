// The real component in a host window, driven with Qt's own mouse and key events: the whole way
// from the window's messages through the engine's input model to what the movie's scripts see.

#include "controldata/build_settings.h"
#include "controldata/writer.h"
#include "input_movie.h"
#include "platform/apartment.h"
#include "platform/ole_object.h"
#include "platform/player_interface.h"
#include "platform/registry.h"
#include "platform/stream.h"
#include "registered_player.h"
#include "wait_for_movie.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;
namespace movie = inputmovie;

namespace {

QPoint centre(const movie::Area& area) {
    return {area.centreX(), area.centreY()};
}

class ControlInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(createRegisteredPlayer(m_player));
        auto block =
            controldata::buildSettings(controldata::BuildVariant::Embedded, movie::build());
        auto stream = createMemoryStream(controldata::writeBlock(block));
        ASSERT_EQ(m_player.as<IPersistStreamInit>()->load(stream.get()), S_OK);

        // The player fills the top 550 by 400 pixels (the stage at its own size); two host
        // controls sit below it, one before and one after it in the tab chain.
        m_host = std::make_unique<QWidget>();
        m_host->resize(550, 440);
        m_before = new QLineEdit(m_host.get());
        m_before->setGeometry(0, 410, 200, 24);
        ASSERT_EQ(
            m_player.as<IOleObject>()->activateInPlace(handleOf(m_host.get()), {0, 0, 550, 400}),
            S_OK);
        m_after = new QLineEdit(m_host.get());
        m_after->setGeometry(300, 410, 200, 24);
        m_host->show();
        m_host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));
        ASSERT_TRUE(waitForComplete(*m_player));
        HWND window = nullptr;
        ASSERT_EQ(m_player.as<IOleObject>()->getWindow(&window), S_OK);
        m_widget = widgetOf(window);
        ASSERT_NE(m_widget, nullptr);
        QWidget::setTabOrder(m_before, m_widget);
        QWidget::setTabOrder(m_widget, m_after);
    }
    void TearDown() override {
        if (m_player) m_player.as<IOleObject>()->close();
        m_player.reset();
        m_host.reset();
        uninitializeApartment();
    }

    std::u16string variable(const char16_t* path) {
        std::u16string value;
        EXPECT_EQ(m_player->GetVariable(path, &value), S_OK) << "no variable at that path";
        return value;
    }
    void click(QPoint at) { QTest::mouseClick(m_widget, Qt::LeftButton, {}, at); }
    void key(Qt::Key code, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(m_widget, code, modifiers);
    }
    QColor shown(QPoint at) { return m_widget->grab().toImage().pixelColor(at); }

    ComPtr<IShockwaveFlash> m_player;
    std::unique_ptr<QWidget> m_host;
    QLineEdit* m_before = nullptr;
    QLineEdit* m_after = nullptr;
    QWidget* m_widget = nullptr;
};

} // namespace

TEST_F(ControlInput, TabFollowsTabIndexesAndSelectionNamesEveryStop) {
    // Tabbing in from the host focuses the movie's first stop.
    m_before->setFocus();
    QTest::keyClick(m_before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), m_widget);
    EXPECT_EQ(variable(u"_level0.focusTrail"), u"_level0.second;");

    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    EXPECT_EQ(variable(u"_level0.focusTrail"),
              u"_level0.second;_level0.first;_level0.secret;_level0.go;");
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(variable(u"_level0.focusTrail").ends_with(u"_level0.go;_level0.secret;"));
    key(Qt::Key_Tab);

    // Past the last stop the focus goes on to the host's next control.
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), m_after);

    // A click on a field focuses it.
    click(centre(movie::first));
    EXPECT_EQ(QApplication::focusWidget(), m_widget);
    EXPECT_TRUE(variable(u"_level0.focusTrail").ends_with(u"_level0.first;"));
}

TEST_F(ControlInput, AccessibleObjectsFollowTheMovieAndItsFocus) {
    QAccessibleInterface* player = QAccessible::queryAccessibleInterface(m_widget);
    ASSERT_NE(player, nullptr);
    // The three fields and the button, in display order, each where it is drawn on the screen.
    const struct {
        QAccessible::Role role;
        movie::Area area;
        bool password;
    } expected[] = {{QAccessible::EditableText, movie::first, false},
                    {QAccessible::EditableText, movie::second, false},
                    {QAccessible::EditableText, movie::secret, true},
                    {QAccessible::Button, movie::go, false}};
    ASSERT_EQ(player->childCount(), int(std::size(expected)));
    auto child = [&](int i) { return player->child(i); };
    for (int i = 0; i < int(std::size(expected)); ++i) {
        SCOPED_TRACE(i);
        const auto& e = expected[i];
        ASSERT_NE(child(i), nullptr);
        EXPECT_EQ(child(i)->role(), e.role);
        EXPECT_EQ(child(i)->state().passwordEdit, e.password);
        EXPECT_TRUE(child(i)->state().focusable);
        const QRect at(m_widget->mapToGlobal(QPoint(e.area.x, e.area.y)),
                       QSize(e.area.width, e.area.height));
        EXPECT_LE((child(i)->rect().center() - at.center()).manhattanLength(), 4);
    }

    // Typed text is exposed, a password field's never.
    click(centre(movie::first));
    QTest::keyClicks(m_widget, "Ann");
    click(centre(movie::secret));
    QTest::keyClicks(m_widget, "pin");
    EXPECT_EQ(child(0)->textInterface()->text(0, -1), "Ann");
    EXPECT_EQ(child(2)->textInterface()->text(0, -1), "");
    EXPECT_EQ(child(2)->text(QAccessible::Value), "");

    // The focused object says so exactly while the player has the keyboard.
    EXPECT_TRUE(child(2)->state().focused);
    EXPECT_EQ(player->focusChild(), child(2));
    m_after->setFocus();
    for (int i = 0; i < player->childCount(); ++i)
        EXPECT_FALSE(child(i)->state().focused) << i;
    EXPECT_TRUE(variable(u"_level0.focusTrail").ends_with(u"null;")) << "the scripts see none";
    // Coming back by other means than Tab or a click brings the object back.
    m_widget->setFocus(Qt::ActiveWindowFocusReason);
    EXPECT_TRUE(child(2)->state().focused);

    // The button's default action does what a click does.
    ASSERT_NE(child(3)->actionInterface(), nullptr);
    child(3)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(variable(u"_level0.releases"), u"1");
}

TEST_F(ControlInput, TypingEditingSelectionAndTheFieldsLimits) {
    click(centre(movie::first));
    QTest::keyClicks(m_widget, "hello");
    key(Qt::Key_Left, Qt::ShiftModifier);
    key(Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClicks(m_widget, "p!"); // replaces the selected "lo"
    EXPECT_EQ(variable(u"_level0.first.text"), u"help!");
    key(Qt::Key_Home);
    key(Qt::Key_Delete);
    key(Qt::Key_End);
    key(Qt::Key_Backspace);
    EXPECT_EQ(variable(u"_level0.first.text"), u"elp");

    // Select-all, cut and paste through the clipboard, with text beyond Latin-1.
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "elp");
    EXPECT_EQ(variable(u"_level0.first.text"), u"");
    QApplication::clipboard()->setText(QString::fromUtf16(u"\u0417\u0430 \U0001F600"));
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(variable(u"_level0.first.text"), u"\u0417\u0430 \U0001F600");

    // `second` keeps digits only, three at most, from typing and from pasting alike.
    click(centre(movie::second));
    QTest::keyClicks(m_widget, "a1b2");
    QApplication::clipboard()->setText("x34y5");
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(variable(u"_level0.second.text"), u"123");
}

TEST_F(ControlInput, PasswordFieldsTakeTypingButNeverGiveTheirTextToTheClipboard) {
    click(centre(movie::secret));
    QTest::keyClicks(m_widget, "hunter2");
    EXPECT_EQ(variable(u"_level0.secret.text"), u"hunter2");
    QApplication::clipboard()->setText("unchanged");
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "unchanged");
    EXPECT_EQ(variable(u"_level0.secret.text"), u"hunter2");
}

TEST_F(ControlInput, ButtonStatesFollowThePointerWithTheHandOverIt) {
    const QPoint inside = centre(movie::go), outside(500, 300);
    QTest::mouseMove(m_widget, outside);
    EXPECT_EQ(shown(inside), QColor(255, 0, 0));
    EXPECT_EQ(m_widget->cursor().shape(), Qt::ArrowCursor);

    QTest::mouseMove(m_widget, inside);
    EXPECT_EQ(shown(inside), QColor(0, 255, 0));
    EXPECT_EQ(m_widget->cursor().shape(), Qt::PointingHandCursor);
    QTest::mousePress(m_widget, Qt::LeftButton, {}, inside);
    EXPECT_EQ(shown(inside), QColor(0, 0, 255));
    QTest::mouseRelease(m_widget, Qt::LeftButton, {}, inside);
    EXPECT_EQ(shown(inside), QColor(0, 255, 0));
    EXPECT_EQ(variable(u"_level0.releases"), u"1");

    // Pressed, then released away from it: no release action, and the button is up again.
    QTest::mousePress(m_widget, Qt::LeftButton, {}, inside);
    QTest::mouseMove(m_widget, outside);
    QTest::mouseRelease(m_widget, Qt::LeftButton, {}, outside);
    EXPECT_EQ(variable(u"_level0.releases"), u"1");
    EXPECT_EQ(shown(inside), QColor(255, 0, 0));
    EXPECT_EQ(m_widget->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ControlInput, TheMenusPlayEntryFollowsAndStopsTheRealMovie) {
    ASSERT_EQ(m_player->Play(), S_OK);
    QTest::mousePress(m_widget, Qt::RightButton, {}, QPoint(500, 300));
    auto* menu = m_widget->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    QAction* play = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == "Play") play = action;
    ASSERT_NE(play, nullptr);
    EXPECT_TRUE(play->isChecked());
    play->trigger();
    menu->close();
    QTest::mouseRelease(m_widget, Qt::RightButton, {}, QPoint(500, 300));
    bool playing = true;
    EXPECT_EQ(m_player->get_Playing(&playing), S_OK);
    EXPECT_FALSE(playing);
}
