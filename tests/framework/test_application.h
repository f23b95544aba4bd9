#pragma once
// Test support shared by the host's test programs: one application object for the whole test
// program, and a watcher that records every message box shown and answers it at once.

#include "framework/application.h"

#include <QMessageBox>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace hosttest {

// Creates the application object (and opens the component layer) before the first test and
// destroys it after the last. Call from a test file at namespace scope:
//   static const bool registered = hosttest::useApplication();
bool useApplication();

// Shows `window` and processes events until the window system has exposed it and the work
// queued for that moment (a form's first OnResize) has run; false when it never came.
bool showAndWaitForExposure(QWidget* window, int timeoutMs = 5000);

struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;
    QRect geometry;
    int labelWidth = 0;
    bool wordWrap = false;
};

// While it exists, every message box is recorded when shown and closed with `answer`.
class BoxWatcher {
public:
    explicit BoxWatcher(QMessageBox::StandardButton answer = QMessageBox::Ok);
    ~BoxWatcher();
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    const std::vector<ShownBox>& boxes() const { return m_boxes; }
    std::vector<QString> texts() const;
    void clear() { m_boxes.clear(); }
    // Runs while each box is shown, before it is answered.
    void onShown(std::function<void()> action) { m_onShown = std::move(action); }

private:
    class Filter;
    Filter* m_filter;
    std::vector<ShownBox> m_boxes;
    std::function<void()> m_onShown;
};

} // namespace hosttest
