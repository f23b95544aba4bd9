#pragma once
// The base of every windowed control: bounds in the parent's client coordinates, alignment
// inside the parent, caption, tab order, visibility, enabled state, font and colour, keyboard
// focus, and event binding by name. Names follow the class library the host is written against
// (Left, SetBounds, SetFocus), which also keeps them apart from QWidget's own.

#include "framework/events.h"
#include "framework/font.h"
#include "framework/types.h"

#include <QWidget>
#include <string>

namespace framework {

class TForm;

using TObject = QObject;
using TComponent = QObject;

class TWinControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(framework::TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(framework::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(framework::TFont* Font READ Font)

public:
    explicit TWinControl(QWidget* parent);
    ~TWinControl() override;

    virtual int Left() const;
    virtual int Top() const;
    virtual int Width() const;
    virtual int Height() const;
    void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
    void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
    void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
    void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
    // Moves the control; an aligned control is then laid out again by its parent at once.
    virtual void SetBounds(int left, int top, int width, int height);

    TAlign Align() const { return m_align; }
    void SetAlign(TAlign align);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    int TabOrder() const { return m_tabOrder; }
    void SetTabOrder(int tabOrder);
    bool Visible() const { return !isHidden(); }
    virtual void SetVisible(bool visible);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled) { setEnabled(enabled); }
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TFont* Font() const { return m_font; }

    // The form the control sits on (itself for a form), or null.
    TForm* ParentForm() const;
    // True when this control and every parent up to its form are visible and enabled.
    bool CanFocus() const;
    // Makes this the form's active control; raises EInvalidOperation "Cannot focus a disabled
    // or invisible window" when it cannot take the focus.
    virtual void SetFocus();
    // The widget that takes the keyboard focus for this control.
    virtual QWidget* FocusWidget() { return this; }
    // Moves the keyboard focus to the next (or previous) control of the window, as Tab and
    // Shift-Tab do.
    void FocusNeighbour(bool forward) { focusNextPrevChild(forward); }

    // Lays out the aligned children inside AlignmentRect: top, bottom, left, right, then client.
    void Realign();
    // Binds the event property `name` ("OnClick") to a handler of the form.
    virtual EventBinding BindEvent(const std::string& name, const EventHandler& handler);
    // Called on every control once the whole form description has been read.
    virtual void Loaded();

protected:
    // Shows a new caption; the base repaints.
    virtual void CaptionChanged() { update(); }
    // The part of the control that aligned children share.
    virtual QRect AlignmentRect() const { return rect(); }
    void resizeEvent(QResizeEvent* event) override;
    // After a size change made through this library: a hidden control gets no resize event until
    // it is shown, but its aligned children must fit at once.
    void SizeChanged();
    bool IsLoading() const;

private:
    TAlign m_align = alNone;
    QString m_caption;
    int m_tabOrder = -1;
    TColor m_color = clBtnFace;
    TFont* m_font;
};

} // namespace framework
