/*
 * Loads the built movie's bytes and answers look-ups over a parsed movie. The MovieIndex
 * constructor makes one pass over the top-level tags and fills two maps, character id to defining
 * tag and character id to export name, which the look-ups by id or name then read. Placements and
 * action blocks are gathered afresh from the tags on each call. The index keeps a reference to the
 * movie and hands out pointers into it, so the movie must outlive both and its tag lists must stay
 * unchanged.
 */
#include "tests/movie/movie_file.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace movietest {
namespace {

// The check for an id member is made at compile time for each body type. A body without one yields
// 0, which the constructor takes as "defines nothing".
std::uint16_t definedId(const swf::Tag& tag)
{
    return swf::visitBody(
        tag.body, [](const auto& body) -> std::uint16_t {
            if constexpr (requires { body.id; }) return body.id;
            else return 0;
        });
}

void collectActions(const std::vector<swf::Tag>& tags, std::vector<const swf::Bytes*>& out)
{
    for (const swf::Tag& tag : tags) {
        if (auto* a = tag.as<swf::DoAction>()) out.push_back(&a->actions);
        if (auto* a = tag.as<swf::DoInitAction>()) out.push_back(&a->actions);
        if (auto* p = tag.as<swf::PlaceObject2>(); p && p->clipActions)
            for (const auto& record : p->clipActions->records) out.push_back(&record.actions);
        // A sprite carries its own tag list, so its blocks come out at the point where the sprite
        // stands in its parent's list.
        if (auto* s = tag.as<swf::DefineSprite>()) collectActions(s->tags, out);
    }
}

} // namespace

std::vector<std::uint8_t> builtMovieBytes()
{
    const std::string path = std::string(MOVIEHOST_BINARY_DIR) + "/resources/movie/xxx.swf";
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("the build has not written " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

MovieIndex::MovieIndex(const swf::Movie& movie) : m_movie(movie)
{
    for (const swf::Tag& tag : movie.tags) {
        if (auto* exports = tag.as<swf::ExportAssets>()) {
            for (const auto& asset : exports->assets) m_exportNames[asset.characterId] = asset.name;
        } else if (tag.as<swf::DoInitAction>() == nullptr && tag.as<swf::PlaceObject2>() == nullptr) {
            // Skipping id 0 keeps it free as the not-found answer of exported(), since
            // definition(0) is then null.
            if (const std::uint16_t id = definedId(tag)) m_definitions[id] = &tag;
        }
    }
}

const swf::Tag* MovieIndex::definition(std::uint16_t id) const
{
    const auto found = m_definitions.find(id);
    return found == m_definitions.end() ? nullptr : found->second;
}

std::string MovieIndex::exportName(std::uint16_t id) const
{
    const auto found = m_exportNames.find(id);
    return found == m_exportNames.end() ? std::string() : found->second;
}

std::uint16_t MovieIndex::exported(const std::string& name) const
{
    // The map is ordered by id, so if two characters share a name the lower id wins.
    for (const auto& [id, exportName] : m_exportNames)
        if (exportName == name) return id;
    return 0;
}

const swf::DefineSprite* MovieIndex::sprite(std::uint16_t id) const
{
    const swf::Tag* tag = definition(id);
    return tag ? tag->as<swf::DefineSprite>() : nullptr;
}

std::vector<const swf::PlaceObject2*> MovieIndex::placements(const std::vector<swf::Tag>& tags)
{
    std::vector<const swf::PlaceObject2*> result;
    for (const swf::Tag& tag : tags) {
        if (tag.tagCode() == swf::TagCode::ShowFrame) break;
        if (auto* p = tag.as<swf::PlaceObject2>()) result.push_back(p);
    }
    return result;
}

const swf::PlaceObject2* MovieIndex::placementNamed(const std::vector<swf::Tag>& tags,
                                                    const std::string& name)
{
    for (const swf::PlaceObject2* p : placements(tags))
        if (p->name == name) return p;
    return nullptr;
}

std::vector<const swf::Bytes*> MovieIndex::actionBlocks() const
{
    std::vector<const swf::Bytes*> blocks;
    collectActions(m_movie.tags, blocks);
    return blocks;
}

bool MovieIndex::hasScripts() const
{
    return !actionBlocks().empty();
}

} // namespace movietest
