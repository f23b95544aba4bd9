#pragma once
// The library's message boxes: modal, centred on the screen, titled with the application title,
// text wrapped at half the screen width, one OK button that is both default and cancel.

#include <QString>

namespace framework {

// The plain box: no icon.
void ShowMessage(const QString& text);
// The error box of the standard error display: the stop icon.
void ShowErrorMessage(const QString& text);
// The text the error display shows for an exception message: a full stop is added when the
// message is not empty and its last character sorts after ".".
QString errorDisplayText(const QString& message);

enum class AssertionAnswer { Yes, No, Cancel };
// The failed-check box of the other system's debug runtime: title "_ASSERTE: ", the check as
// its text, buttons Yes, No and Cancel.
AssertionAnswer ShowAssertionFailure(const QString& check);

} // namespace framework
