#pragma once
// The movie as the build wrote it, read back with the swf reader, with look-ups the tests share.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "swf/movie.h"

namespace movietest {

std::vector<std::uint8_t> builtMovieBytes();

class MovieIndex {
public:
    explicit MovieIndex(const swf::Movie& movie);

    const swf::Movie& movie() const { return m_movie; }
    // The definition tag of a character id, or null.
    const swf::Tag* definition(std::uint16_t id) const;
    // The exported name of a character id ("" when not exported).
    std::string exportName(std::uint16_t id) const;
    // The character id exported under `name` (0 when none).
    std::uint16_t exported(const std::string& name) const;
    // The definition of the character exported under `name`, as T, or null.
    template <class T> const T* exportedAs(const std::string& name) const
    {
        const swf::Tag* tag = definition(exported(name));
        return tag ? tag->as<T>() : nullptr;
    }
    const swf::DefineSprite* sprite(std::uint16_t id) const;

    // The PlaceObject2 tags of a timeline's first frame.
    static std::vector<const swf::PlaceObject2*> placements(const std::vector<swf::Tag>& tags);
    static const swf::PlaceObject2* placementNamed(const std::vector<swf::Tag>& tags,
                                                   const std::string& name);

    // Every action block of the movie, sprites and clip actions included.
    std::vector<const swf::Bytes*> actionBlocks() const;
    bool hasScripts() const;

private:
    const swf::Movie& m_movie;
    std::map<std::uint16_t, const swf::Tag*> m_definitions;
    std::map<std::uint16_t, std::string> m_exportNames;
};

} // namespace movietest
