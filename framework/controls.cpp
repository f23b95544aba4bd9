/*
 * Implements the common control behaviour over QWidget, chiefly the layout of aligned children.
 * Changes to bounds, alignment or visibility make the parent run Realign, which places children
 * with setGeometry rather than SetBounds and so doesn't call back into itself. While the form is
 * loading, these automatic layouts are held back.
 */
#include "framework/controls.h"

#include "framework/exceptions.h"
#include "framework/font.h"
#include "framework/form.h"

#include <QResizeEvent>

namespace framework {

TWinControl::TWinControl(QWidget* parent)
    : QWidget(parent)
    , m_font(new TFont(this, [this](const QFont& font) { setFont(font); })) {}

TWinControl::~TWinControl() = default;

int TWinControl::Left() const {
    return x();
}
int TWinControl::Top() const {
    return y();
}
int TWinControl::Width() const {
    return width();
}
int TWinControl::Height() const {
    return height();
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    // Negative sizes become 0. For an aligned control the parent's layout then overrides the
    // position, and an alTop child, for instance, keeps just its height.
    setGeometry(left, top, std::max(0, width), std::max(0, height));
    SizeChanged();
    if (m_align != alNone && !IsLoading())
        if (auto* parent = qobject_cast<TWinControl*>(parentWidget())) parent->Realign();
}

void TWinControl::SetAlign(TAlign align) {
    m_align = align;
    // Unlike SetBounds, this doesn't test for alNone: a control that gives up its alignment frees
    // space its siblings must fill.
    if (!IsLoading())
        if (auto* parent = qobject_cast<TWinControl*>(parentWidget())) parent->Realign();
}

void TWinControl::SetCaption(const QString& caption) {
    m_caption = caption;
    CaptionChanged();
}

void TWinControl::SetTabOrder(int tabOrder) {
    m_tabOrder = tabOrder;
}

void TWinControl::SetVisible(bool visible) {
    setVisible(visible);
    if (m_align != alNone && !IsLoading())
        if (auto* parent = qobject_cast<TWinControl*>(parentWidget())) parent->Realign();
}

void TWinControl::SetColor(TColor color) {
    m_color = color;
}

TForm* TWinControl::ParentForm() const {
    for (QWidget* widget = const_cast<TWinControl*>(this); widget; widget = widget->parentWidget())
        if (auto* form = qobject_cast<TForm*>(widget)) return form;
    return nullptr;
}

// The form's own state isn't tested, and isHidden looks at explicit hiding, so a control can
// qualify before its form is shown.
bool TWinControl::CanFocus() const {
    const TForm* form = ParentForm();
    for (const QWidget* widget = this; widget && widget != form; widget = widget->parentWidget())
        if (widget->isHidden() || !widget->isEnabled()) return false;
    return true;
}

void TWinControl::SetFocus() {
    TForm* form = ParentForm();
    if (!form)
        throw EInvalidOperation("Control '" + objectName().toStdString() +
                                "' has no parent window");
    form->FocusControl(this);
}

// Each placed child shrinks the remaining space. In 300 by 200, an alTop child 30 high and then an
// alLeft child 50 wide leave 250 by 170 at (50, 30) for alClient.
void TWinControl::Realign() {
    QRect space = AlignmentRect();
    const auto children = findChildren<TWinControl*>(QString(), Qt::FindDirectChildrenOnly);
    auto place = [&](TAlign align) {
        for (TWinControl* child : children) {
            if (child->m_align != align || child->isHidden()) continue;
            switch (align) {
            case alTop:
                child->setGeometry(space.left(), space.top(), space.width(), child->height());
                space.setTop(space.top() + child->height());
                break;
            case alBottom:
                // QRect's bottom() is top + height - 1, hence the + 1: with bottom 199, a child 40
                // high goes to 160 and the space then ends at 159.
                child->setGeometry(space.left(), space.bottom() + 1 - child->height(),
                                   space.width(), child->height());
                space.setBottom(space.bottom() - child->height());
                break;
            case alLeft:
                child->setGeometry(space.left(), space.top(), child->width(), space.height());
                space.setLeft(space.left() + child->width());
                break;
            case alRight:
                child->setGeometry(space.right() + 1 - child->width(), space.top(), child->width(),
                                   space.height());
                space.setRight(space.right() - child->width());
                break;
            case alClient:
                // Edge children may take more than there was, which would make the size negative.
                // Client children don't shrink the space, so several of them overlap.
                child->setGeometry(space.left(), space.top(), std::max(0, space.width()),
                                   std::max(0, space.height()));
                break;
            case alNone:
                break;
            }
        }
    };
    // Top and bottom go first and get the full width; left and right share the height that
    // remains.
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient})
        place(align);
    // A hidden child gets its resize event only when shown; its own children must fit now.
    for (TWinControl* child : children)
        if (child->m_align != alNone) child->Realign();
}

// The base knows no events, so overrides pass unmatched names here to have them reported as
// unknown.
EventBinding TWinControl::BindEvent(const std::string&, const EventHandler&) {
    return EventBinding::UnknownEvent;
}

void TWinControl::Loaded() {}

void TWinControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!IsLoading()) Realign();
}

void TWinControl::SizeChanged() {
    // A visible control is laid out by its resize event instead.
    if (!isVisible() && !IsLoading()) Realign();
}

bool TWinControl::IsLoading() const {
    const TForm* form = ParentForm();
    // A control without a form counts as not loading and is laid out at once.
    return form && form->IsLoading();
}

} // namespace framework
