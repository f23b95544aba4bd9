#include "framework/form.h"

#include "framework/application.h"
#include "framework/exceptions.h"
#include "framework/form_loader.h"
#include "framework/formstream/binary_reader.h"

#include <QCloseEvent>
#include <QFile>
#include <QShowEvent>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace framework {

// A form is a top-level window whatever its owner; the application object keeps every form and
// destroys the ones left when it goes, so `owner` needs no Qt parenthood.
TForm::TForm(TComponent*)
    : TWinControl(nullptr) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (Application) Application->AddForm(this);
}

TForm::~TForm() {
    if (Application) Application->RemoveForm(this);
}

int TForm::Left() const {
    return frameGeometry().x();
}
int TForm::Top() const {
    return frameGeometry().y();
}

void TForm::SetBounds(int left, int top, int width, int height) {
    move(left, top);
    resize(std::max(0, width - m_frameSize.width()), std::max(0, height - m_frameSize.height()));
    SizeChanged();
}

void TForm::Loaded() {
    QRect laidOut;
    for (TWinControl* child : findChildren<TWinControl*>(QString(), Qt::FindDirectChildrenOnly))
        laidOut |= QRect(0, 0, child->x() + child->width(), child->y() + child->height());
    if (laidOut.isEmpty()) return;
    const QSize outer = size() + m_frameSize;
    m_frameSize = QSize(std::max(0, outer.width() - laidOut.width()),
                        std::max(0, outer.height() - laidOut.height()));
    resize(laidOut.size());
}

void TForm::FocusControl(TWinControl* control) {
    if (control != this && (!control || control->ParentForm() != this || !control->CanFocus()))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    const bool wasActive = isActiveWindow();
    if (control != this) m_activeControl = control;
    if (!wasActive) SetFocus();
    // An inactive window hands the keyboard focus to this widget as soon as it becomes active.
    if (m_activeControl) m_activeControl->FocusWidget()->setFocus(Qt::OtherFocusReason);
}

void TForm::SetFocus() {
    if (isActiveWindow()) return;
    if (isHidden() || !isEnabled())
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    activateWindow();
}

void TForm::SetVisible(bool visible) {
    setVisible(visible);
}

EventBinding TForm::BindEvent(const std::string& name, const EventHandler& handler) {
    EventHandler* slot = name == "OnCreate"    ? &m_onCreate
                         : name == "OnDestroy" ? &m_onDestroy
                         : name == "OnResize"  ? &m_onResize
                                               : nullptr;
    if (!slot) return EventBinding::UnknownEvent;
    if (!handler.takes({QMetaType::fromType<TObject*>()})) return EventBinding::WrongParameters;
    *slot = handler;
    return EventBinding::Bound;
}

void TForm::AfterConstruction() {
    // With the old order OnCreate would have fired inside the base constructor, before the
    // derived constructor's body; this library only keeps the current order.
    m_onCreate(static_cast<TObject*>(this));
}

void TForm::BeforeDestruction() {
    if (m_destroying) return;
    m_destroying = true;
    hide();
    m_onDestroy(static_cast<TObject*>(this));
}

void TForm::LoadFormDescription() {
    QString className = QString::fromLatin1(metaObject()->className());
    className = className.mid(className.lastIndexOf(QLatin1Char(':')) + 1).toUpper();
    QFile resource(QStringLiteral(":/") + className);
    if (!resource.open(QIODevice::ReadOnly))
        throw EReadError("Resource " + className.toStdString() + " not found");
    LoadFormDescription(resource.readAll());
}

void TForm::LoadFormDescription(const QByteArray& stream) {
    const auto description =
        formstream::readFormStream(reinterpret_cast<const std::uint8_t*>(stream.constData()),
                                   static_cast<std::size_t>(stream.size()));
    m_loading = true;
    try {
        loadForm(*this, description);
    } catch (...) {
        m_loading = false;
        throw;
    }
    m_loading = false;
    Realign();
    UpdateTabChain();
}

void TForm::UpdateTabChain() {
    std::vector<QWidget*> chain;
    auto visit = [&chain](auto& self, QWidget* parent) -> void {
        auto children = parent->findChildren<TWinControl*>(QString(), Qt::FindDirectChildrenOnly);
        std::stable_sort(children.begin(), children.end(), [](TWinControl* a, TWinControl* b) {
            return a->TabOrder() < b->TabOrder();
        });
        // A control whose focus goes to a widget inside it (a button, an embedded component's
        // window) moves in the chain together with that widget; listing only the inner widget
        // would leave the control behind, where Tab would land on it out of turn.
        for (TWinControl* child : children) {
            chain.push_back(child);
            self(self, child);
        }
    };
    visit(visit, this);
    for (std::size_t i = 1; i < chain.size(); ++i)
        if (chain[i - 1] != chain[i]) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void TForm::showEvent(QShowEvent* event) {
    TWinControl::showEvent(event);
    if (m_resizeStarted || event->spontaneous()) return;
    // Qt announces the show before the window system has mapped the window. The first OnResize
    // waits for the window to be on the screen, so that whatever the handler shows (a message
    // box, a focus move) comes with the window already visible.
    QWindow* window = windowHandle();
    if (!window) return;
    if (window->isExposed()) {
        QueueFirstResize();
        return;
    }
    window->installEventFilter(this);
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && watched == windowHandle() &&
        windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        QueueFirstResize();
    }
    return TWinControl::eventFilter(watched, event);
}

void TForm::QueueFirstResize() {
    // Queued, so that the window draws itself for the expose before the handler runs: a modal box
    // opened from inside the expose would leave the window blank until it is dismissed.
    QMetaObject::invokeMethod(
        this, [this] { FireFirstResize(); }, Qt::QueuedConnection);
}

void TForm::FireFirstResize() {
    if (m_resizeStarted || m_destroying) return;
    if (!isVisible()) return; // hidden meanwhile: the next show waits for its exposure again
    // The first size the shown window has counts as a resize, as every later change does.
    m_resizeStarted = true;
    m_onResize(static_cast<TObject*>(this));
}

void TForm::resizeEvent(QResizeEvent* event) {
    TWinControl::resizeEvent(event);
    if (m_resizeStarted && isVisible() && !m_destroying) m_onResize(static_cast<TObject*>(this));
}

void TForm::closeEvent(QCloseEvent* event) {
    event->accept();
    if (Application && Application->MainForm() == this) Application->Terminate();
}

void Free(TForm* form) {
    if (!form) return;
    form->BeforeDestruction();
    delete form;
}

} // namespace framework
