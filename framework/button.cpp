/*
 * Wraps a QPushButton in a control and keeps the two in step. Caption, size and font changes go
 * down to the child, and its clicks come back as OnClick with the control, not the inner button,
 * as sender.
 */
#include "framework/button.h"

#include <QEvent>
#include <QPushButton>
#include <QResizeEvent>

namespace framework {

TButton::TButton(QWidget* parent)
    : TWinControl(parent)
    , m_button(new QPushButton(this)) {
    m_button->setAutoDefault(false);
    setFocusProxy(m_button);
    setFocusPolicy(Qt::StrongFocus);
    // The handler is read at click time, so rebinding needs no new connection.
    connect(m_button, &QPushButton::clicked, this,
            [this] { m_onClick(static_cast<TObject*>(this)); });
}

void TButton::Click() {
    m_button->click();
}

QWidget* TButton::FocusWidget() {
    return m_button;
}

EventBinding TButton::BindEvent(const std::string& name, const EventHandler& handler) {
    if (name != "OnClick") return TWinControl::BindEvent(name, handler);
    // A handler with other parameters is refused and the earlier binding stays.
    if (!handler.takes({QMetaType::fromType<TObject*>()})) return EventBinding::WrongParameters;
    m_onClick = handler;
    return EventBinding::Bound;
}

void TButton::CaptionChanged() {
    m_button->setText(Caption());
}

void TButton::resizeEvent(QResizeEvent* event) {
    TWinControl::resizeEvent(event);
    m_button->setGeometry(rect());
}

void TButton::changeEvent(QEvent* event) {
    TWinControl::changeEvent(event);
    if (event->type() == QEvent::FontChange) m_button->setFont(font());
}

} // namespace framework
