#pragma once
// The main window: the player above a row of buttons. The layout comes from the form
// description "TFORM1"; the build selects one of three variants:
//   MOVIEHOST_VARIANT_FILE      the player loads xxx.swf from the current directory and the
//                               window shows the player's width at every resize;
//   MOVIEHOST_VARIANT_EMBEDDED  the movie travels inside the player's stored settings;
//   MOVIEHOST_VARIANT_FOCUS     as embedded, with a fifth button and focus moves on resize.

#include "framework/button.h"
#include "framework/form.h"
#include "framework/panel.h"
#include "platform/window.h"
#include "host/shockwave_flash.h"

using framework::TButton;
using framework::TComponent;
using framework::TObject;
using framework::TPanel;
using player::TShockwaveFlash;

class TForm1 : public framework::TForm {
    Q_OBJECT
    Q_PROPERTY(player::TShockwaveFlash* MySWF MEMBER MySWF)
    Q_PROPERTY(framework::TPanel* Panel2 MEMBER Panel2)
    Q_PROPERTY(framework::TButton* Button1 MEMBER Button1)
    Q_PROPERTY(framework::TPanel* Panel1 MEMBER Panel1)
    Q_PROPERTY(framework::TButton* Button2 MEMBER Button2)
    Q_PROPERTY(framework::TButton* Button3 MEMBER Button3)
    Q_PROPERTY(framework::TButton* Button4 MEMBER Button4)
#ifdef MOVIEHOST_VARIANT_FOCUS
    Q_PROPERTY(framework::TButton* Button5 MEMBER Button5)
#endif

public:
    TShockwaveFlash* MySWF = nullptr;
    TPanel* Panel2 = nullptr;
    TButton* Button1 = nullptr;
    TPanel* Panel1 = nullptr;
    TButton* Button2 = nullptr;
    TButton* Button3 = nullptr;
    TButton* Button4 = nullptr;
#ifdef MOVIEHOST_VARIANT_FOCUS
    TButton* Button5 = nullptr;
#endif

    Q_INVOKABLE void Button1Click(TObject* Sender);
    Q_INVOKABLE void FormCreate(TObject* Sender);
    Q_INVOKABLE void FormDestroy(TObject* Sender);
    Q_INVOKABLE void Button2Click(TObject* Sender);
    Q_INVOKABLE void Button3Click(TObject* Sender);
    Q_INVOKABLE void Button4Click(TObject* Sender);
    Q_INVOKABLE void MySWFFSCommand(TObject* Sender, const QString& command, const QString& args);
    Q_INVOKABLE void FormResize(TObject* Sender);

    explicit TForm1(TComponent* Owner);

private:
    void InstallPlayerHook();
    void RemovePlayerHook();
    void ShowSampleMessage();
};

// The one main window; valid from before its constructor runs.
extern TForm1* Form1;
// The player window's procedure from before the right-button filter was installed.
extern platform::WNDPROC OldPlayerWndProc;

platform::LRESULT PlayerWndProc(platform::HWND window, platform::UINT message,
                                platform::WPARAM wParam, platform::LPARAM lParam);
