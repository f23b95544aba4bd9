#pragma once
// The container's calls into a running movie by path (SetVariable, GetVariable, TSetProperty,
// TGetProperty, TGotoFrame, TGotoLabel, TCallFrame, TCallLabel, TPlay, TStopPlay). The player
// answers them, with the script host reading and writing variables; the player component reaches
// them through this, so its own logic is tested over a stand-in. Texts are UTF-8; frames count
// from 0, as the container numbers them. Each returns false, or nothing, when the path names
// nothing; the effects, frame actions included, have taken place when a call returns.

#include <optional>
#include <string>
#include <string_view>

namespace display {

class HostCalls {
public:
    virtual ~HostCalls() = default;

    virtual bool setVariable(std::string_view path, std::string_view value) = 0;
    virtual std::optional<std::string> getVariable(std::string_view path) = 0;
    virtual bool setProperty(std::string_view targetPath, int propertyIndex,
                             std::string_view value) = 0;
    virtual std::optional<std::string> getProperty(std::string_view targetPath,
                                                   int propertyIndex) = 0;

    // Timelines by path: goto (which stops the clip), calling a frame's actions in place, play
    // and stop.
    virtual bool gotoFrameOf(std::string_view targetPath, int frame) = 0;
    virtual bool gotoLabelOf(std::string_view targetPath, std::string_view label) = 0;
    virtual bool callFrameOf(std::string_view targetPath, int frame) = 0;
    virtual bool callLabelOf(std::string_view targetPath, std::string_view label) = 0;
    virtual bool playTarget(std::string_view targetPath) = 0;
    virtual bool stopTarget(std::string_view targetPath) = 0;
};

} // namespace display
