#pragma once
// The player's settings, written once. Everything that knows about them expands this list: the
// settings block's slots and codec (controldata), the published player interface with its dispatch
// identifiers and dispatch table (platform), and the component's settings, persistence and
// accessors (component). Macros only: any layer may include it without linking anything.
//
// One row per value of the settings block, in the order the block stores them: a row's place in
// the list is its slot. Each kind of row has its own macro, so an expansion picks the kinds it
// needs and passes PLAYER_SETTING_SKIP for the others:
//
//   TEXT(Name, dispatch id, member, player's default, accessors)
//   FLAG(Name, dispatch id, member, player's default, accessors, word stored for true)
//   OBJECT(Name, dispatch id)  an interface pointer; the block only ever stores "no object"
//   COPY(Name, Of)             a second copy of the text setting Of, with no property of its own
//
// `Name` is the published name (of the property, the dispatch identifier and the Setting),
// `member` the field of the component's settings. `accessors` says how the component's get_ and
// put_ behave: Stored (they read and write the kept value), View (the same, and the view is
// drawn again), Custom (written by hand in the component, because they reach the movie).

#define PLAYER_SETTINGS(TEXT, FLAG, OBJECT, COPY)                                                  \
    TEXT(FlashVars, 170, flashVars, u"", Stored)                                                   \
    TEXT(Movie, 102, movie, u"", Custom)                                                           \
    COPY(MovieCopy, Movie) /* readers take Movie */                                                \
    TEXT(WMode, 133, wmode, u"Window", View)                                                       \
    FLAG(Playing, 125, playing, true, Custom, 0xFFFF)                                              \
    FLAG(Loop, 106, loop, true, Custom, 0xFFFF)                                                    \
    TEXT(Quality2, 141, quality2, u"High", View)                                                   \
    TEXT(SAlign, 134, salign, u"", View)                                                           \
    FLAG(Menu, 135, menu, true, View, 0xFFFF)                                                      \
    TEXT(Base, 136, base, u"", Stored)                                                             \
    TEXT(AllowScriptAccess, 171, allowScriptAccess, u"sameDomain", Stored)                         \
    TEXT(Scale, 137, scale, u"ShowAll", View)                                                      \
    FLAG(DeviceFont, 138, deviceFont, false, Stored, 0xFFFF)                                       \
    FLAG(EmbedMovie, 139, embedMovie, false, Stored, 0xFFFF)                                       \
    TEXT(BGColor, 140, bgColor, u"", View)                                                         \
    TEXT(SWRemote, 159, swRemote, u"", Stored)                                                     \
    TEXT(MovieData, 190, movieData, u"", Stored)                                                   \
    OBJECT(InlineData, 191)                                                                        \
    FLAG(SeamlessTabbing, 192, seamlessTabbing, true, Stored, 0x0001) /* the player stores 1 */

// Stands for the kinds of rows an expansion leaves out.
#define PLAYER_SETTING_SKIP(...)
