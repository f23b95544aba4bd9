#include "framework/dialogs.h"

#include "framework/application.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace framework {

namespace {

// A message box that wraps its text at half the screen width and sits in the screen's centre.
// QMessageBox would wrap at a fixed limit of its own; fixing the label's width to the text's
// natural width (or half the screen, when wider) makes its own sizing agree.
class LibraryMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    // Ctrl+C copies the box as text, as the system's message boxes do (Qt does it only on one
    // platform): title, text and buttons between separator lines.
    void keyPressEvent(QKeyEvent* event) override {
        if (event != QKeySequence::Copy) {
            QMessageBox::keyPressEvent(event);
            return;
        }
        const QString separator = QStringLiteral("---------------------------\n");
        QString buttonTexts;
        for (QAbstractButton* button : buttons())
            buttonTexts += button->text().remove(QLatin1Char('&')) + QStringLiteral("   ");
        QGuiApplication::clipboard()->setText(separator + windowTitle() + QLatin1Char('\n') +
                                              separator + text() + QLatin1Char('\n') + separator +
                                              buttonTexts + QLatin1Char('\n') + separator);
        event->accept();
    }

    void showEvent(QShowEvent* event) override {
        fitToScreen();
        QMessageBox::showEvent(event);
        fitToScreen();
    }

private:
    void fitToScreen() {
        const QRect screenArea = screen()->availableGeometry();
        if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            label->setWordWrap(false);
            label->setMinimumWidth(0);
            label->setMaximumWidth(QWIDGETSIZE_MAX);
            const int natural = label->sizeHint().width();
            const int limit = screenArea.width() / 2;
            label->setWordWrap(natural > limit);
            label->setFixedWidth(std::min(natural, limit));
        }
        if (layout()) layout()->activate();
        setFixedSize(sizeHint());
        move(screenArea.center() - QPoint(width() / 2, height() / 2));
    }
};

int runBox(QMessageBox::Icon icon, const QString& title, const QString& text,
           QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
           QMessageBox::StandardButton escapeButton) {
    LibraryMessageBox box(icon, title, text, buttons);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(escapeButton);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec();
}

QString applicationTitle() {
    return Application ? Application->Title() : QString();
}

} // namespace

void ShowMessage(const QString& text) {
    runBox(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok, QMessageBox::Ok,
           QMessageBox::Ok);
}

void ShowErrorMessage(const QString& text) {
    runBox(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok, QMessageBox::Ok,
           QMessageBox::Ok);
}

QString errorDisplayText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
    return message;
}

AssertionAnswer ShowAssertionFailure(const QString& check) {
    const int answer = runBox(QMessageBox::Warning, QStringLiteral("_ASSERTE: "), check,
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                              QMessageBox::Yes, QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) return AssertionAnswer::Yes;
    if (answer == QMessageBox::No) return AssertionAnswer::No;
    return AssertionAnswer::Cancel;
}

} // namespace framework
