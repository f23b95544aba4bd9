#pragma once
// A push button with OnClick. The visible button is a child filling the control, so that the
// control keeps the common bounds, alignment and focus behaviour.

#include "framework/controls.h"

class QPushButton;

namespace framework {

class TButton : public TWinControl {
    Q_OBJECT

public:
    explicit TButton(QWidget* parent);

    // Presses the button as a mouse click or the space key would.
    void Click();
    QWidget* FocusWidget() override;
    EventBinding BindEvent(const std::string& name, const EventHandler& handler) override;

protected:
    void CaptionChanged() override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPushButton* m_button;
    EventHandler m_onClick;
};

} // namespace framework
