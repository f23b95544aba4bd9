#include "app/Unit1.h"

#include "framework/dialogs.h"
#include "framework/system.h"

TForm1* Form1 = nullptr;
platform::WNDPROC OldPlayerWndProc = nullptr;

namespace {

// Host texts are narrow; the player's are wide. Conversion goes through the local code page.
QString wide(const char* narrow) {
    return QString::fromLocal8Bit(narrow);
}

} // namespace

TForm1::TForm1(TComponent* Owner)
    : TForm(Owner) {
    LoadFormDescription();
#ifdef MOVIEHOST_VARIANT_FILE
    // A current directory the system cannot tell (deleted, or out of reach) names no folder: the
    // player is given no movie at all, never a path from the root.
    const std::string directory = framework::GetCurrentDir();
    const std::string path = directory.empty() ? std::string() : directory + "/xxx.swf";
    MySWF->SetMovie(wide(path.c_str()));
#endif
}

void TForm1::Button1Click(TObject*) {
    MySWF->SetVariable(wide("_level0.usernameInput.label.text"), wide("zarvelle"));
    MySWF->SetVariable(wide("_level0.passwordInput.label.text"), wide("zarvelle"));
}

void TForm1::FormCreate(TObject*) {
    InstallPlayerHook();
}

void TForm1::FormDestroy(TObject*) {
    RemovePlayerHook();
}

void TForm1::Button2Click(TObject*) {
    MySWF->TSetProperty(wide("_level0.usernameInput"), 7, wide("0"));
    MySWF->TSetProperty(wide("_level0.passwordInput"), 7, wide("0"));
}

void TForm1::Button3Click(TObject*) {
    MySWF->TSetProperty(wide("_level0.usernameInput"), 7, wide("1"));
    MySWF->TSetProperty(wide("_level0.passwordInput"), 7, wide("1"));
}

void TForm1::Button4Click(TObject*) {
    MySWF->TSetProperty(wide("_level0.usernameInput"), 6, wide("50"));
    MySWF->TSetProperty(wide("_level0.passwordInput"), 6, wide("50"));
}

void TForm1::MySWFFSCommand(TObject*, const QString& command, const QString&) {
    // Byte for byte: no case folding, no trimming, no prefix match.
    if (command.toLocal8Bit() == QByteArray("ShowMsg")) ShowSampleMessage();
}

void TForm1::FormResize(TObject*) {
#ifdef MOVIEHOST_VARIANT_FOCUS
    Panel1->SetFocus();
    MySWF->SetFocus();
#else
    Form1->MySWF->SetWidth(Form1->Panel1->Width());
    Form1->MySWF->SetHeight(Form1->Panel1->Height());
#ifdef MOVIEHOST_VARIANT_FILE
    framework::ShowMessage(QString::asprintf("%i", Form1->MySWF->Width()));
#endif
#endif
}

void TForm1::InstallPlayerHook() {
    const platform::HWND window = MySWF->Handle();
    OldPlayerWndProc = platform::procedureFromLong(platform::SetWindowLongPtr(
        window, platform::GWL_WNDPROC, platform::longFromProcedure(PlayerWndProc)));
}

void TForm1::RemovePlayerHook() {
    platform::SetWindowLongPtr(MySWF->Handle(), platform::GWL_WNDPROC,
                               platform::longFromProcedure(OldPlayerWndProc));
}

void TForm1::ShowSampleMessage() {
    framework::ShowMessage(wide("Flash Sample :: Zarvelle Inc."));
}

platform::LRESULT PlayerWndProc(platform::HWND window, platform::UINT message,
                                platform::WPARAM wParam, platform::LPARAM lParam) {
    if (message == platform::WM_RBUTTONDOWN) return 0;
    return platform::CallWindowProc(OldPlayerWndProc, window, message, wParam, lParam);
}
