/*
 * Turns a parsed SWF movie into the Library that the player draws and runs from. buildLibrary
 * makes the Library, gives it the movie and lets a LibraryBuilder walk the tags once, in file
 * order. Control tags become frame changes of a timeline, while definition tags on the main
 * timeline become shared, typed characters stored by id. Texts and bitmap fills look up their
 * characters as they are built, so what they refer to has to come earlier in the tags. Bitmaps are
 * only measured and charged to a pixel budget here; decoding runs later through a stored function.
 */
#include "engine/display/library.h"

#include "base/text.h"
#include "engine/display/shape_builder.h"
#include "swf/bitmap.h"
#include "swf/movie.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>

namespace display {

namespace {

Rgba convertColor(const swf::Rgba& c) {
    return {c.r, c.g, c.b, c.a};
}

// Units stay as they are in the movie (twips); only the number type changes.
Rect convertRect(const swf::Rect& r) {
    return {double(r.xMin), double(r.yMin), double(r.xMax), double(r.yMax)};
}

Matrix convertMatrix(const swf::Matrix& m) {
    return {m.a(), m.b(), m.c(), m.d(), double(m.translateX), double(m.translateY)};
}

// Multipliers are fixed-point with 256 as one, so 128 becomes 0.5 and 256 becomes 1.0. The added
// amounts are plain colour steps and are not scaled.
ColorTransform convertColorTransform(const swf::ColorTransform& c) {
    ColorTransform t;
    t.redMult = c.redMult / 256.0;
    t.greenMult = c.greenMult / 256.0;
    t.blueMult = c.blueMult / 256.0;
    t.alphaMult = c.alphaMult / 256.0;
    t.redAdd = c.redAdd;
    t.greenAdd = c.greenAdd;
    t.blueAdd = c.blueAdd;
    t.alphaAdd = c.alphaAdd;
    return t;
}

// Hands on the address and length of bytes that belong to the movie. The Library holds the movie
// for as long as it lives, which keeps such addresses valid.
ActionBytes bytesOf(const swf::Bytes& bytes) {
    return {bytes.data(), bytes.size()};
}

// Does the work of one buildLibrary call. It also keeps what is needed only while reading: the
// JPEG tables, the pixel count, and changeable handles to fonts and buttons that later tags
// complete.
class LibraryBuilder {
public:
    explicit LibraryBuilder(Library& library)
        : m_library(library) {}

    void build(const swf::Movie& movie) {
        m_library.version = movie.header.version;
        m_library.stage = convertRect(movie.header.frameSize);
        m_library.frameRate = movie.header.framesPerSecond();
        buildTimeline(movie.tags, m_library.root, true);
        // A movie always has a first frame to stand on, even an empty one.
        if (m_library.root.frames.empty()) m_library.root.frames.emplace_back();
        // The header may promise more frames than the tags deliver. With 10 declared and 3 found,
        // 7 empty frames are added so that the timeline has its declared length. Extra frames
        // found in the tags are kept, and a declared count above 16000 is ignored.
        const std::size_t declared = movie.header.frameCount;
        if (m_library.root.frames.size() < declared && declared <= 16000)
            m_library.root.frames.resize(declared);
    }

private:
    // Registers a character under its id. emplace leaves an existing entry alone, so the first
    // definition of an id stays in the library.
    template <class T> void define(std::uint16_t id, std::shared_ptr<const T> character) {
        m_library.characters.emplace(id, std::move(character));
    }

    std::shared_ptr<const BitmapDefinition> bitmap(std::uint16_t id) const {
        return m_library.find<BitmapDefinition>(id);
    }

    // The returned function holds a pointer to this builder, so it has to be used before the
    // builder is gone. It finds only bitmaps whose tags have already been read.
    BitmapLookup bitmapLookup() const {
        return [this](std::uint16_t id) { return bitmap(id); };
    }

    // Collects control tags into one pending frame and closes it at each ShowFrame. It serves the
    // main timeline and, through definitionTag, each sprite's own tags; definitions are taken up
    // only when isRoot is set.
    void buildTimeline(const std::vector<swf::Tag>& tags, SpriteDefinition& timeline, bool isRoot) {
        FrameDefinition frame;
        bool frameHasContent = false;
        for (const swf::Tag& tag : tags) {
            if (tag.tagCode() == swf::TagCode::ShowFrame) {
                timeline.frames.push_back(std::move(frame));
                // The moved-from frame has no dependable contents, so a new one is needed before
                // the next tag is added.
                frame = FrameDefinition{};
                frameHasContent = false;
                continue;
            }
            if (tag.tagCode() == swf::TagCode::End) break;
            // Control tags are tried first. Only they mark the frame as having content, so
            // definitions left after the last ShowFrame do not create an extra frame.
            if (controlTag(tag, frame, isRoot)) {
                frameHasContent = true;
                continue;
            }
            if (isRoot) definitionTag(tag);
        }
        // Tags after the last ShowFrame still belong to a frame that is shown.
        if (frameHasContent) timeline.frames.push_back(std::move(frame));
    }

    // Adds the tag to the frame and returns true if it belongs to a timeline. False sends it on to
    // definitionTag on the main timeline, and drops it inside a sprite. Changes are appended in
    // tag order, so a removal followed by a placement at the same depth stays in that order.
    bool controlTag(const swf::Tag& tag, FrameDefinition& frame, bool isRoot) {
        if (auto* p = tag.as<swf::PlaceObject>()) {
            FrameDefinition::Change change;
            change.placement.depth = p->depth;
            change.placement.characterId = p->characterId;
            change.placement.matrix = convertMatrix(p->matrix);
            if (p->colorTransform)
                change.placement.colorTransform = convertColorTransform(*p->colorTransform);
            frame.changes.push_back(std::move(change));
            return true;
        }
        if (auto* p = tag.as<swf::PlaceObject2>()) {
            FrameDefinition::Change change;
            Placement& placement = change.placement;
            placement.depth = p->depth;
            placement.move = p->move;
            placement.characterId = p->characterId;
            // In this tag most parts are optional. A part that is absent leaves the Placement's
            // default in place, so code that applies the change can tell "not given" from a given
            // value only as far as that default allows.
            if (p->matrix) placement.matrix = convertMatrix(*p->matrix);
            if (p->colorTransform)
                placement.colorTransform = convertColorTransform(*p->colorTransform);
            placement.ratio = p->ratio;
            placement.name = p->name;
            if (p->clipDepth) placement.clipDepth = *p->clipDepth;
            if (p->clipActions)
                for (const auto& record : p->clipActions->records)
                    placement.clipActions.push_back(
                        {record.events, record.keyCode, bytesOf(record.actions)});
            frame.changes.push_back(std::move(change));
            return true;
        }
        if (auto* r = tag.as<swf::RemoveObject>()) {
            FrameDefinition::Change change;
            change.remove = true;
            change.placement.depth = r->depth;
            frame.changes.push_back(std::move(change));
            return true;
        }
        if (auto* r = tag.as<swf::RemoveObject2>()) {
            FrameDefinition::Change change;
            change.remove = true;
            change.placement.depth = r->depth;
            frame.changes.push_back(std::move(change));
            return true;
        }
        if (auto* a = tag.as<swf::DoAction>()) {
            frame.actions.push_back(bytesOf(a->actions));
            return true;
        }
        if (auto* a = tag.as<swf::DoInitAction>()) {
            // Init actions belong to the main timeline only.
            if (isRoot) frame.initActions.push_back({a->spriteId, bytesOf(a->actions)});
            // In a sprite this returns false, so the tag is neither stored nor counted as frame
            // content.
            return isRoot;
        }
        if (auto* l = tag.as<swf::FrameLabel>()) {
            // The first non-empty label of a frame wins; later ones in the same frame are ignored.
            if (frame.label.empty()) frame.label = l->name;
            return true;
        }
        return false;
    }

    // Builds one character, or updates library-wide settings, from a main timeline tag. Tags of
    // other kinds fall through the whole chain without effect.
    void definitionTag(const swf::Tag& tag) {
        if (auto* s = tag.as<swf::DefineShape>()) {
            auto shape = std::make_shared<ShapeDefinition>(
                buildShape(s->shape, convertRect(s->bounds), bitmapLookup()));
            define<ShapeDefinition>(s->id, std::move(shape));
        } else if (auto* m = tag.as<swf::DefineMorphShape>()) {
            auto morph = std::make_shared<MorphShapeDefinition>();
            morph->startBounds = convertRect(m->startBounds);
            morph->endBounds = convertRect(m->endBounds);
            // The morph refers back to its tag instead of copying the shape data, so it depends on
            // the movie staying alive.
            morph->source = m;
            for (const auto& fill : m->fills)
                if (swf::isBitmap(fill.type)) morph->bitmaps[fill.bitmapId] = bitmap(fill.bitmapId);
            define<MorphShapeDefinition>(m->id, std::move(morph));
        } else if (auto* s = tag.as<swf::DefineSprite>()) {
            auto sprite = std::make_shared<SpriteDefinition>();
            // The sprite is registered only after its timeline is complete. Like the root, it gets
            // one empty frame if its tags yield none.
            buildTimeline(s->tags, *sprite, false);
            if (sprite->frames.empty()) sprite->frames.emplace_back();
            define<SpriteDefinition>(s->id, std::move(sprite));
        } else if (auto* b = tag.as<swf::DefineButton>()) {
            auto button = std::make_shared<ButtonDefinition>();
            addButtonRecords(*button, b->records);
            // This older tag carries a single action block without conditions. It is stored as a
            // release over the button with no key, so both button kinds can be run from the same
            // action list.
            button->actions.push_back({swf::CondOverDownToOverUp, 0, bytesOf(b->actions)});
            // The same object is kept here in changeable form, because a DefineButtonCxform for it
            // can only come afterwards.
            m_buttons[b->id] = button;
            define<ButtonDefinition>(b->id, button);
        } else if (auto* b = tag.as<swf::DefineButton2>()) {
            auto button = std::make_shared<ButtonDefinition>();
            button->trackAsMenu = b->trackAsMenu();
            addButtonRecords(*button, b->records);
            for (const auto& action : b->actions)
                button->actions.push_back(
                    {action.conditions, action.keyCode(), bytesOf(action.actions)});
            define<ButtonDefinition>(b->id, std::move(button));
        } else if (auto* c = tag.as<swf::DefineButtonCxform>()) {
            auto it = m_buttons.find(c->buttonId);
            // Replaces the transform of every record in the button. Only buttons from DefineButton
            // are in m_buttons; those from DefineButton2 bring a transform with each record.
            if (it != m_buttons.end())
                for (auto& record : it->second->records)
                    record.colorTransform = convertColorTransform(c->colorTransform);
        } else if (auto* f = tag.as<swf::DefineFont>()) {
            auto font = std::make_shared<FontDefinition>();
            for (const auto& glyph : f->glyphs)
                font->glyphs.push_back(buildGlyph(glyph));
            // At this point the font has glyphs but no name or codes. A later DefineFontInfo fills
            // them in through this handle, and texts that already refer to the font see the change
            // because they share the object.
            m_fonts[f->id] = font;
            define<FontDefinition>(f->id, font);
        } else if (auto* info = tag.as<swf::DefineFontInfo>()) {
            auto it = m_fonts.find(info->fontId);
            if (it != m_fonts.end()) {
                it->second->name = info->name;
                it->second->bold = info->flags & 0x01;
                it->second->italic = info->flags & 0x02;
                it->second->codes = info->codes;
                // Codes run parallel to glyphs: codes[i] belongs to glyphs[i]. Resizing keeps that
                // true, so 50 glyphs with 48 codes get two zero codes, and surplus codes are cut.
                // glyphFor can then never return an index past the glyphs.
                it->second->codes.resize(it->second->glyphs.size(), 0);
            }
        } else if (auto* f = tag.as<swf::DefineFont2>()) {
            auto font = std::make_shared<FontDefinition>();
            font->name = f->name;
            font->bold = f->flags & swf::FontBold;
            font->italic = f->flags & swf::FontItalic;
            for (const auto& glyph : f->glyphs)
                font->glyphs.push_back(buildGlyph(glyph));
            font->codes = f->codes;
            font->codes.resize(font->glyphs.size(), 0);
            if (f->layout) {
                font->ascent = f->layout->ascent;
                font->descent = f->layout->descent;
                font->leading = f->layout->leading;
                for (auto advance : f->layout->advances)
                    font->advances.push_back(advance);
                // Advances also get one entry per glyph, but only when the font has a layout;
                // otherwise the list stays empty.
                font->advances.resize(font->glyphs.size(), 0);
            }
            define<FontDefinition>(f->id, std::move(font));
        } else if (auto* t = tag.as<swf::DefineText>()) {
            define<StaticTextDefinition>(t->id, buildStaticText(*t));
        } else if (auto* e = tag.as<swf::DefineEditText>()) {
            define<EditTextDefinition>(e->id, buildEditText(*e));
        } else if (auto* bits = tag.as<swf::DefineBits>()) {
            // Only a tag with the DefineBits code gets the shared tables put in front; the other
            // tag code read into this type supplies its own stream. The tables are copied in now,
            // so a JPEGTables tag affects only the images after it.
            auto jpeg = cleanedJpeg(bits->jpeg, tag.tagCode() == swf::TagCode::DefineBits);
            define<BitmapDefinition>(bits->id, admitBitmap(bits->id, jpegSize(*jpeg),
                                                           [jpeg] { return decodeJpeg(*jpeg); }));
        } else if (auto* j = tag.as<swf::JPEGTables>()) {
            m_jpegTables = j->data.toVector();
        } else if (auto* bits = tag.as<swf::DefineBitsJPEG3>()) {
            auto jpeg = cleanedJpeg(bits->jpeg, false);
            // The decoder runs later and reads the tag through a plain pointer. Holding the movie
            // inside the decoder keeps that pointer valid even if the bitmap outlives the Library.
            auto movie = m_library.movie; // keeps the tag's alpha data alive
            define<BitmapDefinition>(bits->id,
                                     admitBitmap(bits->id, jpegSize(*jpeg), [jpeg, movie, bits] {
                                         return withAlpha(decodeJpeg(*jpeg), *bits);
                                     }));
        } else if (auto* bits = tag.as<swf::DefineBitsLossless>()) {
            const bool alpha = tag.tagCode() == swf::TagCode::DefineBitsLossless2;
            auto movie = m_library.movie; // keeps the tag's pixel data alive
            define<BitmapDefinition>(
                bits->id,
                admitBitmap(bits->id, QSize(bits->width, bits->height),
                            [movie, bits, alpha] { return decodeLossless(*bits, alpha); }));
        } else if (auto* e = tag.as<swf::ExportAssets>()) {
            for (const auto& asset : e->assets) {
                m_library.exports[asset.name] = asset.characterId;
                // Both directions follow the latest tag. If character 5 is exported as "a" and
                // then as "b", both names lead to 5, but exportNames[5] is "b".
                m_library.exportNames[asset.characterId] = asset.name;
            }
        } else if (auto* c = tag.as<swf::SetBackgroundColor>()) {
            // The first background colour in the movie wins, whereas the script limits below take
            // the last one.
            if (!m_library.background) m_library.background = convertColor(c->color);
        } else if (auto* l = tag.as<swf::ScriptLimits>()) {
            // A recursion depth of 0 is raised to 1.
            m_library.maxRecursionDepth = std::max<std::uint16_t>(1, l->maxRecursionDepth);
            m_library.scriptTimeoutSeconds = l->scriptTimeoutSeconds;
        } else if (auto* t = tag.as<swf::SetTabIndex>()) {
            m_library.tabIndices[t->depth] = t->tabIndex;
        }
    }

    // Only the low four state bits are kept, so a value of 0x3F is stored as 0x0F.
    void addButtonRecords(ButtonDefinition& button, const std::vector<swf::ButtonRecord>& records) {
        for (const auto& r : records)
            button.records.push_back({static_cast<std::uint8_t>(r.states & 0x0F), r.characterId,
                                      r.depth, convertMatrix(r.matrix),
                                      convertColorTransform(r.colorTransform)});
    }

    // Turns text records into runs with absolute positions. Font, height, colour and pen position
    // carry over from one record to the next, because a record states only what changes.
    std::shared_ptr<const StaticTextDefinition> buildStaticText(const swf::DefineText& text) {
        auto out = std::make_shared<StaticTextDefinition>();
        out->bounds = convertRect(text.bounds);
        out->matrix = convertMatrix(text.matrix);
        TextRun style;
        double x = 0, y = 0;
        for (const auto& record : text.records) {
            if (record.fontId) {
                style.fontId = *record.fontId;
                style.font = m_library.find<FontDefinition>(*record.fontId);
                // The height belongs with the font choice, so it is read only from records that
                // name a font.
                style.height = record.height;
            }
            if (record.color) style.color = convertColor(*record.color);
            if (record.xOffset) x = *record.xOffset;
            if (record.yOffset) y = *record.yOffset;
            TextRun run = style;
            run.glyphs.clear();
            run.x = x;
            run.y = y;
            for (const auto& glyph : record.glyphs) {
                run.glyphs.push_back({int(glyph.index), double(glyph.advance)});
                // The pen moves on with each glyph. A record at x 100 with advances 40 and 60
                // leaves it at 200, where the next record starts unless it gives its own xOffset.
                x += glyph.advance;
            }
            out->runs.push_back(std::move(run));
        }
        return out;
    }

    std::shared_ptr<const EditTextDefinition> buildEditText(const swf::DefineEditText& e) {
        auto out = std::make_shared<EditTextDefinition>();
        out->bounds = convertRect(e.bounds);
        out->wordWrap = e.has(swf::EditWordWrap);
        out->multiline = e.has(swf::EditMultiline);
        out->password = e.has(swf::EditPassword);
        out->readOnly = e.has(swf::EditReadOnly);
        out->autoSize = e.has(swf::EditAutoSize);
        out->noSelect = e.has(swf::EditNoSelect);
        out->border = e.has(swf::EditBorder);
        out->html = e.has(swf::EditHtml);
        out->useOutlines = e.has(swf::EditUseOutlines);
        if (e.fontId) {
            out->fontId = *e.fontId;
            // The font is looked up now, so its tag has to come before the field's. The id is kept
            // beside it.
            out->font = m_library.find<FontDefinition>(*e.fontId);
            out->fontHeight = e.fontHeight;
        }
        if (e.textColor) out->textColor = convertColor(*e.textColor);
        if (e.maxLength) out->maxLength = *e.maxLength;
        if (e.layout) {
            out->align = int(e.layout->align);
            out->leftMargin = e.layout->leftMargin;
            out->rightMargin = e.layout->rightMargin;
            out->indent = e.layout->indent;
            out->leading = e.layout->leading;
        }
        out->variableName = e.variableName;
        if (e.initialText) out->initialText = *e.initialText;
        return out;
    }

    // The bitmap, to be decoded when first drawn, if the movie's pixel budget still has room
    // for it; otherwise an empty bitmap and a line in refusedBitmaps.
    std::shared_ptr<const BitmapDefinition> admitBitmap(std::uint16_t id, QSize size,
                                                        BitmapDefinition::Decoder decoder) {
        // An invalid QSize has negative sides that would wrap in the unsigned casts, so it counts
        // as zero pixels. Widening before the multiplication keeps large sides from overflowing
        // int.
        const std::size_t pixels =
            size.isValid() ? std::size_t(size.width()) * std::size_t(size.height()) : 0;
        // m_bitmapPixels never exceeds the limit, so this subtraction cannot wrap, as a sum on the
        // left side might. With a limit of 100 and 60 used, an 8x5 bitmap still fits exactly and
        // one of 41 pixels is refused. A refused bitmap uses up nothing, so a smaller one after it
        // can still be admitted.
        if (pixels > Library::maxBitmapPixels - m_bitmapPixels) {
            m_library.refusedBitmaps.push_back(
                "bitmap " + std::to_string(id) + " (" + std::to_string(size.width()) + "x" +
                std::to_string(size.height()) + ") passes the movie's limit of " +
                std::to_string(Library::maxBitmapPixels) + " decoded pixels; drawn as nothing");
            return std::make_shared<BitmapDefinition>();
        }
        m_bitmapPixels += pixels;
        return std::make_shared<BitmapDefinition>(std::move(decoder));
    }

    // Returns its own copy of the stream, shared with the decoder that will read it later. Tables
    // and image are joined before the search, so a marker pair that spans the seam is found too.
    std::shared_ptr<const std::vector<std::uint8_t>> cleanedJpeg(const swf::Bytes& data,
                                                                 bool usesTables) const {
        std::vector<std::uint8_t> bytes;
        if (usesTables) bytes = m_jpegTables;
        bytes.insert(bytes.end(), data.begin(), data.end());
        // Early files put an extra end/start marker pair in front of the image, or between the
        // tables and the image; drop every FF D9 FF D8 so the stream reads as one image.
        auto cleaned = std::make_shared<std::vector<std::uint8_t>>();
        cleaned->reserve(bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Adding 3 to i, rather than subtracting it from the size, keeps the test right for
            // streams shorter than four bytes.
            if (i + 3 < bytes.size() && bytes[i] == 0xFF && bytes[i + 1] == 0xD9 &&
                bytes[i + 2] == 0xFF && bytes[i + 3] == 0xD8) {
                // The loop's own step adds the fourth byte. FF D9 FF D8 FF D8 00 therefore comes
                // out as FF D8 00.
                i += 3;
                continue;
            }
            cleaned->push_back(bytes[i]);
        }
        return cleaned;
    }

    // The dimensions from the image's header, without decoding it; invalid when unreadable.
    static QSize jpegSize(std::span<const std::uint8_t> jpeg) {
        // fromRawData does not copy, so the bytes have to outlive the reader; both are used only
        // within this call.
        QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(jpeg.data()),
                                                  qsizetype(jpeg.size()));
        QBuffer buffer(&data);
        QImageReader reader(&buffer, "JPG");
        return reader.size();
    }

    static QImage decodeJpeg(std::span<const std::uint8_t> jpeg) {
        QImage image;
        image.loadFromData(jpeg.data(), int(jpeg.size()), "JPG");
        // A null image means the data could not be decoded, and is passed on as it is.
        return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    // Puts the tag's separate alpha plane into a decoded JPEG. If the plane cannot be decoded or
    // does not hold exactly one value per pixel, the image is returned unchanged.
    static QImage withAlpha(QImage image, const swf::DefineBitsJPEG3& bits) {
        if (image.isNull()) return image;
        const std::size_t pixels = std::size_t(image.width()) * image.height();
        auto alpha = swf::decodeJpegAlpha(bits, pixels);
        if (!alpha.ok() || alpha->size() != pixels) return image;
        // Alpha is replaced in the non-premultiplied format, where the colour channels do not
        // depend on it. The conversion at the end then scales the colours: red 200 with alpha 128
        // becomes about 100.
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = row[x];
                row[x] = qRgba(qRed(c), qGreen(c), qBlue(c),
                               (*alpha)[std::size_t(y) * image.width() + x]);
            }
        }
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    static QImage decodeLossless(const swf::DefineBitsLossless& bits, bool withAlpha) {
        auto decoded = swf::decodeLossless(bits, withAlpha);
        if (!decoded.ok() || decoded->width == 0 || decoded->height == 0) return QImage();
        // The image takes over the decoded pixels rather than copying them: a large bitmap
        // then needs its pixels once, not twice.
        auto pixels = std::make_unique<std::vector<std::uint32_t>>(std::move(decoded->argb));
        // The vector itself lives on the heap and is not resized again, so this address stays good
        // for the life of the image.
        uchar* data = reinterpret_cast<uchar*>(pixels->data());
        QImage image(
            data, decoded->width, decoded->height, qsizetype(decoded->width) * 4,
            QImage::Format_ARGB32_Premultiplied,
            [](void* owned) { delete static_cast<std::vector<std::uint32_t>*>(owned); },
            pixels.get());
        // Until here the unique_ptr still owns the pixels, so they are freed on this return if no
        // image could be made. Releasing earlier would leak them, and not releasing at all would
        // free them twice.
        if (image.isNull()) return image;
        (void)pixels.release(); // the image's cleanup deletes it now
        return image;
    }

    Library& m_library;
    // These two maps share their objects with the library, which sees them as const. Changes made
    // through them are therefore visible in the finished library.
    std::map<std::uint16_t, std::shared_ptr<FontDefinition>> m_fonts;
    std::map<std::uint16_t, std::shared_ptr<ButtonDefinition>> m_buttons;
    std::vector<std::uint8_t> m_jpegTables;
    // Pixels of all bitmaps admitted so far; admitBitmap keeps it at or below
    // Library::maxBitmapPixels.
    std::size_t m_bitmapPixels = 0;
};

} // namespace

// Tries the exact name first, then ignores case for movies below version 7. If "Ball" is exported,
// a request for "ball" succeeds in version 6 and gives nothing in version 7.
std::optional<std::uint16_t> Library::exported(std::string_view name) const {
    if (auto it = exports.find(name); it != exports.end()) return it->second;
    if (version >= 7) return std::nullopt;
    for (const auto& [exportName, id] : exports)
        if (base::equalsIgnoringCase(exportName, name)) return id;
    return std::nullopt;
}

engine::Result<std::shared_ptr<const Library>>
buildLibrary(std::shared_ptr<const swf::Movie> movie) {
    if (!movie) return engine::makeError("no movie to load");
    auto library = std::make_shared<Library>();
    // The movie has to be in place before build, because the bitmap decoders copy this pointer
    // while the tags are read.
    library->movie = movie;
    LibraryBuilder(*library).build(*movie);
    return std::shared_ptr<const Library>(std::move(library));
}

// Returns the index of the glyph for a character code, or -1 if the font has none. The quick
// binary search is tried first.
int FontDefinition::glyphFor(char32_t code) const {
    auto it = std::lower_bound(codes.begin(), codes.end(), code,
                               [](std::uint16_t c, char32_t v) { return c < v; });
    if (it != codes.end() && *it == code) return int(it - codes.begin());
    // Codes should be ascending, but do not rely on a writer having sorted them.
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code) return int(i);
    return -1;
}

} // namespace display
