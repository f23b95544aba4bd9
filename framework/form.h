#pragma once
// Forms: top-level windows read from a form description, with OnCreate, OnDestroy and OnResize.
// OnResize fires first once the shown window is exposed on the screen, then at every change of
// size while the form is visible.
//
// Width and Height are the outer size as the description stores it. The client area is exact:
// it is the area the description's children were laid out in (their union), and the difference
// to the stored outer size counts as the designed frame. A description without children takes
// the usual frame (4 pixels at the sides and below, a 30-pixel caption). The real frame around
// the client area is the window manager's.

#include "framework/controls.h"

#include <QByteArray>

namespace framework {

class TForm : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(int ClientWidth READ ClientWidth WRITE SetClientWidth)
    Q_PROPERTY(int ClientHeight READ ClientHeight WRITE SetClientHeight)
    Q_PROPERTY(bool OldCreateOrder READ OldCreateOrder WRITE SetOldCreateOrder)
    Q_PROPERTY(int PixelsPerInch READ PixelsPerInch WRITE SetPixelsPerInch)
    Q_PROPERTY(int TextHeight READ TextHeight WRITE SetTextHeight)

public:
    static constexpr int kUsualFrameWidth = 8;
    static constexpr int kUsualFrameHeight = 34;

    explicit TForm(TComponent* owner);
    ~TForm() override;

    int Left() const override;
    int Top() const override;
    int Width() const override { return width() + m_frameSize.width(); }
    int Height() const override { return height() + m_frameSize.height(); }
    void SetBounds(int left, int top, int width, int height) override;
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    void SetClientWidth(int width) {
        resize(width, height());
        SizeChanged();
    }
    void SetClientHeight(int height) {
        resize(width(), height);
        SizeChanged();
    }

    bool OldCreateOrder() const { return m_oldCreateOrder; }
    void SetOldCreateOrder(bool value) { m_oldCreateOrder = value; }
    int PixelsPerInch() const { return m_pixelsPerInch; }
    void SetPixelsPerInch(int value) { m_pixelsPerInch = value; }
    int TextHeight() const { return m_textHeight; }
    void SetTextHeight(int value) { m_textHeight = value; }

    TWinControl* ActiveControl() const { return m_activeControl; }
    // Makes `control` the active control and, when the form is the active window, gives it the
    // keyboard focus; an inactive hidden or disabled form cannot take it (EInvalidOperation).
    void FocusControl(TWinControl* control);
    // Orders the focus chain by the controls' TabOrder, parents before their children; again
    // whenever a control's focus moves to a new widget inside it.
    void UpdateTabChain();
    void SetFocus() override;

    void SetVisible(bool visible) override;
    void Loaded() override;
    EventBinding BindEvent(const std::string& name, const EventHandler& handler) override;

    // Fires OnCreate once construction is complete; the application calls it.
    void AfterConstruction();
    // Hides the form and fires OnDestroy before it goes away.
    void BeforeDestruction();
    bool IsLoading() const { return m_loading; }

protected:
    // Reads the form description of this form's class: the resource named after the class in
    // upper case (":/TFORM1" for TForm1). Creates the controls, sets their properties, assigns
    // the published fields and binds the handlers.
    void LoadFormDescription();
    void LoadFormDescription(const QByteArray& stream);

    void CaptionChanged() override { setWindowTitle(Caption()); }
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void QueueFirstResize();
    void FireFirstResize();

    QSize m_frameSize{kUsualFrameWidth, kUsualFrameHeight};
    bool m_oldCreateOrder = false;
    int m_pixelsPerInch = 96;
    int m_textHeight = 13;
    bool m_loading = false;
    bool m_resizeStarted = false; // the first OnResize, after the window was exposed, has run
    bool m_destroying = false;
    QPointer<TWinControl> m_activeControl;
    EventHandler m_onCreate;
    EventHandler m_onDestroy;
    EventHandler m_onResize;
};

// Destroys a form the way the application does: OnDestroy first, then the objects.
void Free(TForm* form);

} // namespace framework
