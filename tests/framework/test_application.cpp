/*
 * Provides one application object for a whole test program and answers message boxes that would
 * otherwise block it. A filter on the application notices a QMessageBox being shown and queues a
 * zero timer, which runs in the box's own event loop; there the box is recorded, the test's action
 * runs, and the box is closed.
 */
#include "tests/framework/test_application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace hosttest {

namespace {

class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Built here and not at registration, which happens before main during static
        // initialisation.
        m_application = std::make_unique<framework::TApplication>("host-test");
        framework::Application->Initialize();
    }
    void TearDown() override { m_application.reset(); }

private:
    std::unique_ptr<framework::TApplication> m_application;
};

} // namespace

bool useApplication() {
    // A static local is initialised once, so several test files may call this and still get one
    // environment.
    static const bool added = [] {
        ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment); // gtest owns it
        return true;
    }();
    return added;
}

bool showAndWaitForExposure(QWidget* window, int timeoutMs) {
    window->show();
    const QDeadlineTimer deadline(timeoutMs);
    // The window handle is null until the native window exists.
    auto exposed = [window] {
        return window->windowHandle() && window->windowHandle()->isExposed();
    };
    while (!exposed() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    return exposed();
}

class BoxWatcher::Filter : public QObject {
public:
    Filter(BoxWatcher& watcher, QMessageBox::StandardButton answer)
        : m_watcher(watcher)
        , m_answer(answer) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(object);
        // The mark keeps a box that is shown again from being recorded and answered twice.
        if (box && event->type() == QEvent::Show && !box->property("hosttestSeen").toBool()) {
            box->setProperty("hosttestSeen", true);
            // Record once the box has settled its size and place.
            QTimer::singleShot(0, box, [this, box] { record(box); });
        }
        return false;
    }

private:
    void record(QMessageBox* box) {
        ShownBox shown;
        shown.title = box->windowTitle();
        shown.text = box->text();
        shown.icon = box->icon();
        shown.buttons = box->standardButtons();
        shown.defaultButton = box->standardButton(box->defaultButton());
        shown.escapeButton = box->standardButton(box->escapeButton());
        shown.geometry = box->geometry();
        // Qt's internal name for the text label; if it is not found, the width stays 0 and the
        // wrap flag false.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            shown.labelWidth = label->width();
            shown.wordWrap = label->wordWrap();
        }
        m_watcher.m_boxes.push_back(shown);
        if (m_watcher.m_onShown) m_watcher.m_onShown();
        // Null when the box has no such button; it is then rejected, so its event loop still ends.
        QAbstractButton* button = box->button(m_answer);
        if (button)
            button->click();
        else
            box->reject();
    }

    BoxWatcher& m_watcher;
    QMessageBox::StandardButton m_answer;
};

BoxWatcher::BoxWatcher(QMessageBox::StandardButton answer)
    : m_filter(new Filter(*this, answer)) {}

BoxWatcher::~BoxWatcher() {
    // Deleting the filter also removes it from the application, before the box list it writes to
    // is destroyed.
    delete m_filter;
}

std::vector<QString> BoxWatcher::texts() const {
    std::vector<QString> result;
    for (const ShownBox& box : m_boxes)
        result.push_back(box.text);
    return result;
}

} // namespace hosttest
