#pragma once
// TShockwaveFlash: the host's side of the movie player, a TOleControl for the component
// registered under the player's class identifier. The host uses its Movie property (put by
// dispatch identifier 102), SetVariable and TSetProperty (through the player interface, asked
// for at the first call), and its three events.

#include "framework/ole_control.h"
#include "platform/player_interface.h"

#include <QString>

namespace player {

using framework::TObject;

class TShockwaveFlash : public framework::TOleControl {
    Q_OBJECT
    Q_PROPERTY(QString Movie READ Movie WRITE SetMovie)

public:
    explicit TShockwaveFlash(QWidget* parent);
    ~TShockwaveFlash() override;

    QString Movie();
    void SetMovie(const QString& path);

    // The status results are the player's answer; the host ignores them. While the player
    // interface is missing, a failed-check box asks what to do: Yes raises EOleException, No and
    // Cancel make the call do nothing.
    platform::Status SetVariable(const QString& name, const QString& value);
    platform::Status TSetProperty(const QString& target, int property, const QString& value);

    framework::EventBinding BindEvent(const std::string& name,
                                      const framework::EventHandler& handler) override;

protected:
    void InvokeEvent(platform::DispId event, std::span<const platform::Variant> arguments) override;

private:
    // The player interface, asked for again at every call until it is there.
    platform::IShockwaveFlash* ControlInterface();

    platform::ComPtr<platform::IShockwaveFlash> m_interface;
    framework::EventHandler m_onReadyStateChange;
    framework::EventHandler m_onProgress;
    framework::EventHandler m_onFSCommand;
};

// Makes the class known to the form reader by the name form descriptions use.
void registerPlayerClasses();

} // namespace player
