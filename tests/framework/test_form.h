#pragma once
// A form class for the library's tests: its description comes from the text the test sets in
// `TestForm::nextDescription`; its handlers record what they were called with.

#include "framework/button.h"
#include "framework/exceptions.h"
#include "framework/form.h"
#include "framework/panel.h"

#include <QByteArray>
#include <QStringList>
#include <QWindow>

class TestForm : public framework::TForm {
    Q_OBJECT
    Q_PROPERTY(framework::TPanel* Bottom MEMBER Bottom)
    Q_PROPERTY(framework::TPanel* Client MEMBER Client)
    Q_PROPERTY(framework::TButton* First MEMBER First)
    Q_PROPERTY(framework::TButton* Second MEMBER Second)
    Q_PROPERTY(framework::TPanel* Inner MEMBER Inner)

public:
    static inline QByteArray nextDescription;
    // Set to make the constructor body fail after the description was read.
    static inline bool failInConstructor = false;
    // What Application's reference held while the constructor body ran.
    static inline TestForm** referenceToCheck = nullptr;
    static inline TestForm* referenceSeenInConstructor = nullptr;

    framework::TPanel* Bottom = nullptr;
    framework::TPanel* Client = nullptr;
    framework::TButton* First = nullptr;
    framework::TButton* Second = nullptr;
    framework::TPanel* Inner = nullptr;

    QStringList calls;
    QSize sizeAtResize;
    bool exposedAtResize = false; // the window was on the screen when OnResize ran
    bool throwOnClick = false;
    bool visibleAtDestroy = true;

    explicit TestForm(framework::TComponent* owner)
        : TForm(owner) {
        if (referenceToCheck) referenceSeenInConstructor = *referenceToCheck;
        LoadFormDescription(nextDescription);
        if (failInConstructor) throw framework::Exception("constructor failed");
    }

    Q_INVOKABLE void FormCreate(framework::TObject* sender) { record("FormCreate", sender); }
    Q_INVOKABLE void FormDestroy(framework::TObject* sender) {
        visibleAtDestroy = isVisible();
        record("FormDestroy", sender);
    }
    Q_INVOKABLE void FormResize(framework::TObject* sender) {
        sizeAtResize = size();
        exposedAtResize = windowHandle() && windowHandle()->isExposed();
        record("FormResize", sender);
    }
    Q_INVOKABLE void ButtonClick(framework::TObject* sender) {
        record("ButtonClick", sender);
        if (throwOnClick) throw framework::EOleError("Button failed");
    }
    Q_INVOKABLE void WrongHandler(int) {}

private:
    void record(const char* name, framework::TObject* sender) {
        calls << QString::fromLatin1(name) + QLatin1Char(':') +
                     (sender ? sender->objectName() : QString());
    }
};
