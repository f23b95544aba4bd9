// The program's entry: no arguments are read; whatever happens, it returns 0.

#include "app/Unit1.h"
#include "framework/application.h"

int main(int, char** argv) {
    framework::TApplication application(argv[0]);
    try {
        player::registerPlayerClasses();
        framework::Application->Initialize();
        framework::Application->CreateForm(Form1);
        framework::Application->Run();
    } catch (const framework::Exception& error) {
        framework::Application->ShowException(error);
    } catch (...) {
        // Anything else shows as an empty message.
        framework::Application->ShowException(framework::Exception(""));
    }
    return 0;
}
