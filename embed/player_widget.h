#pragma once
// moviehost::PlayerWidget: the moviehost movie player as a plain Qt widget.
//
// The widget hosts the same player component the moviehost programs use, found at run time in
// the registry of the installation it was linked from (<libdir>/moviehost/registry, or the folder
// named by MOVIEHOST_REGISTRY). When the component cannot be made, the widget stays empty:
// isPlayerAvailable() is false, errorString() says why (the same line goes to standard error),
// and every call answers false or nothing.
//
// Movies are read in the background: a load announces readyStateChanged(0) at once; the movie is
// read, and its first frame run and drawn, on a thread of the player's own, and once it is in
// place come progress(100), readyStateChanged(3) and readyStateChanged(4), on the event loop. A
// movie that cannot be read leaves the ready state at 0. Scripting calls made earlier wait for
// the load to finish.
//
// Paths name timelines and clips as movies do ("_level0", "_level0.clip", "/clip"); frames are
// counted from 0. Texts travel as the movie shows them: numbers and flags as their text.

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <memory>

#if defined(MOVIEHOST_PLAYER_WIDGET_LIBRARY)
#define MOVIEHOST_PLAYER_WIDGET_EXPORT Q_DECL_EXPORT
#else
#define MOVIEHOST_PLAYER_WIDGET_EXPORT Q_DECL_IMPORT
#endif

namespace moviehost {

class MOVIEHOST_PLAYER_WIDGET_EXPORT PlayerWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int readyState READ readyState NOTIFY readyStateChanged)
    Q_PROPERTY(int totalFrames READ totalFrames)
    Q_PROPERTY(int currentFrame READ currentFrame)
    Q_PROPERTY(int percentLoaded READ percentLoaded NOTIFY progress)

    // The player's settings, as a settings block stores them and the player publishes them.
    // `movie` is the file shown (put it to load that file; relative paths start from `base`).
    Q_PROPERTY(QString flashVars READ flashVars WRITE setFlashVars)
    Q_PROPERTY(QString movie READ movie WRITE setMovie)
    Q_PROPERTY(QString wmode READ wmode WRITE setWmode)
    Q_PROPERTY(bool playing READ playing WRITE setPlaying)
    Q_PROPERTY(bool loop READ loop WRITE setLoop)
    Q_PROPERTY(QString quality2 READ quality2 WRITE setQuality2)
    Q_PROPERTY(QString salign READ salign WRITE setSalign)
    Q_PROPERTY(bool menu READ menu WRITE setMenu)
    Q_PROPERTY(QString base READ base WRITE setBase)
    Q_PROPERTY(QString allowScriptAccess READ allowScriptAccess WRITE setAllowScriptAccess)
    Q_PROPERTY(QString scale READ scale WRITE setScale)
    Q_PROPERTY(bool deviceFont READ deviceFont WRITE setDeviceFont)
    Q_PROPERTY(bool embedMovie READ embedMovie WRITE setEmbedMovie)
    Q_PROPERTY(QString bgColor READ bgColor WRITE setBgColor)
    Q_PROPERTY(QString swRemote READ swRemote WRITE setSwRemote)
    Q_PROPERTY(QString movieData READ movieData WRITE setMovieData)
    Q_PROPERTY(bool seamlessTabbing READ seamlessTabbing WRITE setSeamlessTabbing)

public:
    // The values of readyState.
    enum ReadyState { Loading = 0, Interactive = 3, Complete = 4 };
    Q_ENUM(ReadyState)

    explicit PlayerWidget(QWidget* parent = nullptr);
    ~PlayerWidget() override;

    bool isPlayerAvailable() const;
    // Why the player is not available; empty when it is.
    QString errorString() const;

    // Shows the movie in the file (false when it is not a readable file) or in the bytes (false
    // when they are more than the player takes). Either replaces the movie shown.
    bool loadFile(const QString& path);
    bool loadData(const QByteArray& movie);

    int readyState() const;
    int totalFrames() const;
    int currentFrame() const; // -1 without a movie
    int percentLoaded() const;

    // Scripting. The setters answer false when no movie is loaded or the path names nothing; the
    // getters answer a null text then and set *ok to false.
    bool setVariable(const QString& name, const QString& value);
    QString getVariable(const QString& name, bool* ok = nullptr) const;
    // A clip's property by its number (0 _x, 1 _y, 2 _xscale, 3 _yscale, 4 _currentframe,
    // 5 _totalframes, 6 _alpha, 7 _visible, 8 _width, 9 _height, 10 _rotation, 11 _target,
    // 12 _framesloaded, 13 _name, ...), as the movie's own scripts number them.
    bool setProperty(const QString& target, int property, const QString& value);
    QString getProperty(const QString& target, int property, bool* ok = nullptr) const;
    using QObject::setProperty; // the Qt properties stay reachable by name
    // Runs the actions of a frame (or labelled frame) of a clip without moving its playhead.
    bool callFrame(const QString& target, int frame);
    bool callLabel(const QString& target, const QString& label);

    QString flashVars() const;
    void setFlashVars(const QString& value);
    QString movie() const;
    void setMovie(const QString& value);
    QString wmode() const;
    void setWmode(const QString& value);
    bool playing() const;
    void setPlaying(bool value);
    bool loop() const;
    void setLoop(bool value);
    QString quality2() const;
    void setQuality2(const QString& value);
    QString salign() const;
    void setSalign(const QString& value);
    bool menu() const;
    void setMenu(bool value);
    QString base() const;
    void setBase(const QString& value);
    QString allowScriptAccess() const;
    void setAllowScriptAccess(const QString& value);
    QString scale() const;
    void setScale(const QString& value);
    bool deviceFont() const;
    void setDeviceFont(bool value);
    bool embedMovie() const;
    void setEmbedMovie(bool value);
    QString bgColor() const;
    void setBgColor(const QString& value);
    QString swRemote() const;
    void setSwRemote(const QString& value);
    QString movieData() const;
    void setMovieData(const QString& value);
    bool seamlessTabbing() const;
    void setSeamlessTabbing(bool value);

public Q_SLOTS:
    void play();
    void stop();
    void rewind();
    // The main timeline's frame; false when there is no such frame.
    bool gotoFrame(int frame);

Q_SIGNALS:
    // The movie's fscommand (and getURL("FSCommand:...")) calls.
    void fsCommand(const QString& command, const QString& arguments);
    void readyStateChanged(int state);
    void progress(int percentDone);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Host;
    std::unique_ptr<Host> m_host;
};

} // namespace moviehost
