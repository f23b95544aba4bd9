#pragma once
// The application object: opens the component layer, creates the forms, runs the event loop and
// owns the standard error display. One exists per program, reached through `Application`.

#include "framework/exceptions.h"
#include "framework/form.h"

#include <QObject>
#include <QString>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

class QApplication;

namespace framework {

class TApplication : public QObject {
    Q_OBJECT

public:
    // Starts the toolkit with the program's name alone: the program's arguments never reach it.
    // Sets `Application`.
    explicit TApplication(const char* programPath);
    // Destroys the remaining forms (each firing OnDestroy), closes the toolkit and the
    // component layer.
    ~TApplication() override;

    // Opens the component layer for this thread in the single-threaded model.
    void Initialize();

    // Creates a form of class T into `reference`. The reference holds the new object before its
    // constructor runs, so the constructor and every handler can use it; it is emptied again
    // when construction fails. OnCreate fires after the constructor. The first form created is
    // the main form.
    template <class T> void CreateForm(T*& reference) {
        void* storage = ::operator new(sizeof(T));
        reference = static_cast<T*>(storage);
        T* form = nullptr;
        try {
            form = ::new (storage) T(this);
        } catch (...) {
            reference = nullptr;
            ::operator delete(storage);
            throw;
        }
        if (!m_mainForm) m_mainForm = form;
        form->AfterConstruction();
    }

    // Shows the main form and processes events until it closes.
    void Run();
    // Ends the event loop.
    void Terminate();

    TForm* MainForm() const { return m_mainForm; }
    // The program file's name without directory, cut at the first ".", everything after the
    // first character in lower case.
    QString Title() const { return m_title; }
    // The standard error display: a stop-icon box titled with Title, text the message with a
    // full stop added when the message does not end in one (or in anything sorting before it).
    void ShowException(const Exception& error);

    void AddForm(TForm* form);
    void RemoveForm(TForm* form);

private:
    // Reads the font configuration while the toolkit starts; first, so it starts first.
    std::jthread m_fontConfiguration;
    // QApplication keeps references to its argument count and vector for its whole life.
    std::string m_programPath;
    int m_argc = 1;
    char* m_argv[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> m_qt;
    QString m_title;
    bool m_apartmentOpen = false;
    TForm* m_mainForm = nullptr;
    std::vector<TForm*> m_forms;
};

// The one application object, while it exists.
extern TApplication* Application;

// The Title rule, for any program path.
QString titleFromProgramPath(const QString& programPath);

} // namespace framework
